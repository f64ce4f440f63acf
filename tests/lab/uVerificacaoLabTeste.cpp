#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QThreadPool>
#include <QTimer>

#include "app/uSistema.h"
#include "network/uRede.h"
#include "platform/linux/uPlataformaLinux.h"
#include "probes/uNetTools.h"
#include "probes/uVerificacao.h"
#include "uImpressaoQt.h"
#include "uLaboratorio.h"

// The connection check chain through the Linux probes, on the adapter that the inventory
// reads in the lab's client, with the lab broken in the ways a user meets.

namespace
{
std::string Var(const char* ANome)
{
    return Laboratorio().Variavel(ANome);
}

QString QVar(const char* ANome)
{
    return QString::fromStdString(Var(ANome));
}

// The delay line's round trip towards an address (0 when it has none).
int Atraso(const QString& AEndereco)
{
    for (const std::string& item : Lista(Var("ATRASOS")))
        if (item.rfind(AEndereco.toStdString() + "=", 0) == 0)
            return std::stoi(item.substr(item.find('=') + 1));
    return 0;
}

// The step sets of the overview page, the diagnostics page and the apply wizard.
const TEtapas EtapasInicio{etPlaca, etRoteador, etDns1, etInternet};
const TEtapas EtapasDiagnostico{etPlaca, etRoteador, etProvedor, etInternet, etNomes};
TEtapas EtapasAssistente(const TAdaptador& APlaca)
{
    TEtapas etapas{etRoteador, etDns1, etInternet, etNomes};
    if (APlaca.Dns.size() >= 2)
        etapas.Incluir(etDns2);
    return etapas;
}
const TEtapas Todas{etPlaca, etRoteador, etProvedor, etDns1, etDns2, etInternet, etNomes};

/// The verdict expected of one step; TempoMinimo -1 means the step carries no time.
struct TEsperado
{
    TEtapa Etapa;
    TUIEstado Estado;
    QString Alvo;
    QString Detalhe;
    int TempoMinimo;
};

// The expected verdicts of the steps in AEtapas, in step order.
std::vector<TEsperado> Filtrar(const std::vector<TEsperado>& ATodos, TEtapas AEtapas)
{
    std::vector<TEsperado> filtrados;
    for (const TEsperado& esperado : ATodos)
        if (AEtapas.Contem(esperado.Etapa))
            filtrados.push_back(esperado);
    return filtrados;
}

void Conferir(const std::vector<TResultadoEtapa>& AResultados, const std::vector<TEsperado>& AEsperados)
{
    ASSERT_EQ(AResultados.size(), AEsperados.size());
    for (size_t i = 0; i < AEsperados.size(); ++i)
    {
        const TResultadoEtapa& r = AResultados[i];
        const TEsperado& e = AEsperados[i];
        SCOPED_TRACE(::testing::Message() << "etapa " << e.Etapa);
        EXPECT_EQ(r.Etapa, e.Etapa);
        EXPECT_EQ(r.Estado, e.Estado);
        EXPECT_EQ(r.Alvo, e.Alvo);
        EXPECT_EQ(r.Detalhe, e.Detalhe);
        if (e.TempoMinimo < 0)
            EXPECT_EQ(r.TempoMs, -1);
        else
            EXPECT_GE(r.TempoMs, e.TempoMinimo);
    }
}



/// @brief Chain tests run from inside the lab's client with the Linux probes and inventory.
class VerificacaoLab : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstalarSistema(NovoSistemaLinux());
        // The chain probes on a thread of the process-wide pool. A new thread starts in the
        // namespaces of the thread that creates it, and the pool creates its threads from
        // the thread that hands it work: with every thread it already had retired, the
        // chain's worker is born from this thread, inside the client.
        ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(60000));
        FTarefas = Tarefas();
        FCliente.emplace(Laboratorio());
    }

    void TearDown() override
    {
        // No worker outlives the test inside a lab that is about to go down. Threads born
        // inside share this thread's filesystem context, and a thread can leave its mount
        // namespace only alone: wait, boundedly, until they have ended.
        EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(60000));
        EsperarTarefas(FTarefas);
        FCliente.reset();
        InstalarSistema({});
    }


    // Runs the chain as a screen does and returns what reached this (the user-interface)
    // thread by the time it ended.
    static std::vector<TResultadoEtapa> Verificar(const TAdaptador& APlaca, TEtapas AEtapas)
    {
        std::vector<TResultadoEtapa> resultados;
        bool terminou = false;
        QEventLoop laco;
        const TToken token = NovoCancelamento();
        VerificarConexao(
            token, APlaca, AEtapas,
            [&] {
                terminou = true;
                laco.quit();
            },
            [&](const TResultadoEtapa& AResultado) {
                EXPECT_FALSE(terminou) << "veredito depois do fim";
                resultados.push_back(AResultado);
            });
        // The probes' time-outs add up to well under a minute.
        QTimer::singleShot(std::chrono::minutes(1), &laco, &QEventLoop::quit);
        laco.exec();
        // Whatever comes late must not reach the variables of this frame.
        token->Cancelar();
        EXPECT_TRUE(terminou) << "a verificação não terminou";
        return resultados;
    }

    size_t FTarefas = 0;
    std::optional<TNoCliente> FCliente;
};
} // namespace

TEST_F(VerificacaoLab, RedeSaudavelPassaEmCadaConjuntoDeEtapas)
{
    const TAdaptador placa = PlacaPreferida();
    const QString roteador = QVar("LAN_ROTEADOR");
    ASSERT_EQ(placa.Gateway, roteador);
    ASSERT_EQ(placa.Dns, QStringList{roteador});
    const QString internet = QStringLiteral("8.8.8.8");
    const std::vector<TEsperado> esperados{
        {etPlaca, ueOk, placa.IP(), {}, -1},
        {etRoteador, ueOk, roteador, roteador + " respondeu", 0},
        {etProvedor, ueOk, QVar("PROVEDOR_IP"), {}, 0},
        // The router forwards the query to the internet's servers.
        {etDns1, ueOk, roteador, {}, std::min(Atraso(internet), Atraso(QStringLiteral("1.1.1.1")))},
        // The internet step carries the echo time of the internet's address, not a DNS time.
        {etInternet, ueOk, internet, {}, Atraso(internet)},
        {etNomes, ueOk, QVar("DOMINIO_TESTE"), QVar("DOMINIO_TESTE") + " encontrado", 1},
    };
    for (const TEtapas etapas : {EtapasInicio, EtapasDiagnostico, EtapasAssistente(placa)})
    {
        SCOPED_TRACE(::testing::Message() << "etapas 0x" << std::hex << int(etapas.Bits()));
        Conferir(Verificar(placa, etapas), Filtrar(esperados, etapas));
    }
}

// A router that drops echo but answers ARP, forwards and expires TTLs is there: a warning,
// and the chain goes on to find the internet working.
TEST_F(VerificacaoLab, RoteadorQueNaoRespondeAPingMasAoArpEhAvisoEACadeiaSegue)
{
    TChave silencio({"gateway-silent", "on"}, {"gateway-silent", "off"});
    const TAdaptador placa = PlacaPreferida();
    const QString roteador = QVar("LAN_ROTEADOR");
    const QString internet = QStringLiteral("8.8.8.8");

    Conferir(Verificar(placa, EtapasDiagnostico),
             {
                 {etPlaca, ueOk, placa.IP(), {}, -1},
                 {etRoteador, ueAviso, roteador, roteador + " responde, mas não responde a ping", -1},
                 {etProvedor, ueOk, QVar("PROVEDOR_IP"), {}, 0},
                 {etInternet, ueOk, internet, {}, Atraso(internet)},
                 {etNomes, ueOk, QVar("DOMINIO_TESTE"), QVar("DOMINIO_TESTE") + " encontrado", 1},
             });
}

// Servers written by hand whose DNS service died: the DNS steps fail, the chain goes on,
// the internet still answers, and names no longer resolve.
TEST_F(VerificacaoLab, DnsMortoFalhaSemQuebrarACadeia)
{
    const QString primario = QStringLiteral("9.9.9.9");
    const QString secundario = QStringLiteral("149.112.112.112");
    const QStringList publicos = QString::fromStdString(Var("DNS_PUBLICOS")).split(QLatin1Char(','));
    ASSERT_TRUE(publicos.contains(primario) && publicos.contains(secundario));
    TResolvConf resolv("nameserver " + primario.toStdString() + "\nnameserver " + secundario.toStdString() + "\n");
    TChave sem1({"dns-drop", primario.toStdString()}, {"dns-restore", primario.toStdString()});
    TChave sem2({"dns-drop", secundario.toStdString()}, {"dns-restore", secundario.toStdString()});
    const TAdaptador placa = PlacaPreferida();
    ASSERT_EQ(placa.Dns, QStringList({primario, secundario}));
    const TEtapas etapas = EtapasAssistente(placa);
    ASSERT_TRUE(etapas.Contem(etDns2));
    const QString roteador = QVar("LAN_ROTEADOR");

    Conferir(Verificar(placa, etapas),
             {
                 {etRoteador, ueOk, roteador, roteador + " respondeu", 0},
                 {etDns1, ueFalha, primario, {}, -1},
                 {etDns2, ueAviso, secundario, "Não atrapalha agora, mas se o principal falhar os sites param de abrir.", -1},
                 {etInternet, ueOk, QStringLiteral("8.8.8.8"), {}, Atraso(QStringLiteral("8.8.8.8"))},
                 {etNomes, ueFalha, QVar("DOMINIO_TESTE"), "O nome " + QVar("DOMINIO_TESTE") + " não foi encontrado", -1},
             });
}

TEST_F(VerificacaoLab, InternetCortadaAlemDoProvedor)
{
    TChave corte({"internet", "off"}, {"internet", "on"});
    const TAdaptador placa = PlacaPreferida();
    const QString roteador = QVar("LAN_ROTEADOR");
    const QString internet = QStringLiteral("8.8.8.8");
    const QString semInternet = QStringLiteral("Nenhum servidor da internet respondeu");

    // The router's DNS has nowhere to forward to.
    Conferir(Verificar(placa, EtapasInicio),
             {
                 {etPlaca, ueOk, placa.IP(), {}, -1},
                 {etRoteador, ueOk, roteador, roteador + " respondeu", 0},
                 {etDns1, ueFalha, roteador, {}, -1},
                 {etInternet, ueFalha, internet, semInternet, -1},
             });
    // The provider drops what it cannot route before the packet's time to live is looked
    // at: with no internet either, the provider step breaks the chain.
    Conferir(Verificar(placa, EtapasDiagnostico),
             {
                 {etPlaca, ueOk, placa.IP(), {}, -1},
                 {etRoteador, ueOk, roteador, roteador + " respondeu", 0},
                 {etProvedor, ueFalha, {}, "O provedor não respondeu", -1},
                 {etInternet, ueNenhum, internet, {}, -1},
                 {etNomes, ueNenhum, QVar("DOMINIO_TESTE"), {}, -1},
             });
}

TEST_F(VerificacaoLab, PlacaSemCaboNaoTestaMaisNada)
{
    TChave cabo({"cable", "off"}, {"cable", "on"});
    // The carrier goes at once, but wait for the inventory to see it, boundedly.
    TAdaptador placa = PlacaPreferida();
    for (int tentativa = 0; tentativa < 50 && placa.Conectado; ++tentativa)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        placa = PlacaPreferida();
    }
    ASSERT_FALSE(placa.Conectado);
    // It keeps its lease: what fails is the cable, not the address.
    EXPECT_TRUE(IPValido(placa.IP()));

    Conferir(Verificar(placa, Todas),
             {
                 {etPlaca, ueFalha, placa.IP(), "A placa está desconectada", -1},
                 {etRoteador, ueNenhum, QVar("LAN_ROTEADOR"), {}, -1},
                 {etProvedor, ueNenhum, {}, {}, -1},
                 {etDns1, ueNenhum, QVar("LAN_ROTEADOR"), {}, -1},
                 {etDns2, ueNenhum, {}, {}, -1},
                 {etInternet, ueNenhum, QStringLiteral("8.8.8.8"), {}, -1},
                 {etNomes, ueNenhum, QVar("DOMINIO_TESTE"), {}, -1},
             });
}
