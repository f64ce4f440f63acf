/*
 * A picker that draws one rounded square per IconesPerfil entry in a single row. RetanguloIcone is
 * the only geometry: painting, hit testing (IconeEm) and accessibility rectangles all derive from
 * it. FIndice marks the selected square and FHover the one under the pointer. User actions go
 * through Selecionar, which clamps via DefinirIndice and then announces the change and emits
 * OnMudou. DefinirIndice on its own only repaints.
 */
#include "kit/uUIKitSeletorIcone.h"

#include <algorithm>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "base/uTraducao.h"
#include "kit/uUIKitDesenho.h"
#include "kit/uUIKitGlifos.h"

namespace
{

// The pitch between the left edges of neighbouring squares. Against the 40 side it leaves a 6-unit
// gap, before Escalar, where IconeEm returns -1.
constexpr int PassoIcone = 46;
constexpr int LadoIcone = 40;
/// Not scaled: the squares keep this offset from the control's edges at any density.
constexpr int Afastamento = 2;

// The count is read from IconesPerfil on every call, so the painting, the key bounds and the
// accessibility count all follow that list.
int UltimoIcone()
{
    return static_cast<int>(IconesPerfil().size()) - 1;
}

} // namespace

TUISeletorIcone::TUISeletorIcone(QWidget* APai)
    : TUIControleFocavel(APai)
{
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    // With ten icons and no scaling, the last square spans x 416 to 456 (9*46+2, plus 40) and y 2
    // to 42, so 460x44 holds the row.
    resize(460, 44);
}

void TUISeletorIcone::DefinirIndice(int AIndice)
{
    // Clamping is what stops key moves from wrapping around. For example, Right on icon 9 asks for
    // 10, which clamps to 9, equals FIndice and returns without a signal.
    const int indice = std::clamp(AIndice, 0, UltimoIcone());
    if (indice == FIndice)
        return;
    FIndice = indice;
    update();
}

QRect TUISeletorIcone::RetanguloIcone(int AIndice) const
{
    const int lado = Escalar(this, LadoIcone);
    // For example, unscaled icon 3 gives x = 3*46+2 = 140, y = 2, and a 40x40 square.
    return {AIndice * Escalar(this, PassoIcone) + Afastamento, Afastamento, lado, lado};
}

int TUISeletorIcone::IconeEm(const QPoint& APonto) const
{
    // A linear scan over every square. Because the squares never overlap, at most one can match.
    for (int i = 0; i <= UltimoIcone(); ++i)
        if (RetanguloIcone(i).contains(APonto))
            return i;
    return -1;
}

int TUISeletorIcone::QuantidadeItens() const
{
    return UltimoIcone() + 1;
}

QString TUISeletorIcone::NomeItem(int AIndice) const
{
    // In the order of IconesPerfil.
    switch (AIndice)
    {
    case 0:
        return Traduzir(QStringLiteral("Trabalho"));
    case 1:
        return Traduzir(QStringLiteral("Casa"));
    case 2:
        return Traduzir(QStringLiteral("Escritório"));
    case 3:
        return Traduzir(QStringLiteral("Escola"));
    case 4:
        return Traduzir(QStringLiteral("Loja"));
    case 5:
        return Traduzir(QStringLiteral("Viagem"));
    case 6:
        return Traduzir(QStringLiteral("Wi-Fi"));
    case 7:
        return Traduzir(QStringLiteral("Cabo"));
    case 8:
        return Traduzir(QStringLiteral("Celular"));
    case 9:
        return Traduzir(QStringLiteral("Estrela"));
    default:
        return {};
    }
}

void TUISeletorIcone::Selecionar(int AIndice)
{
    // Comparing before and after means the announcement and OnMudou happen only when the clamped
    // index really changed, so repeated or out-of-range requests stay silent.
    const int antes = FIndice;
    DefinirIndice(AIndice);
    if (FIndice != antes)
    {
        AnunciarItemAtual(this, FIndice);
        emit OnMudou();
    }
}

void TUISeletorIcone::DefinirHover(int AIndice)
{
    if (AIndice == FHover)
        return;
    FHover = AIndice;
    update();
}

void TUISeletorIcone::paintEvent(QPaintEvent* AEvento)
{
    Q_UNUSED(AEvento);
    QPainter pintor(this);
    pintor.setRenderHint(QPainter::Antialiasing);
    const int raio = Escalar(this, 6);
    const int tamanhoGlifo = Escalar(this, 18);
    for (int i = 0; i <= UltimoIcone(); ++i)
    {
        const QRect quadro = RetanguloIcone(i);
        const QString glifo(QChar(IconesPerfil()[static_cast<std::size_t>(i)].Glifo));
        // Selection takes priority over hover, so the selected square keeps its accent frame and
        // accent glyph even under the pointer.
        if (i == FIndice)
            DesenharArredondado(pintor, quadro, raio, 2, CorAcento, CorAcentoFundo);
        else if (i == FHover)
            DesenharArredondado(pintor, quadro, raio, 1, CorTextoTerciario, CorBotaoHover);
        else
            DesenharArredondado(pintor, quadro, raio, 1, CorBordaControle, CorCartao);
        DesenharGlifo(pintor, quadro, glifo, ltCentro | ltMeio, tamanhoGlifo, i == FIndice ? CorAcento : CorTexto);
    }
    if (hasFocus())
    {
        QPen pontilhado(Cor(CorTexto), 1, Qt::DotLine);
        pintor.setRenderHint(QPainter::Antialiasing, false);
        pintor.setPen(pontilhado);
        pintor.setBrush(Qt::NoBrush);
        // The focus frame surrounds the selected square, grown by 2 on the top and left and by 1
        // on the bottom and right. Antialiasing is switched off so the dotted 1-pixel line stays
        // crisp.
        pintor.drawRect(RetanguloIcone(FIndice).adjusted(-2, -2, 1, 1));
    }
}

void TUISeletorIcone::mousePressEvent(QMouseEvent* AEvento)
{
    // A press always takes focus, even in a gap, but it changes the selection only over a square.
    setFocus(Qt::MouseFocusReason);
    const int indice = IconeEm(AEvento->position().toPoint());
    if (indice >= 0)
        Selecionar(indice);
}

void TUISeletorIcone::mouseMoveEvent(QMouseEvent* AEvento)
{
    DefinirHover(IconeEm(AEvento->position().toPoint()));
}

void TUISeletorIcone::AoSairMouse()
{
    // Leaving the control sets hover to -1, so no square keeps the hover look.
    DefinirHover(-1);
}

void TUISeletorIcone::keyPressEvent(QKeyEvent* AEvento)
{
    switch (AEvento->key())
    {
    case Qt::Key_Left:
        Selecionar(FIndice - 1);
        break;
    case Qt::Key_Right:
        Selecionar(FIndice + 1);
        break;
    case Qt::Key_Home:
        Selecionar(0);
        break;
    case Qt::Key_End:
        Selecionar(UltimoIcone());
        break;
    default:
        // Keys other than these four go to the base class and return before the accept below,
        // leaving the decision to it.
        TUIControleFocavel::keyPressEvent(AEvento);
        return;
    }
    AEvento->accept();
}
