#pragma once

#include <functional>

#include <QString>
#include <QStringList>

#include "platform/linux/uNetlink.h"

/// The hardware addresses of IPv4 neighbours, found without privileges: an empty UDP
/// datagram to port 9 makes the kernel resolve each address, all at once, and the
/// neighbour table (watched over netlink) says how each ended: answered, with its MAC,
/// or failed (free). Only an answer given during this lookup counts: a cached entry counts
/// once the kernel confirms it again or the address itself answers the datagram (port
/// unreachable); that wait is bounded by the kernel's first unicast re-probe. AoResponder is called from the calling thread once per address as
/// soon as it is settled (an empty MAC when nobody answered, the address is not on a
/// directly attached network, or the kernel's resolution time ran out). An address of this
/// computer gets its own adapter's MAC. ACancelado is checked while waiting.
void ResolverVizinhos(const QStringList& AIPs, const std::function<void(const QString& AIP, const QString& AMAC)>& AoResponder,
                      const std::function<bool()>& ACancelado);

/// What one look at an address's neighbour entry says during a lookup.
enum TSituacaoVizinho
{
    svPendente,  // not settled yet
    svRespondeu, // the neighbour answered during this lookup (or is a static entry)
    svLivre      // the kernel's resolution failed after this lookup asked for it
};

/// Judges AVizinho, written by the kernel no earlier than ALidoEmMs, during a lookup that
/// started at AInicioMs (both on the monotonic clock). ADepoisDoPedido: the lookup has
/// already asked the kernel to resolve the address, so a failure is this lookup's own.
/// AEnderecoRespondeu: the address itself answered the lookup's datagram. An entry with a
/// hardware address counts only when confirmed after the lookup started, or when the address
/// answered: a cached answer may be of a device that has since left.
TSituacaoVizinho AvaliarVizinho(const TVizinhoNetlink& AVizinho, double AInicioMs, double ALidoEmMs, bool ADepoisDoPedido,
                                bool AEnderecoRespondeu);
