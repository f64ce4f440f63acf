#pragma once

#include <functional>

#include <QString>
#include <QStringList>

/// The hardware addresses of IPv4 neighbours, found without privileges: an empty UDP
/// datagram to port 9 makes the kernel resolve each address, all at once, and the
/// neighbour table (watched over netlink) says how each ended: answered, with its MAC,
/// or failed (free). AoResponder is called from the calling thread once per address as
/// soon as it is settled (an empty MAC when nobody answered, the address is not on a
/// directly attached network, or the kernel's resolution time ran out). An address of this
/// computer gets its own adapter's MAC. ACancelado is checked while waiting.
void ResolverVizinhos(const QStringList& AIPs, const std::function<void(const QString& AIP, const QString& AMAC)>& AoResponder,
                      const std::function<bool()>& ACancelado);
