#pragma once

#include <cstdint>

#include <sys/socket.h>

#include <QString>

// Small helpers shared by the probes: an owned descriptor, clocks, identifiers and
// address texts.

/// @brief A file descriptor closed when it goes out of scope, on every path.
class TDescritor
{
public:
    explicit TDescritor(int ADescritor = -1) : FDescritor(ADescritor) {}
    ~TDescritor();
    TDescritor(const TDescritor&) = delete;
    TDescritor& operator=(const TDescritor&) = delete;

    int operator*() const { return FDescritor; }
    bool Valido() const { return FDescritor >= 0; }

private:
    int FDescritor;
};

/// Milliseconds of the monotonic clock, with fractions.
double RelogioMs();

/// A pseudo-random number from 0 to AMaximo (each thread has its own seeded generator).
uint16_t Aleatorio(uint16_t AMaximo);

/// The numeric text of an IPv4 or IPv6 socket address (an IPv6 scope as "%name"); empty on failure.
QString TextoDoEndereco(const sockaddr* AEndereco, socklen_t ATamanho);
