/*
 * Paints an action row as a rounded card whose border and fill change on hover, with a glyph tile
 * on the left and a title and detail line to its right. Clicks come through the
 * TUIControleClicavel base, and AoAcionar turns them into OnClick.
 */
#include "kit/uUIKitAcao.h"

#include <QPainter>

#include "kit/uUIKitDesenho.h"
#include "kit/uUIKitFontes.h"

TUIAcao::TUIAcao(QWidget* APai)
    : TUIControleClicavel(APai)
{
    resize(200, 56);
}

void TUIAcao::DefinirGlifo(const QString& AGlifo)
{
    FGlifo = AGlifo;
    update();
}

void TUIAcao::DefinirTitulo(const QString& ATitulo)
{
    FTitulo = ATitulo;
    update();
}

void TUIAcao::DefinirDetalhe(const QString& ADetalhe)
{
    FDetalhe = ADetalhe;
    update();
}

void TUIAcao::paintEvent(QPaintEvent* AEvento)
{
    Q_UNUSED(AEvento);
    QPainter pintor(this);
    pintor.setRenderHint(QPainter::TextAntialiasing);
    DesenharArredondado(pintor, rect(), Escalar(this, 6), 1, Hover() ? CorBordaControle : CorBorda,
                        Hover() ? CorHoverSuave : CorCartao);
    // The tile is a square of side Escalar(32), vertically centred, 12 scaled pixels from the left
    // edge.
    const int lado = Escalar(this, 32);
    const QRect ladrilho(Escalar(this, 12), (height() - lado) / 2, lado, lado);
    DesenharArredondado(pintor, ladrilho, Escalar(this, 6), 0, TCor::Nenhuma(), CorAcentoFundo);
    DesenharGlifo(pintor, ladrilho, FGlifo, ltCentro | ltMeio, Escalar(this, 16), CorAcento);

    // 54 = 12 tile offset + 32 tile + 10 gap, so the text starts just past the tile.
    const int esquerda = Escalar(this, 54);
    const int direita = width() - Escalar(this, 8);
    pintor.setFont(FonteTexto(Escalar(this, 13), efNegrito));
    pintor.setPen(Cor(CorTexto));
    // The title sits on the line just below the row's middle and the detail hangs from just under
    // it, so the two lines meet at the centre; both are cut with an ellipsis at 8 scaled pixels
    // from the right edge.
    DesenharTexto(pintor, Retangulo(esquerda, Escalar(this, 8), direita, height() / 2 + Escalar(this, 1)), FTitulo,
                  ltEsquerda | ltBase | ltReticencias);
    pintor.setFont(FonteTexto(Escalar(this, 12)));
    pintor.setPen(Cor(CorTextoSecundario));
    DesenharTexto(pintor, Retangulo(esquerda, height() / 2 + Escalar(this, 2), direita, height() - Escalar(this, 4)),
                  FDetalhe, ltEsquerda | ltTopo | ltReticencias);
    if (hasFocus())
        DesenharFoco(this, pintor, rect(), Escalar(this, 6));
}

void TUIAcao::AoAcionar()
{
    emit OnClick();
}
