/*
 * Draws a bar chart of saved speed tests inside a rounded card. Definir stores the tests and
 * DefinirFormato stores the label formatter, and both repaint. paintEvent reads the tests through
 * Desenhados, which keeps only the newest MaximoDesenhado, and through Escala, which takes the
 * largest drawn rate, so the bar heights and the "máx." label share one top value. Without tests,
 * only a centred message is drawn.
 */
#include "kit/uUIKitGraficoVelocidade.h"

#include <algorithm>
#include <cmath>

#include <QPainter>

#include "base/uTraducao.h"
#include "kit/uUIKitDesenho.h"
#include "kit/uUIKitFontes.h"
#include "kit/uUIKitPaleta.h"

namespace
{

// Fixed colours rather than palette entries; the legend squares use the same values, so each bar
// matches its key.
const QColor CorDownload(0x2D, 0x6F, 0xC9);
const QColor CorUpload(0x9C, 0xBE, 0xE8);

int AlturaBarra(double AValor, double AEscala, int AAlturaPlot)
{
    // Linear scaling to the plot height, rounded to nearest, never below 2 pixels, so a zero rate
    // still shows a stub. Example: AValor 25, AEscala 100, AAlturaPlot 112 gives 28. Escala never
    // returns less than 1.0, so the division is safe.
    return std::max(2, static_cast<int>(std::nearbyint(AAlturaPlot * AValor / AEscala)));
}

} // namespace

TUIGraficoVelocidade::TUIGraficoVelocidade(QWidget* APai)
    : QWidget(APai)
    , FFormatar([](double AValor) { return QString::number(AValor, 'f', 1); })
{
    // Keeps the current width and starts at 150 unscaled pixels of height.
    resize(width(), 150);
    setFocusPolicy(Qt::NoFocus);
}

void TUIGraficoVelocidade::Definir(std::vector<TBarraVelocidade> ATestes)
{
    FTestes = std::move(ATestes);
    update();
}

void TUIGraficoVelocidade::DefinirFormato(std::function<QString(double)> AFormatar)
{
    FFormatar = std::move(AFormatar);
    update();
}

std::vector<TBarraVelocidade> TUIGraficoVelocidade::Desenhados() const
{
    // The comparison avoids unsigned wrap-around in the subtraction. Example: 45 tests gives
    // inicio 15, so tests 15 to 44 are drawn; with 30 or fewer, all are drawn.
    const std::size_t inicio = FTestes.size() > MaximoDesenhado ? FTestes.size() - MaximoDesenhado : 0;
    return {FTestes.begin() + static_cast<std::ptrdiff_t>(inicio), FTestes.end()};
}

double TUIGraficoVelocidade::Escala() const
{
    // Starting at 1.0 keeps the scale positive when every rate is zero.
    double escala = 1.0;
    for (const TBarraVelocidade& teste : Desenhados())
        escala = std::max({escala, teste.DownloadMbps, teste.UploadMbps});
    return escala;
}

QString TUIGraficoVelocidade::TextoMaximo() const
{
    // Without tests there is no top value to show.
    if (FTestes.empty())
        return {};
    return Preencher(Traduzir(QStringLiteral("máx. %s")), {FFormatar(Escala())});
}

void TUIGraficoVelocidade::paintEvent(QPaintEvent* AEvento)
{
    Q_UNUSED(AEvento);
    QPainter pintor(this);
    pintor.setRenderHint(QPainter::TextAntialiasing);
    DesenharArredondado(pintor, rect(), Escalar(this, 6), 1, CorBorda, CorCartao);
    pintor.setFont(FonteTexto(Escalar(this, 12)));
    pintor.setPen(Cor(CorTextoSecundario));
    if (FTestes.empty())
    {
        DesenharTexto(pintor, rect(), Traduzir(QStringLiteral("Nenhum teste salvo ainda.")), ltCentro | ltMeio);
        return;
    }

    const int lado = Escalar(this, 10);
    pintor.fillRect(QRect(Escalar(this, 12), Escalar(this, 8), lado, lado), CorDownload);
    DesenharTexto(pintor, Retangulo(Escalar(this, 26), Escalar(this, 4), Escalar(this, 110), Escalar(this, 22)),
                  Traduzir(QStringLiteral("Download")), ltEsquerda | ltMeio);
    pintor.fillRect(QRect(Escalar(this, 112), Escalar(this, 8), lado, lado), CorUpload);
    DesenharTexto(pintor, Retangulo(Escalar(this, 126), Escalar(this, 4), Escalar(this, 220), Escalar(this, 22)),
                  Traduzir(QStringLiteral("Upload")), ltEsquerda | ltMeio);
    DesenharTexto(pintor,
                  Retangulo(width() - Escalar(this, 160), Escalar(this, 4), width() - Escalar(this, 12),
                            Escalar(this, 22)),
                  TextoMaximo(), ltDireita | ltMeio);

    const QRect plot = Retangulo(Escalar(this, 12), Escalar(this, 28), width() - Escalar(this, 12),
                                 height() - Escalar(this, 10));
    // Each test gets an equal slot of the plot width, at least 4 scaled pixels. With fewer than 30
    // tests the bars stay packed on the left. Example: a 600-pixel plot gives slots of 20.
    const int fenda = std::max(Escalar(this, 4), plot.width() / MaximoDesenhado);
    // The two bars share a slot and leave 4 scaled pixels as a gap. Example: at scale 1 a slot of
    // 20 gives bars of 8, with download at x..x+7 and upload at x+9..x+16.
    const int barra = std::max(Escalar(this, 2), (fenda - Escalar(this, 4)) / 2);
    const double escala = Escala();
    const std::vector<TBarraVelocidade> desenhados = Desenhados();
    for (std::size_t i = 0; i < desenhados.size(); ++i)
    {
        const int x = plot.left() + static_cast<int>(i) * fenda;
        const int download = AlturaBarra(desenhados[i].DownloadMbps, escala, plot.height());
        const int upload = AlturaBarra(desenhados[i].UploadMbps, escala, plot.height());
        // Bars grow upward; bottom() + 1 minus the height makes each rect end exactly on the
        // plot's bottom row.
        pintor.fillRect(QRect(x, plot.bottom() + 1 - download, barra, download), CorDownload);
        pintor.fillRect(QRect(x + barra + 1, plot.bottom() + 1 - upload, barra, upload), CorUpload);
    }
}
