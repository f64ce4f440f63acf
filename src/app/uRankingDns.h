#pragma once

#include <functional>
#include <vector>

#include <QString>
#include <QStringList>

#include "network/uRede.h"
#include "probes/uNetTools.h"
#include "storage/uDnsList.h"

// The DNS page's rules, apart from its widgets: which rows it lists for an adapter, which
// one is in use, which one answered fastest and what applying a row changes.

/// A row's time while it is being measured, and when the server did not answer.
inline constexpr int MsMedindo = -2;
inline constexpr int MsSemResposta = -1;

/// @brief One row of the DNS comparison: the adapter's automatic DNS or one provider of
/// the catalogue, with its measured time and its tags (already translated).
struct TLinhaDns
{
    /// The catalogue provider; nullptr for the row of the automatic DNS.
    const TDns* Dns = nullptr;
    QString Nome;
    /// The address line under the name.
    QString IPs;
    /// The address that is measured; empty when there is none.
    QString Ip1;
    int Ms = MsMedindo;
    QStringList Tags;
    /// The adapter uses this DNS now.
    bool EmUso = false;
    QString Descricao;
};

/// Row 0 for the DNS the adapter gets from the router, then one row per provider in
/// catalogue order, every one measuring, "Em uso" in front of the row in use. Without
/// an adapter (nullptr) no row is in use and row 0 has no address.
std::vector<TLinhaDns> MontarLinhasDns(const TAdaptador* AAdaptador, const TDnsList& ACatalogo);

/// The row to select after building: ALembrada when it is a row, else the last provider
/// in use, else row 0.
int SelecaoInicialDns(const std::vector<TLinhaDns>& ALinhas, int ALembrada);

/// The row with the smallest answered time (the earlier one on a tie); -1 when no row
/// answered.
int LinhaMaisRapida(const std::vector<TLinhaDns>& ALinhas);

/// Moves "Mais rápido" to the fastest row: right after "Em uso" when the row is in use,
/// else first; no row carries it when none answered.
void MarcarMaisRapido(std::vector<TLinhaDns>& ALinhas);

/// AAdaptador's configuration with only its DNS changed to ALinha's: the provider's two
/// addresses, or for the automatic row DNS from the router (the router itself as the one
/// server when the address is fixed, since no DHCP then hands DNS servers out).
TConfigIP ConfigDnsDaLinha(const TAdaptador& AAdaptador, const TLinhaDns& ALinha);

/// Tests every server of AServidores at the same time, each on a thread of its own (the
/// waits are the network's, not the processor's), and calls AoMedir with the server's index
/// and result as each finishes, from that server's thread. Returns when all have finished.
void MedirServidoresDns(const QStringList& AServidores,
                        const std::function<void(int AIndice, const TResultadoTempo& AResultado)>& AoMedir);
