/*
 * Table test for AvaliarVizinho, which sorts a Linux netlink neighbour entry into answered, free
 * or pending. It uses the lookup's start and read times, whether the entry was seen after the
 * request went out, and whether the address answered the datagram. Each case starts from a
 * reachable IPv4 entry built by Entrada and changes only the NUD state, the age of the last
 * confirmation, the MAC, or the removed and family flags.
 */
#include <arpa/inet.h>
#include <linux/neighbour.h>
#include <sys/socket.h>

#include <optional>

#include <gtest/gtest.h>

#include "platform/linux/uVizinhosLinux.h"

// When a neighbour entry seen during a lookup makes its address "in use", "free" or leaves
// it pending: only an answer given during the lookup counts.

namespace
{
// Both times are in milliseconds and 3000 apart, so a confirmation age up to about 3000 ms falls
// inside this lookup.
constexpr double Inicio = 10000;
constexpr double Leitura = 13000;
const QByteArray MAC("\x02\x00\x00\x00\x00\x0a", 6);

// Fixes the family at AF_INET, the interface index and the destination; only the state, the
// confirmation age and the MAC vary.
TVizinhoNetlink Entrada(uint16_t AEstado, std::optional<double> AConfirmadoHaMs, const QByteArray& AMAC = MAC)
{
    TVizinhoNetlink vizinho;
    vizinho.Familia = AF_INET;
    vizinho.Indice = 2;
    vizinho.Estado = AEstado;
    vizinho.Destino = QByteArray("\xc0\xa8\x0f\x0a", 4);
    vizinho.MAC = AMAC;
    vizinho.ConfirmadoHaMs = AConfirmadoHaMs;
    return vizinho;
}

struct TCaso
{
    const char* Descricao;
    TVizinhoNetlink Vizinho;
    // Whether the entry was seen after the request was sent.
    bool DepoisDoPedido;
    // Whether the address answered the datagram itself, which counts even when the entry's own age
    // is old or unknown.
    bool EnderecoRespondeu;
    TSituacaoVizinho Esperada;
};
} // namespace

TEST(AvaliarVizinho, SoContaOQueEstaConsultaViuResponder)
{
    // Read 3 s after the lookup began: an age above 3000 ms is a confirmation from before it.
    TVizinhoNetlink removido = Entrada(NUD_REACHABLE, 0);
    removido.Removido = true;
    TVizinhoNetlink ipv6 = Entrada(NUD_REACHABLE, 0);
    ipv6.Familia = AF_INET6;
    // Worked: with a 3000 ms window, an age of 3020 is pending while 3005 is answered, so the
    // tolerance for the kernel clock tick lies between 5 and 20 ms. A failed entry means free only
    // after the request; a zeroed or missing MAC is never an answer.
    const TCaso casos[] = {
        {"respondeu à resolução desta consulta", Entrada(NUD_REACHABLE, 20), true, false, svRespondeu},
        {"confirmado antes da consulta: pode ter saído", Entrada(NUD_REACHABLE, 30000), true, false, svPendente},
        {"confirmado um instante antes da consulta", Entrada(NUD_REACHABLE, 3020), true, false, svPendente},
        {"confirmado dentro do tique do relógio do kernel", Entrada(NUD_REACHABLE, 3005), true, false, svRespondeu},
        {"visto antes do pedido, já confirmado nesta consulta", Entrada(NUD_REACHABLE, 100), false, false, svRespondeu},
        {"guardado e antigo, o endereço respondeu ao datagrama", Entrada(NUD_REACHABLE, 30000), true, true, svRespondeu},
        {"velho (STALE) sem nova resposta", Entrada(NUD_STALE, 60000), true, false, svPendente},
        {"velho (STALE), o endereço respondeu", Entrada(NUD_STALE, 60000), true, true, svRespondeu},
        {"reconfirmado pelo kernel depois de DELAY e PROBE", Entrada(NUD_REACHABLE, 0), true, false, svRespondeu},
        {"em DELAY, sem nova resposta", Entrada(NUD_DELAY, 8000), true, false, svPendente},
        {"em PROBE, sem nova resposta", Entrada(NUD_PROBE, 8000), true, false, svPendente},
        {"sem a idade da confirmação", Entrada(NUD_REACHABLE, std::nullopt), true, false, svPendente},
        {"sem a idade, mas o endereço respondeu", Entrada(NUD_REACHABLE, std::nullopt), true, true, svRespondeu},
        {"MAC zerado não é resposta", Entrada(NUD_REACHABLE, 0, QByteArray(6, '\0')), true, true, svPendente},
        {"sem MAC", Entrada(NUD_REACHABLE, 0, QByteArray()), true, true, svPendente},
        {"entrada fixa (PERMANENT)", Entrada(NUD_PERMANENT, 90000), false, false, svRespondeu},
        {"falhou depois do pedido: livre", Entrada(NUD_FAILED, std::nullopt, QByteArray()), true, false, svLivre},
        {"falha antiga, anterior ao pedido", Entrada(NUD_FAILED, std::nullopt, QByteArray()), false, false, svPendente},
        {"resolvendo (INCOMPLETE)", Entrada(NUD_INCOMPLETE, std::nullopt, QByteArray()), true, false, svPendente},
        {"entrada removida", removido, true, true, svPendente},
        {"outra família", ipv6, true, true, svPendente},
    };
    // Streaming the description names the failing case.
    for (const TCaso& caso : casos)
        EXPECT_EQ(AvaliarVizinho(caso.Vizinho, Inicio, Leitura, caso.DepoisDoPedido, caso.EnderecoRespondeu), caso.Esperada)
            << caso.Descricao;
}
