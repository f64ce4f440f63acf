#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Finding and stopping the DHCP clients that manage one interface, whatever pid file or
// command line started them: a client left running puts its lease back over a fixed
// address, and starting a second one beside it makes two.

/// One DHCP client process.
struct TClienteDhcp
{
    qint64 Pid = 0;
    /// "dhclient", "udhcpc" or "dhcpcd".
    QString Programa;
};

/// Whether the command line AArgv is a DHCP client's that manages AInterface; AArgv[0] may
/// be the program or busybox followed by the applet. APrograma receives the client's name.
/// A dhcpcd without any interface manages them all, and counts for each.
bool ClienteDaInterface(const QStringList& AArgv, const QString& AInterface, QString* APrograma = nullptr);

/// The DHCP clients owned by root that manage AInterface in this process's network
/// namespace, read from the process folder ARaizProc (/proc). Processes of other users are
/// never taken (anyone can name a process dhclient), nor those of other namespaces.
QList<TClienteDhcp> ClientesDhcpDaInterface(const QString& AInterface, const QString& ARaizProc = QStringLiteral("/proc"));

/// Stops every client ClientesDhcpDaInterface finds for AInterface: each is checked again
/// through a descriptor of its own process (so a reused pid is never signalled), asked to
/// end, and ended after ALimiteMs. A dhcpcd that manages every interface is left running
/// and fails the call, since stopping it would take the other adapters' addresses too.
/// Returns 0 or an errno value; ASaida says what was done or why not.
int PararClientesDhcp(const QString& AInterface, int ALimiteMs, QString& ASaida);
