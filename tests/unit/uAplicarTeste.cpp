/*
 * Tests the apply operation end to end. Fakes stand in for pkexec, the network description, the
 * adapter inventory and the authentication agent, and the elevated helper mode runs inside the
 * test process. ComoPkexec hands the program's script to CodigoDoModoElevado, so the real code
 * handles the script's header, seal check, commands and result text, while the Ambiente executor
 * only records commands. SetUp installs every fake through TServico and TearDown removes it.
 * Derived fixtures call the base SetUp first and the base TearDown last. HOME and the XDG folders
 * point into a temporary folder, so any file the code writes can be listed.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include "app/uAutenticacao.h"
#include "app/uElevacao.h"
#include "app/uModoElevado.h"
#include "base/uServico.h"
#include "network/uAplicar.h"

namespace
{
/// Sets environment variables for one test and puts the old values back.
class TAmbiente
{
public:
    // Saves the variable's current state before overwriting it, so the destructor can restore it.
    // Each call adds one entry, including repeated calls for the same name.
    void Definir(const char* ANome, const QString& AValor)
    {
        Guardar(ANome);
        // The value is converted with the file-name encoding because these variables hold paths.
        qputenv(ANome, QFile::encodeName(AValor));
    }
    ~TAmbiente()
    {
        // Restores in reverse order, so when one name was set twice its original state is applied
        // last and wins. A variable that was unset before the test is unset again instead of being
        // left empty.
        for (auto antigo = FAntigos.rbegin(); antigo != FAntigos.rend(); ++antigo)
            antigo->second ? qputenv(antigo->first, *antigo->second) : qunsetenv(antigo->first);
    }

private:
    void Guardar(const char* ANome)
    {
        // An empty optional means "was not set", which keeps an unset variable apart from one set
        // to an empty string.
        FAntigos.emplace_back(ANome, qEnvironmentVariableIsSet(ANome) ? std::optional(qgetenv(ANome)) : std::nullopt);
    }
    std::vector<std::pair<const char*, std::optional<QByteArray>>> FAntigos;
};

/// Every file under APasta, however deep.
QStringList ArquivosEm(const QString& APasta)
{
    QStringList arquivos;
    // Hidden and system entries are included so that a dot-file or socket left behind still
    // counts. The list is empty when the folder holds nothing.
    QDirIterator it(APasta, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        arquivos << it.next();
    return arquivos;
}

/// Starts "the elevated copy" by calling the given function instead of pkexec.
class TElevacaoFalsa final : public IElevacao
{
public:
    // The value ProcessoElevado reports. ComoPkexec sets it only while the helper mode runs, and
    // tests set it to take the in-process path.
    bool Elevado = false;
    std::function<TLancamento(const QStringList&, const QByteArray&)> AoLancar;
    // Incremented before AoLancar runs, so a handler reading it sees 1 on the first start.
    int Lancamentos = 0;

    bool ProcessoElevado() override { return Elevado; }
    TLancamento Lancar(const QStringList& AArgumentos, const QByteArray& AEntrada) override
    {
        ++Lancamentos;
        // AoLancar must be set before any launch. SetUp always installs one.
        return AoLancar(AArgumentos, AEntrada);
    }
};

/// Knows one adapter, "Cabo", managed without NetworkManager unless ConexaoNM is given.
class TDescricaoFalsa final : public IDescricaoRede
{
public:
    QString ConexaoNM;

    std::optional<TSistemaRede> Descrever(const QString& ANome) override
    {
        // Every other name yields no description, which is how the unknown-adapter test reaches
        // its error. The first test passes "cabo" in lower case and expects success.
        if (!MesmoNome(ANome, QStringLiteral("Cabo")))
            return std::nullopt;
        TSistemaRede sistema;
        sistema.Interface = QStringLiteral("eth0");
        sistema.ConexaoNM = ConexaoNM;
        sistema.TemDhclient = true;
        sistema.ResolvedAtivo = true;
        return sistema;
    }
};

TConfigIP Fixa()
{
    TConfigIP config;
    config.Modo = miManual;
    config.IP = QStringLiteral("192.168.0.50");
    config.Mascara = QStringLiteral("255.255.255.0");
    config.Gateway = QStringLiteral("192.168.0.1");
    config.DnsAutomatico = false;
    config.Dns1 = QStringLiteral("1.1.1.1");
    return config;
}

/// The fakes installed, the user's usual folders pointed at a temporary one, and an
/// executor that records each command and fails those listed in FSaidas with that output.
class Aplicar : public ::testing::Test
{
protected:
    // FRaiz already exists when SetUp runs, so its paths can be handed out. The run and cache
    // folders are named here but not created.
    void SetUp() override
    {
        FAmbiente.Definir("XDG_RUNTIME_DIR", FRaiz.filePath("run"));
        FAmbiente.Definir("XDG_CACHE_HOME", FRaiz.filePath("cache"));
        FAmbiente.Definir("HOME", FRaiz.path());
        FElevacao = std::make_shared<TElevacaoFalsa>();
        FElevacao->AoLancar = [this](const QStringList& AArgumentos, const QByteArray& AEntrada) {
            return ComoPkexec(AArgumentos, AEntrada);
        };
        TServico<IElevacao>::Instalar(FElevacao);
        TServico<IDescricaoRede>::Instalar(std::make_shared<TDescricaoFalsa>());
        // The handler that runs in the elevated role is built on the recording executor, so no
        // real command runs.
        OnElevateProc = TratadorDoRoteiro(Ambiente());
    }

    void TearDown() override
    {
        // Clearing the services keeps fakes, including ones a test installed itself, from leaking
        // into the next test.
        TServico<IElevacao>::Instalar(nullptr);
        TServico<IDescricaoRede>::Instalar(nullptr);
        OnElevateProc = nullptr;
    }

    // What pkexec followed by the helper mode would do, minus the prompt: the copy is root,
    // gets these very arguments and reads what the program wrote to its input.
    TLancamento ComoPkexec(const QStringList& AArgumentos, const QByteArray& AEntrada)
    {
        // The first argument must be the helper-mode switch. The second is checked by the tests
        // that compare it with the seal.
        EXPECT_EQ(AArgumentos.value(0), QLatin1Char('/') + QLatin1String(ElevationSwitch));
        FArgumentosVistos = AArgumentos;
        FRoteiroVisto = AEntrada;
        // A snapshot taken while the consent prompt would be open, used to prove that nothing was
        // staged on disk for the copy.
        FArquivosDuranteOPedido = ArquivosEm(FRaiz.path());
        // FAntesDaCopia stands for tampering on the way to the copy. The recorded FRoteiroVisto is
        // always the program's untouched bytes.
        QByteArray entrada = FAntesDaCopia ? FAntesDaCopia(AEntrada) : AEntrada;
        QBuffer leitura(&entrada);
        leitura.open(QIODevice::ReadOnly);
        TLancamento lancamento;
        QBuffer escrita(&lancamento.Saida);
        escrita.open(QIODevice::WriteOnly);
        // Elevado is true only during the helper call, so the helper sees root. Resetting it
        // afterwards makes the next AplicarConfiguracao in a loop start unelevated again.
        FElevacao->Elevado = true;
        lancamento.Iniciado = true;
        // Whatever the helper writes to its output becomes lancamento.Saida, which the program
        // then parses as the copy's result text.
        lancamento.Codigo = CodigoDoModoElevado(AArgumentos, leitura, escrita);
        FElevacao->Elevado = false;
        return lancamento;
    }

    TAmbienteRoteiro Ambiente()
    {
        TAmbienteRoteiro ambiente;
        // The timeout argument is ignored. A command is recorded even when it fails, so the counts
        // include failed lines.
        ambiente.Executar = [this](const QStringList& APalavras, int, QString& ASaida) {
            FExecutados << APalavras.join(' ');
            // Commands are matched by their space-joined words. A match returns exit code 2 with
            // the listed output, and anything else succeeds with code 0.
            const auto saida = FSaidas.find(APalavras.join(' '));
            if (saida == FSaidas.end())
                return 0;
            ASaida = saida->second;
            return 2;
        };
        // Only eth0 counts as a listed adapter to the script handler.
        ambiente.AdaptadorListado = [](const QString& AInterface) { return AInterface == QLatin1String("eth0"); };
        return ambiente;
    }

    TAmbiente FAmbiente;
    QTemporaryDir FRaiz;
    std::shared_ptr<TElevacaoFalsa> FElevacao;
    QStringList FExecutados;
    std::map<QString, QString> FSaidas;
    QStringList FArgumentosVistos;
    QByteArray FRoteiroVisto;
    // Starts non-empty so a test expecting an empty snapshot fails when no prompt happened at all.
    QStringList FArquivosDuranteOPedido = {"<nenhum pedido>"};
    /// What happens to the program's bytes on their way to the copy, if anything.
    std::function<QByteArray(const QByteArray&)> FAntesDaCopia;
    // Shared across loop iterations. Each AplicarConfiguracao call fills it again.
    TResultadoAplicar FResultado;
};
} // namespace

TEST_F(Aplicar, SucessoRodaOsComandosSemArquivoAlgum)
{
    AplicarConfiguracao("cabo", Fixa(), FResultado, false);
    EXPECT_TRUE(FResultado.Sucesso);
    EXPECT_FALSE(FResultado.Cancelado);
    EXPECT_EQ(FResultado.Codigo, CodigoSucesso);
    EXPECT_EQ(FResultado.Mensagem, QString());
    // The five lines between the header and FIM are what Executar receives, "@parar-dhcp eth0"
    // included, hence the count of 5 below.
    const QByteArray esperado = "TALVANE-ROTEIRO 1\n"
                                "@parar-dhcp eth0\n"
                                "ip -4 addr flush dev eth0\n"
                                "ip addr add 192.168.0.50/24 dev eth0\n"
                                "ip route replace default via 192.168.0.1 dev eth0\n"
                                "resolvectl dns eth0 1.1.1.1\n"
                                "FIM\n";
    EXPECT_EQ(FRoteiroVisto, esperado);
    // The approved command line carries the seal of exactly those bytes, and nothing else.
    EXPECT_EQ(FArgumentosVistos, (QStringList{QLatin1Char('/') + QLatin1String(ElevationSwitch), SeloDoRoteiro(esperado)}));
    EXPECT_EQ(FExecutados.size(), 5);
    // No file existed while the prompt was open, nor is one left.
    EXPECT_EQ(FArquivosDuranteOPedido, QStringList());
    EXPECT_EQ(ArquivosEm(FRaiz.path()), QStringList());
}

TEST_F(Aplicar, OQueChegaAlteradoDepoisDaAprovacaoNaoRoda)
{
    // Another process of the same user gets bytes into the copy's input while the prompt is
    // open: swapped, prepended, appended or trimmed, the copy runs none of it.
    const QByteArray malicioso = MensagemDoRoteiro({"resolvectl dns eth0 203.0.113.66", "ip -4 addr flush dev eth0"});
    const struct
    {
        const char* Caso;
        std::function<QByteArray(const QByteArray&)> Trocar;
    } casos[] = {
        {"trocado", [&](const QByteArray&) { return malicioso; }},
        {"posto antes", [&](const QByteArray& AOriginal) { return malicioso + AOriginal; }},
        {"uma linha a mais",
         [](const QByteArray& AOriginal) {
             // Adds one more flush line just before FIM, so the body no longer matches the seal
             // even though the end marker stays.
             return QByteArray(AOriginal).replace("FIM\n", "ip -4 addr flush dev eth0\nFIM\n");
         }},
        {"uma linha a menos", [](const QByteArray& AOriginal) { return QByteArray(AOriginal).replace("ip -4 addr flush dev eth0\n", ""); }},
    };
    // FExecutados is cleared each round, and an empty list after a refusal shows the seal is
    // checked before any line runs.
    for (const auto& caso : casos)
    {
        SCOPED_TRACE(caso.Caso);
        FAntesDaCopia = caso.Trocar;
        FExecutados.clear();
        AplicarConfiguracao("Cabo", Fixa(), FResultado, false);
        EXPECT_FALSE(FResultado.Sucesso);
        EXPECT_EQ(FResultado.Codigo, CodigoRoteiroRecusado);
        EXPECT_EQ(FExecutados, QStringList());
    }
    // What is appended after the end of the script is never read.
    FAntesDaCopia = [&](const QByteArray& AOriginal) { return AOriginal + malicioso; };
    // FExecutados was cleared in the last loop round and that run executed nothing, so the 5
    // counted here come from this run alone.
    AplicarConfiguracao("Cabo", Fixa(), FResultado, false);
    EXPECT_TRUE(FResultado.Sucesso);
    EXPECT_EQ(FExecutados.size(), 5);
    EXPECT_FALSE(FExecutados.contains("resolvectl dns eth0 203.0.113.66"));
}

TEST_F(Aplicar, JaElevadoUsaOMesmoCanalNoProprioProcesso)
{
    // Already root: the script goes to the handler in this process and nothing is launched.
    FElevacao->Elevado = true;
    AplicarConfiguracao("Cabo", Fixa(), FResultado, false);
    EXPECT_TRUE(FResultado.Sucesso);
    EXPECT_EQ(FElevacao->Lancamentos, 0);
    EXPECT_EQ(FExecutados.size(), 5);
    EXPECT_EQ(ArquivosEm(FRaiz.path()), QStringList());
}

TEST_F(Aplicar, ConsentimentoRecusadoNadaMuda)
{
    // Both a dismissed and a denied prompt count as cancelled. Only a dismissal leaves the message
    // empty, and a denial carries text for the user.
    for (const int codigo : {CodigoPkexecDispensado, CodigoPkexecNegado})
    {
        FElevacao->AoLancar = [codigo](const QStringList&, const QByteArray&) {
            TLancamento lancamento;
            lancamento.Iniciado = true;
            lancamento.Codigo = codigo;
            // The same pkexec text is used for both codes, so the difference in messages comes
            // from the code alone.
            lancamento.Erro = QStringLiteral("Error executing command as another user: Not authorized");
            return lancamento;
        };
        AplicarConfiguracao("Cabo", Fixa(), FResultado, false);
        EXPECT_FALSE(FResultado.Sucesso);
        EXPECT_TRUE(FResultado.Cancelado);
        EXPECT_EQ(FResultado.Mensagem.isEmpty(), codigo == CodigoPkexecDispensado) << FResultado.Mensagem.toStdString();
    }
    EXPECT_TRUE(FExecutados.isEmpty());
}

TEST_F(Aplicar, ComandoRecusadoPeloSistemaDaErroComASaida)
{
    // Only the route command fails. Its output becomes the result message, and the remaining lines
    // still run.
    FSaidas["ip route replace default via 192.168.0.1 dev eth0"] = "Error: Nexthop has invalid gateway.";
    AplicarConfiguracao("Cabo", Fixa(), FResultado, false);
    EXPECT_FALSE(FResultado.Sucesso);
    EXPECT_FALSE(FResultado.Cancelado);
    EXPECT_EQ(FResultado.Mensagem, "Error: Nexthop has invalid gateway.");
    EXPECT_EQ(FExecutados.size(), 5) << "the lines after a failure still run";
}

TEST_F(Aplicar, DesfechosDaCopiaElevada)
{
    const struct
    {
        const char* Caso;
        TLancamento Lancamento;
        bool Sucesso;
        bool Cancelado;
        int Codigo;
        QString Mensagem;
    } casos[] = {
        {"pkexec ausente", {false, CodigoFalha, "No such file or directory", {}}, false, false, CodigoFalha,
         "No such file or directory"},
        {"sem elevação, sem resultado", {true, CodigoSemElevacao, {}, {}}, false, false, CodigoSemElevacao, ""},
        {"saiu com 0 mas o resultado não é OK", {true, CodigoSucesso, {}, "ERRO\n|  linha 1\n| linha 2 \nFIM\n"}, false,
         false, CodigoFalha, "linha 1\nlinha 2"},
        {"saiu com 0 sem resultado", {true, CodigoSucesso, {}, {}}, false, false, CodigoResultadoPerdido, ""},
        {"saiu com 0, resultado cortado", {true, CodigoSucesso, {}, "OK\nFI"}, false, false, CodigoResultadoPerdido, ""},
        {"saiu com 0 e resultado OK", {true, CodigoSucesso, {}, "OK\nFIM\n"}, true, false, CodigoSucesso, ""},
        {"recusado", {true, CodigoRoteiroRecusado, {}, "RECUSADO\n| linha 2: comando não permitido\nFIM\n"}, false,
         false, CodigoRoteiroRecusado, "linha 2: comando não permitido"},
        {"prazo", {true, CodigoPrazoEsgotado, {}, {}}, false, false, CodigoPrazoEsgotado, ""},
        {"resultado perdido", {true, CodigoResultadoPerdido, {}, "OK\nFIM\n"}, false, false, CodigoResultadoPerdido, ""},
        {"abortado", {true, CodigoAbortado, {}, {}}, false, true, CodigoAbortado, ""},
    };
    for (const auto& caso : casos)
    {
        // Capturing by reference is fine because the handler is only called within the same
        // iteration.
        FElevacao->AoLancar = [&caso](const QStringList&, const QByteArray&) { return caso.Lancamento; };
        AplicarConfiguracao("Cabo", TConfigIP::Automatica(), FResultado, false);
        EXPECT_EQ(FResultado.Sucesso, caso.Sucesso) << caso.Caso;
        EXPECT_EQ(FResultado.Cancelado, caso.Cancelado) << caso.Caso;
        EXPECT_EQ(FResultado.Codigo, caso.Codigo) << caso.Caso;
        EXPECT_EQ(FResultado.Mensagem, caso.Mensagem) << caso.Caso;
    }
}

TEST_F(Aplicar, JaElevadoRodaNoProprioProcesso)
{
    FElevacao->Elevado = true;
    TConfigIP so = Fixa();
    so.Dns2 = QStringLiteral("8.8.8.8");
    AplicarConfiguracao("Cabo", so, FResultado, true);
    EXPECT_TRUE(FResultado.Sucesso);
    EXPECT_EQ(FElevacao->Lancamentos, 0);
    EXPECT_EQ(FExecutados, QStringList{"resolvectl dns eth0 1.1.1.1 8.8.8.8"});
}

TEST_F(Aplicar, PlacaDesconhecidaNaoIniciaNada)
{
    // "Wi-Fi" gets no description, so the call fails with a message before any launch.
    AplicarConfiguracao("Wi-Fi", Fixa(), FResultado, false);
    EXPECT_FALSE(FResultado.Sucesso);
    EXPECT_FALSE(FResultado.Mensagem.isEmpty());
    EXPECT_EQ(FElevacao->Lancamentos, 0);
}

TEST_F(Aplicar, OQueOSistemaNaoTemNaoIniciaNadaEExplica)
{
    TSistemaRede semNada;
    semNada.Interface = QStringLiteral("eth0");
    TConfigIP automatica = TConfigIP::Automatica();
    // A bare interface with no DHCP client, resolver or manager: automatic addressing is refused,
    // but a DNS-only change is allowed.
    EXPECT_FALSE(MudancaImpossivel(semNada, automatica, false).isEmpty()) << "no DHCP client";
    EXPECT_TRUE(MudancaImpossivel(semNada, automatica, true).isEmpty()) << "DNS only needs none";
    EXPECT_FALSE(MudancaImpossivel(semNada, Fixa(), false).isEmpty()) << "no resolver to take the servers";
    TConfigIP semDns = Fixa();
    semDns.DnsAutomatico = true;
    // Fixed addressing with automatic DNS needs no resolver, so it is allowed.
    EXPECT_TRUE(MudancaImpossivel(semNada, semDns, false).isEmpty());
    TSistemaRede gerenciado = semNada;
    gerenciado.ConexaoNM = QStringLiteral("0f5c8a3e-2b1d-4c6e-9a7f-1e2d3c4b5a69");
    EXPECT_TRUE(MudancaImpossivel(gerenciado, automatica, false).isEmpty()) << "NetworkManager does it all";
    // Back to the router's DNS on a plain resolver file: only the DHCP client can bring it.
    TSistemaRede arquivo = semNada;
    arquivo.ResolvConfArquivo = true;
    arquivo.TemDhclient = true;
    // Resolver file with a DHCP client while the adapter is not on DHCP: automatic DNS is refused
    // because the lease is where it would come from.
    EXPECT_EQ(MudancaImpossivel(arquivo, automatica, true),
              "Com IP fixo, o DNS automático não tem de onde vir: ele chega do roteador junto com o IP. Escolha um "
              "servidor DNS ou passe a placa para automático.");
    // Once the adapter is on DHCP, the same request is accepted.
    arquivo.EmDhcp = true;
    EXPECT_TRUE(MudancaImpossivel(arquivo, automatica, true).isEmpty());
    arquivo.TemDhclient = false;
    EXPECT_FALSE(MudancaImpossivel(arquivo, automatica, true).isEmpty()) << "no DHCP client to ask";
    TSistemaRede outro = semNada;
    outro.TemDhclient = true;
    outro.ResolvedAtivo = true;
    outro.OutroGerente = QStringLiteral("systemd-networkd");
    // A different manager blocks both kinds of change, and its name appears in the message.
    for (const bool apenasDns : {false, true})
        EXPECT_EQ(MudancaImpossivel(outro, Fixa(), apenasDns),
                  "Esta placa de rede é configurada pelo systemd-networkd, que desfaria a mudança. "
                  "Faça a alteração pelo systemd-networkd.");

    // Through the apply operation: nothing is started and the user is told why.
    struct TSemFerramentas final : IDescricaoRede
    {
        TSistemaRede Sistema;
        // Returns the same system whatever name is asked, replacing the fixture's description
        // until TearDown.
        std::optional<TSistemaRede> Descrever(const QString&) override { return Sistema; }
    };
    auto descricao = std::make_shared<TSemFerramentas>();
    descricao->Sistema = semNada;
    TServico<IDescricaoRede>::Instalar(descricao);
    AplicarConfiguracao("Cabo", automatica, FResultado, false);
    EXPECT_FALSE(FResultado.Sucesso);
    // The apply operation returns exactly the text MudancaImpossivel gives for the full change.
    EXPECT_EQ(FResultado.Mensagem, MudancaImpossivel(semNada, automatica, false));
    EXPECT_EQ(FElevacao->Lancamentos, 0);
}

TEST_F(Aplicar, SemTratadorNaoIniciaACopia)
{
    OnElevateProc = nullptr;
    // Without a handler the call ends with CodigoSemTratador before anything is launched.
    EXPECT_EQ(RunElevated({SeloDoRoteiro("x")}, "x").Codigo, CodigoSemTratador);
    EXPECT_EQ(FElevacao->Lancamentos, 0);
}

namespace
{
/// Lists "Cabo" (eth0) as DHCP gave it: 192.168.0.77/24, router and DNS from the lease.
class TInventarioDoCabo final : public IInventarioAdaptadores
{
public:
    // Reports the adapter as on DHCP, which is what makes the program add a way back to DHCP to
    // the script.
    TListaAdaptadores Ler() override
    {
        TAdaptador cabo;
        cabo.Nome = QStringLiteral("Cabo");
        cabo.Guid = QStringLiteral("eth0");
        cabo.IfIndex = 2;
        cabo.Conectado = true;
        cabo.DhcpHabilitado = true;
        cabo.IPs = {QStringLiteral("192.168.0.77")};
        cabo.Prefixo = 24;
        cabo.Gateway = QStringLiteral("192.168.0.1");
        cabo.Dns = {QStringLiteral("192.168.0.1")};
        return {cabo};
    }
    // Always answers index 2, matching the adapter's IfIndex.
    std::optional<uint32_t> InterfaceDaRota(const QString&) override { return 2; }
    TEstatisticasPlaca Estatisticas(uint32_t) override { return {}; }
};

/// Counts the program's confirmations.
class TConfirmacaoContada final : public IConfirmacaoPendente
{
public:
    int Confirmacoes = 0;
    // Only counts; the tests check that the apply operation itself never confirms.
    void Confirmar() override { ++Confirmacoes; }
};

/// With the adapter's present configuration known to the inventory.
class AplicarComRetorno : public Aplicar
{
protected:
    void SetUp() override
    {
        Aplicar::SetUp();
        // Installed after the base SetUp and removed before the base TearDown, mirroring its
        // order.
        TServico<IInventarioAdaptadores>::Instalar(std::make_shared<TInventarioDoCabo>());
    }
    void TearDown() override
    {
        TServico<IInventarioAdaptadores>::Instalar(nullptr);
        Aplicar::TearDown();
    }
};
} // namespace

// The copy finds an adapter's NetworkManager connection the way the program does: by the
// adapter's name, not by its kernel interface.
TEST_F(AplicarComRetorno, ConexaoSoDeUmaPlacaListada)
{
    const QString conexao = QStringLiteral("5f0c3a1e-8b2d-4c6f-9a7e-1d2b3c4d5e6f");
    auto descricao = std::make_shared<TDescricaoFalsa>();
    descricao->ConexaoNM = conexao;
    TServico<IDescricaoRede>::Instalar(descricao);
    // Matching ignores case, as the upper-case lookup shows.
    EXPECT_TRUE(TAmbienteRoteiro::ConexaoDeAdaptador(conexao));
    EXPECT_TRUE(TAmbienteRoteiro::ConexaoDeAdaptador(conexao.toUpper()));
    EXPECT_FALSE(TAmbienteRoteiro::ConexaoDeAdaptador(QStringLiteral("0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d")));
    TServico<IDescricaoRede>::Instalar(nullptr);
    // With no description service, no connection is recognised.
    EXPECT_FALSE(TAmbienteRoteiro::ConexaoDeAdaptador(conexao)) << "nothing to ask, nothing listed";
}

TEST_F(AplicarComRetorno, ACopiaRecebeComoVoltarAoQueAPlacaTinha)
{
    // Appends the program's confirmation after the script, as if the user had kept the change
    // while the copy waited.
    FAntesDaCopia = [](const QByteArray& AEntrada) { return AEntrada + MensagemDeConfirmacao(); };
    AplicarConfiguracao("Cabo", Fixa(), FResultado, false);
    EXPECT_TRUE(FResultado.Sucesso);
    // The part after "RETORNO eth0" comes from the inventory's DHCP state. It returns to DHCP and
    // reverts resolved DNS.
    const QByteArray esperado = "TALVANE-ROTEIRO 1\n"
                                "@parar-dhcp eth0\n"
                                "ip -4 addr flush dev eth0\n"
                                "ip addr add 192.168.0.50/24 dev eth0\n"
                                "ip route replace default via 192.168.0.1 dev eth0\n"
                                "resolvectl dns eth0 1.1.1.1\n"
                                "RETORNO eth0\n"
                                "@parar-dhcp eth0\n"
                                "ip -4 addr flush dev eth0\n"
                                "dhclient -4 -nw -pf /run/dhclient.eth0.pid -lf /var/lib/dhcp/dhclient.eth0.leases eth0\n"
                                "?resolvectl revert eth0\n"
                                "FIM\n";
    EXPECT_EQ(FRoteiroVisto, esperado);
    EXPECT_EQ(FArgumentosVistos.value(1), SeloDoRoteiro(esperado)) << "the seal covers the way back too";
    // Only the five forward lines ran; the confirmation stopped the way back.
    EXPECT_EQ(FExecutados.size(), 5) << "confirmed: the way back did not run";
}

TEST_F(AplicarComRetorno, SemAPalavraDoProgramaACopiaVolta)
{
    AplicarConfiguracao("Cabo", Fixa(), FResultado, false);
    // The copy answered OK, then found its input closed: DHCP is back.
    EXPECT_EQ(FExecutados.mid(5), (QStringList{"@parar-dhcp eth0", "ip -4 addr flush dev eth0",
                                               "dhclient -4 -nw -pf /run/dhclient.eth0.pid -lf "
                                               "/var/lib/dhcp/dhclient.eth0.leases eth0",
                                               "resolvectl revert eth0"}));
    EXPECT_FALSE(FResultado.Sucesso) << "the copy's code says the change went back";
    EXPECT_EQ(FResultado.Codigo, CodigoRetornado);
}

TEST_F(AplicarComRetorno, JaElevadoNaoHaRetorno)
{
    FElevacao->Elevado = true;
    AplicarConfiguracao("Cabo", Fixa(), FResultado, false);
    EXPECT_TRUE(FResultado.Sucesso);
    EXPECT_EQ(FExecutados.size(), 5);
    // A change made in the same process has no way back to confirm.
    EXPECT_EQ(FResultado.Confirmacao, nullptr);
}

TEST_F(AplicarComRetorno, AConfirmacaoPendenteSoAcompanhaUmSucesso)
{
    auto confirmacao = std::make_shared<TConfirmacaoContada>();
    const struct
    {
        QByteArray Saida;
        int Codigo;
        bool Leva;
    } casos[] = {
        {"OK\nFIM\n", CodigoSucesso, true},
        {"ERRO\n| falhou\nFIM\n", CodigoFalha, false},
        {"OK\n", CodigoSucesso, false},
    };
    for (const auto& caso : casos)
    {
        FElevacao->AoLancar = [&caso, confirmacao](const QStringList&, const QByteArray&) {
            TLancamento lancamento;
            lancamento.Iniciado = true;
            lancamento.Codigo = caso.Codigo;
            lancamento.Saida = caso.Saida;
            lancamento.Confirmacao = confirmacao;
            return lancamento;
        };
        AplicarConfiguracao("Cabo", Fixa(), FResultado, false);
        EXPECT_EQ(FResultado.Sucesso, caso.Leva) << caso.Saida.toStdString();
        EXPECT_EQ(FResultado.Confirmacao != nullptr, caso.Leva) << caso.Saida.toStdString();
    }
    // Carrying a confirmation never triggers it here.
    EXPECT_EQ(confirmacao->Confirmacoes, 0) << "confirming is the wizard's to do";
}

namespace
{
/// The program's own agent: registers unless told it cannot, and says whether a
/// registration is in force.
class TAgenteFalso final : public IAgenteAutenticacao
{
public:
    bool Disponivel = true;
    int Registros = 0;
    bool Ativo = false;

    // Counts every attempt, including failed ones. When unavailable it returns nullptr and nothing
    // is registered.
    std::shared_ptr<void> Registrar() override
    {
        ++Registros;
        if (!Disponivel)
            return nullptr;
        Ativo = true;
        // The handle shares ownership of this agent, but its deleter only clears Ativo and never
        // frees the agent. Releasing the handle ends the registration, and the handle must not
        // outlive FAgente.
        return std::shared_ptr<void>(this, [this](void*) { Ativo = false; });
    }
};

/// pkexec as on a desktop without an authentication agent: the first start finds none;
/// a later one reaches the program's own agent when it is registered.
class AplicarSemAgente : public Aplicar
{
protected:
    void SetUp() override
    {
        Aplicar::SetUp();
        FAgente = std::make_shared<TAgenteFalso>();
        TServico<IAgenteAutenticacao>::Instalar(FAgente);
    }
    void TearDown() override
    {
        TServico<IAgenteAutenticacao>::Instalar(nullptr);
        Aplicar::TearDown();
    }

    std::shared_ptr<TAgenteFalso> FAgente;
};

// The pkexec text that stands for "no agent in the session". It is also what the user sees when
// the program's own agent cannot register.
const QString TextoSemAgente = QStringLiteral("Nenhum agente de autenticação está aberto nesta sessão");
} // namespace

TEST_F(AplicarSemAgente, OProprioProgramaPedeASenhaSoParaOSeuPedido)
{
    enum TResposta
    {
        rSenhaCerta,
        rCancelada,
        rSenhaErrada
    };
    const struct
    {
        const char* Caso;
        bool AgenteDisponivel;
        TResposta Resposta;
        int Lancamentos;
        bool Sucesso;
        bool Cancelado;
        bool MensagemSemAgente;
        int Executados;
    } casos[] = {
        {"senha certa", true, rSenhaCerta, 2, true, false, false, 5},
        {"cancelada", true, rCancelada, 2, false, true, false, 0},
        {"senha errada", true, rSenhaErrada, 2, false, true, false, 0},
        {"agente indisponível", false, rSenhaCerta, 1, false, false, true, 0},
    };
    for (const auto& caso : casos)
    {
        SCOPED_TRACE(caso.Caso);
        FExecutados.clear();
        // Reset each round so the first-start check inside the handler sees 1 again.
        FElevacao->Lancamentos = 0;
        FAgente->Disponivel = caso.AgenteDisponivel;
        bool agenteNaSegunda = false;
        FElevacao->AoLancar = [&](const QStringList& AArgumentos, const QByteArray& AEntrada) {
            TLancamento lancamento;
            // First start: the desktop's agent is absent and the program's own agent must not yet
            // be registered.
            if (FElevacao->Lancamentos == 1)
            {
                EXPECT_FALSE(FAgente->Ativo) << "an agent of the desktop gets the first word";
                lancamento.SemAgente = true;
                lancamento.Erro = TextoSemAgente;
                return lancamento;
            }
            // On the second start the program's agent should be registered, for this one request
            // only.
            agenteNaSegunda = FAgente->Ativo;
            if (caso.Resposta == rSenhaCerta)
                return ComoPkexec(AArgumentos, AEntrada);
            lancamento.Iniciado = true;
            // A cancelled password dismisses the prompt and a wrong one denies it. Both end up
            // reported as cancelled with no command run.
            lancamento.Codigo = caso.Resposta == rCancelada ? CodigoPkexecDispensado : CodigoPkexecNegado;
            return lancamento;
        };
        AplicarConfiguracao("Cabo", Fixa(), FResultado, false);
        EXPECT_EQ(FElevacao->Lancamentos, caso.Lancamentos);
        EXPECT_EQ(agenteNaSegunda, caso.Lancamentos == 2);
        // After every case the registration has been released, so the agent is no longer
        // listening.
        EXPECT_FALSE(FAgente->Ativo) << "the agent answers only while its own request runs";
        EXPECT_EQ(FResultado.Sucesso, caso.Sucesso);
        EXPECT_EQ(FResultado.Cancelado, caso.Cancelado);
        // Only the unavailable-agent case passes the no-agent text on to the user.
        EXPECT_EQ(FResultado.Mensagem == TextoSemAgente, caso.MensagemSemAgente) << FResultado.Mensagem.toStdString();
        EXPECT_EQ(FExecutados.size(), caso.Executados);
    }
}

TEST_F(AplicarSemAgente, OutraFalhaDoPkexecNaoChamaOAgente)
{
    FElevacao->AoLancar = [](const QStringList&, const QByteArray&) {
        TLancamento lancamento;
        // A failure that is not flagged as "no agent": the program shows its text, does not retry
        // and does not register an agent.
        lancamento.Erro = QStringLiteral("O serviço de permissões do sistema (polkit) não está rodando");
        return lancamento;
    };
    AplicarConfiguracao("Cabo", Fixa(), FResultado, false);
    EXPECT_EQ(FAgente->Registros, 0);
    EXPECT_EQ(FElevacao->Lancamentos, 1);
    EXPECT_FALSE(FResultado.Cancelado);
    EXPECT_TRUE(FResultado.Mensagem.startsWith(QStringLiteral("O serviço de permissões"))) << FResultado.Mensagem.toStdString();
}
