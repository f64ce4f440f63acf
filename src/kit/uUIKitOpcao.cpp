/*
 * Implements a radio-style option card: a bordered box with a ring marker, a bold title and a
 * wrapping detail. Marking is exclusive among direct children of the same parent that share the
 * FGrupo number. Mouse, Space and the arrow keys all reach marking through DefinirMarcado, which
 * clears the other members of the group, repaints, announces the change to accessibility and
 * raises OnMudou for the newly marked card.
 */
#include "kit/uUIKitOpcao.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "kit/uUIKitAcessivel.h"
#include "kit/uUIKitDesenho.h"
#include "kit/uUIKitFontes.h"

TUIOpcao::TUIOpcao(QWidget* APai)
    : TUIControleFocavel(APai)
{
    resize(200, 64);
}

void TUIOpcao::DefinirTitulo(const QString& ATitulo)
{
    FTitulo = ATitulo;
    update();
}

void TUIOpcao::DefinirDetalhe(const QString& ADetalhe)
{
    FDetalhe = ADetalhe;
    update();
}

void TUIOpcao::DefinirGrupo(int AGrupo)
{
    // Changing the group does not reconcile marks, so two cards can stay marked until one is
    // marked again.
    FGrupo = AGrupo;
}

void TUIOpcao::DefinirMarcado(bool AMarcado)
{
    // Re-marking an already marked card returns here, so clicking it again raises no second
    // OnMudou.
    if (FMarcado == AMarcado)
        return;
    FMarcado = AMarcado;
    // Without a parent there are no siblings to search, so the card marks without unmarking
    // anything.
    if (AMarcado && parentWidget())
    {
        // Only direct children are searched; an option nested one level deeper in another panel is
        // not unmarked.
        for (TUIOpcao* outra : parentWidget()->findChildren<TUIOpcao*>(Qt::FindDirectChildrenOnly))
            if (outra != this && outra->FGrupo == FGrupo && outra->FMarcado)
            {
                // The other cards are cleared through the field rather than DefinirMarcado, so
                // they raise no OnMudou and do not start another sibling search.
                outra->FMarcado = false;
                outra->update();
                AnunciarEstado(outra);
            }
    }
    update();
    AnunciarEstado(this);
    if (AMarcado)
        emit OnMudou(this);
}

void TUIOpcao::paintEvent(QPaintEvent* AEvento)
{
    Q_UNUSED(AEvento);
    QPainter pintor(this);
    pintor.setRenderHint(QPainter::TextAntialiasing);
    if (FMarcado)
        DesenharArredondado(pintor, rect(), Escalar(this, 8), Escalar(this, 2), CorAcento, CorCartao);
    else
        DesenharArredondado(pintor, rect(), Escalar(this, 8), 1, Hover() ? CorTextoTerciario : CorBordaControle,
                            CorCartao);

    // The marker is an 18-pixel circle inset 14 pixels from the corner. When marked, a
    // card-coloured disc 5 pixels smaller on each side leaves an accent ring.
    const QRect circulo(Escalar(this, 14), Escalar(this, 14), Escalar(this, 18), Escalar(this, 18));
    if (FMarcado)
    {
        DesenharCirculo(pintor, circulo, CorAcento, 0, TCor::Nenhuma());
        const int miolo = Escalar(this, 5);
        DesenharCirculo(pintor, circulo.adjusted(miolo, miolo, -miolo, -miolo), CorCartao, 0, TCor::Nenhuma());
    }
    else
        DesenharCirculo(pintor, circulo, CorCampo, 1, CorTextoTerciario);

    const int esquerda = Escalar(this, 42);
    const int direita = width() - Escalar(this, 12);
    pintor.setFont(FonteTexto(Escalar(this, 14), efNegrito));
    pintor.setPen(Cor(CorTexto));
    DesenharTexto(pintor, Retangulo(esquerda, Escalar(this, 11), direita, Escalar(this, 32)),
                  FTitulo, ltEsquerda | ltMeio | ltReticencias);
    pintor.setFont(FonteTexto(Escalar(this, 12)));
    pintor.setPen(Cor(CorTextoSecundario));
    // The detail line may wrap down to 6 pixels above the bottom edge before it is elided.
    DesenharTexto(pintor, Retangulo(esquerda, Escalar(this, 32), direita, height() - Escalar(this, 6)), FDetalhe, ltEsquerda | ltTopo | ltQuebra | ltReticencias);

    if (hasFocus())
    {
        const int recuo = Escalar(this, 3);
        DesenharArredondado(pintor, rect().adjusted(recuo, recuo, -recuo, -recuo), Escalar(this, 6), 1, CorTexto,
                            TCor::Nenhuma());
    }
}

void TUIOpcao::mousePressEvent(QMouseEvent* AEvento)
{
    if (AEvento->button() == Qt::LeftButton)
        DefinirMarcado(true);
}

void TUIOpcao::keyPressEvent(QKeyEvent* AEvento)
{
    if (AEvento->key() == Qt::Key_Space)
    {
        AEvento->accept();
        DefinirMarcado(true);
        return;
    }
    const int direcao = DirecaoDaSeta(AEvento);
    if (direcao == 0)
    {
        // Keys other than Space and the arrows keep the base behaviour.
        TUIControleFocavel::keyPressEvent(AEvento);
        return;
    }
    AEvento->accept();
    // Only cards of the same group are eligible neighbours, so the arrows never cross into another
    // group.
    const auto mesmoGrupo = [this](const TUIControleFocavel* AIrmao) {
        const auto* opcao = qobject_cast<const TUIOpcao*>(AIrmao);
        return opcao && opcao->FGrupo == FGrupo;
    };
    // The predicate admits only TUIOpcao objects, which is what the static_cast relies on.
    if (auto* vizinha = static_cast<TUIOpcao*>(VizinhoNoGrupo(direcao, mesmoGrupo)))
    {
        vizinha->setFocus(Qt::TabFocusReason);
        // The focus moves first and the neighbour is then marked, which unmarks this card.
        vizinha->DefinirMarcado(true);
    }
}
