/*
 * Unit tests for report generation and saving. GerarHtml and GerarTexto are checked line by line
 * against a table of cases. Escaping, Mbps formatting, the ping chart's SVG and half-to-even
 * division are checked against fixed values. NomeDoRelatorio and RelatorioEmTexto are checked for
 * how a chosen path picks its extension and format. The saving tests work in temporary folders:
 * success is empty text, failure is an error text, and any earlier file must survive a failure
 * untouched.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#ifndef Q_OS_WIN
#include <sys/resource.h>
#endif

#include "app/uRelatorio.h"
#include "uImpressaoQt.h"
#include "uRelogioFalso.h"

// Reports as HTML and as text, the file names the save dialog's choice leads to and writing
// them whole or not at all.

namespace
{

// Both generators end every line with CR LF, so outputs are split on this.
const QString Crlf = QStringLiteral("\r\n");

// TRelogioInstalado keeps a fake clock installed for the fixture's life; SetUp sets it to 08:05:59
// and the footer shows 08:05, so seconds are cut, not rounded.
class Relatorio : public ::testing::Test
{
protected:
    void SetUp() override { FRelogio.Relogio->Data = QDateTime(QDate(2026, 3, 9), QTime(8, 5, 59)); }

    TRelogioInstalado FRelogio;
};

// One table row: the inputs for both generators and the expected lines of each; Grafico is passed
// to the HTML only.
struct TCasoRelatorio
{
    const char* Nome;
    QString Titulo;
    TParesRelatorio Pares;
    QStringList Colunas;
    TLinhasRelatorio Linhas;
    QString Grafico;
    /// The lines of the HTML from "<dl>" up to the footer.
    QStringList Html;
    /// The text's lines.
    QStringList Texto;
};

// The expected footer text, shared by the HTML footer element and the text's closing lines.
const QString Rodape = QStringLiteral("Gerado pelo Talvane em 09/03/2026 08:05");

TEST_F(Relatorio, HtmlETextoNumaTabelaDeCasos)
{
    // In the first case the title and values are escaped in HTML but written raw in text, the
    // chart is inserted unescaped, and single quotes are left alone. Text columns are as wide as
    // their longest header or cell plus three spaces, and the dashes span that width: "Hora" is
    // padded to 8 because "10:00" is 5 wide. A short row emits only its own cells, and the extra
    // "sobra" cell is kept in HTML but dropped in text. Keys end with a colon and are padded to
    // the longest key plus one space, so values start at column 18.
    const std::vector<TCasoRelatorio> casos{
        {"escapa tudo menos o gráfico",
         QStringLiteral("A<B & \"C\""),
         {{QStringLiteral("Alvo"), QStringLiteral("<x> & 'y'")}},
         {QStringLiteral("Hora"), QStringLiteral("Tempo")},
         {{QStringLiteral("10:00"), QStringLiteral("<1 ms")}},
         QStringLiteral("<svg><rect/></svg>"),
         {QStringLiteral("<dl>"), QStringLiteral("<dt>Alvo</dt><dd>&lt;x&gt; &amp; 'y'</dd>"),
          QStringLiteral("</dl>"), QStringLiteral("<div class=\"grafico\"><svg><rect/></svg></div>"),
          QStringLiteral("<table><thead><tr>"), QStringLiteral("<th>Hora</th><th>Tempo</th></tr></thead><tbody>"),
          QStringLiteral("<tr><td>10:00</td><td>&lt;1 ms</td></tr>"), QStringLiteral("</tbody></table>")},
         {QStringLiteral("A<B & \"C\""), QStringLiteral("========="), QString(),
          QStringLiteral("Alvo: <x> & 'y'"), QString(), QStringLiteral("Hora    Tempo   "),
          QStringLiteral("-----   -----   "), QStringLiteral("10:00   <1 ms   ")}},
        {"linhas irregulares",
         QStringLiteral("Rota"),
         {},
         {QStringLiteral("#"), QStringLiteral("Endereço"), QStringLiteral("Tempo")},
         {{QStringLiteral("1")}, {QStringLiteral("2"), QStringLiteral("10.0.0.1"), QStringLiteral("3 ms"),
                                  QStringLiteral("sobra")}},
         {},
         {QStringLiteral("<dl>"), QStringLiteral("</dl>"), QStringLiteral("<table><thead><tr>"),
          QStringLiteral("<th>#</th><th>Endereço</th><th>Tempo</th></tr></thead><tbody>"),
          QStringLiteral("<tr><td>1</td></tr>"),
          QStringLiteral("<tr><td>2</td><td>10.0.0.1</td><td>3 ms</td><td>sobra</td></tr>"),
          QStringLiteral("</tbody></table>")},
         {QStringLiteral("Rota"), QStringLiteral("===="), QString(), QString(),
          QStringLiteral("#   Endereço   Tempo   "), QStringLiteral("-   --------   -----   "),
          QStringLiteral("1   "), QStringLiteral("2   10.0.0.1   3 ms    ")}},
        {"chaves longas alinham os valores",
         QStringLiteral("Ping"),
         {{QStringLiteral("Alvo"), QStringLiteral("8.8.8.8")}, {QStringLiteral("Pacotes perdidos"), QStringLiteral("2")}},
         {QStringLiteral("N")},
         {},
         {},
         {QStringLiteral("<dl>"), QStringLiteral("<dt>Alvo</dt><dd>8.8.8.8</dd>"),
          QStringLiteral("<dt>Pacotes perdidos</dt><dd>2</dd>"), QStringLiteral("</dl>"),
          QStringLiteral("<table><thead><tr>"), QStringLiteral("<th>N</th></tr></thead><tbody>"),
          QStringLiteral("</tbody></table>")},
         {QStringLiteral("Ping"), QStringLiteral("===="), QString(), QStringLiteral("Alvo:             8.8.8.8"),
          QStringLiteral("Pacotes perdidos: 2"), QString(), QStringLiteral("N   "), QStringLiteral("-   ")}},
        {"tabela vazia",
         QStringLiteral("Nada"),
         {},
         {},
         {},
         {},
         {QStringLiteral("<dl>"), QStringLiteral("</dl>"), QStringLiteral("<table><thead><tr>"),
          QStringLiteral("</tr></thead><tbody>"), QStringLiteral("</tbody></table>")},
         {QStringLiteral("Nada"), QStringLiteral("===="), QString(), QString(), QString(), QString()}},
    };
    for (const TCasoRelatorio& caso : casos)
    {
        SCOPED_TRACE(caso.Nome);
        const QString html = GerarHtml(caso.Titulo, caso.Pares, caso.Colunas, caso.Grafico, caso.Linhas);
        ASSERT_TRUE(html.endsWith(Crlf));
        QStringList linhasHtml = html.split(Crlf);
        linhasHtml.removeLast();
        // Guards the fixed indexes below: entries 0 to 15 are the fixed head (doctype, meta,
        // title, style opener, ten style rules, closer, heading), and the last two are the footer
        // and the closing tags.
        ASSERT_GT(linhasHtml.size(), 20);
        EXPECT_EQ(linhasHtml[0], QStringLiteral("<!doctype html>"));
        EXPECT_EQ(linhasHtml[1], QStringLiteral("<html><head><meta charset=\"utf-8\">"));
        EXPECT_EQ(linhasHtml[2], QStringLiteral("<title>") + EscaparHtml(caso.Titulo) + QStringLiteral("</title>"));
        EXPECT_EQ(linhasHtml[3], QStringLiteral("<style>"));
        EXPECT_EQ(linhasHtml[14], QStringLiteral("</style></head><body><main>"));
        EXPECT_EQ(linhasHtml[15], QStringLiteral("<h1>") + EscaparHtml(caso.Titulo) + QStringLiteral("</h1>"));
        // mid skips the 16 head entries and the final two, leaving exactly the body from "<dl>"
        // on.
        EXPECT_EQ(linhasHtml.mid(16, linhasHtml.size() - 18), caso.Html);
        EXPECT_EQ(linhasHtml[linhasHtml.size() - 2], QStringLiteral("<footer>") + Rodape + QStringLiteral("</footer>"));
        EXPECT_EQ(linhasHtml.last(), QStringLiteral("</main></body></html>"));

        const QString texto = GerarTexto(caso.Titulo, caso.Pares, caso.Colunas, caso.Linhas);
        QStringList esperado = caso.Texto;
        // The text ends with a blank line, the footer and a final CR LF, which split turns into a
        // trailing empty entry.
        esperado << QString() << Rodape << QString();
        EXPECT_EQ(texto.split(Crlf), esperado);
        // Every line feed must belong to a CR LF pair.
        EXPECT_EQ(texto.count(QLatin1Char('\n')), texto.count(Crlf));
    }
}

TEST_F(Relatorio, EstiloExato)
{
    // Only the style rules are checked here, so a bare title with no data is enough.
    const QStringList linhas = GerarHtml(QStringLiteral("T"), {}, {}, {}, {}).split(Crlf);
    EXPECT_EQ(linhas[4], QStringLiteral("body{font-family:\"Segoe UI\",Tahoma,sans-serif;color:#1a1a1a;"
                                        "background:#f3f3f3;margin:0;padding:32px}"));
    EXPECT_EQ(linhas[5], QStringLiteral("main{max-width:880px;margin:0 auto;background:#fff;border:1px solid #e5e5e5;"
                                        "border-radius:8px;padding:24px 28px}"));
    EXPECT_EQ(linhas[10], QStringLiteral("th{text-align:left;font-weight:400;color:#4a4a4a;background:#f7f7f7;"
                                         "padding:8px 12px;border-bottom:1px solid #e5e5e5}"));
    EXPECT_EQ(linhas[13], QStringLiteral("footer{margin-top:20px;font-size:12px;color:#4a4a4a}"));
}

TEST_F(Relatorio, EscaparHtml)
{
    // The ampersand is escaped too, so an existing entity such as &lt; is escaped again rather
    // than kept; double quotes become &quot; and single quotes stay.
    EXPECT_EQ(EscaparHtml(QStringLiteral("&lt; \"a\" <b> 'c'")),
              QStringLiteral("&amp;lt; &quot;a&quot; &lt;b&gt; 'c'"));
    EXPECT_EQ(EscaparHtml({}), QString());
}

TEST_F(Relatorio, FormatarMbps)
{
    // Always one decimal with no grouping: 0.44 gives 0.4 and 1234.56 gives 1234.6.
    EXPECT_EQ(FormatarMbps(0), QStringLiteral("0.0 Mbps"));
    EXPECT_EQ(FormatarMbps(0.44), QStringLiteral("0.4 Mbps"));
    EXPECT_EQ(FormatarMbps(1234.56), QStringLiteral("1234.6 Mbps"));
}

TEST_F(Relatorio, NomeEscolhidoGanhaAExtensaoDoFormato)
{
    // Each tuple holds the chosen path, whether the text filter was chosen, the expected path, and
    // whether that path counts as text. A known extension (.txt, .htm, .html, any case) is kept
    // even against the filter and decides the format; anything else, like .csv or the .2 in v1.2,
    // gets the filter's extension appended.
    const std::vector<std::tuple<QString, bool, QString, bool>> casos{
        {QStringLiteral("/t/ping"), true, QStringLiteral("/t/ping.txt"), true},
        {QStringLiteral("/t/ping"), false, QStringLiteral("/t/ping.html"), false},
        {QStringLiteral("/t/ping.htm"), true, QStringLiteral("/t/ping.htm"), false},
        {QStringLiteral("/t/ping.TXT"), false, QStringLiteral("/t/ping.TXT"), true},
        {QStringLiteral("/t/ping.HTML"), true, QStringLiteral("/t/ping.HTML"), false},
        {QStringLiteral("/t/ping.csv"), false, QStringLiteral("/t/ping.csv.html"), false},
        {QStringLiteral("/t/v1.2"), true, QStringLiteral("/t/v1.2.txt"), true},
    };
    for (const auto& [escolhido, filtroTexto, nome, emTexto] : casos)
    {
        SCOPED_TRACE(escolhido.toStdString());
        EXPECT_EQ(NomeDoRelatorio(escolhido, filtroTexto), nome);
        EXPECT_EQ(RelatorioEmTexto(nome), emTexto);
    }
}

TEST_F(Relatorio, GravaComMarcaDeOrdemESubstitui)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString caminho = pasta.filePath(QStringLiteral("r.txt"));
    {
        QFile antigo(caminho);
        ASSERT_TRUE(antigo.open(QIODevice::WriteOnly));
        // A longer earlier file shows that saving replaces it whole instead of overwriting only
        // its start.
        antigo.write(QByteArray(4096, 'x'));
    }
    // Empty text means success.
    EXPECT_EQ(GravarRelatorio(caminho, QStringLiteral("Olá\r\n")), QString());
    QFile arquivo(caminho);
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    // The file begins with the UTF-8 byte order mark, then the text in UTF-8 with its line ending
    // as given.
    EXPECT_EQ(arquivo.readAll(), QByteArray("\xEF\xBB\xBFOl\xC3\xA1\r\n"));
}

TEST_F(Relatorio, FalhaAoGravarNaoDeixaArquivoPelaMetade)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    // A folder that is gone.
    const QString sumida = pasta.filePath(QStringLiteral("sumida/r.html"));
    // Saving into a missing folder returns an error text and creates nothing.
    EXPECT_FALSE(GravarRelatorio(sumida, QStringLiteral("x")).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(sumida));
}

// A full disk is made by a file size limit, which Windows does not have.
#ifndef Q_OS_WIN
TEST_F(Relatorio, DiscoCheioMantemOAnterior)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString caminho = pasta.filePath(QStringLiteral("r.html"));
    {
        QFile antigo(caminho);
        ASSERT_TRUE(antigo.open(QIODevice::WriteOnly));
        antigo.write("antigo");
    }
    // A file size limit makes the write fail as a full disk does, whatever the rights.
    rlimit antes{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &antes), 0);
    // SIGXFSZ is ignored so going past the limit makes the write fail instead of ending the
    // process; the old handler is kept to restore it.
    const auto sinal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limite = antes;
    limite.rlim_cur = 4096;
    // 4096 bytes is far below the 100000 characters written next.
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limite), 0);
    const QString erro = GravarRelatorio(caminho, QString(100000, QLatin1Char('x')));
    // Limit and handler are restored before any assertion, so a failing check does not leave them
    // set for later tests.
    setrlimit(RLIMIT_FSIZE, &antes);
    std::signal(SIGXFSZ, sinal);

    EXPECT_FALSE(erro.isEmpty());
    QFile antigo(caminho);
    ASSERT_TRUE(antigo.open(QIODevice::ReadOnly));
    EXPECT_EQ(antigo.readAll(), QByteArray("antigo"));
    // Hidden entries are counted too, so a leftover temporary file would show up as a second
    // entry.
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}
#endif

TEST_F(Relatorio, PastaSomenteLeituraMantemOAnterior)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString trancada = pasta.filePath(QStringLiteral("trancada"));
    ASSERT_TRUE(QDir().mkdir(trancada));
    const QString caminho = trancada + QStringLiteral("/r.html");
    {
        QFile antigo(caminho);
        ASSERT_TRUE(antigo.open(QIODevice::WriteOnly));
        antigo.write("antigo");
    }
    // Without write permission on the folder no new entry can be created there, while the old file
    // stays readable.
    ASSERT_TRUE(QFile::setPermissions(trancada, QFile::ReadOwner | QFile::ExeOwner));
    if (QFileInfo(trancada).isWritable())
        GTEST_SKIP() << "running with rights that ignore folder permissions";
    EXPECT_FALSE(GravarRelatorio(caminho, QStringLiteral("novo")).isEmpty());
    QFile antigo(caminho);
    ASSERT_TRUE(antigo.open(QIODevice::ReadOnly));
    EXPECT_EQ(antigo.readAll(), QByteArray("antigo"));
    EXPECT_EQ(QDir(trancada).entryList(QDir::Files | QDir::Hidden).size(), 1);
    // Write permission is given back so QTemporaryDir can delete the folder.
    QFile::setPermissions(trancada, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(GraficoDoPing, BarrasPorAmostra)
{
    // The viewBox is 6 units wide per sample, and 6 with no samples. Bars are 4 wide at x = 6 ×
    // index, at most 116 of the 120 high, and sit on the bottom, so y = 120 − height. A lost
    // sample (-1) fills the whole height in its own colour. The scale is the larger of 50 and the
    // biggest sample: 30 × 116 / 50 = 69.6 gives 70 (y 50), and 31 gives 72 (y 48).
    const QString abre = QStringLiteral(
        "<svg viewBox=\"0 0 %1 120\" width=\"100%\" height=\"120\" preserveAspectRatio=\"none\">");
    const QString fecha = QStringLiteral("</svg>");
    struct TCaso
    {
        const char* Nome;
        std::vector<int> Ms;
        QString Svg;
    };
    const std::vector<TCaso> casos{
        {"sem amostra: seis de largura e nenhuma barra", {}, abre.arg(6) + fecha},
        {"só perdidos: barras inteiras",
         {-1, -1},
         abre.arg(12) + QStringLiteral("<rect x=\"0\" y=\"0\" width=\"4\" height=\"120\" fill=\"#fde7e9\"/>"
                                       "<rect x=\"6\" y=\"0\" width=\"4\" height=\"120\" fill=\"#fde7e9\"/>") +
             fecha},
        {"escala mínima de 50, azul até 30, âmbar acima",
         {30, 31, -1},
         abre.arg(18) + QStringLiteral("<rect x=\"0\" y=\"50\" width=\"4\" height=\"70\" fill=\"#2d6fc9\"/>"
                                       "<rect x=\"6\" y=\"48\" width=\"4\" height=\"72\" fill=\"#c47a00\"/>"
                                       "<rect x=\"12\" y=\"0\" width=\"4\" height=\"120\" fill=\"#fde7e9\"/>") +
             fecha},
        // 9 × 116 / 232 = 4.5 goes to 4 (even), 1 × 116 / 232 = 0.5 is raised to the least, 2.
        {"meios para o par e altura mínima",
         {9, 1, 232},
         abre.arg(18) + QStringLiteral("<rect x=\"0\" y=\"116\" width=\"4\" height=\"4\" fill=\"#2d6fc9\"/>"
                                       "<rect x=\"6\" y=\"118\" width=\"4\" height=\"2\" fill=\"#2d6fc9\"/>"
                                       "<rect x=\"12\" y=\"4\" width=\"4\" height=\"116\" fill=\"#c47a00\"/>") +
             fecha},
    };
    for (const TCaso& caso : casos)
    {
        SCOPED_TRACE(caso.Nome);
        EXPECT_EQ(GraficoDoPing(caso.Ms), caso.Svg);
    }
}

TEST(DividirArredondando, MeiosVaoParaOPar)
{
    struct TCaso
    {
        int64_t Numerador;
        int64_t Denominador;
        int64_t Esperado;
    };
    // Exact halves go to the even neighbour (12.5 → 12, 37.5 → 38, 2.5 → 2, 3.5 → 4); other
    // fractions round to nearest (33.33 → 33, 66.67 → 67).
    for (const TCaso& caso : std::vector<TCaso>{
             {100, 8, 12}, {300, 8, 38}, {100, 3, 33}, {200, 3, 67}, {5, 2, 2}, {7, 2, 4}, {0, 5, 0}, {10, 5, 2}})
        EXPECT_EQ(DividirArredondando(caso.Numerador, caso.Denominador), caso.Esperado)
            << caso.Numerador << "/" << caso.Denominador;
}

} // namespace
