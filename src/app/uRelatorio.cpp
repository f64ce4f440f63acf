/*
 * Renders the exported reports: GerarHtml and GerarTexto lay out the same title, key-value pairs,
 * headings and rows as an HTML page or as aligned text, both closed by a footer with the clock's
 * current time. NomeDoRelatorio settles the extension, RelatorioEmTexto reads it back to pick the
 * format, and GravarRelatorio writes the result. DividirArredondando is the rounding shared by the
 * ping percentage and GraficoDoPing's bars.
 */
#include "app/uRelatorio.h"

#include <algorithm>

#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>

#include "base/uRelogio.h"
#include "base/uTraducao.h"

namespace
{

// Both formats end every line with CR LF.
const QString Fim = QStringLiteral("\r\n");

const char* const Estilo[] = {
    "body{font-family:\"Segoe UI\",Tahoma,sans-serif;color:#1a1a1a;background:#f3f3f3;margin:0;padding:32px}",
    "main{max-width:880px;margin:0 auto;background:#fff;border:1px solid #e5e5e5;border-radius:8px;padding:24px "
    "28px}",
    "h1{font-size:22px;margin:0 0 16px}",
    "dl{display:grid;grid-template-columns:max-content 1fr;gap:6px 16px;margin:0 0 20px;font-size:14px}",
    "dt{color:#4a4a4a}dd{margin:0;font-weight:600}",
    "table{border-collapse:collapse;width:100%;font-size:14px}",
    "th{text-align:left;font-weight:400;color:#4a4a4a;background:#f7f7f7;padding:8px 12px;border-bottom:1px solid "
    "#e5e5e5}",
    "td{padding:7px 12px;border-bottom:1px solid #f0f0f0}",
    ".grafico{margin:0 0 20px;border:1px solid #e5e5e5;border-radius:6px;padding:8px}",
    "footer{margin-top:20px;font-size:12px;color:#4a4a4a}",
};

// Stamped with the export's own time, not the report's start, so two exports of the same data
// differ here.
QString Rodape()
{
    return Preencher(Traduzir(QStringLiteral("Gerado pelo %s em %s")),
                     {Traduzir(QStringLiteral("Talvane")),
                      Relogio()->Agora().toString(QStringLiteral("dd/MM/yyyy hh:mm"))});
}

} // namespace

QString EscaparHtml(const QString& ATexto)
{
    QString texto = ATexto;
    // The ampersand goes first; otherwise the entities made by the later replacements would be
    // escaped again.
    texto.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    texto.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    texto.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    texto.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    return texto;
}

QString FormatarMbps(double AMbps)
{
    QLocale local;
    // The locale sets the decimal separator and grouping is dropped, so 1234.56 gives "1234.6
    // Mbps" with no thousands separator.
    local.setNumberOptions(QLocale::OmitGroupSeparator);
    return local.toString(AMbps, 'f', 1) + QStringLiteral(" Mbps");
}

QString GerarHtml(const QString& ATitulo, const TParesRelatorio& APares, const QStringList& AColunas,
                  const QString& AGrafico, const TLinhasRelatorio& ALinhas)
{
    const QString titulo = EscaparHtml(ATitulo);
    QString html;
    html += QStringLiteral("<!doctype html>") + Fim;
    html += QStringLiteral("<html><head><meta charset=\"utf-8\">") + Fim;
    html += QStringLiteral("<title>") + titulo + QStringLiteral("</title>") + Fim;
    html += QStringLiteral("<style>") + Fim;
    for (const char* linha : Estilo)
        html += QLatin1String(linha) + Fim;
    html += QStringLiteral("</style></head><body><main>") + Fim;
    html += QStringLiteral("<h1>") + titulo + QStringLiteral("</h1>") + Fim;
    html += QStringLiteral("<dl>") + Fim;
    for (const auto& [chave, valor] : APares)
        html += QStringLiteral("<dt>") + EscaparHtml(chave) + QStringLiteral("</dt><dd>") + EscaparHtml(valor) +
                QStringLiteral("</dd>") + Fim;
    html += QStringLiteral("</dl>") + Fim;
    // AGrafico is inserted unescaped, as markup; when it is empty the framed div is left out.
    if (!AGrafico.isEmpty())
        html += QStringLiteral("<div class=\"grafico\">") + AGrafico + QStringLiteral("</div>") + Fim;
    html += QStringLiteral("<table><thead><tr>") + Fim;
    for (const QString& coluna : AColunas)
        html += QStringLiteral("<th>") + EscaparHtml(coluna) + QStringLiteral("</th>");
    html += QStringLiteral("</tr></thead><tbody>") + Fim;
    for (const QStringList& linha : ALinhas)
    {
        html += QStringLiteral("<tr>");
        for (const QString& celula : linha)
            html += QStringLiteral("<td>") + EscaparHtml(celula) + QStringLiteral("</td>");
        html += QStringLiteral("</tr>") + Fim;
    }
    html += QStringLiteral("</tbody></table>") + Fim;
    html += QStringLiteral("<footer>") + EscaparHtml(Rodape()) + QStringLiteral("</footer>") + Fim;
    html += QStringLiteral("</main></body></html>") + Fim;
    return html;
}

QString GerarTexto(const QString& ATitulo, const TParesRelatorio& APares, const QStringList& AColunas,
                   const TLinhasRelatorio& ALinhas)
{
    // The title is underlined with as many '=' as its length, then a blank line follows.
    QString texto = ATitulo + Fim + QString(ATitulo.size(), QLatin1Char('=')) + Fim + Fim;

    // Keys are padded to the longest key plus two: with "Fim" and "Destino" the width is 9, so
    // "Destino:" is followed by one space and "Fim:" by five.
    qsizetype chave = 0;
    for (const auto& par : APares)
        chave = std::max(chave, par.first.size());
    for (const auto& [nome, valor] : APares)
        texto += (nome + QLatin1Char(':')).leftJustified(chave + 2) + valor + Fim;
    texto += Fim;

    // A column is as wide as its heading or its widest cell, and three spaces follow each column,
    // the last one included.
    QList<qsizetype> larguras;
    for (qsizetype i = 0; i < AColunas.size(); ++i)
    {
        qsizetype largura = AColunas[i].size();
        for (const QStringList& linha : ALinhas)
            if (i < linha.size())
                largura = std::max(largura, linha[i].size());
        larguras << largura;
    }
    for (qsizetype i = 0; i < AColunas.size(); ++i)
        texto += AColunas[i].leftJustified(larguras[i] + 3);
    texto += Fim;
    for (qsizetype i = 0; i < AColunas.size(); ++i)
        texto += QString(larguras[i], QLatin1Char('-')).leftJustified(larguras[i] + 3);
    texto += Fim;
    for (const QStringList& linha : ALinhas)
    {
        // Cells beyond the headings are dropped and a short row just ends early, whereas the HTML
        // writes every cell.
        for (qsizetype i = 0; i < AColunas.size() && i < linha.size(); ++i)
            texto += linha[i].leftJustified(larguras[i] + 3);
        texto += Fim;
    }
    texto += Fim + Rodape() + Fim;
    return texto;
}

QString NomeDoRelatorio(const QString& AEscolhido, bool AFiltroTexto)
{
    // Only txt, html or htm, in any case, count as chosen: "a.TXT" stays, while "a.csv" becomes
    // "a.csv.txt" or "a.csv.html" according to the filter.
    const QString extensao = QFileInfo(AEscolhido).suffix().toLower();
    if (extensao == QLatin1String("txt") || extensao == QLatin1String("html") || extensao == QLatin1String("htm"))
        return AEscolhido;
    return AEscolhido + (AFiltroTexto ? QStringLiteral(".txt") : QStringLiteral(".html"));
}

bool RelatorioEmTexto(const QString& ANome)
{
    // Any other suffix, htm or none included, is treated as HTML.
    return QFileInfo(ANome).suffix().toLower() == QLatin1String("txt");
}

QString GravarRelatorio(const QString& ACaminho, const QString& ADocumento)
{
    // QSaveFile replaces ACaminho only on commit, so a failure leaves an existing file as it was;
    // the result is the error text, empty on success.
    QSaveFile arquivo(ACaminho);
    if (!arquivo.open(QIODevice::WriteOnly))
        return arquivo.errorString();
    const QByteArray conteudo = QByteArray("\xEF\xBB\xBF") + ADocumento.toUtf8();
    // The prefix and the text are joined first so that one write can be checked against the full
    // size.
    if (arquivo.write(conteudo) != conteudo.size())
    {
        const QString erro = arquivo.errorString();
        arquivo.cancelWriting();
        return erro;
    }
    if (!arquivo.commit())
        return arquivo.errorString();
    return {};
}

int64_t DividirArredondando(int64_t ANumerador, int64_t ADenominador)
{
    // Rounds half to even for a positive denominator: 100/3 gives 33, 5/2 gives 2 because the
    // quotient is even, and 7/2 gives 4.
    const int64_t quociente = ANumerador / ADenominador;
    const int64_t dobroDoResto = 2 * (ANumerador % ADenominador);
    if (dobroDoResto > ADenominador || (dobroDoResto == ADenominador && quociente % 2 != 0))
        return quociente + 1;
    return quociente;
}

QString GraficoDoPing(const std::vector<int>& AMs)
{
    // Each sample gets a 6-unit slot holding a 4-unit bar, and bars reach at most 116 of the
    // 120-unit height.
    constexpr int Passo = 6;
    constexpr int Altura = 120;
    constexpr int AlturaUtil = 116;
    // At least one slot keeps the viewBox width above zero when there are no samples.
    const int quantos = std::max<int>(1, static_cast<int>(AMs.size()));
    // The scale is at least 50 ms so that fast runs do not fill the height: 25 ms gives 25·116/50
    // = 58 units, drawn from y 62.
    int escala = 50;
    for (const int ms : AMs)
        escala = std::max(escala, ms);
    QString svg = QStringLiteral("<svg viewBox=\"0 0 %1 %2\" width=\"100%\" height=\"%2\" preserveAspectRatio=\"none\">")
                      .arg(Passo * quantos)
                      .arg(Altura);
    for (std::size_t i = 0; i < AMs.size(); ++i)
    {
        const int x = Passo * static_cast<int>(i);
        const int ms = AMs[i];
        if (ms < 0)
        {
            // A lost echo is drawn as a full-height band in its own color.
            svg += QStringLiteral("<rect x=\"%1\" y=\"0\" width=\"4\" height=\"%2\" fill=\"#fde7e9\"/>").arg(x).arg(Altura);
            continue;
        }
        // Heights are at least 2 so that a near-zero time stays visible.
        const int altura =
            std::max<int>(2, static_cast<int>(DividirArredondando(int64_t{ms} * AlturaUtil, escala)));
        // Times up to 30 ms get one color and slower ones another.
        svg += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"4\" height=\"%3\" fill=\"%4\"/>")
                   .arg(x)
                   .arg(Altura - altura)
                   .arg(altura)
                   .arg(ms <= 30 ? QStringLiteral("#2d6fc9") : QStringLiteral("#c47a00"));
    }
    svg += QStringLiteral("</svg>");
    return svg;
}
