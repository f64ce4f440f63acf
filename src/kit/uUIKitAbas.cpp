/*
 * Draws a horizontal strip with an optional grey title followed by tab captions laid out left to
 * right, and keeps one selected index. RetanguloAba holds all of the layout: painting, mouse hit
 * tests and the accessible item rectangles all ask it where a tab lies. Clicks, arrow keys and
 * accessible actions all change the selection through DefinirIndice, which repaints, announces the
 * new item and emits OnMudou. Focus changes only repaint, so that the focus ring around the
 * selected tab appears and disappears.
 */
#include "kit/uUIKitAbas.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "kit/uUIKitDesenho.h"
#include "kit/uUIKitFontes.h"
#include "kit/uUIKitPaleta.h"

namespace
{
constexpr int MargemTitulo = 14;
constexpr int FolgaTitulo = 18;
constexpr int FolgaCaption = 24;
constexpr int EntreAbas = 2;
constexpr int RecuoBarra = 8;
constexpr int AlturaBarra = 3;
} // namespace

TUIAbas::TUIAbas(QWidget* APai)
    : QWidget(APai)
{
    // Keeps the current width and sets the strip to 40 pixels high.
    resize(width(), 40);
    // Strong focus lets both Tab and a click give the strip the keyboard, which keyPressEvent
    // needs.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

void TUIAbas::DefinirTitulo(const QString& ATitulo)
{
    FTitulo = ATitulo;
    setAccessibleName(ATitulo);
    update();
}

void TUIAbas::DefinirAbas(const QStringList& AAbas)
{
    FAbas = AAbas;
    update();
}

void TUIAbas::DefinirIndice(int AIndice)
{
    // Re-selecting the current tab emits nothing, so OnMudou always means a real change.
    if (AIndice == FIndice)
        return;
    FIndice = AIndice;
    update();
    AnunciarItemAtual(this, AIndice);
    emit OnMudou();
}

QRect TUIAbas::RetanguloAba(int AIndice) const
{
    // Negative or past-the-end indices give an empty rectangle, which contains no point.
    if (AIndice < 0 || AIndice >= FAbas.size())
        return {};
    int x = Escalar(this, MargemTitulo);
    // The title is measured in the same unbolded 12-point font that paintEvent draws it in, so the
    // tabs start just past it.
    if (!FTitulo.isEmpty())
        x += LarguraTexto(FonteTexto(Escalar(this, 12)), {}, FTitulo) + Escalar(this, FolgaTitulo);
    const QFont fonte = FonteTexto(Escalar(this, 14), efNegrito);
    // Each earlier tab adds its bold width, its caption padding and the gap between tabs; with no
    // title, scale 1 and a first caption 30 wide, tab 1 starts at 14 + 30 + 24 + 2 = 70.
    for (int i = 0; i < AIndice; ++i)
        x += LarguraTexto(fonte, efNegrito, FAbas[i]) + Escalar(this, FolgaCaption) + Escalar(this, EntreAbas);
    // Widths are always measured bold, so a tab keeps its size whether or not it is selected.
    return {x, 0, LarguraTexto(fonte, efNegrito, FAbas[AIndice]) + Escalar(this, FolgaCaption), height()};
}

void TUIAbas::paintEvent(QPaintEvent* AEvento)
{
    Q_UNUSED(AEvento);
    QPainter pintor(this);
    pintor.setRenderHint(QPainter::TextAntialiasing);
    pintor.fillRect(rect(), Cor(CorCartao));
    pintor.fillRect(QRect(0, height() - 1, width(), 1), Cor(CorBorda));

    pintor.setFont(FonteTexto(Escalar(this, 12)));
    pintor.setPen(Cor(CorTextoSecundario));
    const int margem = Escalar(this, MargemTitulo);
    DesenharTexto(pintor, QRect(margem, 0, std::max(0, width() - margem), height()), FTitulo,
                  ltEsquerda | ltMeio);

    for (int i = 0; i < FAbas.size(); ++i)
    {
        const QRect aba = RetanguloAba(i);
        const bool selecionada = i == FIndice;
        pintor.setFont(FonteTexto(Escalar(this, 14), selecionada ? TEstiloFonte(efNegrito) : TEstiloFonte()));
        pintor.setPen(Cor(selecionada ? CorTexto : CorTextoSecundario));
        DesenharTexto(pintor, aba, FAbas[i], ltCentro | ltMeio);
        if (selecionada)
        {
            const int recuo = Escalar(this, RecuoBarra);
            const int barra = Escalar(this, AlturaBarra);
            // The bar's last row is the strip's last row; with height 40 and a bar of 3 it covers
            // rows 37 to 39 and hides the 1-pixel border there.
            pintor.fillRect(QRect(aba.left() + recuo, aba.bottom() + 1 - barra, aba.width() - 2 * recuo, barra),
                            Cor(CorAcento));
            if (hasFocus())
                DesenharFoco(this, pintor, aba.adjusted(0, Escalar(this, 4), 0, -Escalar(this, 4)), Escalar(this, 4));
        }
    }
}

void TUIAbas::mousePressEvent(QMouseEvent* AEvento)
{
    if (AEvento->button() != Qt::LeftButton)
        return;
    // Gaps between tabs and the title area lie in no rectangle, so clicks there are ignored.
    for (int i = 0; i < FAbas.size(); ++i)
        if (RetanguloAba(i).contains(AEvento->position().toPoint()))
        {
            DefinirIndice(i);
            return;
        }
}

void TUIAbas::keyPressEvent(QKeyEvent* AEvento)
{
    // With no tabs this is -1: Right and End then give a negative target and select nothing.
    const int ultima = static_cast<int>(FAbas.size()) - 1;
    int alvo = -1;
    switch (AEvento->key())
    {
    case Qt::Key_Left:
        alvo = std::max(0, FIndice - 1);
        break;
    case Qt::Key_Right:
        alvo = std::min(ultima, FIndice + 1);
        break;
    case Qt::Key_Home:
        alvo = 0;
        break;
    case Qt::Key_End:
        alvo = ultima;
        break;
    default:
        QWidget::keyPressEvent(AEvento);
        return;
    }
    // The four navigation keys are consumed even when the index cannot move, so they never reach
    // the parent.
    AEvento->accept();
    if (alvo >= 0)
        DefinirIndice(alvo);
}

void TUIAbas::focusInEvent(QFocusEvent* AEvento)
{
    QWidget::focusInEvent(AEvento);
    update();
}

void TUIAbas::focusOutEvent(QFocusEvent* AEvento)
{
    QWidget::focusOutEvent(AEvento);
    update();
}
