/*
 * Shows a vertical stack of check results, one fixed-height row per TUIResultado, and describes
 * each row to accessibility through the TUIItensAcessiveis overrides. Callers append rows with
 * Adicionar or drop them all with Limpar; neither repaints nor resizes, so Atualizar must follow
 * to fit the height and announce the change. Painting walks FItens from the top, row i starting at
 * i times the scaled FAlturaItem. RetanguloItem uses the same arithmetic, so the rectangles
 * announced to accessibility match the painted rows.
 */
#include "kit/uUIKitListaResultados.h"

#include <algorithm>

#include <QPainter>

#include "kit/uUIKitCadeia.h"
#include "kit/uUIKitDesenho.h"
#include "kit/uUIKitFontes.h"
#include "kit/uUIKitGlifos.h"
#include "kit/uUIKitLayout.h"

namespace
{

// Finished states show a filled disc; waiting and running ones a hollow ring.
bool DiscoCheio(TUIEstado AEstado)
{
    // Any other state, including ueNenhum, uePendente and ueExecutando, gets the hollow ring.
    return AEstado == ueOk || AEstado == ueAviso || AEstado == ueFalha || AEstado == ueInfo;
}

} // namespace

TUIListaResultados::TUIListaResultados(QWidget* APai)
    : QWidget(APai)
{
    // The list takes no focus and lets every mouse event through to whatever lies beneath it.
    resize(width(), 44);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

TUIListaResultados::~TUIListaResultados() = default;

TUIResultado* TUIListaResultados::Adicionar(TUIEstado AEstado, const QString& ATitulo, const QString& ADetalhe,
                                            const QString& AValor)
{
    // Each result is kept behind a unique_ptr, so the returned pointer stays valid while later
    // items are pushed; only Limpar or destruction frees it.
    FItens.push_back(std::make_unique<TUIResultado>(TUIResultado{AEstado, ATitulo, ADetalhe, AValor}));
    return FItens.back().get();
}

void TUIListaResultados::Limpar()
{
    // Frees every item, so pointers handed out by Adicionar or Item are dangling afterwards.
    FItens.clear();
}

void TUIListaResultados::Atualizar()
{
    const TAlinhamento alinhamento = Disposicao(this).Alinhamento;
    // Only these dockings let the list pick its own height; with other alignments the layout
    // decides it. For example, three items at the default 44 ask for Escalar of 132. An empty list
    // keeps 1 pixel.
    if (alinhamento == alTopo || alinhamento == alBase || alinhamento == alNenhum)
        resize(width(), std::max(1, Escalar(this, Count() * FAlturaItem)));
    update();
    AnunciarMudanca(this);
}

QString TUIListaResultados::NomeItem(int AIndice) const
{
    const TUIResultado* item = Item(AIndice);
    if (!item)
        return {};
    QStringList partes{item->Titulo};
    if (item->Estado != ueNenhum)
        partes << TUICadeia::PalavraEstado(item->Estado);
    partes << item->Detalhe << item->Valor;
    // Null and empty QStrings compare equal, so an empty detail or value is dropped along with its
    // comma. For example, a title "Roteador" in state ueNenhum with value "2 ms" reads "Roteador,
    // 2 ms".
    partes.removeAll(QString());
    return partes.join(QStringLiteral(", "));
}

QRect TUIListaResultados::RetanguloItem(int AIndice) const
{
    const int h = Escalar(this, FAlturaItem);
    // An index outside the list gives an empty QRect.
    return Item(AIndice) ? QRect(0, AIndice * h, width(), h) : QRect();
}

bool TUIListaResultados::ItemOcupado(int AIndice) const
{
    const TUIResultado* item = Item(AIndice);
    // Only a running item reports itself as busy.
    return item && item->Estado == ueExecutando;
}

int TUIListaResultados::Count() const
{
    return static_cast<int>(FItens.size());
}

TUIResultado* TUIListaResultados::Item(int AIndice) const
{
    // Any index outside 0 to Count()-1 gives nullptr rather than failing.
    return AIndice >= 0 && AIndice < Count() ? FItens[static_cast<std::size_t>(AIndice)].get() : nullptr;
}

void TUIListaResultados::DefinirAlturaItem(int AAltura)
{
    // Heights below 1 are raised to 1.
    FAlturaItem = std::max(1, AAltura);
    update();
}

void TUIListaResultados::DefinirComSeparador(bool AComSeparador)
{
    FComSeparador = AComSeparador;
    update();
}

void TUIListaResultados::paintEvent(QPaintEvent* AEvento)
{
    Q_UNUSED(AEvento);
    QPainter pintor(this);
    pintor.setRenderHint(QPainter::TextAntialiasing);
    const int h = Escalar(this, FAlturaItem);
    for (int i = 0; i < Count(); ++i)
        DesenharItem(pintor, *FItens[static_cast<std::size_t>(i)], i * h, i + 1 == Count());
}

void TUIListaResultados::DesenharItem(QPainter& APintor, const TUIResultado& AItem, int AY, bool AUltimo) const
{
    const int h = Escalar(this, FAlturaItem);
    const int c = Escalar(this, 20);
    // The 20-pixel circle is centred vertically in the row. At the defaults, (44 - 20) / 2 puts it
    // 12 pixels below the row's top, before scaling.
    const QRect circulo(0, AY + (h - c) / 2, c, c);
    if (DiscoCheio(AItem.Estado))
    {
        DesenharCirculo(APintor, circulo, CorEstado(AItem.Estado), 0, TCor::Nenhuma());
        DesenharGlifo(APintor, circulo, GlifoEstado(AItem.Estado), ltCentro | ltMeio, Escalar(this, 11),
                      CorTextoSobreAcento);
    }
    else
    {
        DesenharCirculo(APintor, circulo, CorCartao, 1, CorBordaControle);
        DesenharGlifo(APintor, circulo, GlifoEstado(AItem.Estado), ltCentro | ltMeio, Escalar(this, 11),
                      CorTextoTerciario);
    }

    const int esquerda = c + Escalar(this, 10);
    // The rightmost 70 scaled pixels are kept for the value, so a long title or detail is elided
    // before reaching it.
    const int direita = width() - Escalar(this, 70);
    APintor.setPen(Cor(AItem.Estado == uePendente ? CorTextoSecundario : CorTexto));
    if (AItem.Detalhe.isEmpty())
    {
        APintor.setFont(FonteTexto(Escalar(this, 13)));
        DesenharTexto(APintor, Retangulo(esquerda, AY, direita, AY + h), AItem.Titulo,
                      ltEsquerda | ltMeio | ltReticencias);
    }
    else
    {
        // With a detail, the bold title sits on the bottom of the upper half and the detail hangs
        // from the top of the lower half.
        APintor.setFont(FonteTexto(Escalar(this, 13), efNegrito));
        DesenharTexto(APintor, Retangulo(esquerda, AY + Escalar(this, 4), direita, AY + h / 2 + Escalar(this, 2)),
                      AItem.Titulo, ltEsquerda | ltBase | ltReticencias);
        APintor.setFont(FonteTexto(Escalar(this, 12)));
        APintor.setPen(Cor(CorTextoSecundario));
        DesenharTexto(APintor,
                      Retangulo(esquerda, AY + h / 2 + Escalar(this, 2), direita, AY + h - Escalar(this, 2)),
                      AItem.Detalhe, ltEsquerda | ltTopo | ltReticencias);
    }

    APintor.setFont(FonteTexto(Escalar(this, 12), efNegrito));
    APintor.setPen(Cor(CorTextoEstado(AItem.Estado)));
    DesenharTexto(APintor, Retangulo(direita, AY, width(), AY + h), AItem.Valor, ltDireita | ltMeio);

    if (FComSeparador && !AUltimo)
        APintor.fillRect(0, AY + h - 1, width(), 1, Cor(CorSeparador));
}
