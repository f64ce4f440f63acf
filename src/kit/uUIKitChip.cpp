/*
 * Paints a pill in the state's soft background, with an optional dot in the state colour before a
 * bold caption. Only the caption setter skips unchanged values and announces a change; state and
 * dot changes just repaint. AjustarLargura uses the same font and insets as paintEvent, but fits
 * only when called.
 */
#include "kit/uUIKitChip.h"

#include <QPainter>

#include "kit/uUIKitAcessivel.h"
#include "kit/uUIKitDesenho.h"
#include "kit/uUIKitFontes.h"

TUIChip::TUIChip(QWidget* APai)
    : QWidget(APai)
{
    resize(90, 24);
    setFocusPolicy(Qt::NoFocus);
}

void TUIChip::DefinirEstado(TUIEstado AEstado)
{
    FEstado = AEstado;
    update();
}

void TUIChip::DefinirComPonto(bool AComPonto)
{
    FComPonto = AComPonto;
    update();
}

void TUIChip::DefinirCaption(const QString& ACaption)
{
    if (FCaption == ACaption)
        return;
    FCaption = ACaption;
    update();
    AnunciarMudanca(this);
}

void TUIChip::AjustarLargura()
{
    const int texto = LarguraTexto(FonteTexto(Escalar(this, 12)), efNegrito, FCaption);
    // The insets are 10 on each side plus 14 for the dot. For example, 50 pixels of text with the
    // dot at 100% give 50 + 34 = 84.
    resize(texto + Escalar(this, FComPonto ? 34 : 20), height());
}

void TUIChip::paintEvent(QPaintEvent* AEvento)
{
    Q_UNUSED(AEvento);
    QPainter pintor(this);
    pintor.setRenderHint(QPainter::TextAntialiasing);
    // A radius of half the height makes the ends fully round.
    DesenharArredondado(pintor, rect(), height() / 2, 0, TCor::Nenhuma(), CorFundoEstado(FEstado));
    int x = Escalar(this, 10);
    if (FComPonto)
    {
        const int ponto = Escalar(this, 8);
        DesenharCirculo(pintor, QRect(x, (height() - ponto) / 2, ponto, ponto), CorEstado(FEstado), 0, TCor::Nenhuma());
        x += Escalar(this, 14);
    }
    pintor.setFont(FonteTexto(Escalar(this, 12), efNegrito));
    pintor.setPen(Cor(CorTextoEstado(FEstado)));
    DesenharTexto(pintor, QRect(x, 0, width() - x, height()), FCaption, ltEsquerda | ltMeio);
}
