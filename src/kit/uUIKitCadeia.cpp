/*
 * Paints a chain of nodes in equal columns. Each node is a state-coloured circle with its glyph,
 * above three centred lines of text, and neighbours are joined by connectors whose style depends
 * on the states at both ends. The same data feeds an accessibility list: NomeItem joins a node's
 * non-empty fields, RetanguloItem gives the node's integer column, and ItemOcupado reports nodes
 * in ueExecutando. DefinirNos replaces the whole list, repaints and announces the change.
 */
#include "kit/uUIKitCadeia.h"

#include <QPainter>

#include "base/uTraducao.h"
#include "kit/uUIKitDesenho.h"
#include "kit/uUIKitFontes.h"
#include "kit/uUIKitPaleta.h"

namespace
{

constexpr int Diametro = 48;
constexpr int TopoCirculo = 8;
constexpr int FolgaConector = 6;

// Sets the ring and glyph colour of a node. ueExecutando takes the accent, and any unlisted state,
// such as the default ueNenhum, is tertiary.
TCorPaleta CorNo(TUIEstado AEstado)
{
    switch (AEstado)
    {
    case ueOk:
        return CorSucesso;
    case ueAviso:
        return CorAlerta;
    case ueFalha:
        return CorErro;
    case ueExecutando:
        return CorAcento;
    default:
        return CorTextoTerciario;
    }
}

} // namespace

TUICadeia::TUICadeia(QWidget* APai)
    : QWidget(APai)
{
    resize(width(), 120);
    setFocusPolicy(Qt::NoFocus);
}

void TUICadeia::DefinirNos(std::vector<TNoCadeia> ANos)
{
    FNos = std::move(ANos);
    update();
    AnunciarMudanca(this);
}

QString TUICadeia::NomeItem(int AIndice) const
{
    // Indices outside the list return an empty name, and RetanguloItem returns an empty rectangle
    // for them.
    if (AIndice < 0 || AIndice >= QuantidadeItens())
        return {};
    const TNoCadeia& no = FNos[static_cast<std::size_t>(AIndice)];
    QStringList partes{no.Titulo, no.Sub, PalavraEstado(no.Estado), no.Tempo};
    // Empty parts are dropped, so a node without Sub or Tempo reads "Roteador, OK" rather than
    // showing doubled commas.
    partes.removeAll(QString());
    return partes.join(QStringLiteral(", "));
}

QRect TUICadeia::RetanguloItem(int AIndice) const
{
    if (AIndice < 0 || AIndice >= QuantidadeItens())
        return {};
    const int n = QuantidadeItens();
    // The column edges come from integer width × i / n, so the columns tile the width exactly.
    // With a width of 100 and three nodes they are 0+33, 33+33 and 66+34.
    const int esquerda = width() * AIndice / n;
    return {esquerda, 0, width() * (AIndice + 1) / n - esquerda, height()};
}

bool TUICadeia::ItemOcupado(int AIndice) const
{
    return AIndice >= 0 && AIndice < QuantidadeItens() && FNos[static_cast<std::size_t>(AIndice)].Estado == ueExecutando;
}

QString TUICadeia::PalavraEstado(TUIEstado AEstado)
{
    switch (AEstado)
    {
    case ueOk:
        // The same word in every language, as on the message boxes' button.
        return QStringLiteral("OK");
    case ueAviso:
        return Traduzir(QStringLiteral("Atenção"));
    case ueFalha:
        return Traduzir(QStringLiteral("Falhou"));
    case ueExecutando:
        return Traduzir(QStringLiteral("Testando…"));
    default:
        return Traduzir(QStringLiteral("Não testado"));
    }
}

void TUICadeia::paintEvent(QPaintEvent* AEvento)
{
    Q_UNUSED(AEvento);
    const int n = static_cast<int>(FNos.size());
    // An empty chain draws nothing, which also keeps the column width from dividing by zero.
    if (n == 0)
        return;
    QPainter pintor(this);
    pintor.setRenderHint(QPainter::Antialiasing);
    pintor.setRenderHint(QPainter::TextAntialiasing);

    // Columns are fractional here, so a node's centre may differ by a pixel from the centre of
    // RetanguloItem's integer column.
    const double coluna = static_cast<double>(width()) / n;
    const int diametro = Escalar(this, Diametro);
    const int topo = Escalar(this, TopoCirculo);
    const int meio = topo + diametro / 2;
    auto centro = [&](int AIndice) { return static_cast<int>(coluna * AIndice + coluna / 2); };

    for (int i = 0; i + 1 < n; ++i)
    {
        const TNoCadeia& atual = FNos[static_cast<std::size_t>(i)];
        const TNoCadeia& proximo = FNos[static_cast<std::size_t>(i + 1)];
        // The connector runs between the edges of the two circles, with a gap at each end. When
        // the columns are too narrow, x2 ≤ x1 and only the time is drawn.
        const int x1 = centro(i) + diametro / 2 + Escalar(this, FolgaConector);
        const int x2 = centro(i + 1) - diametro / 2 - Escalar(this, FolgaConector);
        if (x2 > x1)
        {
            // An OK node followed by a failed one gets two one-pixel red dashed lines, stacked a
            // pixel apart. Unlike the solid line, these are not scaled.
            if (atual.Estado == ueOk && proximo.Estado == ueFalha)
            {
                QPen caneta(Cor(CorErro), 1, Qt::DashLine);
                pintor.setPen(caneta);
                pintor.drawLine(x1, meio - 1, x2, meio - 1);
                pintor.drawLine(x1, meio, x2, meio);
            }
            else
            {
                // The line is green only when both ends are OK; every other pair is grey.
                const bool verde = atual.Estado == ueOk && proximo.Estado == ueOk;
                pintor.setPen(QPen(Cor(verde ? CorSucesso : CorInativo), Escalar(this, 2)));
                pintor.drawLine(x1, meio, x2, meio);
            }
        }
        // The time belongs to the node the connector leads into, and is drawn in red when that
        // node failed.
        if (!proximo.Tempo.isEmpty())
        {
            pintor.setFont(FonteTexto(Escalar(this, 11)));
            pintor.setPen(Cor(proximo.Estado == ueFalha ? CorErro : CorTextoSecundario));
            // std::max keeps the right edge from falling left of x1 when the connector collapsed.
            DesenharTexto(pintor, Retangulo(x1, meio - Escalar(this, 20), std::max(x1, x2), meio - Escalar(this, 3)),
                          proximo.Tempo, ltCentro | ltBase | ltReticencias);
        }
    }

    // The nodes are drawn after every connector and time, so they paint over them.
    for (int i = 0; i < n; ++i)
    {
        const TNoCadeia& no = FNos[static_cast<std::size_t>(i)];
        const int x = centro(i);
        const QRect circulo(x - diametro / 2, topo, diametro, diametro);
        DesenharCirculo(pintor, circulo, CorFundoEstado(no.Estado), Escalar(this, 2), CorNo(no.Estado));
        DesenharGlifo(pintor, circulo, no.Glifo, ltCentro | ltMeio, Escalar(this, 20), CorNo(no.Estado));

        const int esquerda = static_cast<int>(coluna * i);
        const int largura = static_cast<int>(coluna);
        // Title, Sub and state word stack below the circle at scaled offsets of 6, 24 and 40. Each
        // is clipped to its column with an ellipsis.
        const int base = topo + diametro;
        pintor.setFont(FonteTexto(Escalar(this, 13), efNegrito));
        pintor.setPen(Cor(CorTexto));
        DesenharTexto(pintor, QRect(esquerda, base + Escalar(this, 6), largura, Escalar(this, 18)), no.Titulo,
                      ltCentro | ltTopo | ltReticencias);
        pintor.setFont(FonteTexto(Escalar(this, 12)));
        pintor.setPen(Cor(CorTextoSecundario));
        DesenharTexto(pintor, QRect(esquerda, base + Escalar(this, 24), largura, Escalar(this, 16)), no.Sub,
                      ltCentro | ltTopo | ltReticencias);
        pintor.setFont(FonteTexto(Escalar(this, 11), efNegrito));
        pintor.setPen(Cor(CorTextoEstado(no.Estado)));
        DesenharTexto(pintor, QRect(esquerda, base + Escalar(this, 40), largura, Escalar(this, 16)),
                      PalavraEstado(no.Estado), ltCentro | ltTopo | ltReticencias);
    }
}
