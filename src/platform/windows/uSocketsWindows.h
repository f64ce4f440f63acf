#pragma once

#include <winsock2.h>
#include <ws2tcpip.h>

#include <QString>

// Small helpers shared by the inventory and the probes: Winsock's start and the text of an
// address.

/// Starts Winsock (version 2.2) the first time it is called, for the rest of the process.
void IniciarWinsock();

/// The numeric text of an IPv4 or IPv6 socket address (an IPv6 scope as "%number"); empty
/// when there is no address or it cannot be written.
QString TextoDoEndereco(const sockaddr* AEndereco, int ATamanho);
