/*
 * Draws a notice panel whose state picks a glyph, the glyph's colour and the panel's fill and
 * border. The constructor docks a glyph on the left and a text area holding a bold title and a
 * secondary text. Definir fills both labels, hides empty ones, lays the area out again and then
 * applies the state. DefinirEstado stores the state, and paintEvent calls Aparencia on every paint
 * to draw the rounded background.
 */
#include "kit/uUIKitAviso.h"

#include <QPainter>

#include "kit/uUIKitAcessivel.h"
#include "kit/uUIKitConstrutores.h"
#include "kit/uUIKitDesenho.h"
#include "kit/uUIKitGlifo.h"
#include "kit/uUIKitLayout.h"
#include "kit/uUIKitRotulo.h"

namespace
{

struct TAparenciaAviso
{
    TCorPaleta Fundo;
    char16_t Glifo;
    TCorPaleta Borda;
};

// Gives ueOk, ueAviso and ueFalha their own soft fill, glyph and border. Every other state falls
// to the accent colours and the default glyph.
TAparenciaAviso Aparencia(TUIEstado AEstado)
{
    switch (AEstado)
    {
    case ueOk:
        return {CorSucessoSuave, 0xE73E, CorSucessoBorda};
    case ueAviso:
        return {CorAlertaSuave, 0xE7BA, CorAlertaBorda};
    case ueFalha:
        return {CorErroSuave, 0xE711, CorErroBorda};
    default:
        return {CorAcentoFundo, 0xE946, CorAcentoBorda};
    }
}

// Other states are shown as information, in the information colours.
TUIEstado EstadoMostrado(TUIEstado AEstado)
{
    return AEstado == ueOk || AEstado == ueAviso || AEstado == ueFalha ? AEstado : ueInfo;
}

} // namespace

TUIAviso::TUIAviso(QWidget* APai)
    : TUIPainel(APai)
{
    resize(width(), 64);
    DefinirPadding(this, 12, 10, 12, 10);
    FGlifo = NovoGlifo(this, {}, 20, TCor(), alEsquerda, 28);
    FAreaTexto = NovoPainel(this, alCliente, 0);
    DefinirMargens(FAreaTexto, 8, 0, 0, 0);
    DefinirAutoTamanho(FAreaTexto, true);
    FTitulo = NovoRotulo(FAreaTexto, {}, 14, efNegrito, CorTexto, alTopo);
    FTexto = NovoRotulo(FAreaTexto, {}, 13, {}, CorTextoSecundario, alTopo);
    DefinirEstado(ueInfo);
}

void TUIAviso::DefinirEstado(TUIEstado AEstado)
{
    FEstado = AEstado;
    const TAparenciaAviso aparencia = Aparencia(AEstado);
    FGlifo->DefinirGlifo(QString(QChar(aparencia.Glifo)));
    // The glyph colour goes through EstadoMostrado, so a state outside the three named ones takes
    // the information colour, just as it takes the default branch of Aparencia.
    FGlifo->DefinirCor(CorEstado(EstadoMostrado(AEstado)));
    update();
}

void TUIAviso::Definir(TUIEstado AEstado, const QString& ATitulo, const QString& ATexto)
{
    FTitulo->DefinirTexto(ATitulo);
    FTitulo->setVisible(!ATitulo.isEmpty());
    FTexto->DefinirTexto(ATexto);
    FTexto->setVisible(!ATexto.isEmpty());
    // The text area is laid out again after the visibility changes, so a hidden title or text
    // leaves no empty row.
    ReordenarFilhos(FAreaTexto);
    DefinirEstado(AEstado);
    // Announced last, once the labels and the state are both final.
    AnunciarMudanca(this);
}

void TUIAviso::paintEvent(QPaintEvent* AEvento)
{
    Q_UNUSED(AEvento);
    const TAparenciaAviso aparencia = Aparencia(FEstado);
    QPainter pintor(this);
    DesenharArredondado(pintor, rect(), Escalar(this, 6), 1, aparencia.Borda, aparencia.Fundo);
}
