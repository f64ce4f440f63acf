#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QRegularExpression>
#include <QStringList>

#include "app/uPingRota.h"
#include "app/uSistema.h"
#include "platform/linux/uPlataformaLinux.h"
#include "probes/uNetTools.h"
#include "uImpressaoQt.h"
#include "uLaboratorio.h"

// The continuous ping's figures and the route trace's hops inside the lab, against the
// system's ping and traceroute run in the same lab.

namespace
{

constexpr int Ecos = 10;

QString QVar(const char* ANome)
{
    return QString::fromStdString(Laboratorio().Variavel(ANome));
}

class PingRotaLab : public ::testing::Test
{
protected:
    void SetUp() override { InstalarSistema(NovoSistemaLinux()); }
    void TearDown() override { InstalarSistema({}); }
};

/// The system ping's minimum, average and maximum over Ecos echoes with the same payload.
std::vector<double> PingDoSistema(const QString& AAlvo)
{
    const TSaidaComando saida = Laboratorio().ExecutarNoCliente(
        {"ping", "-n", "-q", "-c", std::to_string(Ecos), "-i", "0.2", "-W", "1", "-s", "32", AAlvo.toStdString()});
    static const QRegularExpression resumo(QStringLiteral("= ([0-9.]+)/([0-9.]+)/([0-9.]+)/[0-9.]+ ms"));
    const QRegularExpressionMatch achado = resumo.match(QString::fromStdString(saida.Saida));
    EXPECT_EQ(saida.Codigo, 0) << saida.Saida;
    if (!achado.hasMatch())
    {
        ADD_FAILURE() << saida.Saida;
        return {0, 0, 0};
    }
    return {achado.captured(1).toDouble(), achado.captured(2).toDouble(), achado.captured(3).toDouble()};
}

/// The addresses `traceroute -n -q 1` lists, "*" for a hop that did not answer.
QStringList TracerouteDoSistema(const QString& AAlvo)
{
    const TSaidaComando saida = Laboratorio().ExecutarNoCliente(
        {"traceroute", "-n", "-q", "1", "-w", "1", "-m", std::to_string(SaltosMaximos), AAlvo.toStdString()}, 60);
    EXPECT_EQ(saida.Codigo, 0) << saida.Saida;
    static const QRegularExpression linha(QStringLiteral(R"(^\s*\d+\s+(\S+))"), QRegularExpression::MultilineOption);
    QStringList saltos;
    for (const QRegularExpressionMatch& achado : linha.globalMatch(QString::fromStdString(saida.Saida)))
        saltos << achado.captured(1);
    return saltos;
}

/// The route as the diagnostics page traces it: one hop after the other until the target
/// answers or the last hop.
QStringList Rastrear(const QString& AAlvo)
{
    const TEnderecoIP endereco = ResolverEndereco(AAlvo, fiAutomatico);
    EXPECT_TRUE(endereco.Valido) << AAlvo.toStdString();
    QStringList saltos;
    for (int numero = 1; endereco.Valido && numero <= SaltosMaximos; ++numero)
    {
        const TSalto salto = SondarSalto(endereco, numero);
        saltos << (salto.Endereco.isEmpty() ? QStringLiteral("*") : salto.Endereco);
        if (SaltoNoAlvo(salto, endereco.Texto))
            break;
    }
    return saltos;
}

TEST_F(PingRotaLab, PingContinuoComoOPingDoSistema)
{
    TNoCliente cliente(Laboratorio());
    for (const QString& alvo : {QVar("LAN_ROTEADOR"), QStringLiteral("8.8.8.8")})
    {
        SCOPED_TRACE(alvo.toStdString());
        TEstatisticasPing nossas;
        for (int i = 0; i < Ecos; ++i)
        {
            const TResultadoPing eco = PingarHost(alvo, fiAutomatico, 1000);
            nossas.Contar(eco.Ok ? static_cast<int>(eco.TempoMs) : -1);
        }
        const std::vector<double> sistema = PingDoSistema(alvo);
        ASSERT_EQ(nossas.Perdidos, 0);
        // Whole milliseconds against the system's fractions; the lab's delays are fixed, so
        // only the machine's own jitter stands between the two.
        EXPECT_NEAR(static_cast<double>(nossas.Min), sistema[0], 2.0);
        EXPECT_NEAR(static_cast<double>(nossas.Media()), sistema[1], 3.0);
        EXPECT_NEAR(static_cast<double>(nossas.Max), sistema[2], 10.0);
    }
}

TEST_F(PingRotaLab, RotaComoOTracerouteDoSistema)
{
    TNoCliente cliente(Laboratorio());
    for (const QString& alvo : {QStringLiteral("8.8.8.8"), QVar("HOST_TESTE")})
    {
        SCOPED_TRACE(alvo.toStdString());
        const QStringList nossa = Rastrear(alvo);
        const QStringList sistema = TracerouteDoSistema(alvo);
        EXPECT_EQ(nossa, sistema);
        ASSERT_GE(nossa.size(), 3);
        EXPECT_EQ(nossa.first(), QVar("LAN_ROTEADOR"));
        EXPECT_EQ(nossa.at(1), QVar("PROVEDOR_IP"));
    }
}

TEST_F(PingRotaLab, AlvoQueNaoResolveNaoSondaNada)
{
    TNoCliente cliente(Laboratorio());
    EXPECT_FALSE(ResolverEndereco(QStringLiteral("nada.invalid"), fiAutomatico).Valido);
    EXPECT_FALSE(ResolverEndereco(QStringLiteral("8.8.8.8"), fiIPv6).Valido);
    const TResultadoPing eco = PingarHost(QStringLiteral("nada.invalid"), fiAutomatico, 1000);
    EXPECT_FALSE(eco.Ok);
    EXPECT_TRUE(eco.Endereco.isEmpty());
}

} // namespace
