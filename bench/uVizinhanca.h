#pragma once

#include <optional>

#include <QString>
#include <QStringList>

// The local network of the adapter a sweep runs on, and the anchors a sweep is measured
// against: the kernel's own resolution time and arp-scan. Shared by the figures that sweep.

/// Prefixes of 24 to 30: at most 254 addresses per sweep.
inline constexpr int MenorPrefixo = 24;

/// The adapter the sweep runs on, and the addresses of its network.
struct TRedeLocal
{
    QString Interface;
    QString Rede; // "192.168.15.0/24"
    int Prefixo = 0;
    QStringList Enderecos;
};

/// The preferred adapter's network, when it has an address and a prefix of 24 to 30.
std::optional<TRedeLocal> RedeDoAdaptadorPreferido();

/// Empties the interface's neighbour table (root), as after a boot.
bool EsvaziarVizinhos(const QString& AInterface);

/// The kernel's own time to give up on the free address ALivre, in ms; -1 when it could not
/// be measured.
double ResolucaoDoKernel(const QString& AInterface, const QString& ALivre);

/// arp-scan's own time for the network ("N hosts scanned in X seconds") and the hosts it found.
struct TArpScan
{
    double Ms = -1;
    int Respondidos = 0;
};

/// arp-scan over the network (root).
TArpScan ArpScan(const TRedeLocal& ARede);
