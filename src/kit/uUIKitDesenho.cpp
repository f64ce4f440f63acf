/*
 * Shared painting helpers for the kit's controls: rounded rectangles and circles with an optional
 * crisp border, icon glyphs drawn through the glyph table, and single-line or word-wrapped text.
 * Word-wrapped text always goes through LinhasQuebradas, which both DesenharQuebrado and
 * AlturaTextoQuebrado use, so a measured height matches what is drawn. Functions that change pen,
 * brush, font, render hints or clip save the painter first and restore it afterwards.
 */
#include "kit/uUIKitDesenho.h"

#include <algorithm>
#include <limits>

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <QTextLayout>

#include "kit/uUIKitFontes.h"
#include "kit/uUIKitGlifos.h"

namespace
{

// Qt's pixel centres lie at half coordinates: a border w wide is crisp when its path
// runs w/2 inside the rectangle's edges.
QRectF FormaComBorda(const QRect& ARetangulo, int ABorda)
{
    // Example: a border 1 wide on a rectangle from 0 to 100 gives a path from 0.5 to 99.5, so the
    // stroke covers exactly pixels 0 and 99.
    const qreal meia = ABorda / 2.0;
    return QRectF(ARetangulo).adjusted(meia, meia, -meia, -meia);
}

// Horizontal flags are checked as centre, then right; vertical flags as middle, then base. With
// none of them set, the text is left- and top-aligned, so ltEsquerda and ltTopo need no test.
Qt::Alignment AlinhamentoQt(TLayoutTexto ALayout)
{
    Qt::Alignment alinhamento = Qt::AlignLeft;
    if (ALayout.testFlag(ltCentro))
        alinhamento = Qt::AlignHCenter;
    else if (ALayout.testFlag(ltDireita))
        alinhamento = Qt::AlignRight;
    if (ALayout.testFlag(ltMeio))
        alinhamento |= Qt::AlignVCenter;
    else if (ALayout.testFlag(ltBase))
        alinhamento |= Qt::AlignBottom;
    else
        alinhamento |= Qt::AlignTop;
    return alinhamento;
}

// One laid-out line; Largura stays 0 until every line is known, then holds the advance of Texto
// for alignment.
struct TLinhaTexto
{
    QString Texto;
    qreal Largura;
};

// Word-wrapped lines that fit the height; the last one elided when text remains.
QList<TLinhaTexto> LinhasQuebradas(const QFont& AFonte, const QRect& ARetangulo, const QString& ATexto,
                                   bool AReticencias)
{
    const QFontMetricsF metricas(AFonte);
    // QTextLayout breaks lines only at Unicode line separators, not at "\n".
    QString texto = ATexto;
    // Without this, a "\n" would not start a new line in the layout.
    texto.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(texto, AFonte);
    QTextOption opcao;
    opcao.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(opcao);
    layout.beginLayout();
    QList<TLinhaTexto> linhas;
    qreal altura = 0;
    for (QTextLine linha = layout.createLine(); linha.isValid(); linha = layout.createLine())
    {
        // The lines are never positioned; the layout only supplies the break points.
        linha.setLineWidth(ARetangulo.width());
        const bool cabe = altura + 2 * metricas.height() <= ARetangulo.height() + 0.5;
        // True when text follows this line; if nothing follows, the last line is kept as laid out
        // and never elided.
        const bool resta = linha.textStart() + linha.textLength() < texto.size();
        if (AReticencias && !cabe && resta)
        {
            // The remainder from this line on, with whitespace and line separators collapsed into
            // single spaces, is elided to the width, so the last line shows as much of the rest as
            // fits.
            const QString resto = texto.mid(linha.textStart()).simplified();
            linhas.append({metricas.elidedText(resto, Qt::ElideRight, ARetangulo.width()), 0});
            break;
        }
        // Trimming drops the space at the break, so centred or right-aligned lines are measured by
        // their visible text.
        linhas.append({texto.mid(linha.textStart(), linha.textLength()).trimmed(), 0});
        altura += metricas.height();
    }
    layout.endLayout();
    // Widths are measured on the final, trimmed or elided strings, not taken from the layout.
    for (TLinhaTexto& linha : linhas)
        linha.Largura = metricas.horizontalAdvance(linha.Texto);
    return linhas;
}

void DesenharQuebrado(QPainter& APintor, const QRect& ARetangulo, const QString& ATexto, TLayoutTexto ALayout)
{
    const QFontMetricsF metricas(APintor.font());
    const QList<TLinhaTexto> linhas =
        LinhasQuebradas(APintor.font(), ARetangulo, ATexto, ALayout.testFlag(ltReticencias));
    // Without elision, total may exceed the height; middle alignment then starts above the top,
    // and the clip below cuts both ends.
    const qreal total = linhas.size() * metricas.height();
    qreal y = ARetangulo.top();
    if (ALayout.testFlag(ltMeio))
        y += (ARetangulo.height() - total) / 2;
    else if (ALayout.testFlag(ltBase))
        y += ARetangulo.height() - total;
    APintor.save();
    APintor.setClipRect(ARetangulo, Qt::IntersectClip);
    for (const TLinhaTexto& linha : linhas)
    {
        qreal x = ARetangulo.left();
        if (ALayout.testFlag(ltCentro))
            x += (ARetangulo.width() - linha.Largura) / 2;
        else if (ALayout.testFlag(ltDireita))
            x += ARetangulo.width() - linha.Largura;
        // Each line is drawn at its baseline, one ascent below the top of its line box.
        APintor.drawText(QPointF(x, y + metricas.ascent()), linha.Texto);
        y += metricas.height();
    }
    APintor.restore();
}

} // namespace

// AControle is ignored and the length comes back as given.
int Escalar(const QWidget* AControle, int AComprimento)
{
    Q_UNUSED(AControle);
    return AComprimento;
}

QPainterPath CaminhoArredondado(const QRect& ARetangulo, int ARaio, int ABorda)
{
    const QRectF forma = ABorda > 0 ? FormaComBorda(ARetangulo, ABorda) : QRectF(ARetangulo);
    // The corner diameter is clamped to the shape. Example: a 100×20 rectangle with radius 15 and
    // border 1 gives a 99×19 shape, and min(19, 99, 30) = 19, so its ends become half circles.
    const qreal diametro = std::min({forma.height(), forma.width(), 2.0 * ARaio});
    QPainterPath caminho;
    // A radius of 0, or a shape under one pixel, gives square corners.
    if (diametro < 1)
        caminho.addRect(forma);
    else
        caminho.addRoundedRect(forma, diametro / 2, diametro / 2);
    return caminho;
}

void DesenharArredondado(QPainter& APintor, const QRect& ARetangulo, int ARaio, int ABorda,
                         const TCor& ACorBorda, const TCor& APreenchimento)
{
    // An empty rectangle draws nothing.
    if (ARetangulo.width() < 1 || ARetangulo.height() < 1)
        return;
    const QColor borda = ACorBorda.Valor();
    // With an invalid border colour, the width is 0: no stroke and no inset of the path.
    const int largura = borda.isValid() ? std::max(0, ABorda) : 0;
    const QPainterPath caminho = CaminhoArredondado(ARetangulo, ARaio, largura);
    APintor.save();
    APintor.setRenderHint(QPainter::Antialiasing);
    // The fill comes first so that the stroke lies over its edge.
    if (const QColor preenchimento = APreenchimento.Valor(); preenchimento.isValid())
        APintor.fillPath(caminho, preenchimento);
    if (largura > 0)
        APintor.strokePath(caminho, QPen(borda, largura));
    APintor.restore();
}

void DesenharCirculo(QPainter& APintor, const QRect& ARetangulo, const TCor& APreenchimento,
                     int ABorda, const TCor& ACorBorda)
{
    const QColor borda = ACorBorda.Valor();
    const int largura = borda.isValid() ? std::max(0, ABorda) : 0;
    // The same half-width inset as the rounded rectangle, so the ellipse's border stays crisp.
    const QRectF forma = largura > 0 ? FormaComBorda(ARetangulo, largura) : QRectF(ARetangulo);
    APintor.save();
    APintor.setRenderHint(QPainter::Antialiasing);
    if (const QColor preenchimento = APreenchimento.Valor(); preenchimento.isValid())
    {
        APintor.setPen(Qt::NoPen);
        APintor.setBrush(preenchimento);
        APintor.drawEllipse(forma);
    }
    if (largura > 0)
    {
        APintor.setPen(QPen(borda, largura));
        APintor.setBrush(Qt::NoBrush);
        APintor.drawEllipse(forma);
    }
    APintor.restore();
}

void DesenharGlifo(QPainter& APintor, const QRect& ARetangulo, const QString& AGlifo,
                   TLayoutTexto ALayout, int ATamanho, const TCor& ACor)
{
    if (AGlifo.isEmpty())
        return;
    APintor.save();
    APintor.setRenderHint(QPainter::TextAntialiasing);
    APintor.setPen(ACor.Valor());
    const char16_t primeiro = AGlifo.front().unicode();
    // A lone character below U+E000, the start of the Unicode private-use area, that is not in the
    // table is drawn as bold text. A table entry such as U+2715 takes the glyph branch.
    if (AGlifo.size() == 1 && primeiro < 0xE000 && !GlifoConhecido(primeiro))
    {
        APintor.setFont(FonteTexto(ATamanho, efNegrito));
        APintor.drawText(ARetangulo, static_cast<int>(AlinhamentoQt(ALayout)) | Qt::TextSingleLine, AGlifo);
    }
    else
    {
        // Icon glyphs fill the em square above the baseline: centre that square, not the
        // font's line box, so icons sit exactly in the middle of their box.
        const QFont fonte = FonteGlifo(ATamanho);
        // Characters the table lacks become FalhaGlifo here.
        const QString material = TextoGlifoMaterial(AGlifo);
        // The advance of the mapped text is used to align it horizontally.
        const qreal largura = QFontMetricsF(fonte).horizontalAdvance(material);
        qreal x = ARetangulo.left();
        if (ALayout.testFlag(ltCentro))
            x += (ARetangulo.width() - largura) / 2;
        else if (ALayout.testFlag(ltDireita))
            x += ARetangulo.width() - largura;
        // Top alignment puts the baseline one size below the top. Middle alignment example: a box
        // 32 high with size 16 gives a baseline at top + 24, so the square spans top + 8 to top +
        // 24. QRect::bottom() is inclusive, hence the + 1 for base alignment.
        qreal baseLinha = ARetangulo.top() + ATamanho;
        if (ALayout.testFlag(ltMeio))
            baseLinha = ARetangulo.top() + (ARetangulo.height() + ATamanho) / 2.0;
        else if (ALayout.testFlag(ltBase))
            baseLinha = ARetangulo.bottom() + 1;
        APintor.setFont(fonte);
        APintor.drawText(QPointF(x, baseLinha), material);
    }
    APintor.restore();
}

void DesenharTexto(QPainter& APintor, const QRect& ARetangulo, const QString& ATexto, TLayoutTexto ALayout)
{
    // Empty text or a zero-width box draws nothing.
    if (ATexto.isEmpty() || ARetangulo.width() < 1)
        return;
    if (ALayout.testFlag(ltQuebra))
    {
        DesenharQuebrado(APintor, ARetangulo, ATexto, ALayout);
        return;
    }
    QString linha = ATexto;
    // In single-line mode, each line break becomes a space.
    linha.replace(QLatin1Char('\n'), QLatin1Char(' '));
    int opcoes = static_cast<int>(AlinhamentoQt(ALayout)) | Qt::TextSingleLine;
    if (ALayout.testFlag(ltReticencias))
    {
        // Elided text fits the width; the line box may be taller than a tight row, and
        // cutting its descenders off would help nobody.
        linha = APintor.fontMetrics().elidedText(linha, Qt::ElideRight, ARetangulo.width());
        opcoes |= Qt::TextDontClip;
    }
    APintor.drawText(ARetangulo, opcoes, linha);
}

int AlturaTextoQuebrado(const QFont& AFonte, int ALargura, const QString& ATexto)
{
    // Elision is off, so the height does not limit the lines; the width is at least 1.
    const QRect ilimitado(0, 0, std::max(1, ALargura), std::numeric_limits<int>::max() / 4);
    // An empty text still counts as one line.
    const qsizetype linhas = std::max<qsizetype>(1, LinhasQuebradas(AFonte, ilimitado, ATexto, false).size());
    // Example: 3 lines of 17.6 give 52.8, rounded up to 53.
    return qCeil(linhas * QFontMetricsF(AFonte).height());
}

void DesenharFoco(const QWidget* AControle, QPainter& APintor, const QRect& ARetangulo, int ARaio)
{
    // The ring has no fill, so only the outline is drawn over the control.
    DesenharArredondado(APintor, ARetangulo, ARaio, Escalar(AControle, 2), CorTexto, TCor::Nenhuma());
}
