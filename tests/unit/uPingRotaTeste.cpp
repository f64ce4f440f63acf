/*
 * Covers the text and report rows built from continuous ping samples and from route-trace hops,
 * using fixed times so every string is predictable. Samples go through TEstatisticasPing::Contar,
 * and the report helpers turn the result into label/value pairs, sample rows and a suggested file
 * name. Hop tests check how a hop's cells mark the router and missing replies, and when a hop
 * counts as the target.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/uPingRota.h"
#include "uImpressaoQt.h"

// The continuous ping's statistics and report, and the rows and report of a route trace.

namespace
{

// A value of -1 is a sample with no reply; every value is passed to Contar in order.
TEstatisticasPing Contadas(const std::vector<int>& AMs)
{
    TEstatisticasPing estatisticas;
    for (const int ms : AMs)
        estatisticas.Contar(ms);
    return estatisticas;
}

// With nothing counted, the line is a null QString. In the mixed case, 10 and 31 average 20.5 and
// truncate to 20, and 2 lost out of 4 is 50%.
TEST(EstatisticasPing, LinhaNasSuasTresFormas)
{
    struct TCaso
    {
        const char* Nome;
        std::vector<int> Ms;
        QString Linha;
    };
    const std::vector<TCaso> casos{
        {"nada contado", {}, QString()},
        {"tudo perdido", {-1, -1, -1}, QStringLiteral("Nenhuma resposta · 3 pacotes perdidos (100%)")},
        {"uma resposta", {7}, QStringLiteral("Mínimo 7 ms · Média 7 ms · Máximo 7 ms · Pacotes perdidos 0%")},
        {"misturado", {10, -1, 31, -1}, QStringLiteral("Mínimo 10 ms · Média 20 ms · Máximo 31 ms · Pacotes perdidos 50%")},
        // 1 of 8 is 12.5 %: halves go to the even neighbour; the average truncates 115 / 7.
        {"meio por cento", {0, 33, -1, 16, 16, 16, 16, 18},
         QStringLiteral("Mínimo 0 ms · Média 16 ms · Máximo 33 ms · Pacotes perdidos 12%")},
    };
    for (const TCaso& caso : casos)
    {
        SCOPED_TRACE(caso.Nome);
        EXPECT_EQ(LinhaEstatisticasPing(Contadas(caso.Ms)), caso.Linha);
    }
}

// Three sent and two received gives 1 lost, 33%. The average of 12 and 30 is 21, and Fim is the
// start plus 62 seconds.
TEST(EstatisticasPing, RelatorioComRespostas)
{
    const QDateTime inicio(QDate(2026, 3, 9), QTime(8, 5, 7));
    const TParesRelatorio pares = ParesDoPing(QStringLiteral("8.8.8.8"), QStringLiteral("IPv4"), inicio,
                                              inicio.addSecs(62), Contadas({12, -1, 30}));
    const TParesRelatorio esperado{
        {QStringLiteral("Destino"), QStringLiteral("8.8.8.8")},
        {QStringLiteral("Protocolo"), QStringLiteral("IPv4")},
        {QStringLiteral("Início"), QStringLiteral("09/03/2026 08:05:07")},
        {QStringLiteral("Fim"), QStringLiteral("09/03/2026 08:06:09")},
        {QStringLiteral("Enviados"), QStringLiteral("3")},
        {QStringLiteral("Recebidos"), QStringLiteral("2")},
        {QStringLiteral("Pacotes perdidos"), QStringLiteral("1 (33%)")},
        {QStringLiteral("Mínimo"), QStringLiteral("12 ms")},
        {QStringLiteral("Média"), QStringLiteral("21 ms")},
        {QStringLiteral("Máximo"), QStringLiteral("30 ms")},
    };
    EXPECT_EQ(pares, esperado);
    // The suggested name is the prefix followed by the start as yyyyMMdd-HHmm.
    EXPECT_EQ(NomeSugeridoRelatorio(QStringLiteral("ping-"), inicio), QStringLiteral("ping-20260309-0805"));
}

TEST(EstatisticasPing, RelatorioSemRespostaETracos)
{
    const QDateTime inicio(QDate(2026, 3, 9), QTime(8, 5, 7));
    // With no samples and with every sample lost, the report keeps all ten pairs.
    for (const std::vector<int>& ms : {std::vector<int>{}, std::vector<int>{-1, -1}})
    {
        const TParesRelatorio pares = ParesDoPing(QStringLiteral("x"), QStringLiteral("Automático"), inicio, inicio,
                                                  Contadas(ms));
        ASSERT_EQ(pares.size(), 10u);
        // Pair 6 holds the losses; minimum, average and maximum (pairs 7 to 9) become a dash when
        // no reply arrived.
        EXPECT_EQ(pares[6].second, ms.empty() ? QStringLiteral("0 (0%)") : QStringLiteral("2 (100%)"));
        for (std::size_t i = 7; i < 10; ++i)
            EXPECT_EQ(pares[i].second, QStringLiteral("—")) << pares[i].first.toStdString();
    }
}

// 0 ms is shown as "<1 ms" and -1 as no reply. Only HH:mm:ss is printed, so the third sample, past
// midnight, reads 00:00:00.
TEST(EstatisticasPing, LinhasDasAmostras)
{
    const QDateTime hora(QDate(2026, 3, 9), QTime(23, 59, 58));
    const TLinhasRelatorio linhas = LinhasDoPing({{hora, 0}, {hora.addSecs(1), -1}, {hora.addSecs(2), 41}});
    const TLinhasRelatorio esperado{
        {QStringLiteral("23:59:58"), QStringLiteral("<1 ms")},
        {QStringLiteral("23:59:59"), QStringLiteral("sem resposta")},
        {QStringLiteral("00:00:00"), QStringLiteral("41 ms")},
    };
    EXPECT_EQ(linhas, esperado);
}

// TempoMs -1 means no time was measured for the hop.
TSalto Salto(int ANumero, const QString& AEndereco, const QString& ANome, int ATempo, bool AChegou = false)
{
    TSalto salto;
    salto.Numero = ANumero;
    salto.Endereco = AEndereco;
    salto.Nome = ANome;
    salto.TempoMs = ATempo;
    salto.Chegou = AChegou;
    return salto;
}

// Each hop gives three cells: its number, its host text and its time. The name is shown with the
// address in brackets unless the two match ignoring case, and a hop whose address equals the
// gateway is marked as the router.
TEST(Rota, CelulasDeCadaSalto)
{
    const QString gateway = QStringLiteral("192.168.0.1");
    struct TCaso
    {
        const char* Nome;
        TSalto Salto;
        QStringList Celulas;
    };
    const std::vector<TCaso> casos{
        {"sem resposta", Salto(4, {}, {}, -1),
         {QStringLiteral("4"), QStringLiteral("* sem resposta (normal em alguns roteadores)"), QStringLiteral("—")}},
        {"só o endereço", Salto(2, QStringLiteral("10.0.0.1"), {}, 9),
         {QStringLiteral("2"), QStringLiteral("10.0.0.1"), QStringLiteral("9 ms")}},
        {"nome e endereço", Salto(3, QStringLiteral("10.0.0.2"), QStringLiteral("core.isp.example"), 0),
         {QStringLiteral("3"), QStringLiteral("core.isp.example (10.0.0.2)"), QStringLiteral("<1 ms")}},
        {"nome igual ao endereço, sem olhar maiúsculas",
         Salto(3, QStringLiteral("fe80::a"), QStringLiteral("FE80::A"), 5),
         {QStringLiteral("3"), QStringLiteral("fe80::a"), QStringLiteral("5 ms")}},
        {"o roteador", Salto(1, gateway, {}, 1),
         {QStringLiteral("1"), QStringLiteral("192.168.0.1 — seu roteador"), QStringLiteral("1 ms")}},
        {"o roteador com nome", Salto(1, gateway, QStringLiteral("router.lan"), 1),
         {QStringLiteral("1"), QStringLiteral("router.lan (192.168.0.1) — seu roteador"), QStringLiteral("1 ms")}},
        {"respondeu sem tempo conhecido", Salto(5, QStringLiteral("10.0.0.5"), {}, -1),
         {QStringLiteral("5"), QStringLiteral("10.0.0.5"), QStringLiteral("—")}},
    };
    for (const TCaso& caso : casos)
    {
        SCOPED_TRACE(caso.Nome);
        EXPECT_EQ(CelulasDoSalto(caso.Salto, gateway), caso.Celulas);
    }
    // Without a gateway (an adapter with none) nobody is the router.
    EXPECT_EQ(CelulasDoSalto(Salto(1, QStringLiteral("10.0.0.1"), {}, 1), QString()).at(1), QStringLiteral("10.0.0.1"));
}

// A hop reaches the target when Chegou is set or its address equals the target ignoring case. A
// hop without an address never does, even against an empty target.
TEST(Rota, AlvoAlcancado)
{
    const QString alvo = QStringLiteral("2001:db8::1");
    EXPECT_TRUE(SaltoNoAlvo(Salto(9, QStringLiteral("2001:db8::1"), {}, 3, true), alvo));
    EXPECT_TRUE(SaltoNoAlvo(Salto(9, QStringLiteral("2001:DB8::1"), {}, 3), alvo));
    EXPECT_FALSE(SaltoNoAlvo(Salto(2, QStringLiteral("10.0.0.1"), {}, 3), alvo));
    EXPECT_FALSE(SaltoNoAlvo(Salto(2, {}, {}, -1), alvo));
    EXPECT_FALSE(SaltoNoAlvo(Salto(2, {}, {}, -1), QString()));
}

// The not-found row keeps the number and time cells empty so the message sits in the host column.
TEST(Rota, AlvoNaoEncontradoERelatorio)
{
    EXPECT_EQ(CelulasAlvoNaoEncontrado(QStringLiteral("nada.invalid")),
              (QStringList{QString(), QStringLiteral("Não foi possível encontrar \"nada.invalid\"."), QString()}));
    const QDateTime hora(QDate(2026, 3, 9), QTime(8, 5, 7));
    const TParesRelatorio esperado{
        {QStringLiteral("Destino"), QStringLiteral("google.com")},
        {QStringLiteral("Endereço"), QStringLiteral("142.250.0.1")},
        {QStringLiteral("Placa de rede"), QStringLiteral("Cabo")},
        {QStringLiteral("Data"), QStringLiteral("09/03/2026 08:05:07")},
        {QStringLiteral("Saltos"), QStringLiteral("4")},
    };
    EXPECT_EQ(ParesDaRota(QStringLiteral("google.com"), QStringLiteral("142.250.0.1"), QStringLiteral("Cabo"), hora, 4),
              esperado);
    EXPECT_EQ(NomeSugeridoRelatorio(QStringLiteral("rota-"), hora), QStringLiteral("rota-20260309-0805"));
}

} // namespace
