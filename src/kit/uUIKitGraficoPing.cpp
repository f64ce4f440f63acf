/*
 * Keeps up to MaximoValores echo times and turns them into coloured bars at the widget's current
 * size. Barras does all the geometry and paintEvent only fills the bars, so both tests and
 * painting see the same rectangles. The scale is recomputed from the values on every call. With no
 * values, a hint text is drawn instead.
 */
#include "kit/uUIKitGraficoPing.h"

#include <algorithm>
#include <cmath>

#include <QPainter>

#include "base/uTraducao.h"
#include "kit/uUIKitDesenho.h"
#include "kit/uUIKitFontes.h"
#include "kit/uUIKitPaleta.h"

namespace
{

// A floor on the scale keeps small times from filling the chart: with values 10 and 20, the scale
// is 50 and the 20 ms bar takes 40% of the height.
constexpr int EscalaMinima = 50;
constexpr int LimiteRapido = 30;
const QColor CorRapido(0x2D, 0x6F, 0xC9);
const QColor CorLento(0xC4, 0x7A, 0x00);

} // namespace

TUIGraficoPing::TUIGraficoPing(QWidget* APai)
    : QWidget(APai)
{
    resize(width(), 120);
    setFocusPolicy(Qt::NoFocus);
}

void TUIGraficoPing::Adicionar(int AMs)
{
    FValores.push_back(AMs);
    // Only the oldest values are dropped. Example: with 41 values, the first one goes.
    if (FValores.size() > MaximoValores)
        FValores.erase(FValores.begin(), FValores.end() - MaximoValores);
    update();
}

void TUIGraficoPing::Limpar()
{
    FValores.clear();
    update();
}

int TUIGraficoPing::Escala() const
{
    int escala = EscalaMinima;
    // Lost echoes (-1) never raise the scale.
    for (const int valor : FValores)
        escala = std::max(escala, valor);
    return escala;
}

std::vector<TBarraPing> TUIGraficoPing::Barras() const
{
    const int margem = Escalar(this, 6);
    const QRect area = rect().adjusted(margem, margem, -margem, -margem);
    const int espaco = Escalar(this, 3);
    // The area is split into MaximoValores slots. Example: width 200 leaves an area of 188, (188 −
    // 39 × 3) / 40 = 1, so the width is raised to the minimum of 2.
    const int largura = std::max(Escalar(this, 2), (area.width() - (MaximoValores - 1) * espaco) / MaximoValores);
    const int escala = Escala();
    std::vector<TBarraPing> barras;
    barras.reserve(FValores.size());
    for (std::size_t i = 0; i < FValores.size(); ++i)
    {
        const int x = area.left() + static_cast<int>(i) * (largura + espaco);
        const int valor = FValores[i];
        if (valor < 0)
        {
            // A lost echo fills the whole height.
            barras.push_back({QRect(x, area.top(), largura, area.height()), Cor(CorErroFundo)});
            continue;
        }
        const int altura = std::max(
            Escalar(this, 2), static_cast<int>(std::nearbyint(static_cast<double>(area.height()) * valor / escala)));
        // QRect::bottom() is inclusive, hence the + 1 for bars standing on the bottom edge.
        barras.push_back({QRect(x, area.bottom() + 1 - altura, largura, altura), valor <= LimiteRapido ? CorRapido : CorLento});
    }
    return barras;
}

void TUIGraficoPing::paintEvent(QPaintEvent* AEvento)
{
    Q_UNUSED(AEvento);
    QPainter pintor(this);
    pintor.setRenderHint(QPainter::TextAntialiasing);
    DesenharArredondado(pintor, rect(), Escalar(this, 6), 1, CorBorda, CorCartao);
    // With no values, the hint replaces the bars.
    if (FValores.empty())
    {
        pintor.setFont(FonteTexto(Escalar(this, 12)));
        pintor.setPen(Cor(CorTextoSecundario));
        DesenharTexto(pintor, rect(), Traduzir(QStringLiteral("Clique em Iniciar para acompanhar a latência a cada segundo.")),
                      ltCentro | ltMeio);
        return;
    }
    for (const TBarraPing& barra : Barras())
        pintor.fillRect(barra.Retangulo, barra.Cor);
}
