/*
 * The help dialog, built once in its constructor: a footer with the close button, a banner with
 * the owner's icon, title, version and the maker's link, and a scrolling body with three sections
 * (how to use each page, automatic against fixed addressing, further links). The footer and banner
 * are created before the body, and the theme is applied only after every child exists. After
 * construction, only the event filter on the comparison row keeps running: it keeps the two
 * comparison cards the same width.
 */
#include "shell/USobre.h"

#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QLabel>
#include <QScrollArea>

#include "base/uTraducao.h"
#include "kit/uUIKit.h"
#include "shell/UUtilidades.h"

namespace
{

// Glyph drawn beside every link caption.
constexpr char16_t GlifoLink = 0xE71B;
// Pixels between the two comparison cards. It is both the fixed card's left margin and the amount
// subtracted in IgualarCartoes, so the two cards only come out equal while both uses read this one
// value.
constexpr int EspacoEntreCartoes = 12;

// One row of the "Como usar" card: its glyph, its name and the sentence under it.
struct TPaginaAjuda
{
    char16_t Glifo;
    QString Nome;
    QString Frase;
};

// Bold 15-point heading, with margins that set it apart from the section above and the content
// below.
void TituloDeSecao(QWidget* APai, const QString& ATexto)
{
    TUIRotulo* titulo = NovoRotulo(APai, ATexto, 15, efNegrito, CorTexto, alTopo);
    DefinirMargens(titulo, 0, 18, 0, 8);
}

// A link sized to its caption, in a row of its own so only the caption is clickable.
TUIBotao* NovoLink(QWidget* APai, const QString& ACaption, const QString& AEndereco, const char* ANome, int AAltura)
{
    // The row takes the height and the link docks left inside it, so the rest of the row's width
    // is not clickable.
    TUIPainel* linha = NovoPainel(APai, alTopo, AAltura);
    // The address is captured by value because the caller's string is a local or a loop element
    // that is gone by the time the link is clicked.
    TUIBotao* link =
        NovoBotao(linha, ACaption, ubLink, [AEndereco] { TUtil::AbrirEndereco(AEndereco); }, alEsquerda,
                  QString(QChar(GlifoLink)));
    link->setObjectName(QLatin1String(ANome));
    return link;
}

TUICard* CartaoExplicativo(QWidget* APai, TAlinhamento AAlinhamento, const QString& ATitulo, const QString& AFrase)
{
    TUICard* cartao = NovoCard(APai, AAlinhamento, 0, 14);
    NovoRotulo(cartao, ATitulo, 14, efNegrito, CorTexto, alTopo);
    // Secondary-coloured sentence, a few pixels below the bold title.
    TUIRotulo* frase = NovoRotulo(cartao, AFrase, 13, {}, CorTextoSecundario, alTopo);
    DefinirMargens(frase, 0, 4, 0, 0);
    return cartao;
}

} // namespace

TFSobre::TFSobre(QWidget* AOwner)
    : QDialog(AOwner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("formSobre"));
    setWindowTitle(Textos().Ajuda);
    setFont(FonteTexto(14));
    resize(680, 640);
    setMinimumSize(480, 400);

    CriarRodape();
    CriarFaixa();
    CriarConteudo();
    AplicarTemaForm(this);
    // The footer is built first, and this lookup dereferences its result unchecked, so the close
    // button must keep the name "botaoFechar".
    findChild<TUIBotao*>(QStringLiteral("botaoFechar"))->setFocus();
}

void TFSobre::Mostrar(QWidget* AOwner)
{
    // Lives on the stack: exec blocks until the dialog closes, and the dialog is destroyed when
    // this returns.
    TFSobre janela(AOwner);
    janela.exec();
}

void TFSobre::CriarRodape()
{
    TUIPainel* rodape = NovoPainel(this, alBase, 64, CorCartao);
    DefinirPadding(rodape, 20, 16, 20, 16);
    TUIBotao* fechar = NovoBotao(rodape, Textos().Fechar, ubPrimario, [this] { accept(); }, alDireita);
    fechar->setObjectName(QStringLiteral("botaoFechar"));
    // At least 96 pixels wide; a longer caption keeps its own width, e.g. 80 becomes 96 and 120
    // stays 120.
    fechar->resize(qMax(fechar->width(), 96), fechar->height());
    // One-pixel border line between the footer and the body.
    NovoPainel(this, alBase, 1, CorBorda);
}

void TFSobre::CriarFaixa()
{
    TUIPainel* faixa = NovoPainel(this, alTopo, 116, CorCartao);
    DefinirPadding(faixa, 24, 18, 24, 18);
    NovoPainel(this, alTopo, 1, CorBorda);

    auto* icone = new QLabel(faixa);
    icone->setObjectName(QStringLiteral("iconeSobre"));
    icone->setAlignment(Qt::AlignCenter);
    // The owner's icon, which falls back to the application's.
    const QIcon imagem = parentWidget() ? parentWidget()->window()->windowIcon() : QApplication::windowIcon();
    // Rendered at the dialog's device pixel ratio so the icon stays sharp on scaled screens.
    icone->setPixmap(imagem.pixmap(QSize(56, 56), devicePixelRatioF()));
    icone->resize(56, icone->height());
    DefinirAlinhamento(icone, alEsquerda);
    InserirNaOrdem(icone, faixa);

    TUIPainel* textos = NovoPainel(faixa, alCliente, 0);
    DefinirMargens(textos, 14, 0, 0, 0);
    NovoRotulo(textos, Textos().Titulo, 20, efNegrito, CorTexto, alTopo);
    TUIRotulo* versao = NovoRotulo(
        textos, Preencher(Textos().Versao, {TUtil::VersaoDoPrograma()}) + QStringLiteral("  ·  ") + Textos().Creditos,
        13, {}, CorTextoSecundario, alTopo);
    versao->setObjectName(QStringLiteral("textoVersao"));
    DefinirMargens(versao, 0, 2, 0, 2);
    const QString endereco = QString::fromLatin1(EnderecoDoFabricante);
    // The caption is the address without its scheme; the click still opens the full address.
    NovoLink(textos, QString(endereco).remove(QStringLiteral("https://")), endereco, "linkFabricante", 24);
}

void TFSobre::CriarConteudo()
{
    QScrollArea* rolagem = NovaRolagem(this);
    rolagem->setObjectName(QStringLiteral("rolagemSobre"));

    // Created without a parent; setWidget gives the scroll area ownership. Auto size lets it grow
    // to its content's height, which is what makes the area scroll.
    auto* conteudo = new TUIPainel;
    conteudo->DefinirColor(CorFundo);
    DefinirAlinhamento(conteudo, alTopo);
    DefinirAutoTamanho(conteudo, true);
    DefinirPadding(conteudo, 24, 0, 24, 20);
    rolagem->setWidget(conteudo);

    CriarComoUsar(conteudo);
    CriarComparacao(conteudo);
    CriarSaibaMais(conteudo);
}

void TFSobre::CriarComoUsar(TUIPainel* AConteudo)
{
    const TPaginaAjuda paginas[] = {
        {0xE80F, Traduzir(QStringLiteral("Visão geral")),
         Traduzir(QStringLiteral("Mostra se a conexão está funcionando e a configuração atual da placa."))},
        {0xE968, Traduzir(QStringLiteral("Configurar IP")),
         Traduzir(QStringLiteral(
             "Escolha IP automático ou fixo. Nada muda até você clicar em Aplicar, e dá para desfazer."))},
        {0xE728, Traduzir(QStringLiteral("Perfis salvos")),
         Traduzir(QStringLiteral(
             "Guarde a configuração de cada lugar e troque com um clique, também pelo ícone perto do relógio."))},
        {0xE774, Traduzir(QStringLiteral("Servidores DNS")),
         Traduzir(QStringLiteral("Compare a velocidade dos servidores DNS nesta rede e troque o DNS da placa."))},
        {0xE9D9, Traduzir(QStringLiteral("Diagnóstico")),
         Traduzir(QStringLiteral("Descubra em que ponto a conexão para e meça a velocidade da internet."))},
    };

    TituloDeSecao(AConteudo, Traduzir(QStringLiteral("Como usar")));
    // Fixed height: five rows of 74 give 370, plus 8 of padding above and below gives 386, so
    // adding or removing a page means changing this number.
    TUICard* cartao = NovoCard(AConteudo, alTopo, 386, 8);
    for (const TPaginaAjuda& pagina : paginas)
    {
        TUIPainel* linha = NovoPainel(cartao, alTopo, 74);
        DefinirPadding(linha, 8, 8, 8, 8);
        TUIPainel* caixaGlifo = NovoPainel(linha, alEsquerda, 36);
        NovoGlifo(caixaGlifo, QString(QChar(pagina.Glifo)), 18, CorAcento, alTopo, 36);
        TUIPainel* textos = NovoPainel(linha, alCliente, 0);
        DefinirMargens(textos, 8, 0, 0, 0);
        NovoRotulo(textos, pagina.Nome, 14, efNegrito, CorTexto, alTopo);
        NovoRotulo(textos, pagina.Frase, 13, {}, CorTextoSecundario, alTopo);
    }
}

void TFSobre::CriarComparacao(TUIPainel* AConteudo)
{
    TituloDeSecao(AConteudo, Traduzir(QStringLiteral("IP automático ou IP fixo?")));
    FLinhaCartoes = NovoPainel(AConteudo, alTopo, 132);
    FLinhaCartoes->setObjectName(QStringLiteral("linhaCartoes"));
    FCartaoAutomatico = CartaoExplicativo(
        FLinhaCartoes, alEsquerda, Traduzir(QStringLiteral("Automático (DHCP)")),
        Traduzir(QStringLiteral("O roteador entrega um endereço livre sempre que o computador se conecta. É o "
                                "recomendado para a maioria das redes.")));
    FCartaoAutomatico->setObjectName(QStringLiteral("cartaoAutomatico"));
    TUICard* fixo = CartaoExplicativo(
        FLinhaCartoes, alCliente, Traduzir(QStringLiteral("Fixo (manual)")),
        Traduzir(QStringLiteral(
            "Você escolhe o endereço e ele não muda. Útil para impressoras, câmeras, servidores e redes sem DHCP.")));
    fixo->setObjectName(QStringLiteral("cartaoFixo"));
    DefinirMargens(fixo, EspacoEntreCartoes, 0, 0, 0);
    // Each later resize of the row re-evens the cards through eventFilter; the direct call below
    // sets their widths once now.
    FLinhaCartoes->installEventFilter(this);
    IgualarCartoes();
}

void TFSobre::CriarSaibaMais(TUIPainel* AConteudo)
{
    TituloDeSecao(AConteudo, Traduzir(QStringLiteral("Saiba mais")));
    TUICard* cartao = NovoCard(AConteudo, alTopo, 112, 10);
    struct TLink
    {
        QString Caption;
        QString Endereco;
        const char* Nome;
    };
    const TLink links[] = {
        {Textos().OQueEEnderecoIP, Textos().EnderecoDoArtigo, "linkArtigo"},
        {Textos().AcessarPolitica, QString::fromLatin1(EnderecoDaPolitica), "linkPolitica"},
        {Traduzir(QStringLiteral("Site da Quimbra")), QString::fromLatin1(EnderecoDoFabricante), "linkSite"},
    };
    for (const TLink& link : links)
        DefinirMargens(NovoLink(cartao, link.Caption, link.Endereco, link.Nome, 26)->parentWidget(), 0, 2, 0, 2);
}

bool TFSobre::eventFilter(QObject* AObjeto, QEvent* AEvento)
{
    if (AObjeto == FLinhaCartoes && AEvento->type() == QEvent::Resize)
        IgualarCartoes();
    // The event is never consumed, so the row still handles its own resize.
    return QDialog::eventFilter(AObjeto, AEvento);
}

void TFSobre::IgualarCartoes()
{
    // The automatic card takes half of what is left after the gap, and the fixed card fills the
    // rest: a 600-pixel row gives (600 - 12) / 2 = 294 for each card.
    const int largura = (FLinhaCartoes->width() - EspacoEntreCartoes) / 2;
    // Skipped while the row has no width yet (before the first layout, which gives 0 or less) and
    // when the width is already right, so a resize is not repeated.
    if (largura > 0 && largura != FCartaoAutomatico->width())
        FCartaoAutomatico->resize(largura, FCartaoAutomatico->height());
}
