#pragma once

#include <QStringList>

// One function per benchmark figure; each prints its lines and returns the process exit
// code (0 when every figure was measured). They run inside the test network's client.

/// ListarAdaptadores against one getifaddrs() call, both medians, run unprivileged.
int MedirAdaptadores();

/// Pingar against the system's ping towards the gateway and 8.8.8.8, run unprivileged.
int MedirEco();

/// The hop probe's own time for hops 1 and 2 towards 8.8.8.8 against `traceroute -n -q 1`
/// for the same hop; run unprivileged where neither ping sockets nor raw sockets are allowed,
/// so the probe goes as a UDP datagram.
int MedirSaltoSemPrivilegio();

/// The batch neighbour lookup of the adapter's /24 (unprivileged) against arp-scan and the
/// kernel's own resolution time of one free address. Needs root for arp-scan and for
/// emptying the neighbour table between runs.
int MedirVizinhos();

/// The unprivileged half of MedirVizinhos: one batch lookup of AIPs, reported as
/// "nome=valor" lines.
int VarrerVizinhos(const QStringList& AIPs);

/// The free-address finder's sweep of the adapter's /24, from its start to its last
/// report (unprivileged), against the kernel's own resolution time of one free address
/// and arp-scan. Needs root for arp-scan and for emptying the neighbour table between runs.
int MedirLocalizador();

/// The unprivileged half of MedirLocalizador: one sweep of the finder, reported as
/// "nome=valor" lines.
int VarrerLocalizador();

/// TestarVelocidade against iperf3 to the speed-test server's address, on a path shaped
/// to AMbits by the caller (0: unshaped), and the data each direction used; run unprivileged.
int MedirVelocidade(int AMbits);

/// The program's start until its main window is painted, offscreen and on a private Xvfb, and
/// its resident memory once idle, against a minimal Qt Widgets window measured alike; the
/// programs run as whoever runs this.
int MedirPartida();

/// The DNS page's measurement of the whole catalogue (every server at once) against the
/// slowest server's own two queries alone and against dig asking each server in turn, and
/// the rank correlation of the measured times with the lab's delays; run unprivileged.
int MedirRankingDns();

/// A complete route trace as the diagnostics page runs it (hop by hop, reverse names
/// included) towards 8.8.8.8, against `traceroute -n -q 1` to the same target, both wall
/// times; run unprivileged.
int MedirRota();

/// The average the continuous ping shows after 20 echoes a second apart towards 8.8.8.8,
/// against the system's ping average over the same 20 s; run unprivileged.
int MedirPingContinuo();

/// The main window left open while the adapter goes down and up every 10 s and its address
/// changes every minute, for AMinutos: the growth of resident memory (goal < 5 MiB) and how
/// many of the changes the window showed. Needs root in the client to change the adapter.
int MedirOcioso(int AMinutos);
