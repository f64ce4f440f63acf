/*
 * Tests the elevated helper mode and the script protocol it runs. The mode is chosen by a switch
 * on the command line: it checks that the process is elevated, removes that switch and hands the
 * other arguments, standard input and standard output to the installed handler, turning its result
 * or exception into the exit code. The script handler takes a message of header, allowed command
 * lines, an optional return section and FIM, checks it against a seal given as its only argument,
 * runs the lines through a replaceable environment and writes a framed result. With a return
 * section it then waits for an exact confirmation and, without one, puts the network back through
 * the return lines or through a system snapshot. Fakes for elevation, command execution, clock,
 * input wait and snapshots let each path be traced without touching the real system.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

#include <QBuffer>
#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include "app/uElevacao.h"
#include "app/uModoElevado.h"
#include "base/uServico.h"
#include "network/uAplicar.h"
#include "uImpressaoQt.h"

#ifdef Q_OS_WIN
#include <io.h>
#endif

namespace
{
#ifdef Q_OS_WIN
// Windows' C runtime asks a pipe's buffer size and mode, and names the null device apart.
int AbrirCano(int ACano[2])
{
    // Windows asks for the pipe's buffer size and mode; binary mode passes the bytes through
    // without newline translation.
    return ::_pipe(ACano, 65536, O_BINARY);
}
const char* const DispositivoNulo = "NUL";
#else
int AbrirCano(int ACano[2])
{
    return ::pipe(ACano);
}
const char* const DispositivoNulo = "/dev/null";
#endif
// The switch text without its "/" or "-" prefix; the tests build every accepted and refused form
// from it.
const QString Chave = QLatin1String(ElevationSwitch);

/// Elevation that answers as told and never starts anything.
class TElevacaoFalsa final : public IElevacao
{
public:
    explicit TElevacaoFalsa(bool AElevado) : FElevado(AElevado) {}
    bool ProcessoElevado() override { return FElevado; }
    TLancamento Lancar(const QStringList&, const QByteArray&) override
    {
        // Getting here would mean the helper tried to start another copy of itself, which these
        // tests treat as an error.
        ADD_FAILURE() << "the helper mode never starts another copy";
        return {};
    }

private:
    bool FElevado;
};

/// The code of the helper mode with nothing on its input and its output thrown away.
int CodigoSemCanal(const QStringList& AArgumentos)
{
    QBuffer entrada;
    QBuffer saida;
    // An input that is open but holds nothing stands for a caller that sent nothing.
    entrada.open(QIODevice::ReadOnly);
    saida.open(QIODevice::WriteOnly);
    return CodigoDoModoElevado(AArgumentos, entrada, saida);
}

/// Installs the elevation and handler of one test and removes them afterwards.
class ModoElevado : public ::testing::Test
{
protected:
    // Replaces the process-wide elevation service; TearDown puts nullptr back so later tests do
    // not see this fake.
    void Elevado(bool AElevado) { TServico<IElevacao>::Instalar(std::make_shared<TElevacaoFalsa>(AElevado)); }
    void TearDown() override
    {
        TServico<IElevacao>::Instalar(nullptr);
        // The handler is also global and each test sets its own, so it is cleared here as well.
        OnElevateProc = nullptr;
    }
};

// For a death test's child: AEntrada waits on standard input, and standard output is a
// pipe nobody reads (its buffer holds the small result) or, with ASaidaPorCano false, /dev/null.
void PrepararCanais(const QByteArray& AEntrada, bool ASaidaPorCano)
{
    int entrada[2];
    // The whole input is written before the child reads it, then the write end is closed so the
    // reader sees the end of input after those bytes. Exit codes 200 and 201 mark a failure to
    // prepare, apart from every code the tests expect.
    if (AbrirCano(entrada) != 0 || ::write(entrada[1], AEntrada.constData(), AEntrada.size()) != AEntrada.size())
        std::_Exit(200);
    ::close(entrada[1]);
    ::dup2(entrada[0], STDIN_FILENO);
    int saida[2] = {-1, -1};
    // The read end of the output pipe stays open and unread, so writes succeed while they fit its
    // buffer; the null device is the channel that must count as lost.
    if (ASaidaPorCano ? AbrirCano(saida) != 0 : (saida[1] = ::open(DispositivoNulo, O_WRONLY)) < 0)
        std::_Exit(201);
    ::dup2(saida[1], STDOUT_FILENO);
}

// Connection identifier the fake inventory gives to eth0; any other identifier is treated as
// belonging to no listed adapter.
const QString ConexaoDaEth0 = QStringLiteral("5f0c3a1e-8b2d-4c6f-9a7e-1d2b3c4d5e6f");

/// Script messages run against fakes: an executor that records each command and fails
/// those whose program is in FFalham, a clock that the commands move, and an inventory
/// that lists eth0 and wlan0, eth0 managed through ConexaoDaEth0.
class Roteiro : public ::testing::Test
{
protected:
    void SetUp() override
    {
#ifdef Q_OS_WIN
        GTEST_SKIP() << "Linux's command lines; windows/unit/uRoteiroNetshTeste runs the script with netsh's";
#endif
    }

    TAmbienteRoteiro Ambiente()
    {
        TAmbienteRoteiro ambiente;
        // Each command is logged with its time limit and moves the fake clock by FDuracaoMs; when
        // its first word is in FFalham it returns 2 with an output naming the command.
        ambiente.Executar = [this](const QStringList& APalavras, int ALimiteMs, QString& ASaida) {
            FExecutados << APalavras.join(' ');
            FLimites << ALimiteMs;
            FAgoraMs += FDuracaoMs;
            if (!FFalham.contains(APalavras.first()))
                return 0;
            ASaida = QStringLiteral("falhou: ") + APalavras.join(' ');
            return 2;
        };
        ambiente.AdaptadorListado = [](const QString& AInterface) {
            return AInterface == QLatin1String("eth0") || AInterface == QLatin1String("wlan0");
        };
        ambiente.ConexaoListada = [](const QString& AConexao) { return AConexao == ConexaoDaEth0; };
        ambiente.AgoraMs = [this] { return FAgoraMs; };
        // Records the limit of each wait and returns FEntradaChega, letting a test choose between
        // confirmation and timeout without real time passing.
        ambiente.AguardarEntrada = [this](QIODevice&, int ALimiteMs) {
            FEsperas << ALimiteMs;
            return FEntradaChega;
        };
        // Null unless a test sets FPonto; in that case the return section is carried out by its
        // lines.
        ambiente.Retorno = [this] { return FPonto; };
        return ambiente;
    }

    /// Runs AMensagem sealed with ASelo (the seal of all of it when empty); FResultado gets the answer.
    int Rodar(const QByteArray& AMensagem, const QString& ASelo = {})
    {
        // The buffer is closed first so a new one can be set; FEntrada is a member so tests can
        // read afterwards whatever the script left unread.
        FEntrada.close();
        FEntradaBytes = AMensagem;
        FEntrada.setBuffer(&FEntradaBytes);
        FEntrada.open(QIODevice::ReadOnly);
        FResultado.clear();
        QBuffer saida(&FResultado);
        saida.open(QIODevice::WriteOnly);
        // An empty ASelo means the message's own seal, so only tests that pass another seal reach
        // a mismatch.
        return ExecutarRoteiro(FEntrada, saida, ASelo.isEmpty() ? SeloDoRoteiro(AMensagem) : ASelo, Ambiente());
    }

    QByteArray FEntradaBytes;
    QBuffer FEntrada;
    QByteArray FResultado;
    QStringList FExecutados;
    QList<int> FLimites;
    QStringList FFalham;
    qint64 FAgoraMs = 1000;
    qint64 FDuracaoMs = 0;
    /// Whether the program's word (or the end of the input) comes before the wait ends.
    bool FEntradaChega = true;
    QList<int> FEsperas;
    std::shared_ptr<IPontoDeRetorno> FPonto;
};

/// NetworkManager's snapshots as the copy sees them, recorded.
class TPontoFalso final : public IPontoDeRetorno
{
public:
    // A non-empty path means a snapshot was made; a test clears it to stand for a system that
    // keeps no snapshot.
    QString Ponto = QStringLiteral("/org/freedesktop/NetworkManager/Checkpoint/1");
    bool RestauraBem = true;
    QStringList Chamadas;

    QString Criar(const QString& AInterface, int ASegundos) override
    {
        // Records the adapter and the seconds, so tests can compare the exact order of snapshot
        // calls.
        Chamadas << QStringLiteral("Criar %1 %2").arg(AInterface).arg(ASegundos);
        return Ponto;
    }
    bool Restaurar(const QString& APonto) override
    {
        Chamadas << QStringLiteral("Restaurar ") + APonto;
        return RestauraBem;
    }
    void Descartar(const QString& APonto) override { Chamadas << QStringLiteral("Descartar ") + APonto; }
};

const QString Flush = QStringLiteral("ip -4 addr flush dev eth0");
// The leading "?" marks the line optional: it runs without the "?", and its failure does not make
// the script fail.
const QString Rota = QStringLiteral("?ip route del default dev eth0");
const QString Dns = QStringLiteral("resolvectl dns eth0 1.1.1.1");
} // namespace

TEST(EhChaveElevacao, BarraOuHifenSemDiferencaDeCaixa)
{
    // The switch is accepted after "/" or "-" in any letter case, but not bare, doubled, with
    // extra text, as a lone "/" or empty.
    EXPECT_TRUE(EhChaveElevacao('/' + Chave));
    EXPECT_TRUE(EhChaveElevacao('-' + Chave));
    EXPECT_TRUE(EhChaveElevacao('/' + Chave.toLower()));
    for (const QString& outro : {Chave, "//" + Chave, '/' + Chave + 'x', "--" + Chave, QString("/"), QString()})
        EXPECT_FALSE(EhChaveElevacao(outro)) << outro.toStdString();
}

TEST_F(ModoElevado, SemElevacaoTerminaCom5SemChamarOTratador)
{
    Elevado(false);
    OnElevateProc = [](const QStringList&, QIODevice&, QIODevice&) {
        ADD_FAILURE() << "handler called without elevation";
        return 0;
    };
    // Without elevation the mode ends with CodigoSemElevacao before the handler is called,
    // whatever follows the switch.
    EXPECT_EQ(CodigoSemCanal({'/' + Chave, QString(64, 'a')}), CodigoSemElevacao);
}

TEST_F(ModoElevado, OTratadorRecebeOsArgumentosComoVieramSemAChave)
{
    Elevado(true);
    QStringList recebidos;
    OnElevateProc = [&recebidos](const QStringList& AArgumentos, QIODevice&, QIODevice&) {
        recebidos = AArgumentos;
        // A code of its own, so each case shows the handler itself ran and decided the exit code.
        return CodigoRoteiroAusente;
    };
    const struct
    {
        QStringList Argumentos;
        QStringList Esperados;
    } casos[] = {
        {{'/' + Chave, QString(64, 'f')}, {QString(64, 'f')}},
        {{'-' + Chave.toLower(), "/home/Ana Souza/x"}, {"/home/Ana Souza/x"}},
        {{'-' + Chave, "\"/a b\"", " c "}, {"\"/a b\"", " c "}},
        {{"/x", '/' + Chave}, {"/x"}},
        // Only the switch that chose this mode is left out: a repeated one reaches the handler.
        {{"x", '/' + Chave, "y", '-' + Chave.toLower()}, {"x", "y", '-' + Chave.toLower()}},
        {{'/' + Chave}, {}},
    };
    for (const auto& caso : casos)
    {
        recebidos = {"<nada>"};
        // The handler receives the arguments one for one, spaces and quotes untouched, with only
        // the switch that chose the mode removed.
        EXPECT_EQ(CodigoSemCanal(caso.Argumentos), CodigoRoteiroAusente);
        EXPECT_EQ(recebidos, caso.Esperados) << caso.Argumentos.join('|').toStdString();
    }
}

TEST_F(ModoElevado, CodigosDoTratadorSemTratadorEExcecoes)
{
    Elevado(true);
    // Elevated but with no handler set, the mode ends with CodigoSemTratador.
    EXPECT_EQ(CodigoSemCanal({'/' + Chave}), CodigoSemTratador);

    const struct
    {
        const char* Caso;
        TTratadorElevado Tratador;
        int Esperado;
    } casos[] = {
        {"sucesso", [](const QStringList&, QIODevice&, QIODevice&) { return 0; }, CodigoSucesso},
        {"falha", [](const QStringList&, QIODevice&, QIODevice&) { return CodigoFalha; }, CodigoFalha},
        {"abortado", [](const QStringList&, QIODevice&, QIODevice&) -> int { throw TAbortado(); }, CodigoAbortado},
        {"outra exceção", [](const QStringList&, QIODevice&, QIODevice&) -> int { throw std::runtime_error("x"); },
         CodigoFalha},
        {"ainda rodando", [](const QStringList&, QIODevice&, QIODevice&) { return CodigoAindaRodando; }, CodigoFalha},
        {"código do pkexec", [](const QStringList&, QIODevice&, QIODevice&) { return CodigoPkexecDispensado; },
         CodigoFalha},
        {"negativo", [](const QStringList&, QIODevice&, QIODevice&) { return -1; }, CodigoFalha},
    };
    // Only CodigoSucesso, CodigoFalha and CodigoAbortado come through: TAbortado becomes
    // CodigoAbortado, while any other exception and any other code, negatives, CodigoAindaRodando
    // and the pkexec code included, become CodigoFalha.
    for (const auto& caso : casos)
    {
        OnElevateProc = caso.Tratador;
        EXPECT_EQ(CodigoSemCanal({'/' + Chave}), caso.Esperado) << caso.Caso;
    }
}

TEST_F(ModoElevado, SemAChaveVoltaSemChamarNada)
{
    Elevado(true);
    OnElevateProc = [](const QStringList&, QIODevice&, QIODevice&) {
        ADD_FAILURE() << "handler called for the interactive program";
        return 0;
    };
    char programa[] = "talvane";
    char* argv[] = {programa, nullptr};
    // The only argument is not the elevation switch, so the call returns to the interactive
    // program instead of ending the process.
    HandleElevatedLaunch({"/{00000000-0000-0000-0000-000000000000}"}, 1, argv);
}

TEST_F(ModoElevado, TerminaOProcessoComOCodigo)
{
    // The threadsafe style starts the death test's child by running the test program again rather
    // than forking the current process as it is.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    char programa[] = "talvane";
    char* argv[] = {programa, nullptr};
    Elevado(false);
    // In the child the standard streams are set up first; HandleElevatedLaunch must then end the
    // process with the mode's code instead of returning.
    EXPECT_EXIT((PrepararCanais({}, true), HandleElevatedLaunch({'/' + Chave.toLower()}, 1, argv)),
                ::testing::ExitedWithCode(CodigoSemElevacao), "");

    // Nothing on the standard input: nothing runs.
    const QString hifen = '-' + Chave;
    Elevado(true);
    OnElevateProc = TratadorDoRoteiro();
    // Empty input with a seal still ends with CodigoRoteiroAusente: no script arrived to run.
    EXPECT_EXIT((PrepararCanais({}, true), HandleElevatedLaunch({hifen, SeloDoRoteiro("x")}, 1, argv)),
                ::testing::ExitedWithCode(CodigoRoteiroAusente), "");

    // An argument with spaces, quotes and accents reaches the handler as the one argument
    // it was, and the handler reads what the program wrote.
    const QStringList comEspacos{hifen, "/home/Ana \"Souza\" d'Ávila/talvane"};
    OnElevateProc = [](const QStringList& AArgumentos, QIODevice& AEntrada, QIODevice&) {
        // Succeeds only if the argument arrived as one intact string and the handler can read the
        // exact bytes placed on its standard input.
        return AArgumentos == QStringList{"/home/Ana \"Souza\" d'Ávila/talvane"} && AEntrada.readAll() == "oi\n"
                   ? CodigoSucesso
                   : CodigoFalha;
    };
    EXPECT_EXIT((PrepararCanais("oi\n", true), HandleElevatedLaunch(comEspacos, 1, argv)),
                ::testing::ExitedWithCode(CodigoSucesso), "");

    // A result that could not reach the program (here /dev/null): nothing runs.
    OnElevateProc = [](const QStringList&, QIODevice&, QIODevice&) -> int { std::_Exit(99); };
    // With standard output on the null device the mode ends with CodigoResultadoPerdido without
    // calling the handler, which would otherwise exit with 99.
    EXPECT_EXIT((PrepararCanais("oi\n", false), HandleElevatedLaunch(comEspacos, 1, argv)),
                ::testing::ExitedWithCode(CodigoResultadoPerdido), "");
}

TEST(CanalDeVolta, SoCanoOuSoquete)
{
    int cano[2];
    ASSERT_EQ(AbrirCano(cano), 0);
    // A pipe end counts as a return channel; the null device and an invalid descriptor do not.
    EXPECT_TRUE(CanalDeVolta(cano[1]));
    const int nulo = ::open(DispositivoNulo, O_WRONLY);
    EXPECT_FALSE(CanalDeVolta(nulo));
    EXPECT_FALSE(CanalDeVolta(-1));
    for (const int fd : {cano[0], cano[1], nulo})
        ::close(fd);
}

TEST_F(Roteiro, ExecutaAsLinhasEmOrdemEEscreveOResultado)
{
    FFalham << "ip";
    // The mandatory flush fails, so the script fails, yet every line still runs in order.
    EXPECT_EQ(Rodar(MensagemDoRoteiro({Flush, Rota, Dns})), CodigoFalha);
    // The optional route line runs with its "?" removed.
    EXPECT_EQ(FExecutados, (QStringList{Flush, Rota.mid(1), Dns}));
    // The optional line's failure is not reported; the mandatory one's is.
    EXPECT_EQ(FResultado, "ERRO\n| falhou: ip -4 addr flush dev eth0\nFIM\n");
}

TEST_F(Roteiro, SoFalhasOpcionaisDaoOK)
{
    FFalham << "ip";
    // Only the optional line fails, so the script succeeds and the result is OK with no texts.
    EXPECT_EQ(Rodar(MensagemDoRoteiro({Rota, "resolvectl revert eth0"})), CodigoSucesso);
    EXPECT_EQ(FResultado, "OK\nFIM\n");
}

TEST_F(Roteiro, QualquerRecusaNaoRodaNada)
{
    const QByteArray valida = MensagemDoRoteiro({Flush, Dns});
    QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    QStringList demais;
    // One line more than LinhasMaximasRoteiro.
    for (int i = 0; i <= LinhasMaximasRoteiro; ++i)
        demais << Dns;
    QStringList nmcli;
    for (int i = 0; i < 949; ++i)
        nmcli << "nmcli --wait 45 connection up 5f0c3a1e-8b2d-4c6f-9a7e-1d2b3c4d5e6f";
    QByteArray enorme = valida;
    // Puts a line longer than the whole message limit right after the header.
    enorme.insert(enorme.indexOf('\n') + 1, QByteArray(TamanhoMaximoRoteiro, 'a') + '\n');
    QByteArray comNul = valida;
    // The explicit length keeps the NUL byte inside the replacement text.
    comNul.replace("eth0\nresolvectl", QByteArray("eth0\0\nresolvectl", 16));
    const struct
    {
        const char* Caso;
        QByteArray Mensagem;
        int Codigo;
        QString Selo;
    } casos[] = {
        {"nada chegou", {}, CodigoRoteiroAusente, {}},
        {"roteiro vazio", MensagemDoRoteiro({}), CodigoRoteiroRecusado, {}},
        {"UTF-16", utf16.encode(QString::fromLatin1(valida)), CodigoRoteiroRecusado, {}},
        {"marca de ordem no início", "\xEF\xBB\xBF" + valida, CodigoRoteiroRecusado, {}},
        {"marca de ordem numa linha", QByteArray(valida).replace("resolvectl", "\xEF\xBB\xBFresolvectl"), CodigoRoteiroRecusado,
         {}},
        {"NUL numa linha", comNul, CodigoRoteiroRecusado, {}},
        {"fim de linha CRLF", QByteArray(valida).replace("\n", "\r\n"), CodigoRoteiroRecusado, {}},
        {"tabulação", MensagemDoRoteiro({Flush, "resolvectl dns eth0\t1.1.1.1"}), CodigoRoteiroRecusado, {}},
        {"linha fora da lista no fim", MensagemDoRoteiro({Flush, Dns, "rm -rf /"}), CodigoRoteiroRecusado, {}},
        {"linha fora da lista no início", MensagemDoRoteiro({"reboot", Flush}), CodigoRoteiroRecusado, {}},
        {"linha vazia", MensagemDoRoteiro({Flush, "", Dns}), CodigoRoteiroRecusado, {}},
        {"opcional com espaço", MensagemDoRoteiro({"? " + Flush}), CodigoRoteiroRecusado, {}},
        {"loopback", MensagemDoRoteiro({Flush, "ip -4 addr flush dev lo"}), CodigoRoteiroRecusado, {}},
        {"placa que o inventário não lista", MensagemDoRoteiro({"resolvectl dns eth1 1.1.1.1"}), CodigoRoteiroRecusado,
         {}},
        {"sem FIM", valida.chopped(4), CodigoRoteiroRecusado, {}},
        {"cortado no meio de uma linha", valida.left(30), CodigoRoteiroRecusado, {}},
        {"outra versão", QByteArray(valida).replace("ROTEIRO 1", "ROTEIRO 2"), CodigoRoteiroRecusado, {}},
        {"linhas demais", MensagemDoRoteiro(demais), CodigoRoteiroRecusado, {}},
        {"949 ativações", MensagemDoRoteiro(nmcli), CodigoRoteiroRecusado, {}},
        {"maior que o limite", enorme, CodigoRoteiroRecusado, {}},
        {"selo de outro roteiro", valida, CodigoRoteiroRecusado, SeloDoRoteiro(MensagemDoRoteiro({Flush}))},
    };
    for (const auto& caso : casos)
    {
        SCOPED_TRACE(caso.Caso);
        FExecutados.clear();
        // Every case is refused before any command runs, whatever was wrong with the message.
        EXPECT_EQ(Rodar(caso.Mensagem, caso.Selo), caso.Codigo);
        EXPECT_EQ(FExecutados, QStringList());
        const TResultadoRecebido resultado = LerResultadoDoRoteiro(FResultado);
        // Each refusal still writes a complete RECUSADO result with exactly one text explaining
        // it.
        EXPECT_TRUE(resultado.Completo);
        EXPECT_EQ(resultado.Estado, ResultadoRecusado);
        EXPECT_EQ(resultado.Textos.size(), 1);
    }
}

TEST_F(Roteiro, SoPlacasQueOInventarioLista)
{
    // wlan0 and eth0 are both listed, and eth0's connection is accepted by its identifier: two
    // commands plus one run.
    EXPECT_EQ(Rodar(MensagemDoRoteiro({"ip -4 addr flush dev wlan0", "resolvectl dns eth0 1.1.1.1"})), CodigoSucesso);
    EXPECT_EQ(Rodar(MensagemDoRoteiro({"nmcli --wait 45 connection up " + ConexaoDaEth0})), CodigoSucesso);
    EXPECT_EQ(FExecutados.size(), 3);
    FExecutados.clear();
    EXPECT_EQ(Rodar(MensagemDoRoteiro({Flush, "@parar-dhcp lo"})), CodigoRoteiroRecusado);
    // The refusal names the line counted from the first command line, not from the header.
    EXPECT_EQ(FResultado, "RECUSADO\n| linha 2: lo não é uma placa de rede listada\nFIM\n");
    // A valid UUID of some other connection (a VPN's, another profile's) is no adapter's.
    const QString outra = QStringLiteral("0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d");
    EXPECT_EQ(Rodar(MensagemDoRoteiro({Dns, "nmcli connection modify " + outra + " ipv4.dns 1.1.1.1 ipv4.ignore-auto-dns yes"})),
              CodigoRoteiroRecusado);
    // An identifier in a valid form is still refused unless the inventory ties it to a listed
    // adapter.
    EXPECT_EQ(FResultado, "RECUSADO\n| linha 2: a conexão " + outra.toUtf8() + " não é de uma placa de rede listada\nFIM\n");
    EXPECT_TRUE(FExecutados.isEmpty());
}

TEST_F(Roteiro, NadaAlemDoFimEhLido)
{
    // The place of the program's later confirmation stays unread.
    const QByteArray mensagem = MensagemDoRoteiro({Dns});
    EXPECT_EQ(Rodar(mensagem + "CONFIRMAR\nresto", SeloDoRoteiro(mensagem)), CodigoSucesso);
    // Reading stops at FIM, so the bytes after it stay in the input for the later confirmation.
    EXPECT_EQ(FEntrada.readAll(), "CONFIRMAR\nresto");
}

TEST_F(Roteiro, PrazoParaORoteiroInteiro)
{
    // Each command takes 50 s of the 120 s: the third gets only what is left, the fourth
    // never runs.
    FDuracaoMs = 50000;
    const QString quarta = QStringLiteral("resolvectl revert eth0");
    EXPECT_EQ(Rodar(MensagemDoRoteiro({Rota, Flush, Dns, quarta})), CodigoPrazoEsgotado);
    EXPECT_EQ(FExecutados, (QStringList{Rota.mid(1), Flush, Dns}));
    // The first two commands get LimiteComandoMs; the third gets only PrazoDoRoteiroMs minus the
    // 100000 ms the first two took.
    EXPECT_EQ(FLimites, (QList<int>{LimiteComandoMs, LimiteComandoMs, PrazoDoRoteiroMs - 100000}));
    EXPECT_EQ(FResultado, "PRAZO\n| tempo limite de 120 s esgotado em: resolvectl revert eth0\nFIM\n");

    FDuracaoMs = 0;
    FExecutados.clear();
    // With no time passing, the same four lines all run and succeed.
    EXPECT_EQ(Rodar(MensagemDoRoteiro({Rota, Flush, Dns, quarta})), CodigoSucesso);
    EXPECT_EQ(FExecutados.size(), 4);
}

TEST_F(Roteiro, ResultadoQueNaoPodeSerEscritoEhFalha)
{
    const QByteArray mensagem = MensagemDoRoteiro({Dns});
    FEntrada.close();
    FEntradaBytes = mensagem;
    FEntrada.setBuffer(&FEntradaBytes);
    FEntrada.open(QIODevice::ReadOnly);
    QBuffer fechada;
    // An unopened QBuffer cannot be written, so the result is lost after the command has already
    // run, giving CodigoResultadoPerdido.
    EXPECT_EQ(ExecutarRoteiro(FEntrada, fechada, SeloDoRoteiro(mensagem), Ambiente()), CodigoResultadoPerdido);
    EXPECT_EQ(FExecutados, QStringList{Dns});
}

TEST_F(Roteiro, OTratadorSoAceitaUmSelo)
{
    const QByteArray mensagem = MensagemDoRoteiro({Dns});
    const QString selo = SeloDoRoteiro(mensagem);
    // The handler needs exactly one argument equal to the seal, letter case and spaces included;
    // two arguments, an empty one, the switch, a shortened seal or a path are all refused.
    const QStringList recusados[] = {
        {}, {selo, selo}, {selo, ""}, {"", selo}, {'/' + Chave, selo}, {selo.toUpper()}, {' ' + selo}, {selo + ' '},
        {selo.left(63)}, {"/run/user/1000/talvane/aplicar_1_2.txt"},
    };
    for (const QStringList& argumentos : recusados)
    {
        SCOPED_TRACE(argumentos.join('|').toStdString());
        QByteArray bytes = mensagem;
        QBuffer entrada(&bytes);
        entrada.open(QIODevice::ReadOnly);
        QByteArray resultado;
        QBuffer saida(&resultado);
        saida.open(QIODevice::WriteOnly);
        EXPECT_EQ(TratadorDoRoteiro(Ambiente())(argumentos, entrada, saida), CodigoFalha);
        // Refused before anything is read from the input and before any command runs.
        EXPECT_EQ(entrada.pos(), 0) << "nothing read";
        EXPECT_TRUE(FExecutados.isEmpty());
    }
    QByteArray bytes = mensagem;
    QBuffer entrada(&bytes);
    entrada.open(QIODevice::ReadOnly);
    QBuffer saida;
    saida.open(QIODevice::WriteOnly);
    // The same message with the seal as its only argument runs.
    EXPECT_EQ(TratadorDoRoteiro(Ambiente())({selo}, entrada, saida), CodigoSucesso);
    EXPECT_EQ(FExecutados, QStringList{Dns});
}

TEST(MensagemDoResultado, IdaEVoltaSemPerderOEnquadramento)
{
    const QByteArray mensagem =
        MensagemDoResultado(ResultadoErro, {"Error: Nexthop\r\nFIM\n\x1b[31mvermelho", "Ação negada\xE2\x80\xAE"});
    // The right-to-left override would turn the wizard's text around it.
    EXPECT_EQ(mensagem, "ERRO\n| Error: Nexthop\n| FIM\n| [31mvermelho\n| Ação negada\nFIM\n");
    // Reading back gives the same texts; a "FIM" inside a text is framed as "| FIM" and does not
    // end the message.
    const TResultadoRecebido lido = LerResultadoDoRoteiro(mensagem);
    EXPECT_TRUE(lido.Completo);
    EXPECT_EQ(lido.Estado, ResultadoErro);
    EXPECT_EQ(lido.Textos, (QStringList{"Error: Nexthop", "FIM", "[31mvermelho", "Ação negada"}));
    // Read from a copy that left them in, the marks and controls go all the same.
    EXPECT_EQ(LerResultadoDoRoteiro("ERRO\n| eth0\xE2\x81\xA6 caiu\x1b\xE2\x80\xA8\nFIM\n").Textos, QStringList{"eth0 caiu"});

    // Incomplete: empty, no FIM, FIM without its newline, or a text line without the "| " prefix.
    for (const QByteArray& incompleta : {QByteArray(), QByteArray("OK\n"), QByteArray("OK\nFIM"), QByteArray("OK\nsolta\nFIM\n")})
        EXPECT_FALSE(LerResultadoDoRoteiro(incompleta).Completo) << incompleta.toStdString();

    // A text longer than the whole limit is cut so the framed result still fits and reads as
    // complete.
    const QByteArray grande = MensagemDoResultado(ResultadoErro, {QString(TamanhoMaximoRoteiro, 'x')});
    EXPECT_LE(grande.size(), TamanhoMaximoRoteiro);
    EXPECT_TRUE(LerResultadoDoRoteiro(grande).Completo);
}

namespace
{
const QString PararDhcp = QStringLiteral("@parar-dhcp eth0");
const QString Endereco = QStringLiteral("ip addr add 192.168.0.50/24 dev eth0");
const QString Dhclient = QStringLiteral("dhclient -4 -nw -pf /run/dhclient.eth0.pid -lf /var/lib/dhcp/dhclient.eth0.leases eth0");
/// A fixed address, with the lines that bring DHCP back should the program not confirm.
QByteArray MensagemComRetorno()
{
    // The return lines start DHCP on eth0 again should the program not confirm in time.
    return MensagemDoRoteiro({PararDhcp, Flush, Endereco}, TRetornoRoteiro{"eth0", {PararDhcp, Flush, Dhclient}});
}
} // namespace

TEST(MensagemDoRoteiro, SecaoDeRetornoEntreAsLinhasEOFim)
{
    const QByteArray mensagem = MensagemDoRoteiro({Flush}, TRetornoRoteiro{"eth0", {Dhclient}});
    // Layout: header, command lines, "RETORNO" and the adapter, return lines, then FIM.
    EXPECT_EQ(mensagem, "TALVANE-ROTEIRO 1\n" + Flush.toLatin1() + "\nRETORNO eth0\n" + Dhclient.toLatin1() + "\nFIM\n");
    QBuffer entrada;
    entrada.setData(mensagem);
    entrada.open(QIODevice::ReadOnly);
    const TRoteiroRecebido lido = LerRoteiro(entrada, SeloDoRoteiro(mensagem));
    ASSERT_EQ(lido.Codigo, CodigoSucesso) << lido.Motivo.toStdString();
    EXPECT_EQ(lido.Linhas, QStringList{Flush});
    ASSERT_TRUE(lido.Retorno);
    EXPECT_EQ(lido.Retorno->Interface, "eth0");
    EXPECT_EQ(lido.Retorno->Linhas, QStringList{Dhclient});
    // NetworkManager's snapshot needs no lines.
    entrada.close();
    // A return section may hold no lines at all.
    const QByteArray semLinhas = MensagemDoRoteiro({Flush}, TRetornoRoteiro{"eth0", {}});
    entrada.setData(semLinhas);
    entrada.open(QIODevice::ReadOnly);
    const TRoteiroRecebido soPlaca = LerRoteiro(entrada, SeloDoRoteiro(semLinhas));
    ASSERT_TRUE(soPlaca.Retorno);
    EXPECT_TRUE(soPlaca.Retorno->Linhas.isEmpty());
}

TEST(LerConfirmacao, SoALinhaExata)
{
    const struct
    {
        QByteArray Entrada;
        bool Confirma;
        QByteArray Resto;
    } casos[] = {
        {"CONFIRMAR\n", true, ""},
        {"CONFIRMAR\nCONFIRMAR\n", true, "CONFIRMAR\n"},
        {"", false, ""},
        {"CONFIRMAR", false, ""},
        {"CONFIRMAR\r\n", false, "\n"},
        {"confirmar\n", false, ""},
        {"CONFIRMAR \n", false, "\n"},
        {"CONFIRMARX\n", false, "\n"},
        {"\nCONFIRMAR\n", false, "CONFIRMAR\n"},
        {"OK\n", false, ""},
    };
    for (const auto& caso : casos)
    {
        QBuffer entrada;
        entrada.setData(caso.Entrada);
        entrada.open(QIODevice::ReadOnly);
        // Only the exact "CONFIRMAR\n" confirms; reading stops after the first newline or after
        // ten bytes, so "CONFIRMAR\r\n" leaves "\n" and "\nCONFIRMAR\n" leaves the word.
        EXPECT_EQ(LerConfirmacao(entrada), caso.Confirma) << caso.Entrada.toStdString();
        EXPECT_EQ(entrada.readAll(), caso.Resto) << "read no further than one line: " << caso.Entrada.toStdString();
    }
    // The program sends the very line LerConfirmacao accepts.
    EXPECT_EQ(MensagemDeConfirmacao(), "CONFIRMAR\n");
}

TEST_F(Roteiro, RetornoInvalidoRecusaTudo)
{
    const QByteArray recusadas[] = {
        // A return line off the allow-list, or for an adapter the inventory does not list.
        MensagemDoRoteiro({Flush}, TRetornoRoteiro{"eth0", {"rm -rf /"}}),
        MensagemDoRoteiro({Flush}, TRetornoRoteiro{"eth0", {"ip -4 addr flush dev lo"}}),
        MensagemDoRoteiro({Flush}, TRetornoRoteiro{"lo", {}}),
        MensagemDoRoteiro({Flush}, TRetornoRoteiro{"-eth0", {}}),
        MensagemDoRoteiro({Flush}, TRetornoRoteiro{"eth0 eth1", {}}),
        MensagemDoRoteiro({Flush}, TRetornoRoteiro{"", {}}),
        // A second return section; too many lines in one.
        MensagemDoRoteiro({Flush, "RETORNO eth0"}, TRetornoRoteiro{"eth0", {}}),
        MensagemDoRoteiro({Flush}, TRetornoRoteiro{"eth0", QStringList(LinhasMaximasRoteiro + 1, Flush)}),
        // Only a way back and no change.
        MensagemDoRoteiro({}, TRetornoRoteiro{"eth0", {Flush}}),
    };
    for (const QByteArray& mensagem : recusadas)
    {
        EXPECT_EQ(Rodar(mensagem), CodigoRoteiroRecusado) << mensagem.toStdString();
        EXPECT_TRUE(FResultado.startsWith("RECUSADO\n")) << FResultado.toStdString();
    }
    EXPECT_TRUE(FExecutados.isEmpty());
    // Every refusal comes before any command and before any wait for confirmation.
    EXPECT_TRUE(FEsperas.isEmpty());
    // The most lines a section may hold is accepted.
    const QByteArray cheia = MensagemDoRoteiro({Flush}, TRetornoRoteiro{"eth0", QStringList(LinhasMaximasRoteiro, Flush)});
    // A full return section is accepted and, once confirmed, the script succeeds.
    EXPECT_EQ(Rodar(cheia + "CONFIRMAR\n", SeloDoRoteiro(cheia)), CodigoSucesso);
}

TEST_F(Roteiro, ConfirmacaoMantemAMudanca)
{
    const QByteArray mensagem = MensagemComRetorno();
    EXPECT_EQ(Rodar(mensagem + "CONFIRMAR\n", SeloDoRoteiro(mensagem)), CodigoSucesso);
    EXPECT_EQ(FExecutados, (QStringList{PararDhcp, Flush, Endereco}));
    EXPECT_EQ(FResultado, "OK\nFIM\n");
    // A single wait of EsperaConfirmacaoMs; once confirmed, the return lines never run.
    EXPECT_EQ(FEsperas, QList<int>{EsperaConfirmacaoMs});
}

TEST_F(Roteiro, SemConfirmacaoAsLinhasDoRetornoRodam)
{
    const QByteArray mensagem = MensagemComRetorno();
    const struct
    {
        const char* Caso;
        QByteArray Depois;
        bool Chega;
    } casos[] = {
        {"a entrada fechou (o programa morreu)", "", true},
        {"o tempo acabou", "", false},
        {"o tempo acabou com a palavra ainda por vir", "CONFIRMAR\n", false},
        {"outra linha", "CONFIRMA\n", true},
        {"linha a mais antes", "OK\nCONFIRMAR\n", true},
        {"palavra cortada", "CONFIRMAR", true},
        {"outro roteiro", MensagemDoRoteiro({Flush}), true},
    };
    for (const auto& caso : casos)
    {
        SCOPED_TRACE(caso.Caso);
        FExecutados.clear();
        FEsperas.clear();
        FEntradaChega = caso.Chega;
        // A timeout, closed input or anything but the exact line sends the script back through the
        // return lines, ending with CodigoRetornado.
        EXPECT_EQ(Rodar(mensagem + caso.Depois, SeloDoRoteiro(mensagem)), CodigoRetornado);
        EXPECT_EQ(FExecutados, (QStringList{PararDhcp, Flush, Endereco, PararDhcp, Flush, Dhclient}));
        // The result went out before the wait: the program saw the change made.
        EXPECT_EQ(FResultado, "OK\nFIM\n");
        EXPECT_EQ(FEsperas, QList<int>{EsperaConfirmacaoMs});
    }
}

TEST_F(Roteiro, RetornoQueFalhaEhFalha)
{
    FFalham << "dhclient";
    FEntradaChega = false;
    // No input arrives in time, so the return runs, and dhclient failing in it turns the end into
    // CodigoFalha.
    EXPECT_EQ(Rodar(MensagemComRetorno()), CodigoFalha);
    EXPECT_EQ(FExecutados.last(), Dhclient);
}

TEST_F(Roteiro, MudancaQueFalhaNaoEsperaNemVolta)
{
    FFalham << "ip";
    const QByteArray mensagem = MensagemComRetorno();
    EXPECT_EQ(Rodar(mensagem + "CONFIRMAR\n", SeloDoRoteiro(mensagem)), CodigoFalha);
    EXPECT_EQ(FExecutados, (QStringList{PararDhcp, Flush, Endereco}));
    // A failed change skips the wait and the return lines, and leaves the confirmation unread.
    EXPECT_TRUE(FEsperas.isEmpty());
    EXPECT_EQ(FEntrada.readAll(), "CONFIRMAR\n") << "nothing read after FIM";
}

TEST_F(Roteiro, PontoDoSistemaNoLugarDasLinhas)
{
    auto ponto = std::make_shared<TPontoFalso>();
    FPonto = ponto;
    const QByteArray mensagem = MensagemDoRoteiro({Flush, Endereco}, TRetornoRoteiro{"eth0", {Dhclient}});
    // The snapshot is made for the return section's adapter and lasts RetornoAutomaticoS seconds.
    const QString criar = QStringLiteral("Criar eth0 %1").arg(RetornoAutomaticoS);

    EXPECT_EQ(Rodar(mensagem + "CONFIRMAR\n", SeloDoRoteiro(mensagem)), CodigoSucesso);
    // Confirmed: the snapshot is discarded and the return lines are not used.
    EXPECT_EQ(ponto->Chamadas, (QStringList{criar, "Descartar " + ponto->Ponto}));
    EXPECT_EQ(FExecutados, (QStringList{Flush, Endereco}));

    ponto->Chamadas.clear();
    FExecutados.clear();
    EXPECT_EQ(Rodar(mensagem, SeloDoRoteiro(mensagem)), CodigoRetornado);
    // Unconfirmed: the snapshot is restored and no return line runs.
    EXPECT_EQ(ponto->Chamadas, (QStringList{criar, "Restaurar " + ponto->Ponto}));
    EXPECT_EQ(FExecutados, (QStringList{Flush, Endereco})) << "the snapshot alone puts things back";

    ponto->Chamadas.clear();
    ponto->RestauraBem = false;
    // A restore that fails ends the script with CodigoFalha.
    EXPECT_EQ(Rodar(mensagem, SeloDoRoteiro(mensagem)), CodigoFalha);

    // A change that fails keeps no snapshot and waits for nothing.
    ponto->Chamadas.clear();
    FFalham << "ip";
    FEsperas.clear();
    EXPECT_EQ(Rodar(mensagem, SeloDoRoteiro(mensagem)), CodigoFalha);
    // A failing change still creates the snapshot first and then discards it.
    EXPECT_EQ(ponto->Chamadas, (QStringList{criar, "Descartar " + ponto->Ponto}));
    EXPECT_TRUE(FEsperas.isEmpty());

    // Where the system keeps no snapshot, the lines do the work.
    FFalham.clear();
    ponto->Ponto.clear();
    FExecutados.clear();
    EXPECT_EQ(Rodar(mensagem, SeloDoRoteiro(mensagem)), CodigoRetornado);
    // An empty snapshot path means none was made, so the return lines run instead.
    EXPECT_EQ(FExecutados, (QStringList{Flush, Endereco, Dhclient}));
}

TEST_F(Roteiro, SemComoVoltarNaoEspera)
{
    // NetworkManager's way back needs no lines; with no snapshot either, nothing could be
    // put back, so the copy ends with its result.
    auto ponto = std::make_shared<TPontoFalso>();
    ponto->Ponto.clear();
    FPonto = ponto;
    const QByteArray mensagem = MensagemDoRoteiro({Flush}, TRetornoRoteiro{"eth0", {}});
    // With neither lines nor a snapshot there is nothing to wait for, and the script succeeds at
    // once.
    EXPECT_EQ(Rodar(mensagem, SeloDoRoteiro(mensagem)), CodigoSucesso);
    EXPECT_TRUE(FEsperas.isEmpty());
    EXPECT_EQ(FExecutados, QStringList{Flush});
}

TEST_F(Roteiro, ResultadoPerdidoVoltaSemEsperar)
{
    const QByteArray mensagem = MensagemComRetorno();
    FEntrada.close();
    FEntradaBytes = mensagem + "CONFIRMAR\n";
    FEntrada.setBuffer(&FEntradaBytes);
    FEntrada.open(QIODevice::ReadOnly);
    QBuffer fechada;
    EXPECT_EQ(ExecutarRoteiro(FEntrada, fechada, SeloDoRoteiro(mensagem), Ambiente()), CodigoResultadoPerdido);
    // With the result lost, the return lines run at once, without waiting for the confirmation
    // already in the input.
    EXPECT_EQ(FExecutados, (QStringList{PararDhcp, Flush, Endereco, PararDhcp, Flush, Dhclient}));
    EXPECT_TRUE(FEsperas.isEmpty());
}

TEST_F(Roteiro, EsperaPelaEntradaDeVerdade)
{
    // The real wait on a pipe: what is already there is ready, an open pipe with nothing
    // in it is not, and a closed one is (its end is a reading too).
    int cano[2];
    ASSERT_EQ(AbrirCano(cano), 0);
    QFile leitura;
    // Unbuffered, so QFile does not read ahead and the readiness checks see the pipe itself.
    ASSERT_TRUE(leitura.open(cano[0], QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle));
    EXPECT_FALSE(TAmbienteRoteiro::EntradaPronta(leitura, 50));
    ASSERT_EQ(::write(cano[1], "CONFIRMAR\n", 10), 10);
    EXPECT_TRUE(TAmbienteRoteiro::EntradaPronta(leitura, 50));
    EXPECT_TRUE(LerConfirmacao(leitura));
    ::close(cano[1]);
    // Once the write end is closed, the end of input counts as ready, and reading it gives no
    // confirmation.
    EXPECT_TRUE(TAmbienteRoteiro::EntradaPronta(leitura, 50));
    EXPECT_FALSE(LerConfirmacao(leitura));
}

/// Answers every command with a code and output of its own, and keeps what it was given.
class TExecutorFalso final : public IExecutorComandos
{
public:
    int Executar(const QStringList& APalavras, int ALimiteMs, QString& ASaida) override
    {
        Palavras = APalavras;
        LimiteMs = ALimiteMs;
        ASaida = QStringLiteral("feito");
        // The odd code 9 and output show the installed executor's answer is passed back unchanged.
        return 9;
    }
    QStringList Palavras;
    int LimiteMs = 0;
};

TEST(ExecutorDoRoteiro, UsaOInstaladoEFalhaSemNenhum)
{
    QString saida;
    const QStringList palavras = {"ip", "link", "set", "eth0", "up"};
    // With no executor installed the call fails with CodigoFalha and a reason.
    EXPECT_EQ(TAmbienteRoteiro::ExecutorInstalado(palavras, 1000, saida), CodigoFalha);
    EXPECT_FALSE(saida.isEmpty()) << "a command that could not run says why";

    auto executor = std::make_shared<TExecutorFalso>();
    TServico<IExecutorComandos>::Instalar(executor);
    // A default environment runs commands through the installed executor.
    EXPECT_EQ(TAmbienteRoteiro{}.Executar(palavras, 1000, saida), 9);
    // Removed right away so later tests start with no executor installed.
    TServico<IExecutorComandos>::Instalar(nullptr);
    EXPECT_EQ(saida, "feito");
    EXPECT_EQ(executor->Palavras, palavras);
    EXPECT_EQ(executor->LimiteMs, 1000);
}
