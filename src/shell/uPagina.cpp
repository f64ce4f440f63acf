/*
 * Base panel for the main window's pages. A page is created against a context and owns a
 * cancellation token that its destructor cancels. Montar docks it on every call but runs the
 * subclass's Construir only the first time. The protected helpers build a scrolling content panel,
 * section titles and a header. The header's height follows its wrapped description through the
 * event filter and AjustarCabecalho. SalvarAtualComoPerfil asks for a name and stores the selected
 * adapter's configuration through the context's profile repository.
 */
#include "shell/uPagina.h"

#include <algorithm>
#include <exception>

#include <QEvent>
#include <QInputDialog>
#include <QLineEdit>
#include <QScrollArea>

#include "base/uTraducao.h"
#include "kit/uMensagens.h"
#include "kit/uUIKit.h"
#include "network/uRede.h"
#include "storage/uPerfis.h"

namespace
{

constexpr int AlturaMinimaCabecalho = 64;
constexpr int AlturaBotaoCabecalho = 32;

} // namespace

TPagina::TPagina(TContexto& AContexto, QWidget* APai)
    : TUIPainel(APai)
    , FContexto(AContexto)
    , FToken(NovoCancelamento())
{
    DefinirColor(CorFundo);
    DefinirAlinhamento(this, alCliente);
}

TPagina::~TPagina()
{
    // Cancelled here so work still running for this page can see the page is gone.
    FToken->Cancelar();
}

void TPagina::Montar(QWidget* AParent)
{
    // Re-docked each time, so a page moved to another parent follows it; the controls are never
    // built twice.
    InserirNaOrdem(this, AParent);
    if (FConstruida)
        return;
    FConstruida = true;
    Construir();
}

QScrollArea* TPagina::CriarRolagem(QWidget* AParent)
{
    QScrollArea* rolagem = NovaRolagem(AParent);
    rolagem->setObjectName(QStringLiteral("rolagemPagina"));
    return rolagem;
}

TUIPainel* TPagina::CriarConteudo(QWidget* AParent)
{
    QScrollArea* rolagem = CriarRolagem(AParent);
    auto* conteudo = new TUIPainel;
    conteudo->setObjectName(QStringLiteral("conteudoPagina"));
    conteudo->DefinirColor(CorFundo);
    // Top-aligned and sized by its content, so the panel grows with what is added and the scroll
    // area scrolls once it is taller than the view.
    DefinirAlinhamento(conteudo, alTopo);
    DefinirAutoTamanho(conteudo, true);
    DefinirPadding(conteudo, 24, 16, 24, 16);
    rolagem->setWidget(conteudo);
    return conteudo;
}

TUIPainel* TPagina::CriarCabecalho(QWidget* AParent, const QString& ATitulo, const QString& ADescricao)
{
    // The minimum height is in unscaled units; AjustarCabecalho scales it when comparing.
    FCabecalho = NovoPainel(AParent, alTopo, AlturaMinimaCabecalho);
    FCabecalho->setObjectName(QStringLiteral("cabecalhoPagina"));
    DefinirMargens(FCabecalho, 0, 0, 0, 10);

    FAreaDireita = NovoPainel(FCabecalho, alDireita, 10);
    FAreaDireita->setObjectName(QStringLiteral("areaDireita"));
    DefinirAutoTamanho(FAreaDireita, true);

    // Top-docked labels would take the whole width before the area on the right: they
    // stack in a panel that fills the rest instead.
    TUIPainel* textos = NovoPainel(FCabecalho, alCliente, 0);
    FLblTitulo = NovoRotulo(textos, ATitulo, 26, efNegrito, CorTexto, alTopo);
    FLblTitulo->setObjectName(QStringLiteral("lblTitulo"));
    FLblDescricao = NovoRotulo(textos, ADescricao, 13, {}, CorTextoSecundario, alTopo);
    FLblDescricao->setObjectName(QStringLiteral("lblDescricao"));
    DefinirMargens(FLblDescricao, 0, 2, 0, 0);

    // A new description text asks its panel for a new layout; a new width resizes the header.
    FCabecalho->installEventFilter(this);
    textos->installEventFilter(this);
    return FCabecalho;
}

TUIRotulo* TPagina::CriarTituloSecao(QWidget* AParent, const QString& ATexto)
{
    TUIRotulo* titulo = NovoRotulo(AParent, ATexto, 15, efNegrito, CorTexto, alTopo);
    DefinirMargens(titulo, 0, 14, 0, 8);
    return titulo;
}

QString TPagina::SalvarAtualComoPerfil(const QString& ATitulo)
{
    // Nothing to save without a selected adapter or a repository: the empty result means no
    // profile was saved.
    if (!Contexto().Atual() || !Contexto().Perfis)
        return {};
    bool aceito = false;
    const QString nome = ApararTexto(QInputDialog::getText(window(), ATitulo, Traduzir(QStringLiteral("Nome do perfil:")),
                                                           QLineEdit::Normal, QString(), &aceito));
    // A cancelled dialog or a name that trims to nothing saves nothing.
    if (!aceito || nome.isEmpty())
        return {};
    TRepositorioPerfis& perfis = *Contexto().Perfis;
    try
    {
        // The existence check and the question sit inside the try, so a repository error while
        // asking is reported like a failed save.
        if (perfis.Existe(nome) &&
            !TViewMensagens::Pergunta(
                Preencher(Traduzir(QStringLiteral("Já existe um perfil chamado \"%s\". Substituir?")), {nome})))
            return {};
        // The adapters may have been read again while the questions were open.
        const TAdaptador* atual = Contexto().Atual();
        if (!atual)
            return {};
        TPerfil perfil;
        perfil.Nome = nome;
        perfil.Config = atual->Config();
        // The icon is chosen only from whether the adapter is Wi-Fi or wired.
        perfil.Icone = atual->EhWiFi() ? QStringLiteral("wifi") : QStringLiteral("cabo");
        perfis.Salvar(perfil);
    }
    catch (const std::exception& erro)
    {
        TViewMensagens::Erro(Preencher(Traduzir(QStringLiteral("O perfil \"%s\" não foi salvo.")), {nome}) +
                             QStringLiteral("\n") + QString::fromUtf8(erro.what()));
        return {};
    }
    // Pages hear about the change only after the save succeeded.
    Contexto().PerfisMudaram();
    return nome;
}

bool TPagina::eventFilter(QObject* AObjeto, QEvent* AEvento)
{
    // The text panel is reached as the description's parent, since no field holds it.
    if ((AObjeto == FCabecalho || (FLblDescricao && AObjeto == FLblDescricao->parent())) && (AEvento->type() == QEvent::Resize || AEvento->type() == QEvent::LayoutRequest))
        AjustarCabecalho();
    return TUIPainel::eventFilter(AObjeto, AEvento);
}

// The header keeps at least its designed height and grows when the description wraps
// onto more lines than fit; action buttons on the right stay 32 high at its top.
void TPagina::AjustarCabecalho()
{
    if (!FCabecalho)
        return;
    // Every docked child of the right area gets a bottom margin that leaves it 32 scaled pixels.
    // At scale 1, a header 80 high with a top margin of 0 gives a bottom margin of 48. Children
    // that are not docked are skipped.
    for (QWidget* filho : FAreaDireita->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    {
        TDisposicao disposicao = Disposicao(filho);
        if (disposicao.Alinhamento == alNenhum)
            continue;
        const QMargins& m = disposicao.Margens;
        const int base = std::max(0, FCabecalho->height() - m.top() - Escalar(this, AlturaBotaoCabecalho));
        // A margin is set only when it differs. Each change asks for a new layout, which calls
        // this method again through the filter; unconditional sets would repeat that.
        if (m.bottom() != base)
            DefinirMargens(filho, m.left(), m.top(), m.right(), base);
    }

    // Without a visible, non-empty description the height is left as it is.
    if (!FLblDescricao || FLblDescricao->isHidden() || FLblDescricao->Texto().isEmpty())
        return;
    // The description wraps in the width beside the right area. A width of zero or less, for
    // example before the first layout, leaves the header alone.
    int largura = FCabecalho->contentsRect().width();
    if (FAreaDireita->isVisible())
        largura -= FAreaDireita->width();
    if (largura <= 0)
        return;
    const int texto = AlturaTextoQuebrado(FLblDescricao->font(), largura, FLblDescricao->Texto());
    // At scale 1, a title 35 high and a description wrapping to 36 give 4+35+2+36+4 = 81, above
    // the minimum of 64, so the header becomes 81.
    const int desejada = std::max(Escalar(this, AlturaMinimaCabecalho),
                                  Escalar(this, 4) + FLblTitulo->heightForWidth(largura) + Escalar(this, 2) + texto +
                                      Escalar(this, 4));
    // Resizing only on a change keeps the resulting Resize event from looping back through the
    // filter.
    if (FCabecalho->height() != desejada)
        FCabecalho->resize(FCabecalho->width(), desejada);
}
