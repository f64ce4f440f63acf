#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/uElevacao.h"
#include "app/uModoElevado.h"
#include "base/uServico.h"
#include "network/uAplicar.h"

namespace
{
constexpr uid_t Ninguem = 65534;

/// Sets environment variables for one test and puts the old values back.
class TAmbiente
{
public:
    void Definir(const char* ANome, const QString& AValor)
    {
        Guardar(ANome);
        qputenv(ANome, QFile::encodeName(AValor));
    }
    void Remover(const char* ANome)
    {
        Guardar(ANome);
        qunsetenv(ANome);
    }
    ~TAmbiente()
    {
        for (auto antigo = FAntigos.rbegin(); antigo != FAntigos.rend(); ++antigo)
            antigo->second ? qputenv(antigo->first, *antigo->second) : qunsetenv(antigo->first);
    }

private:
    void Guardar(const char* ANome)
    {
        FAntigos.emplace_back(ANome, qEnvironmentVariableIsSet(ANome) ? std::optional(qgetenv(ANome)) : std::nullopt);
    }
    std::vector<std::pair<const char*, std::optional<QByteArray>>> FAntigos;
};

mode_t Modo(const QString& ACaminho)
{
    struct stat info{};
    ::lstat(QFile::encodeName(ACaminho).constData(), &info);
    return info.st_mode & 07777;
}

QString Escrever(const QString& ACaminho, const QByteArray& AConteudo)
{
    QFile arquivo(ACaminho);
    EXPECT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.write(AConteudo);
    return ACaminho;
}

QByteArray Ler(const QString& ACaminho)
{
    QFile arquivo(ACaminho);
    return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray();
}

/// Starts "the elevated copy" by calling the given function instead of pkexec.
class TElevacaoFalsa final : public IElevacao
{
public:
    bool Elevado = false;
    std::function<TLancamento(const QStringList&)> AoLancar;
    int Lancamentos = 0;

    bool ProcessoElevado() override { return Elevado; }
    TLancamento Lancar(const QStringList& AArgumentos) override
    {
        ++Lancamentos;
        return AoLancar(AArgumentos);
    }
};

/// Knows one adapter, "Cabo", managed without NetworkManager.
class TDescricaoFalsa final : public IDescricaoRede
{
public:
    std::optional<TSistemaRede> Descrever(const QString& ANome) override
    {
        if (!MesmoNome(ANome, QStringLiteral("Cabo")))
            return std::nullopt;
        TSistemaRede sistema;
        sistema.Interface = QStringLiteral("eth0");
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

/// A private work folder, the fakes installed, and an executor that records each command
/// and fails those whose program is listed in FSaidas with that output.
class Aplicar : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FAmbiente.Definir("XDG_RUNTIME_DIR", FRaiz.path());
        FElevacao = std::make_shared<TElevacaoFalsa>();
        FElevacao->AoLancar = [this](const QStringList& AArgumentos) { return ComoPkexec(AArgumentos); };
        TServico<IElevacao>::Instalar(FElevacao);
        TServico<IDescricaoRede>::Instalar(std::make_shared<TDescricaoFalsa>());
        OnElevateProc = TratadorDoRoteiro(Executor());
    }

    void TearDown() override
    {
        TServico<IElevacao>::Instalar(nullptr);
        TServico<IDescricaoRede>::Instalar(nullptr);
        OnElevateProc = nullptr;
    }

    // What pkexec followed by the helper mode would do, minus the prompt: the copy is root
    // and gets these very arguments.
    TLancamento ComoPkexec(const QStringList& AArgumentos)
    {
        EXPECT_EQ(AArgumentos.value(0), QLatin1Char('/') + QLatin1String(ElevationSwitch));
        FArgumentosVistos = AArgumentos;
        FRoteiroVisto = Ler(AArgumentos.value(1));
        FElevacao->Elevado = true;
        TLancamento lancamento;
        lancamento.Iniciado = true;
        lancamento.Codigo = CodigoDoModoElevado(AArgumentos);
        FElevacao->Elevado = false;
        return lancamento;
    }

    TExecutor Executor()
    {
        return [this](const QStringList& APalavras, QString& ASaida) {
            FExecutados << APalavras.join(' ');
            const auto saida = FSaidas.find(APalavras.join(' '));
            if (saida == FSaidas.end())
                return 0;
            ASaida = saida->second;
            return 2;
        };
    }

    QStringList RestosNaPasta() const
    {
        return QDir(FRaiz.filePath("talvane")).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }

    TAmbiente FAmbiente;
    QTemporaryDir FRaiz;
    std::shared_ptr<TElevacaoFalsa> FElevacao;
    QStringList FExecutados;
    std::map<QString, QString> FSaidas;
    QStringList FArgumentosVistos;
    QByteArray FRoteiroVisto;
    TResultadoAplicar FResultado;
};
} // namespace

TEST(PastaDeTrabalho, PrivadaNaPastaDeExecucaoDoUsuario)
{
    QTemporaryDir raiz;
    TAmbiente ambiente;
    ambiente.Definir("XDG_RUNTIME_DIR", raiz.path());
    ASSERT_TRUE(QDir(raiz.path()).mkdir("talvane"));
    ASSERT_EQ(::chmod(QFile::encodeName(raiz.filePath("talvane")).constData(), 0755), 0);

    EXPECT_EQ(PastaDeTrabalho(), raiz.filePath("talvane"));
    EXPECT_EQ(Modo(raiz.filePath("talvane")), 0700u);
}

TEST(PastaDeTrabalho, SemPastaDeExecucaoUsaOCacheDoUsuario)
{
    QTemporaryDir raiz;
    TAmbiente ambiente;
    ambiente.Remover("XDG_RUNTIME_DIR");
    ambiente.Remover("XDG_CACHE_HOME");
    ambiente.Definir("HOME", raiz.path());
    EXPECT_EQ(PastaDeTrabalho(), raiz.filePath(".cache/talvane"));
    EXPECT_EQ(Modo(raiz.filePath(".cache/talvane")), 0700u);

    ambiente.Definir("HOME", "relativa");
    EXPECT_EQ(PastaDeTrabalho(), QString());
}

TEST(PastaDeTrabalho, RecusaLigacaoEPastaAlheia)
{
    QTemporaryDir execucao;
    QTemporaryDir cache;
    QTemporaryDir outra;
    TAmbiente ambiente;
    ambiente.Definir("XDG_RUNTIME_DIR", execucao.path());
    ambiente.Definir("XDG_CACHE_HOME", cache.path());
    ASSERT_TRUE(QFile::link(outra.path(), execucao.filePath("talvane")));
    EXPECT_EQ(PastaDeTrabalho(), cache.filePath("talvane"));

    if (::geteuid() != 0)
        return;
    ASSERT_EQ(::chown(QFile::encodeName(cache.filePath("talvane")).constData(), Ninguem, Ninguem), 0);
    EXPECT_EQ(PastaDeTrabalho(), QString());
}

TEST(TRoteiroSeguro, LeRoteiroComumSemMarcaDeOrdem)
{
    QTemporaryDir pasta;
    const QString caminho = Escrever(pasta.filePath("aplicar_12_-34.txt"), "\xEF\xBB\xBFum\r\ndois\r\n");
    TRoteiroSeguro roteiro(caminho);
    ASSERT_EQ(roteiro.Estado(), TRoteiroSeguro::erLido);
    EXPECT_EQ(roteiro.Linhas(), (QStringList{"um", "dois", ""}));
    EXPECT_TRUE(roteiro.EscreverResultado({"OK"}));
    EXPECT_EQ(Ler(NomeDoResultado(caminho)), "OK\r\n");
    EXPECT_EQ(Modo(NomeDoResultado(caminho)), 0600u);
}

TEST(TRoteiroSeguro, AusenteERecusados)
{
    QTemporaryDir pasta;
    const QString alvo = Escrever(pasta.filePath("alvo.txt"), "ip -4 addr flush dev eth0\r\n");
    EXPECT_EQ(TRoteiroSeguro(pasta.filePath("aplicar_1_2.txt")).Estado(), TRoteiroSeguro::erAusente);
    EXPECT_EQ(TRoteiroSeguro(pasta.filePath("nada/aplicar_1_2.txt")).Estado(), TRoteiroSeguro::erAusente);

    ASSERT_TRUE(QFile::link(alvo, pasta.filePath("aplicar_1_3.txt")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pasta.filePath("aplicar_1_4.txt")).constData(), 0600), 0);
    ASSERT_TRUE(QDir(pasta.path()).mkdir("aplicar_1_5.txt"));
    ASSERT_EQ(::link(QFile::encodeName(alvo).constData(), QFile::encodeName(pasta.filePath("aplicar_1_6.txt")).constData()), 0);
    QDir(pasta.path()).mkdir("ligada");
    ASSERT_TRUE(QFile::link(pasta.filePath("ligada"), pasta.filePath("atalho")));
    Escrever(pasta.filePath("ligada/aplicar_1_7.txt"), "x\r\n");
    const QString recusados[] = {
        pasta.filePath("aplicar_1_3.txt"), pasta.filePath("aplicar_1_4.txt"), pasta.filePath("aplicar_1_5.txt"),
        pasta.filePath("aplicar_1_6.txt"), alvo, pasta.filePath("atalho/aplicar_1_7.txt"), "aplicar_1_2.txt",
    };
    for (const QString& caminho : recusados)
        EXPECT_EQ(TRoteiroSeguro(caminho).Estado(), TRoteiroSeguro::erRecusado) << caminho.toStdString();
    EXPECT_EQ(TRoteiroSeguro(pasta.filePath("ligada/aplicar_1_7.txt")).Estado(), TRoteiroSeguro::erLido);
}

TEST(TRoteiroSeguro, PastaQueOutrosPodemEscreverOuDeOutroUsuario)
{
    QTemporaryDir pasta;
    const QString caminho = Escrever(pasta.filePath("aplicar_1_2.txt"), "x\r\n");
    ASSERT_EQ(::chmod(QFile::encodeName(pasta.path()).constData(), 0770), 0);
    EXPECT_EQ(TRoteiroSeguro(caminho).Estado(), TRoteiroSeguro::erRecusado);
    ASSERT_EQ(::chmod(QFile::encodeName(pasta.path()).constData(), 0700), 0);

    TAmbiente ambiente;
    ambiente.Definir("PKEXEC_UID", "abc");
    EXPECT_EQ(TRoteiroSeguro(caminho).Estado(), TRoteiroSeguro::erRecusado);
    ambiente.Definir("PKEXEC_UID", QString::number(::getuid() + 1));
    EXPECT_EQ(TRoteiroSeguro(caminho).Estado(), TRoteiroSeguro::erRecusado);
    ambiente.Definir("PKEXEC_UID", QString::number(::getuid()));
    EXPECT_EQ(TRoteiroSeguro(caminho).Estado(), TRoteiroSeguro::erLido);
}

TEST(TRoteiroSeguro, ResultadoNuncaSobreArquivoExistente)
{
    QTemporaryDir pasta;
    const QString caminho = Escrever(pasta.filePath("aplicar_1_2.txt"), "x\r\n");
    const QString alvo = Escrever(pasta.filePath("alvo"), "intocado");
    ASSERT_TRUE(QFile::link(alvo, NomeDoResultado(caminho)));
    EXPECT_FALSE(TRoteiroSeguro(caminho).EscreverResultado({"OK"}));
    EXPECT_EQ(Ler(alvo), "intocado");

    QFile::remove(NomeDoResultado(caminho));
    Escrever(NomeDoResultado(caminho), "antigo");
    EXPECT_FALSE(TRoteiroSeguro(caminho).EscreverResultado({"OK"}));
    EXPECT_EQ(Ler(NomeDoResultado(caminho)), "antigo");
}

TEST(TRoteiroSeguro, RootEntregaOResultadoAoUsuarioQuePediu)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give files to another user";
    QTemporaryDir pasta;
    const QString caminho = Escrever(pasta.filePath("aplicar_1_2.txt"), "x\r\n");
    ASSERT_EQ(::chown(QFile::encodeName(pasta.path()).constData(), Ninguem, Ninguem), 0);
    TAmbiente ambiente;
    ambiente.Definir("PKEXEC_UID", QString::number(Ninguem));

    // The script may be the user's or root's, never a third user's.
    TRoteiroSeguro roteiro(caminho);
    ASSERT_EQ(roteiro.Estado(), TRoteiroSeguro::erLido);
    ASSERT_TRUE(roteiro.EscreverResultado({"OK"}));
    struct stat info{};
    ASSERT_EQ(::stat(QFile::encodeName(NomeDoResultado(caminho)).constData(), &info), 0);
    EXPECT_EQ(info.st_uid, Ninguem);

    ASSERT_EQ(::chown(QFile::encodeName(caminho).constData(), Ninguem + 1, Ninguem), 0);
    EXPECT_EQ(TRoteiroSeguro(caminho).Estado(), TRoteiroSeguro::erRecusado);
}

TEST_F(Aplicar, SucessoRodaOsComandosEApagaOsArquivos)
{
    AplicarConfiguracao("cabo", Fixa(), FResultado, false);
    EXPECT_TRUE(FResultado.Sucesso);
    EXPECT_FALSE(FResultado.Cancelado);
    EXPECT_EQ(FResultado.Mensagem, QString());
    EXPECT_EQ(FRoteiroVisto, "?dhclient -4 -x -pf /run/dhclient.eth0.pid eth0\r\n"
                             "ip -4 addr flush dev eth0\r\n"
                             "ip addr add 192.168.0.50/24 dev eth0\r\n"
                             "ip route replace default via 192.168.0.1 dev eth0\r\n"
                             "resolvectl dns eth0 1.1.1.1\r\n");
    EXPECT_EQ(FExecutados.size(), 5);
    EXPECT_EQ(RestosNaPasta(), QStringList());
}

TEST_F(Aplicar, CaminhoComEspacosEAspasChegaIntactoAoRoteiro)
{
    const QString pastas[] = {"Ana Souza", "a \"b\" c", "\"entre aspas\"", " 'simples' ", "d'Ávila\tnova\nlinha"};
    for (const bool elevado : {false, true})
        for (const QString& pasta : pastas)
        {
            const QString base = FRaiz.filePath(pasta);
            FAmbiente.Definir("XDG_RUNTIME_DIR", base);
            FElevacao->Elevado = elevado;
            FArgumentosVistos.clear();
            FExecutados.clear();
            AplicarConfiguracao("Cabo", Fixa(), FResultado, false);
            const std::string caso = (elevado ? "in this process: " : "in the copy: ") + pasta.toStdString();
            EXPECT_TRUE(FResultado.Sucesso) << caso;
            EXPECT_EQ(FExecutados.size(), 5) << caso;
            EXPECT_EQ(QDir(base + "/talvane").entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList()) << caso;
            if (elevado)
                continue;
            ASSERT_EQ(FArgumentosVistos.size(), 2) << caso;
            EXPECT_TRUE(FArgumentosVistos[1].startsWith(base + "/talvane/aplicar_")) << caso;
        }
}

TEST_F(Aplicar, ConsentimentoRecusadoNadaMuda)
{
    for (const int codigo : {CodigoPkexecDispensado, CodigoPkexecNegado})
    {
        FElevacao->AoLancar = [codigo](const QStringList&) {
            TLancamento lancamento;
            lancamento.Iniciado = true;
            lancamento.Codigo = codigo;
            lancamento.Erro = QStringLiteral("Error executing command as another user: Not authorized");
            return lancamento;
        };
        AplicarConfiguracao("Cabo", Fixa(), FResultado, false);
        EXPECT_FALSE(FResultado.Sucesso);
        EXPECT_TRUE(FResultado.Cancelado);
        EXPECT_EQ(FResultado.Mensagem.isEmpty(), codigo == CodigoPkexecDispensado) << FResultado.Mensagem.toStdString();
    }
    EXPECT_TRUE(FExecutados.isEmpty());
    EXPECT_EQ(RestosNaPasta(), QStringList());
}

TEST_F(Aplicar, ComandoRecusadoPeloSistemaDaErroComASaida)
{
    FSaidas["ip route replace default via 192.168.0.1 dev eth0"] = "Error: Nexthop has invalid gateway.";
    FSaidas["dhclient -4 -x -pf /run/dhclient.eth0.pid eth0"] = "opcional, não conta";
    AplicarConfiguracao("Cabo", Fixa(), FResultado, false);
    EXPECT_FALSE(FResultado.Sucesso);
    EXPECT_FALSE(FResultado.Cancelado);
    EXPECT_EQ(FResultado.Mensagem, "Error: Nexthop has invalid gateway.");
    EXPECT_EQ(FExecutados.size(), 5) << "the lines after a failure still run";
    EXPECT_EQ(RestosNaPasta(), QStringList());
}

TEST_F(Aplicar, DesfechosDaCopiaElevada)
{
    const struct
    {
        const char* Caso;
        TLancamento Lancamento;
        QByteArray Resultado;
        bool Sucesso;
        bool Cancelado;
        QString Mensagem;
    } casos[] = {
        {"pkexec ausente", {false, CodigoFalha, "No such file or directory"}, {}, false, false, "No such file or directory"},
        {"sem elevação, sem resultado", {true, CodigoSemElevacao, {}}, {}, false, false, ""},
        {"saiu com 0 mas o resultado não é OK", {true, CodigoSucesso, {}}, "ERRO\r\n linha 1\r\nlinha 2 \r\n", false,
         false, "linha 1\nlinha 2"},
        {"saiu com 0 e resultado OK", {true, CodigoSucesso, {}}, "OK\r\n", true, false, ""},
        {"abortado", {true, CodigoAbortado, {}}, {}, false, true, ""},
    };
    for (const auto& caso : casos)
    {
        FElevacao->AoLancar = [&caso](const QStringList& AArgumentos) {
            if (!caso.Resultado.isEmpty())
                Escrever(NomeDoResultado(AArgumentos.value(1)), caso.Resultado);
            return caso.Lancamento;
        };
        AplicarConfiguracao("Cabo", TConfigIP::Automatica(), FResultado, false);
        EXPECT_EQ(FResultado.Sucesso, caso.Sucesso) << caso.Caso;
        EXPECT_EQ(FResultado.Cancelado, caso.Cancelado) << caso.Caso;
        EXPECT_EQ(FResultado.Mensagem, caso.Mensagem) << caso.Caso;
        EXPECT_EQ(RestosNaPasta(), QStringList()) << caso.Caso;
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
    EXPECT_EQ(RestosNaPasta(), QStringList());
}

TEST_F(Aplicar, PlacaDesconhecidaNaoIniciaNada)
{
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
    EXPECT_FALSE(MudancaImpossivel(semNada, automatica, false).isEmpty()) << "no DHCP client";
    EXPECT_TRUE(MudancaImpossivel(semNada, automatica, true).isEmpty()) << "DNS only needs none";
    EXPECT_FALSE(MudancaImpossivel(semNada, Fixa(), false).isEmpty()) << "no resolver to take the servers";
    TConfigIP semDns = Fixa();
    semDns.DnsAutomatico = true;
    EXPECT_TRUE(MudancaImpossivel(semNada, semDns, false).isEmpty());
    TSistemaRede gerenciado = semNada;
    gerenciado.ConexaoNM = QStringLiteral("0f5c8a3e-2b1d-4c6e-9a7f-1e2d3c4b5a69");
    EXPECT_TRUE(MudancaImpossivel(gerenciado, automatica, false).isEmpty()) << "NetworkManager does it all";

    // Through the apply operation: nothing is started and the user is told why.
    struct TSemFerramentas final : IDescricaoRede
    {
        TSistemaRede Sistema;
        std::optional<TSistemaRede> Descrever(const QString&) override { return Sistema; }
    };
    auto descricao = std::make_shared<TSemFerramentas>();
    descricao->Sistema = semNada;
    TServico<IDescricaoRede>::Instalar(descricao);
    AplicarConfiguracao("Cabo", automatica, FResultado, false);
    EXPECT_FALSE(FResultado.Sucesso);
    EXPECT_EQ(FResultado.Mensagem, MudancaImpossivel(semNada, automatica, false));
    EXPECT_EQ(FElevacao->Lancamentos, 0);
}

TEST_F(Aplicar, SemTratadorNaoIniciaACopia)
{
    OnElevateProc = nullptr;
    EXPECT_EQ(RunElevated({"/x/aplicar_1_2.txt"}).Codigo, CodigoSemTratador);
    EXPECT_EQ(FElevacao->Lancamentos, 0);
}
