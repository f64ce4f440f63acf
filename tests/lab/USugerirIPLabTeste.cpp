#include <chrono>
#include <filesystem>
#include <iterator>
#include <map>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QThreadPool>
#include <QTimer>

#include "app/uSistema.h"
#include "platform/linux/uPlataformaLinux.h"
#include "probes/uSugestao.h"
#include "uImpressaoQt.h"
#include "uLaboratorio.h"

// The free-address finder's sweep inside the lab's client, with the Linux probes: what
// the window shows comes from these reports.

namespace
{

QString QVar(const char* ANome)
{
    return QString::fromStdString(Laboratorio().Variavel(ANome));
}

// The hardware address of an interface of one of the lab's namespaces, as the system shows it.
QString MACEm(const std::string& APapel, const std::string& AInterface)
{
    const TSaidaComando saida = Laboratorio().ExecutarEm(APapel, {"cat", "/sys/class/net/" + AInterface + "/address"});
    EXPECT_EQ(saida.Codigo, 0) << saida.Saida;
    return QString::fromStdString(saida.Saida).trimmed().toUpper();
}


/// @brief The finder's probes run from inside the client with the Linux probes and inventory.
class SugerirIPLab : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FTarefas = Tarefas();
        InstalarSistema(NovoSistemaLinux());
        // The finder's pool is created by its first sweep, from this thread: its workers
        // are born inside the client.
        FCliente.emplace(Laboratorio());
    }

    void TearDown() override
    {
        // A thread can leave the client's mount namespace only alone: the pool goes with
        // its workers before this thread leaves.
        delete qApp->findChild<QThreadPool*>(QStringLiteral("poolDoLocalizador"));
        // A joined thread may still be ending in the kernel.
        EsperarTarefas(FTarefas);
        FCliente.reset();
        InstalarSistema({});
    }


    // One sweep as the window runs it, until its last report or 30 s.
    static void Varrer(TVarreduraSubrede& AVarredura, const TAdaptador& APlaca)
    {
        AVarredura.Iniciar(APlaca);
        QEventLoop laco;
        QTimer::singleShot(30000, &laco, &QEventLoop::quit);
        const TToken token = NovoCancelamento();
        SondarEnderecos(token, AVarredura.Faixa(), AVarredura.IndicesASondar(),
                        [&](const TRespostaEndereco& AResposta) {
                            AVarredura.Relatar(AResposta);
                            if (AVarredura.Concluida())
                                laco.quit();
                        });
        laco.exec();
        token->Cancelar();
    }

    std::optional<TNoCliente> FCliente;
    size_t FTarefas = 0;
};

} // namespace

TEST_F(SugerirIPLab, AchaOsAparelhosDoLabESugereDe200A250)
{
    const TAdaptador placa = PlacaPreferida();
    ASSERT_TRUE(placa.TemIPValido());
    std::map<int, QString> esperados;
    const auto indice = [](const QString& AIP) { return static_cast<int>(IPParaInteiro(AIP) & 0xFF); };
    esperados[indice(QVar("LAN_ROTEADOR"))] = MACEm("roteador", "lan0");
    int numero = 0;
    for (const std::string& aparelho : Lista(Laboratorio().Variavel("LAN_APARELHOS")))
        esperados[indice(QString::fromStdString(aparelho))] = MACEm("aparelho" + std::to_string(++numero), "eth0");
    esperados[indice(placa.IP())] = placa.MAC;

    TVarreduraSubrede varredura;
    Varrer(varredura, placa);

    ASSERT_TRUE(varredura.Concluida()) << varredura.Pendentes() << " endereços sem resposta";
    EXPECT_EQ(InteiroParaIP(varredura.Faixa().Base), QStringLiteral("192.168.15.0"));
    EXPECT_EQ(varredura.Total(), 253);
    std::map<int, QString> achados;
    for (const TAparelho& aparelho : varredura.Aparelhos())
        achados[aparelho.Indice] = aparelho.MAC;
    EXPECT_EQ(achados, esperados);
    EXPECT_EQ(varredura.EmUso(), static_cast<int>(esperados.size()) - 1);

    const int roteador = indice(QVar("LAN_ROTEADOR"));
    EXPECT_EQ(varredura.Faixa().Roteador, roteador);
    EXPECT_EQ(varredura.Celulas().Tipo(roteador), tcGateway);
    for (const auto& [aparelho, mac] : esperados)
    {
        const bool usado = aparelho != roteador && aparelho != varredura.Faixa().Proprio;
        EXPECT_TRUE(!usado || varredura.Celulas().Tipo(aparelho) == tcUsado) << aparelho;
    }
    EXPECT_EQ(varredura.Livres(), 254 - static_cast<int>(esperados.size()));

    const int sugerido = varredura.Sugerir();
    EXPECT_GE(sugerido, 200);
    EXPECT_LE(sugerido, 250);
    EXPECT_EQ(esperados.count(sugerido), 0u);
    EXPECT_EQ(varredura.IPEscolhido(), QStringLiteral("192.168.15.%1").arg(sugerido));
}
