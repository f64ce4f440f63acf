/*
 * Builds and shows the program's message boxes. The constructor sizes the box from the wrapped
 * height of its text, builds the footer buttons and then the body, and focuses the primary button.
 * The static helpers run a box modally and turn its result into a bool. TUIIconeMensagem paints
 * the glyph and colours that AparenciaDe picks for the kind. keyPressEvent maps Esc to the
 * cancelling result and Enter to the primary button, and showEvent centres the box on its owner or
 * on the screen.
 */
#include "kit/uMensagens.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>

#include "base/uTraducao.h"
#include "kit/uUIKit.h"

namespace
{

constexpr int LarguraCliente = 444;
constexpr int LarguraDoTexto = 340;
constexpr int TamanhoIcone = 40;
constexpr int AlturaRodape = 60;
constexpr int AlturaMinima = 145;
// Everything around the text: body padding (22 + 22), the footer and its line.
constexpr int AlturaAlemDoTexto = 105;

struct TAparencia
{
    char16_t Glifo;
    TUIEstado Estado;
};

// Informacao breaks out of the switch and shares the fallback with any value outside the enum, so
// every kind gets a glyph and a state.
TAparencia AparenciaDe(TMsgTipo ATipo)
{
    switch (ATipo)
    {
    case TMsgTipo::Alerta:
        return {0xE7BA, ueAviso};
    case TMsgTipo::Erro:
        return {0xE711, ueFalha};
    case TMsgTipo::Escolha:
        return {u'?', ueInfo};
    case TMsgTipo::Informacao:
        break;
    }
    return {0xE946, ueInfo};
}

// A window of the program that a box can be centred on.
QWidget* DonoVisivel(QWidget* ADono)
{
    // With no owner given, the active window is used; a hidden or missing window gives null, so
    // the box has no parent and Centralizar falls back to the screen.
    QWidget* dono = ADono ? ADono->window() : QApplication::activeWindow();
    return dono && dono->isVisible() ? dono : nullptr;
}

} // namespace

TUIIconeMensagem::TUIIconeMensagem(QWidget* APai)
    : QWidget(APai)
{
    resize(TamanhoIcone, TamanhoIcone);
}

void TUIIconeMensagem::DefinirTipo(TMsgTipo ATipo)
{
    FTipo = ATipo;
    update();
}

void TUIIconeMensagem::paintEvent(QPaintEvent* AEvento)
{
    Q_UNUSED(AEvento);
    const TAparencia aparencia = AparenciaDe(FTipo);
    // The circle is drawn in the largest square from the top-left corner, so a widget that is not
    // square still gets a round icon.
    const QRect quadrado(0, 0, qMin(width(), height()), qMin(width(), height()));
    QPainter pintor(this);
    pintor.setRenderHint(QPainter::Antialiasing);
    pintor.setRenderHint(QPainter::TextAntialiasing);
    DesenharCirculo(pintor, quadrado, CorFundoEstado(aparencia.Estado), 0, TCor::Nenhuma());
    DesenharGlifo(pintor, quadrado, QString(QChar(aparencia.Glifo)), ltCentro | ltMeio, Escalar(this, 18),
                  CorEstado(aparencia.Estado));
}

TViewMensagens::TViewMensagens(const QString& ATitulo, const QString& ATexto, TMsgTipo ATipo,
                               const QList<TMsgBotoes>& ABotoes, QWidget* ADono)
    : QDialog(DonoVisivel(ADono), Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , FDono(parentWidget())
{
    setObjectName(QStringLiteral("viewMensagens"));
    setWindowTitle(ATitulo.trimmed());
    setFont(FonteTexto(14));
    AplicarTemaForm(this);

    const QString texto = ATexto.trimmed();
    const int alturaTexto = AlturaTextoQuebrado(FonteTexto(14), Escalar(this, LarguraDoTexto), texto);
    // Example at scale 1: a text 60 pixels high gives 60 + 105 = 165, and a text 30 pixels high is
    // shorter than the 40-pixel icon, so it gets the minimum of 145.
    const int altura = alturaTexto < Escalar(this, TamanhoIcone) ? AlturaMinima : alturaTexto + AlturaAlemDoTexto;
    setFixedSize(Escalar(this, LarguraCliente), Escalar(this, altura));

    CriarRodape(ABotoes);
    CriarCorpo(texto, ATipo);
    if (FPrincipal)
        FPrincipal->setFocus();
}

void TViewMensagens::CriarRodape(const QList<TMsgBotoes>& ABotoes)
{
    TUIPainel* rodape = NovoPainel(this, alBase, AlturaRodape, CorFundo);
    DefinirPadding(rodape, 20, 14, 20, 14);
    NovoPainel(this, alBase, 1, CorBorda);

    const bool comNao = ABotoes.contains(mbNao);
    const bool comSim = ABotoes.contains(mbSim);
    if (comNao)
    {
        CriarBotao(rodape, Textos().Nao, "botaoNao", mrNo, false, false);
        FCancelar = mrNo;
    }
    if (comSim)
        FPrincipal = CriarBotao(rodape, Textos().Sim, "botaoSim", mrYes, true, comNao);
    // OK also appears when neither Sim nor Não is requested, so a box always has a button. OK is
    // primary only without Sim, and it is the Esc result only without Não.
    if (ABotoes.contains(mbOk) || (!comNao && !comSim))
    {
        // "OK" reads the same in every language.
        TUIBotao* ok = CriarBotao(rodape, QStringLiteral("OK"), "botaoOk", mrOk, !FPrincipal, comNao || comSim);
        if (!FPrincipal)
            FPrincipal = ok;
        if (!comNao)
            FCancelar = mrOk;
    }
}

TUIBotao* TViewMensagens::CriarBotao(QWidget* ARodape, const QString& ACaption, const char* ANome,
                                     TMsgResultado AResultado, bool APrimario, bool AEspacoADireita)
{
    TUIBotao* botao = NovoBotao(
        ARodape, ACaption, APrimario ? ubPrimario : ubNormal, [this, AResultado] { done(AResultado); }, alDireita);
    botao->setObjectName(QLatin1String(ANome));
    // Every button is at least 96 scaled pixels wide, so a short caption such as OK is not
    // narrower than that.
    botao->resize(qMax(botao->width(), Escalar(this, 96)), botao->height());
    if (AEspacoADireita)
        DefinirMargens(botao, 0, 0, 8, 0);
    return botao;
}

void TViewMensagens::CriarCorpo(const QString& ATexto, TMsgTipo ATipo)
{
    TUIPainel* corpo = NovoPainel(this, alCliente, 0, CorCartao);
    DefinirPadding(corpo, 24, 22, 24, 22);

    auto* icone = new TUIIconeMensagem(corpo);
    icone->setObjectName(QStringLiteral("iconeMensagem"));
    icone->DefinirTipo(ATipo);
    DefinirAlinhamento(icone, alEsquerda);
    InserirNaOrdem(icone, corpo);

    TUIRotulo* rotulo = NovoRotulo(corpo, ATexto, 14, {}, CorTexto, alCliente);
    rotulo->setObjectName(QStringLiteral("textoMensagem"));
    // A text shorter than the icon sits centred on it.
    const int alturaTexto = rotulo->heightForWidth(Escalar(this, LarguraDoTexto));
    // Example: a text 20 pixels high gets a top margin of (40 − 20) / 2 = 10; a text taller than
    // the icon gets 0.
    DefinirMargens(rotulo, 16, qMax(0, (TamanhoIcone - alturaTexto) / 2), 0, 0);
}

bool TViewMensagens::Mensagem(const QString& ATitulo, const QString& ATexto, TMsgTipo ATipo,
                              const QList<TMsgBotoes>& ABotoes)
{
    // The box lives on the stack and is freed when exec returns; mrNo and mrCancel both give
    // false.
    TViewMensagens caixa(ATitulo, ATexto, ATipo, ABotoes);
    const int resultado = caixa.exec();
    return resultado == mrOk || resultado == mrYes;
}

bool TViewMensagens::Pergunta(const QString& ATexto)
{
    return Mensagem(Textos().Titulo, ATexto, TMsgTipo::Escolha, {mbSim, mbNao});
}

void TViewMensagens::Aviso(const QString& ATexto)
{
    Mensagem(Textos().Titulo, ATexto, TMsgTipo::Alerta, {mbOk});
}

void TViewMensagens::Erro(const QString& ATexto)
{
    Mensagem(Textos().Titulo, ATexto, TMsgTipo::Erro, {mbOk});
}

void TViewMensagens::Sucesso(const QString& ATexto)
{
    Mensagem(Textos().Titulo, ATexto, TMsgTipo::Informacao, {mbOk});
}

void TViewMensagens::keyPressEvent(QKeyEvent* AEvento)
{
    // A focused button has already handled Enter and Space; what reaches the box is for it.
    switch (AEvento->key())
    {
    case Qt::Key_Escape:
        done(FCancelar);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter pressed while a control that is not a button has the focus clicks the primary
        // button.
        if (FPrincipal && !qobject_cast<TUIBotao*>(focusWidget()))
            FPrincipal->Clicar();
        break;
    default:
        QDialog::keyPressEvent(AEvento);
        return;
    }
    AEvento->accept();
}

void TViewMensagens::showEvent(QShowEvent* AEvento)
{
    QDialog::showEvent(AEvento);
    Centralizar();
}

void TViewMensagens::Centralizar()
{
    QRect area;
    if (FDono && FDono->isVisible())
        area = FDono->frameGeometry();
    else if (const QScreen* tela = screen())
        area = tela->availableGeometry();
    // With neither a visible owner nor a screen, the area is empty and the window system keeps its
    // own placement.
    if (area.isEmpty())
        return;
    QRect quadro = frameGeometry();
    quadro.moveCenter(area.center());
    move(quadro.topLeft());
}
