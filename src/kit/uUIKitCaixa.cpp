/*
 * Paints a check box as a rounded square, filled with the accent and a mark when checked, beside
 * an elided caption, with a focus ring around the square. A left press or Space calls Alternar,
 * which toggles, repaints, announces the state and raises OnClick. DefinirChecked only announces,
 * returns early on an unchanged value and never raises OnClick. Hover state comes from
 * TUIControleFocavel.
 */
#include "kit/uUIKitCaixa.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "kit/uUIKitAcessivel.h"
#include "kit/uUIKitDesenho.h"
#include "kit/uUIKitFontes.h"

namespace
{

constexpr char16_t GlifoMarca = 0xE73E;

} // namespace

TUICaixa::TUICaixa(QWidget* APai)
    : TUIControleFocavel(APai)
{
    resize(180, 24);
}

void TUICaixa::DefinirChecked(bool AChecked)
{
    // Setting the same value again neither repaints nor announces.
    if (FChecked == AChecked)
        return;
    FChecked = AChecked;
    update();
    AnunciarEstado(this);
}

void TUICaixa::DefinirCaption(const QString& ACaption)
{
    FCaption = ACaption;
    update();
}

void TUICaixa::Alternar()
{
    FChecked = !FChecked;
    update();
    AnunciarEstado(this);
    emit OnClick();
}

void TUICaixa::paintEvent(QPaintEvent* AEvento)
{
    Q_UNUSED(AEvento);
    QPainter pintor(this);
    pintor.setRenderHint(QPainter::TextAntialiasing);
    const int lado = Escalar(this, 18);
    const QRect caixa(0, (height() - lado) / 2, lado, lado);
    if (FChecked)
    {
        // The checked box has no border; the accent fill alone marks it, darkening on hover.
        DesenharArredondado(pintor, caixa, Escalar(this, 4), 0, TCor::Nenhuma(), Hover() ? CorAcentoHover : CorAcento);
        DesenharGlifo(pintor, caixa, QString(QChar(GlifoMarca)), ltCentro | ltMeio, Escalar(this, 12),
                      CorTextoSobreAcento);
    }
    else
        DesenharArredondado(pintor, caixa, Escalar(this, 4), 1, Hover() ? CorTextoSecundario : CorTextoTerciario,
                            Hover() ? CorHoverSuave : CorCampo);

    pintor.setFont(FonteTexto(Escalar(this, 14)));
    pintor.setPen(Cor(CorTexto));
    // The caption starts at 26 scaled pixels: the 18-pixel square plus an 8-pixel gap.
    const int x = Escalar(this, 26);
    DesenharTexto(pintor, QRect(x, 0, width() - x, height()), FCaption, ltEsquerda | ltMeio | ltReticencias);

    if (hasFocus())
    {
        const int folga = Escalar(this, 2);
        // The focus ring sits 2 pixels outside the square, with a radius one larger so its corners
        // follow the box.
        DesenharArredondado(pintor, caixa.adjusted(-folga, -folga, folga, folga), Escalar(this, 5), 1, CorTexto,
                            TCor::Nenhuma());
    }
}

void TUICaixa::mousePressEvent(QMouseEvent* AEvento)
{
    // Toggles on the press itself; the release is never looked at.
    if (AEvento->button() == Qt::LeftButton)
        Alternar();
}

void TUICaixa::keyPressEvent(QKeyEvent* AEvento)
{
    // Only Space toggles. Enter and every other key go to the base class unhandled.
    if (AEvento->key() != Qt::Key_Space)
    {
        TUIControleFocavel::keyPressEvent(AEvento);
        return;
    }
    AEvento->accept();
    Alternar();
}
