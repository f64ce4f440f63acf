/*
 * Builds and runs the saved-profiles page. Construir lays out the header buttons, a grid panel and
 * the tray note, then MontarCartoes fills the grid. Each rebuild reads the profile list into
 * FPerfis and makes one card per entry, then the automatic card and the save-current card. Each
 * card's buttons capture that card's index into FPerfis, and the command methods turn it back into
 * a profile through PerfilDoIndice. AoMostrar, AoMudarAdaptador and AoMudarPerfis all rebuild the
 * cards, and eventFilter re-places the cards and resizes the note's card when their panels resize.
 */
#include "pages/uPaginaPerfis.h"

#include <exception>

#include <QEvent>
#include <QFileDialog>
#include <QMenu>

#include "app/uEdicaoPerfil.h"
#include "base/uTraducao.h"
#include "kit/uMensagens.h"
#include "kit/uUIKit.h"
#include "pages/UPerfilEditor.h"

namespace
{

constexpr char16_t GlifoNovo = 0xE710;
constexpr char16_t GlifoArquivo = 0xEDE1;
constexpr char16_t GlifoInfo = 0xE946;
constexpr char16_t GlifoAutomatico = 0xE895;
constexpr char16_t GlifoAplicado = 0xE73E;
constexpr char16_t GlifoExcluir = 0xE74D;
constexpr char16_t GlifoDuplicar = 0xE8C8;
constexpr char16_t GlifoEditar = 0xE70F;

// Layout sizes in unscaled pixels; each is passed through Escalar before use, so they follow the
// page's scale.
constexpr int AlturaCartao = 206;
constexpr int LarguraMinimaCartao = 250;
constexpr int EspacoCartoes = 14;
constexpr int AlturaAcaoSalvar = 64;
constexpr int AlturaAvisoBandeja = 64;
constexpr int PaddingAvisoBandeja = 12;
/// The index the default card's buttons carry: no saved profile.
constexpr int IndicePadrao = -1;

// Wraps a single UTF-16 code unit as a one-character string for the icon font.
QString Glifo(char16_t ACodigo)
{
    return QString(QChar(ACodigo));
}

/// "Perfis do Talvane (*.json)", the filter of both file dialogs.
QString FiltroArquivo()
{
    return Traduzir(QStringLiteral("Perfis do Talvane")) + QStringLiteral(" (*.json)");
}

// what() is read as UTF-8 for the message boxes.
QString MensagemDe(const std::exception& AErro)
{
    return QString::fromUtf8(AErro.what());
}

// Icon-only button: no caption, so the tooltip carries its meaning; its width is 34 at the
// parent's scale, and the height stays as NovoBotao made it.
TUIBotao* NovoBotaoIcone(QWidget* APai, char16_t AGlifo, const QString& ADica, const char* ANome,
                         std::function<void()> AAoClicar)
{
    TUIBotao* botao = NovoBotao(APai, {}, ubSutil, std::move(AAoClicar), alDireita, Glifo(AGlifo));
    botao->setObjectName(QLatin1String(ANome));
    botao->setToolTip(ADica);
    botao->resize(Escalar(APai, 34), botao->height());
    return botao;
}

} // namespace

void TPaginaPerfis::Construir()
{
    FConteudo = CriarConteudo(this);
    CriarCabecalho(FConteudo, Traduzir(QStringLiteral("Perfis salvos")),
                   Traduzir(QStringLiteral("Guarde as configurações que você usa em cada lugar e troque com um clique.")));
    CriarBotoes();

    // The grid is created before the tray note, so the note, also top-aligned, comes below the
    // cards.
    FGrade = NovoPainel(FConteudo, alTopo, AlturaCartao);
    FGrade->setObjectName(QStringLiteral("gradePerfis"));
    // Grid resizes reach eventFilter, which re-places the cards at the new width.
    FGrade->installEventFilter(this);

    CriarAvisoBandeja(FConteudo);
    MontarCartoes();
}

void TPaginaPerfis::CriarBotoes()
{
    TUIBotao* novo = NovoBotao(AreaDireita(), Traduzir(QStringLiteral("Novo perfil")), ubPrimario, [this] { Novo(); },
                               alDireita, Glifo(GlifoNovo));
    novo->setObjectName(QStringLiteral("btnNovo"));
    DefinirMargens(novo, 10, 14, 0, 18);

    FMenuArquivo = new QMenu(this);
    FMenuArquivo->setObjectName(QStringLiteral("menuArquivo"));
    FMenuArquivo->addAction(Traduzir(QStringLiteral("Importar perfis de um arquivo…")), this, [this] { Importar(); })
        ->setObjectName(QStringLiteral("acaoImportar"));
    FMenuArquivo->addAction(Traduzir(QStringLiteral("Exportar perfis para um arquivo…")), this, [this] { Exportar(); })
        ->setObjectName(QStringLiteral("acaoExportar"));

    // The lambda opens the menu at the button's bottom-left corner: (0, height) in button
    // coordinates is mapped to the screen.
    FBtnArquivo = NovoBotao(
        AreaDireita(), Traduzir(QStringLiteral("Importar / Exportar")), ubNormal,
        [this] { FMenuArquivo->popup(FBtnArquivo->mapToGlobal(QPoint(0, FBtnArquivo->height()))); }, alDireita,
        Glifo(GlifoArquivo));
    FBtnArquivo->setObjectName(QStringLiteral("btnArquivo"));
    DefinirMargens(FBtnArquivo, 0, 14, 0, 18);
}

void TPaginaPerfis::CriarAvisoBandeja(QWidget* APai)
{
    FCardBandeja = NovoCard(APai, alTopo, AlturaAvisoBandeja, PaddingAvisoBandeja);
    FCardBandeja->setObjectName(QStringLiteral("cardBandeja"));
    DefinirMargens(FCardBandeja, 0, 16, 0, 0);
    TUIPainel* dentro = NovoPainel(FCardBandeja, alCliente, 0);
    NovoGlifo(dentro, Glifo(GlifoInfo), 16, CorAcento, alEsquerda, 24);

    FChkBandeja = new TUICaixa(dentro);
    FChkBandeja->setObjectName(QStringLiteral("chkBandeja"));
    FChkBandeja->DefinirCaption(Traduzir(QStringLiteral("Mostrar na bandeja")));
    // The box starts from the saved setting; clicking writes it back through MostrarNaBandeja.
    FChkBandeja->DefinirChecked(Contexto().Config.MostrarNaBandeja());
    FChkBandeja->resize(Escalar(this, 170), FChkBandeja->height());
    DefinirAlinhamento(FChkBandeja, alDireita);
    InserirNaOrdem(FChkBandeja, dentro);
    connect(FChkBandeja, &TUICaixa::OnClick, this, [this] { MostrarNaBandeja(); });

    FLblBandeja = NovoRotulo(dentro,
                             Traduzir(QStringLiteral("Os perfis também aparecem no ícone perto do relógio, "
                                                     "para trocar de rede sem abrir o app.")),
                             13, {}, CorTexto, alCliente);
    FLblBandeja->setObjectName(QStringLiteral("lblBandeja"));
    FLblBandeja->DefinirLayout(ltEsquerda | ltMeio | ltQuebra);
    DefinirMargens(FLblBandeja, 8, 0, 8, 0);
    // Label resizes reach eventFilter, which calls AjustarAvisoBandeja.
    FLblBandeja->installEventFilter(this);
}

// On a narrow page the note wraps to more lines than the card's usual height holds.
void TPaginaPerfis::AjustarAvisoBandeja()
{
    const int largura = FLblBandeja->width();
    // Before the first layout the label has no width, and no wrapped height can be computed.
    if (largura <= 0)
        return;
    // The height is the larger of the card's usual 64 and the wrapped text plus padding on both
    // sides plus 8. At scale 1, text of 51 px gives 51 + 24 + 8 = 83, so the card grows to 83.
    const int desejada = std::max(Escalar(this, AlturaAvisoBandeja),
                                  AlturaTextoQuebrado(FLblBandeja->font(), largura, FLblBandeja->Texto()) +
                                      2 * Escalar(this, PaddingAvisoBandeja) + Escalar(this, 8));
    // Resizing the card resizes the label and re-enters this method. Its width is unchanged, so
    // the same height comes out, and this check ends the loop.
    if (FCardBandeja->height() != desejada)
        FCardBandeja->resize(FCardBandeja->width(), desejada);
}

// ---------------------------------------------------------------------------------------
// Hooks

void TPaginaPerfis::AoMostrar()
{
    MontarCartoes();
}

void TPaginaPerfis::AoMudarAdaptador()
{
    MontarCartoes();
}

void TPaginaPerfis::AoMudarPerfis()
{
    MontarCartoes();
}

// ---------------------------------------------------------------------------------------
// Cards

void TPaginaPerfis::MontarCartoes()
{
    // A card's own button may be running this rebuild (apply, delete): the old cards go
    // once control is back in the event loop.
    for (TUICard* cartao : FCartoes)
    {
        // Hiding now makes the old cards vanish at once, though deleting them waits.
        cartao->hide();
        cartao->deleteLater();
    }
    FCartoes.clear();
    // FPerfis is emptied first, so if Listar throws, only the automatic and save cards appear.
    FPerfis.clear();
    if (Contexto().Perfis)
    {
        try
        {
            FPerfis = Contexto().Perfis->Listar();
        }
        catch (const std::exception& erro)
        {
            TViewMensagens::Erro(MensagemDe(erro));
        }
    }

    const TPerfil* emUso = Contexto().PerfilEmUso(FPerfis);
    for (int i = 0; i < static_cast<int>(FPerfis.size()); ++i)
    {
        const TPerfil& perfil = FPerfis[static_cast<std::size_t>(i)];
        // i is the index the card's buttons capture. It stays valid only until the next rebuild
        // replaces FPerfis.
        FCartoes.push_back(NovoCartaoPerfil(perfil, i, &perfil == emUso));
    }

    TPerfil automatico;
    automatico.Nome = Traduzir(QStringLiteral("Automático (DHCP)"));
    automatico.Config = TConfigIP::Automatica();
    const TAdaptador* atual = Contexto().Atual();
    FCartoes.push_back(
        NovoCartaoPerfil(automatico, IndicePadrao, !emUso && atual && atual->Config().Igual(automatico.Config)));
    // The save card always comes last, after the automatic card.
    FCartoes.push_back(NovoCartaoSalvarAtual());
    for (TUICard* cartao : FCartoes)
        cartao->show();
    DisporCartoes();
}

TUICard* TPaginaPerfis::NovoCartaoPerfil(const TPerfil& APerfil, int AIndice, bool AEmUso)
{
    // padrao marks the automatic card by its index. automatico follows the configuration's mode,
    // so a saved profile set to automatic also shows "Pelo roteador".
    const bool padrao = AIndice == IndicePadrao;
    const bool automatico = APerfil.Config.Modo == miAutomatico;

    auto* cartao = new TUICard(FGrade);
    cartao->setObjectName(padrao ? QStringLiteral("cartaoPadrao") : QStringLiteral("cartaoPerfil"));
    cartao->setProperty("indice", AIndice);
    DefinirPadding(cartao, 14, 12, 14, 12);
    // An in-use card gets a 2 px border in the success colour.
    if (AEmUso)
    {
        cartao->DefinirCorBorda(CorSucesso);
        cartao->DefinirEspessura(2);
    }

    TUIPainel* topo = NovoPainel(cartao, alTopo, 32);
    NovoGlifo(topo, padrao ? Glifo(GlifoAutomatico) : GlifoIcone(APerfil.Icone, automatico), 16, CorAcento,
              alEsquerda, 32)
        ->setObjectName(QStringLiteral("glifoPerfil"));
    // Only the in-use card or the default card gets a chip. When the default card is also in use,
    // the chip reads "Em uso".
    if (AEmUso || padrao)
    {
        auto* chip = new TUIChip(topo);
        chip->setObjectName(QStringLiteral("chipPerfil"));
        chip->DefinirComPonto(false);
        chip->DefinirCaption(AEmUso ? Traduzir(QStringLiteral("Em uso")) : Traduzir(QStringLiteral("Padrão")));
        chip->DefinirEstado(AEmUso ? ueOk : uePendente);
        chip->AjustarLargura();
        DefinirAlinhamento(chip, alDireita);
        DefinirMargens(chip, 4, 5, 0, 5);
        InserirNaOrdem(chip, topo);
    }
    TUIRotulo* nome = NovoRotulo(topo, APerfil.Nome, 15, efNegrito, CorTexto, alCliente);
    nome->setObjectName(QStringLiteral("lblNome"));
    nome->DefinirQuebra(false);
    nome->DefinirLayout(ltEsquerda | ltMeio | ltReticencias);

    auto* tabela = new TUITabela(cartao);
    tabela->setObjectName(QStringLiteral("tabelaPerfil"));
    tabela->DefinirComCabecalho(false);
    tabela->DefinirPrimeiraColunaCinza(true);
    tabela->DefinirAlturaLinha(24);
    tabela->DefinirColunas({QString(), QString()}, {80, 0});
    const TConfigIP& config = APerfil.Config;
    const QString peloRoteador = Traduzir(QStringLiteral("Pelo roteador"));
    const QString ip = automatico ? peloRoteador
                                  : QStringLiteral("%1/%2").arg(config.IP).arg(std::max(0, MascaraParaPrefixo(config.Mascara)));
    const QString roteador =
        automatico ? peloRoteador : config.Gateway.isEmpty() ? QStringLiteral("\u2014") : config.Gateway;
    tabela->Adicionar({Traduzir(QStringLiteral("IP")), ip});
    tabela->Adicionar({Traduzir(QStringLiteral("Roteador")), roteador});
    tabela->Adicionar({Traduzir(QStringLiteral("DNS")), Contexto().NomeDoDns(config)});
    DefinirAlinhamento(tabela, alTopo);
    DefinirMargens(tabela, 0, 6, 0, 0);
    InserirNaOrdem(tabela, cartao);
    tabela->Atualizar();

    TUIRotulo* uso = NovoRotulo(cartao,
                                padrao ? TraduzirDoSistema(QStringLiteral("Configuração padrão do sistema"),
                                                           QStringLiteral("Configuração padrão do Windows"))
                                       : TextoUltimoUso(APerfil.UltimoUso),
                                12, {}, CorTextoSecundario, alTopo);
    uso->setObjectName(QStringLiteral("lblUso"));
    DefinirMargens(uso, 0, 6, 0, 0);

    TUIPainel* base = NovoPainel(cartao, alBase, 32);
    // An in-use card gets a disabled "Aplicado" button with no action. Any other card gets a
    // primary "Aplicar" bound to its own index.
    TUIBotao* aplicar =
        AEmUso ? NovoBotao(base, Traduzir(QStringLiteral("Aplicado")), ubNormal, {}, alEsquerda, Glifo(GlifoAplicado))
               : NovoBotao(base, Traduzir(QStringLiteral("Aplicar")), ubPrimario, [this, AIndice] { Aplicar(AIndice); },
                           alEsquerda);
    aplicar->setObjectName(QStringLiteral("btnAplicar"));
    aplicar->setEnabled(!AEmUso);
    // Every card has its own button: the name says which profile it applies.
    if (!AEmUso)
        aplicar->setAccessibleName(Preencher(Traduzir(QStringLiteral("Aplicar %s")), {APerfil.Nome}));
    // The default card has no saved profile behind it, so it offers no delete, duplicate or edit.
    if (!padrao)
    {
        NovoBotaoIcone(base, GlifoExcluir, Preencher(Traduzir(QStringLiteral("Excluir %s")), {APerfil.Nome}),
                       "btnExcluir", [this, AIndice] { Excluir(AIndice); });
        NovoBotaoIcone(base, GlifoDuplicar, Preencher(Traduzir(QStringLiteral("Duplicar %s")), {APerfil.Nome}),
                       "btnDuplicar", [this, AIndice] { Editar(AIndice, true); });
        NovoBotaoIcone(base, GlifoEditar, Preencher(Traduzir(QStringLiteral("Editar %s")), {APerfil.Nome}),
                       "btnEditar", [this, AIndice] { Editar(AIndice, false); });
    }
    return cartao;
}

TUICard* TPaginaPerfis::NovoCartaoSalvarAtual()
{
    auto* cartao = new TUICard(FGrade);
    cartao->setObjectName(QStringLiteral("cartaoSalvarAtual"));
    cartao->DefinirColor(CorFundo);
    cartao->DefinirCorBorda(CorBordaControle);
    DefinirPadding(cartao, 10, 10, 10, 10);
    // DisporCartoes tells this card apart by this direct TUIAcao child.
    auto* acao = new TUIAcao(cartao);
    acao->setObjectName(QStringLiteral("acaoSalvarAtual"));
    acao->DefinirGlifo(Glifo(GlifoNovo));
    acao->DefinirTitulo(Traduzir(QStringLiteral("Salvar a configuração atual")));
    acao->DefinirDetalhe(Traduzir(QStringLiteral("Cria um perfil com o que está na placa agora")));
    connect(acao, &TUIAcao::OnClick, this, [this] { SalvarAtual(); });
    return cartao;
}

void TPaginaPerfis::DisporCartoes()
{
    // Without cards, DisporGrade is not called and the grid keeps its height.
    if (FCartoes.empty())
        return;
    const int espaco = Escalar(this, EspacoCartoes);
    const int altura = Escalar(this, AlturaCartao);
    // DisporGrade gives the column count, the card width and the grid's total height for that many
    // cards at that minimum width.
    const TGradeCartoes grade = DisporGrade(FGrade->width(), static_cast<int>(FCartoes.size()),
                                            Escalar(this, LarguraMinimaCartao), altura, espaco);
    for (int i = 0; i < static_cast<int>(FCartoes.size()); ++i)
    {
        TUICard* cartao = FCartoes[static_cast<std::size_t>(i)];
        // Cards fill row by row. With 3 columns at scale 1, card 4 sits in column 1 and row 1: x =
        // width + 14, y = 206 + 14 = 220.
        cartao->setGeometry((i % grade.Colunas) * (grade.Largura + espaco), (i / grade.Colunas) * (altura + espaco),
                            grade.Largura, altura);
        // The save card holds its action row alone, centred.
        if (auto* acao = cartao->findChild<TUIAcao*>(QString(), Qt::FindDirectChildrenOnly))
        {
            const int alturaAcao = Escalar(this, AlturaAcaoSalvar);
            // The action is centred vertically, at (206 − 64) / 2 = 71 at scale 1, and inset 12 on
            // each side.
            acao->setGeometry(Escalar(this, 12), (altura - alturaAcao) / 2, grade.Largura - Escalar(this, 24),
                              alturaAcao);
        }
    }
    // Resizing the grid fires another Resize event and re-enters this method. The width is
    // unchanged, so the same height comes out and this check ends the loop.
    if (FGrade->height() != grade.Altura)
        FGrade->resize(FGrade->width(), grade.Altura);
}

bool TPaginaPerfis::eventFilter(QObject* AObjeto, QEvent* AEvento)
{
    if (AObjeto == FGrade && AEvento->type() == QEvent::Resize)
        DisporCartoes();
    else if (AObjeto == FLblBandeja && AEvento->type() == QEvent::Resize)
        AjustarAvisoBandeja();
    // Events are only observed, never consumed.
    return TPagina::eventFilter(AObjeto, AEvento);
}

// ---------------------------------------------------------------------------------------
// Commands

const TPerfil* TPaginaPerfis::PerfilDoIndice(int AIndice) const
{
    // This rejects the default card's -1 and any index past the end of FPerfis.
    if (AIndice < 0 || AIndice >= static_cast<int>(FPerfis.size()))
        return nullptr;
    return &FPerfis[static_cast<std::size_t>(AIndice)];
}

void TPaginaPerfis::Aplicar(int AIndice)
{
    if (AIndice == IndicePadrao)
    {
        // The system's default: nothing is saved or marked as used.
        Contexto().Aplicar(TConfigIP::Automatica(), {}, false);
        return;
    }
    const TPerfil* perfil = PerfilDoIndice(AIndice);
    if (!perfil)
        return;
    try
    {
        // A failure is shown, and the cards are left as they were.
        Contexto().AplicarPerfil(*perfil);
    }
    catch (const std::exception& erro)
    {
        TViewMensagens::Erro(MensagemDe(erro));
    }
}

void TPaginaPerfis::Novo()
{
    // A null profile makes the dialog create a new one. The change is announced only when the
    // dialog reports success.
    if (Contexto().Perfis && TFPerfilEditor::Editar(window(), Contexto(), nullptr, false))
        Contexto().PerfisMudaram();
}

void TPaginaPerfis::Editar(int AIndice, bool ADuplicar)
{
    const TPerfil* perfil = PerfilDoIndice(AIndice);
    if (!perfil || !Contexto().Perfis)
        return;
    // The dialog works on its own copy: the cards may be rebuilt meanwhile.
    const TPerfil copia = *perfil;
    // ADuplicar passes through, so the same call either edits the profile or saves a copy under a
    // new name.
    if (TFPerfilEditor::Editar(window(), Contexto(), &copia, ADuplicar))
        Contexto().PerfisMudaram();
}

void TPaginaPerfis::Excluir(int AIndice)
{
    const TPerfil* perfil = PerfilDoIndice(AIndice);
    if (!perfil || !Contexto().Perfis)
        return;
    // The name is copied because perfil points into FPerfis, which any rebuild clears.
    const QString nome = perfil->Nome;
    if (!TViewMensagens::Pergunta(Preencher(
            Traduzir(QStringLiteral("Excluir o perfil \"%s\"? Isso não muda a configuração da placa.")), {nome})))
        return;
    try
    {
        // The profile is deleted by name, not by index.
        Contexto().Perfis->Excluir(nome);
    }
    catch (const std::exception& erro)
    {
        TViewMensagens::Erro(MensagemDe(erro));
    }
    // This runs even after a failed deletion, so the cards show what really remains.
    Contexto().PerfisMudaram();
}

void TPaginaPerfis::SalvarAtual()
{
    SalvarAtualComoPerfil(Traduzir(QStringLiteral("Salvar a configuração atual")));
}

void TPaginaPerfis::Importar()
{
    if (!Contexto().Perfis)
        return;
    const QString arquivo =
        QFileDialog::getOpenFileName(window(), Traduzir(QStringLiteral("Importar perfis de um arquivo…")), {},
                                     FiltroArquivo());
    // An empty path means the dialog was cancelled.
    if (arquivo.isEmpty())
        return;
    int quantos = 0;
    try
    {
        quantos = Contexto().Perfis->Importar(arquivo);
    }
    catch (const std::exception& erro)
    {
        // Profiles stored before a failure stay, each being stored by itself: show them.
        Contexto().PerfisMudaram();
        TViewMensagens::Erro(MensagemDe(erro));
        return;
    }
    Contexto().PerfisMudaram();
    // The message carries the count that Importar returned.
    TViewMensagens::Sucesso(Preencher(Traduzir(QStringLiteral("%d perfil(is) importado(s).")), {QString::number(quantos)}));
}

void TPaginaPerfis::Exportar()
{
    if (!Contexto().Perfis)
        return;
    // A dialog object, not the static call, so that a suffix and a suggested file name can be set.
    QFileDialog dialogo(window(), Traduzir(QStringLiteral("Exportar perfis para um arquivo…")), {}, FiltroArquivo());
    dialogo.setObjectName(QStringLiteral("dialogoExportar"));
    dialogo.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without an extension gets ".json".
    dialogo.setDefaultSuffix(QStringLiteral("json"));
    dialogo.selectFile(QStringLiteral("perfis-talvane.json"));
    // An accepted dialog with no selected file is treated like a cancel.
    if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty())
        return;
    const QString arquivo = dialogo.selectedFiles().constFirst();
    try
    {
        Contexto().Perfis->Exportar(arquivo);
    }
    catch (const std::exception& erro)
    {
        TViewMensagens::Erro(MensagemDe(erro));
        return;
    }
    TViewMensagens::Sucesso(Traduzir(QStringLiteral("Perfis exportados.")));
}

void TPaginaPerfis::MostrarNaBandeja()
{
    TConfiguracoes& config = Contexto().Config;
    // The setting is saved at once, before the profile change is announced.
    config.DefinirMostrarNaBandeja(FChkBandeja->Checked());
    config.Salvar();
    Contexto().PerfisMudaram();
}
