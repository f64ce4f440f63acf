#include <gtest/gtest.h>

#include <stdexcept>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/uElevacao.h"
#include "app/uModoElevado.h"
#include "base/uServico.h"
#include "network/uAplicar.h"

namespace
{
const QString Chave = QLatin1String(ElevationSwitch);

/// Elevation that answers as told and never starts anything.
class TElevacaoFalsa final : public IElevacao
{
public:
    explicit TElevacaoFalsa(bool AElevado) : FElevado(AElevado) {}
    bool ProcessoElevado() override { return FElevado; }
    TLancamento Lancar(const QStringList&) override
    {
        ADD_FAILURE() << "the helper mode never starts another copy";
        return {};
    }

private:
    bool FElevado;
};

/// Installs the elevation and handler of one test and removes them afterwards.
class ModoElevado : public ::testing::Test
{
protected:
    void Elevado(bool AElevado) { TServico<IElevacao>::Instalar(std::make_shared<TElevacaoFalsa>(AElevado)); }
    void TearDown() override
    {
        TServico<IElevacao>::Instalar(nullptr);
        OnElevateProc = nullptr;
    }
};

/// A script in a private folder, and a record of what the executor was asked to run.
class Roteiro : public ::testing::Test
{
protected:
    QString Criar(const QByteArray& AConteudo, const QString& ANome = QStringLiteral("aplicar_10_-20.txt"))
    {
        const QString caminho = FPasta.filePath(ANome);
        QFile arquivo(caminho);
        EXPECT_TRUE(arquivo.open(QIODevice::WriteOnly));
        arquivo.write(AConteudo);
        return caminho;
    }

    QByteArray Resultado(const QString& ARoteiro)
    {
        QFile arquivo(NomeDoResultado(ARoteiro));
        return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray("<ausente>");
    }

    // Every command succeeds except those starting with a word listed in FFalham.
    TExecutor Executor()
    {
        return [this](const QStringList& APalavras, QString& ASaida) {
            FExecutados << APalavras.join(' ');
            if (!FFalham.contains(APalavras.first()))
                return 0;
            ASaida = QStringLiteral("falhou: ") + APalavras.join(' ');
            return 2;
        };
    }

    QTemporaryDir FPasta;
    QStringList FExecutados;
    QStringList FFalham;
};
} // namespace

TEST(EhChaveElevacao, BarraOuHifenSemDiferencaDeCaixa)
{
    EXPECT_TRUE(EhChaveElevacao('/' + Chave));
    EXPECT_TRUE(EhChaveElevacao('-' + Chave));
    EXPECT_TRUE(EhChaveElevacao('/' + Chave.toLower()));
    for (const QString& outro : {Chave, "//" + Chave, '/' + Chave + 'x', "--" + Chave, QString("/"), QString()})
        EXPECT_FALSE(EhChaveElevacao(outro)) << outro.toStdString();
}

TEST_F(ModoElevado, SemElevacaoTerminaCom5SemChamarOTratador)
{
    Elevado(false);
    OnElevateProc = [](const QStringList&) {
        ADD_FAILURE() << "handler called without elevation";
        return 0;
    };
    EXPECT_EQ(CodigoDoModoElevado({'/' + Chave, "/x/aplicar_1_2.txt"}), CodigoSemElevacao);
}

TEST_F(ModoElevado, OTratadorRecebeOsArgumentosComoVieramSemAChave)
{
    Elevado(true);
    QStringList recebidos;
    OnElevateProc = [&recebidos](const QStringList& AArgumentos) {
        recebidos = AArgumentos;
        return CodigoRoteiroAusente;
    };
    const struct
    {
        QStringList Argumentos;
        QStringList Esperados;
    } casos[] = {
        {{'/' + Chave, "/run/user/1000/talvane/aplicar_1_2.txt"}, {"/run/user/1000/talvane/aplicar_1_2.txt"}},
        {{'-' + Chave.toLower(), "/home/Ana Souza/.cache/talvane/aplicar_1_2.txt"},
         {"/home/Ana Souza/.cache/talvane/aplicar_1_2.txt"}},
        {{'-' + Chave, "\"/a b\"", " c "}, {"\"/a b\"", " c "}},
        {{"/x", '/' + Chave}, {"/x"}},
        // Only the switch that chose this mode is left out: a repeated one reaches the handler.
        {{"x", '/' + Chave, "y", '-' + Chave.toLower()}, {"x", "y", '-' + Chave.toLower()}},
        {{'/' + Chave}, {}},
    };
    for (const auto& caso : casos)
    {
        recebidos = {"<nada>"};
        EXPECT_EQ(CodigoDoModoElevado(caso.Argumentos), CodigoRoteiroAusente);
        EXPECT_EQ(recebidos, caso.Esperados) << caso.Argumentos.join('|').toStdString();
    }
}

TEST_F(ModoElevado, CodigosDoTratadorSemTratadorEExcecoes)
{
    Elevado(true);
    EXPECT_EQ(CodigoDoModoElevado({'/' + Chave}), CodigoSemTratador);

    const struct
    {
        const char* Caso;
        TTratadorElevado Tratador;
        int Esperado;
    } casos[] = {
        {"sucesso", [](const QStringList&) { return 0; }, CodigoSucesso},
        {"falha", [](const QStringList&) { return CodigoFalha; }, CodigoFalha},
        {"abortado", [](const QStringList&) -> int { throw TAbortado(); }, CodigoAbortado},
        {"outra exceção", [](const QStringList&) -> int { throw std::runtime_error("x"); }, CodigoFalha},
        {"ainda rodando", [](const QStringList&) { return CodigoAindaRodando; }, CodigoFalha},
        {"código do pkexec", [](const QStringList&) { return CodigoPkexecDispensado; }, CodigoFalha},
        {"negativo", [](const QStringList&) { return -1; }, CodigoFalha},
    };
    for (const auto& caso : casos)
    {
        OnElevateProc = caso.Tratador;
        EXPECT_EQ(CodigoDoModoElevado({'/' + Chave}), caso.Esperado) << caso.Caso;
    }
}

TEST_F(ModoElevado, SemAChaveVoltaSemChamarNada)
{
    Elevado(true);
    OnElevateProc = [](const QStringList&) {
        ADD_FAILURE() << "handler called for the interactive program";
        return 0;
    };
    char programa[] = "talvane";
    char outro[] = "/{00000000-0000-0000-0000-000000000000}";
    char* argv[] = {programa, outro, nullptr};
    HandleElevatedLaunch(2, argv);
}

TEST_F(ModoElevado, TerminaOProcessoComOCodigo)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    char programa[] = "talvane";
    QByteArray minuscula = ('/' + Chave.toLower()).toUtf8();
    char* argv[] = {programa, minuscula.data(), nullptr};
    Elevado(false);
    EXPECT_EXIT(HandleElevatedLaunch(2, argv), ::testing::ExitedWithCode(CodigoSemElevacao), "");

    QByteArray hifen = ('-' + Chave).toUtf8();
    char caminho[] = "/nao/existe/aplicar_1_2.txt";
    char* argv2[] = {programa, hifen.data(), caminho, nullptr};
    Elevado(true);
    OnElevateProc = TratadorDoRoteiro();
    EXPECT_EXIT(HandleElevatedLaunch(3, argv2), ::testing::ExitedWithCode(CodigoRoteiroAusente), "");

    // A path with spaces, quotes and accents reaches the handler as the one argument it was.
    char espacos[] = "/home/Ana \"Souza\" d'Ávila/talvane/aplicar_1_2.txt";
    char* argv3[] = {programa, hifen.data(), espacos, nullptr};
    OnElevateProc = [](const QStringList& AArgumentos) {
        return AArgumentos == QStringList{"/home/Ana \"Souza\" d'Ávila/talvane/aplicar_1_2.txt"} ? CodigoSucesso
                                                                                               : CodigoFalha;
    };
    EXPECT_EXIT(HandleElevatedLaunch(3, argv3), ::testing::ExitedWithCode(CodigoSucesso), "");
}

TEST_F(Roteiro, ExecutaAsLinhasPermitidasEmOrdemEEscreveOK)
{
    const QString caminho = Criar("\xEF\xBB\xBF"
                                  "ip -4 addr flush dev eth0\r\n"
                                  "   ?ip route del default dev eth0  \r\n"
                                  "\r\n"
                                  "resolvectl dns eth0 1.1.1.1\r\n");
    FFalham << "ip";
    EXPECT_EQ(ExecutarRoteiro(caminho, Executor()), CodigoFalha);
    EXPECT_EQ(FExecutados, (QStringList{"ip -4 addr flush dev eth0", "ip route del default dev eth0",
                                        "resolvectl dns eth0 1.1.1.1"}));
    // The optional line's failure is not reported; the mandatory one's is.
    EXPECT_EQ(Resultado(caminho), "ERRO\r\nfalhou: ip -4 addr flush dev eth0\r\n");
}

TEST_F(Roteiro, SoFalhasOpcionaisDaoOK)
{
    const QString caminho = Criar("?ip route del default dev eth0\r\nresolvectl revert eth0\r\n");
    FFalham << "ip";
    EXPECT_EQ(ExecutarRoteiro(caminho, Executor()), CodigoSucesso);
    EXPECT_EQ(Resultado(caminho), "OK\r\n");
}

TEST_F(Roteiro, LinhasRecusadasSaoPuladasSemRastro)
{
    const QString caminho = Criar("ip -4 addr flush dev eth0&calc\r\n"
                                  "? ip -4 addr flush dev eth0\r\n"
                                  "rm -rf /\r\n"
                                  "ip -4 addr flush dev eth0\nreboot\r\n");
    FFalham << "rm" << "reboot";
    EXPECT_EQ(ExecutarRoteiro(caminho, Executor()), CodigoSucesso);
    EXPECT_EQ(FExecutados, QStringList{"ip -4 addr flush dev eth0"});
    EXPECT_EQ(Resultado(caminho), "OK\r\n");
}

TEST_F(Roteiro, CaminhoComEspacosEAspasComoEsta)
{
    QDir(FPasta.path()).mkdir("com espaço \"e aspas\"");
    const QString caminho = Criar("resolvectl revert eth0\r\n", "com espaço \"e aspas\"/aplicar_1_2.txt");
    EXPECT_EQ(TratadorDoRoteiro(Executor())({caminho}), CodigoSucesso);
    EXPECT_EQ(FExecutados.size(), 1);
    EXPECT_EQ(Resultado(caminho), "OK\r\n");
}

TEST_F(Roteiro, OTratadorSoAceitaUmCaminhoExato)
{
    QDir(FPasta.path()).mkdir("com espaço");
    const QString caminho = Criar("resolvectl revert eth0\r\n", "com espaço/aplicar_1_2.txt");
    const QStringList recusados[] = {
        {},
        {caminho, caminho},
        {caminho, ""},
        {"", caminho},
        {'/' + Chave, caminho},
        {'"' + caminho + '"'},
        {' ' + caminho},
        {caminho + ' '},
        caminho.split(' '),
    };
    for (const QStringList& argumentos : recusados)
    {
        SCOPED_TRACE(argumentos.join('|').toStdString());
        EXPECT_EQ(TratadorDoRoteiro(Executor())(argumentos), CodigoFalha);
        EXPECT_TRUE(FExecutados.isEmpty());
        EXPECT_EQ(Resultado(caminho), "<ausente>");
    }
    EXPECT_EQ(TratadorDoRoteiro(Executor())({caminho}), CodigoSucesso);
    EXPECT_EQ(FExecutados.size(), 1);
}

TEST_F(Roteiro, RoteiroAusenteDa2SemResultado)
{
    const QString caminho = FPasta.filePath("aplicar_3_4.txt");
    EXPECT_EQ(ExecutarRoteiro(caminho, Executor()), CodigoRoteiroAusente);
    EXPECT_FALSE(QFile::exists(NomeDoResultado(caminho)));
    EXPECT_TRUE(FExecutados.isEmpty());
}
