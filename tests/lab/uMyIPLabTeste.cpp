#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "probes/uMyIP.h"
#include "uImpressaoQt.h"
#include "uLaboratorio.h"

// The public address lookup from inside the lab's client, against the lab's geolocation
// service.

namespace
{
QString QVar(const char* ANome)
{
    return QString::fromStdString(Laboratorio().Variavel(ANome));
}



/// @brief Lookups run from inside the lab's client.
class MyIPLab : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FTarefas = Tarefas();
        FCliente.emplace(Laboratorio());
    }

    void TearDown() override
    {
        // libcurl resolves names on threads of its own, and leaves one that outlasts its
        // time-out running to its end. Threads born inside share this thread's filesystem
        // context, and a thread can leave its mount namespace only alone: wait, boundedly.
        EsperarTarefas(FTarefas);
        FCliente.reset();
    }

private:
    size_t FTarefas = 0;
    std::optional<TNoCliente> FCliente;
};
} // namespace

TEST_F(MyIPLab, TrazOEnderecoPublicoESuaLocalizacao)
{
    TIPInfo info;
    ASSERT_TRUE(TMyIP::GetInfo(info));

    EXPECT_EQ(info.status, "success");
    EXPECT_EQ(info.IPAddress, QVar("GEO_IP_PUBLICO"));
    EXPECT_EQ(info.city, QVar("GEO_CIDADE"));
    EXPECT_EQ(info.region, QVar("GEO_REGIAO"));
    EXPECT_EQ(info.regionName, QVar("GEO_REGIAO_NOME"));
    EXPECT_EQ(info.country, QVar("GEO_PAIS"));
    EXPECT_EQ(info.countyCode, QVar("GEO_CODIGO_PAIS"));
    EXPECT_EQ(info.Isp, QVar("GEO_PROVEDOR"));
    EXPECT_EQ(info.aAs, QVar("GEO_AS"));
}

TEST_F(MyIPLab, SemInternetFalhaDentroDoTempo)
{
    TChave corte({"internet", "off"}, {"internet", "on"});
    QElapsedTimer cronometro;
    cronometro.start();
    TIPInfo info;
    info.IPAddress = QStringLiteral("resto de uma consulta anterior");

    const bool ok = TMyIP::GetInfo(info);
    const int64_t decorrido = cronometro.elapsed();

    EXPECT_FALSE(ok);
    EXPECT_TRUE(info.status.isEmpty());
    EXPECT_TRUE(info.IPAddress.isEmpty());
    // The service's name no longer resolves: the lookup gives up within the client's 60 s
    // connection time-out, which covers the name lookup.
    EXPECT_LT(decorrido, 60000);
}
