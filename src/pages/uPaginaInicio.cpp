/*
 * Builds the overview page: a health card and a configuration card side by side, four action tiles
 * and a public address card, all drawn from state the page keeps. Testar runs VerificarConexao
 * over four steps and stores each result in FResultados as it arrives, redrawing each time;
 * DesenharSaude turns those results into three rows and a verdict from VereditoSaude. The public
 * address is looked up once on a worker through FConsultaIP; ConcluirIPPublico stores it, and
 * DesenharIPPublico shows it or a mask depending on a saved setting. An event filter passes
 * resizes of the card row and the action row to DisporCards and DisporAcoes, which lay them out by
 * hand.
 */
#include "pages/uPaginaInicio.h"

#include <algorithm>
#include <memory>
#include <utility>

#include <QEvent>
#include <QLayout>
#include <QStringList>

#include "base/uRelogio.h"
#include "base/uTraducao.h"
#include "kit/uMensagens.h"
#include "kit/uUIKit.h"
#include "probes/uNetTools.h"

namespace
{

// Glyph code points, turned into one-character strings by Glifo.
constexpr char16_t GlifoOk = 0xE73E;
constexpr char16_t GlifoAviso = 0xE7BA;
constexpr char16_t GlifoFalha = 0xE711;
constexpr char16_t GlifoAtualizar = 0xE72C;
constexpr char16_t GlifoSalvar = 0xE74E;
constexpr char16_t GlifoPerfis = 0xE728;
constexpr char16_t GlifoDns = 0xE774;
constexpr char16_t GlifoDesfazer = 0xE7A7;
constexpr char16_t GlifoVelocidade = 0xEC4A;

// Layout sizes; the layout methods pass them through Escalar before comparing them with widget
// widths.
constexpr int AlturaLinhaCards = 262;
constexpr int AlturaTopoSaude = 48;
constexpr int MargemTituloSaude = 2;
constexpr int EspacoIconeSaude = 8;
constexpr int PaddingCard = 16;
constexpr int EspacoEntreCards = 16;
constexpr int LarguraQuatroColunas = 960;
constexpr int VaoAcoes = 12;
constexpr int AlturaAcao = 56;
// At most this many profile names appear in the first action tile.
constexpr int PerfisNoDetalhe = 3;

// Text for an empty value, for a value still loading, and the mask shown in place of a hidden
// public address.
const QString Vazio = QStringLiteral("—");
const QString Carregando = QStringLiteral("…");
const QString IPOculto = QStringLiteral("•••.•••.•••.•••");

QString Glifo(char16_t ACodigo)
{
    return QString(QChar(ACodigo));
}

/// Resizes a docked control and re-docks its siblings, also while the page is still hidden
/// (a hidden control's resize reaches its parent's layout only once it is shown).
void Redimensionar(QWidget* AControle, int ALargura, int AAltura)
{
    // An unchanged size returns early, so calls made from resize events do not invalidate the
    // parent's layout each time.
    if (AControle->size() == QSize(ALargura, AAltura))
        return;
    AControle->resize(ALargura, AAltura);
    if (QLayout* layout = AControle->parentWidget()->layout())
        layout->invalidate();
}

QString OuTraco(const QString& ATexto)
{
    return ATexto.isEmpty() ? Vazio : ATexto;
}

// Any state other than ok, warning or failure, such as pending or running, gets the GlifoAtualizar
// glyph.
QString GlifoDoVeredito(TUIEstado AEstado)
{
    switch (AEstado)
    {
    case ueOk:
        return Glifo(GlifoOk);
    case ueAviso:
        return Glifo(GlifoAviso);
    case ueFalha:
        return Glifo(GlifoFalha);
    default:
        return Glifo(GlifoAtualizar);
    }
}

/// "City, Region, Country · Provedor ISP", leaving out what the service did not say.
QString LinhaLocal(const TIPInfo& AInfo)
{
    QStringList lugar;
    // Empty parts are dropped. Example: an empty city, region R and country C give "R, C", and
    // with ISP P the line becomes "R, C · Provedor P" with the word translated.
    for (const QString& parte : {AInfo.city, AInfo.regionName, AInfo.country})
        if (!parte.isEmpty())
            lugar << parte;
    QStringList linha;
    if (!lugar.isEmpty())
        linha << lugar.join(QStringLiteral(", "));
    if (!AInfo.Isp.isEmpty())
        linha << Preencher(Traduzir(QStringLiteral("Provedor %s")), {AInfo.Isp});
    return linha.join(QStringLiteral(" · "));
}

} // namespace

// The lookup defaults to TMyIP::GetInfo, and the results start from ResultadosIniciais in the
// pending state, so the first draw shows no outcome.
TPaginaInicio::TPaginaInicio(TContexto& AContexto, QWidget* APai)
    : TPagina(AContexto, APai)
    , FConsultaIP(&TMyIP::GetInfo)
    , FResultados(ResultadosIniciais(uePendente))
{
}

// Each Desenhar method returns early while its widgets are missing, so these calls, made after
// every widget exists, give the page its first content.
void TPaginaInicio::Construir()
{
    TUIPainel* conteudo = CriarConteudo(this);
    CriarCabecalho(conteudo, Traduzir(QStringLiteral("Visão geral")),
                   Traduzir(QStringLiteral("Como a sua conexão está agora e o que você pode fazer.")));
    CriarLinhaCards(conteudo);
    CriarTituloSecao(conteudo, Traduzir(QStringLiteral("Ações rápidas")));
    CriarAcoes(conteudo);
    CriarIPPublico(conteudo);

    DesenharSaude();
    DesenharConfig();
    DesenharDetalhePerfis();
    DesenharIPPublico();
}

void TPaginaInicio::CriarLinhaCards(QWidget* AConteudo)
{
    FLinhaCards = NovoPainel(AConteudo, alTopo, AlturaLinhaCards);
    FLinhaCards->setObjectName(QStringLiteral("linhaCards"));
    CriarCardSaude(FLinhaCards);
    CriarCardConfig(FLinhaCards);
    // The row may already have its width: lay it out now, and again on every resize.
    DisporCards();
    FLinhaCards->installEventFilter(this);
}

void TPaginaInicio::CriarCardSaude(QWidget* ALinha)
{
    // Starts with width 0; DisporCards sets it to half the row.
    FCardSaude = NovoCard(ALinha, alEsquerda, 0, PaddingCard);
    FCardSaude->setObjectName(QStringLiteral("cardSaude"));
    DefinirMargens(FCardSaude, 0, 0, EspacoEntreCards, 0);

    FTopoSaude = NovoPainel(FCardSaude, alTopo, AlturaTopoSaude);
    FTopoSaude->setObjectName(QStringLiteral("topoSaude"));
    // Starts with the pending color; DesenharSaude later sets glyph and color from the verdict.
    FIconeSaude = NovoGlifo(FTopoSaude, {}, 22, CorEstado(uePendente), alEsquerda, 40);
    FIconeSaude->setObjectName(QStringLiteral("iconeSaude"));
    TUIPainel* textos = NovoPainel(FTopoSaude, alCliente, 0);
    DefinirMargens(textos, EspacoIconeSaude, 0, 0, 0);
    // The verdict is what the user must read: it wraps instead of being cut.
    FLblSaude = NovoRotulo(textos, {}, 16, efNegrito, CorTexto, alTopo);
    FLblSaude->setObjectName(QStringLiteral("lblSaude"));
    FLblSaude->DefinirQuebra(true);
    FLblSaude->DefinirLayout(ltEsquerda | ltTopo);
    DefinirMargens(FLblSaude, 0, MargemTituloSaude, 0, 0);
    FLblSaudeSub = NovoRotulo(textos, {}, 12, {}, CorTextoSecundario, alTopo);
    FLblSaudeSub->setObjectName(QStringLiteral("lblSaudeSub"));

    // A new card width can change how many lines the verdict wraps to, so the strip's height is
    // recomputed.
    connect(FCardSaude, &TUICard::OnResize, this, [this] { AjustarTopoSaude(); });

    FListaSaude = new TUIListaResultados(FCardSaude);
    FListaSaude->setObjectName(QStringLiteral("listaSaude"));
    FListaSaude->DefinirAlturaItem(34);
    DefinirAlinhamento(FListaSaude, alTopo);
    InserirNaOrdem(FListaSaude, FCardSaude);
    DefinirMargens(FListaSaude, 0, 8, 0, 4);

    TUIPainel* base = NovoPainel(FCardSaude, alBase, 32);
    FBtnTestar = NovoBotao(base, Traduzir(QStringLiteral("Testar de novo")), ubNormal, [this] { Testar(); },
                           alEsquerda, Glifo(GlifoAtualizar));
    FBtnTestar->setObjectName(QStringLiteral("btnTestar"));
    FBtnVerDiagnostico = NovoBotao(base, Traduzir(QStringLiteral("Ver diagnóstico")), ubLink,
                                   [this] { Contexto().Diagnosticar(); }, alEsquerda);
    FBtnVerDiagnostico->setObjectName(QStringLiteral("btnVerDiagnostico"));
    DefinirMargens(FBtnVerDiagnostico, 8, 0, 0, 0);
}

void TPaginaInicio::CriarCardConfig(QWidget* ALinha)
{
    // Fills whatever width the health card leaves in the row.
    FCardConfig = NovoCard(ALinha, alCliente, 0, PaddingCard);
    FCardConfig->setObjectName(QStringLiteral("cardConfig"));

    TUIPainel* topo = NovoPainel(FCardConfig, alTopo, 28);
    FChipModo = new TUIChip(topo);
    FChipModo->setObjectName(QStringLiteral("chipModo"));
    FChipModo->DefinirEstado(ueInfo);
    FChipModo->DefinirComPonto(false);
    DefinirAlinhamento(FChipModo, alDireita);
    InserirNaOrdem(FChipModo, topo);
    DefinirMargens(FChipModo, 8, 2, 0, 2);
    TUIRotulo* titulo = NovoRotulo(topo, Traduzir(QStringLiteral("Configuração atual")), 16, efNegrito, CorTexto,
                                   alCliente);
    titulo->DefinirQuebra(false);
    titulo->DefinirLayout(ltEsquerda | ltMeio | ltReticencias);

    FTabelaConfig = new TUITabela(FCardConfig);
    FTabelaConfig->setObjectName(QStringLiteral("tabelaConfig"));
    FTabelaConfig->DefinirComCabecalho(false);
    FTabelaConfig->DefinirPrimeiraColunaCinza(true);
    FTabelaConfig->DefinirAlturaLinha(29);
    FTabelaConfig->DefinirColunas({QString(), QString()}, {150, 0});
    DefinirAlinhamento(FTabelaConfig, alTopo);
    InserirNaOrdem(FTabelaConfig, FCardConfig);
    DefinirMargens(FTabelaConfig, 0, 8, 0, 0);

    TUIPainel* base = NovoPainel(FCardConfig, alBase, 32);
    FBtnAlterar = NovoBotao(base, Traduzir(QStringLiteral("Alterar configuração")), ubPrimario,
                            [this] { Contexto().Navegar(pgConfigIP); }, alEsquerda);
    FBtnAlterar->setObjectName(QStringLiteral("btnAlterarConfig"));
    FBtnSalvarPerfil = NovoBotao(base, Traduzir(QStringLiteral("Salvar como perfil")), ubNormal,
                                 [this] { SalvarComoPerfil(); }, alEsquerda, Glifo(GlifoSalvar));
    FBtnSalvarPerfil->setObjectName(QStringLiteral("btnSalvarPerfil"));
    // The full caption is kept in the tooltip so DisporCards can restore it after it has been
    // dropped on a narrow row.
    FBtnSalvarPerfil->setToolTip(FBtnSalvarPerfil->Caption());
    DefinirMargens(FBtnSalvarPerfil, 8, 0, 0, 0);
}

void TPaginaInicio::CriarAcoes(QWidget* AConteudo)
{
    FLinhaAcoes = NovoPainel(AConteudo, alTopo, AlturaAcao);
    FLinhaAcoes->setObjectName(QStringLiteral("linhaAcoes"));

    // Each tile's object name, glyph, title, detail and click action; the profiles tile's detail
    // is empty here and filled by DesenharDetalhePerfis.
    struct TDefinicao
    {
        const char* Nome;
        char16_t Glifo;
        QString Titulo;
        QString Detalhe;
        std::function<void()> AoClicar;
    };
    const std::array<TDefinicao, 4> definicoes{{
        {"acaoPerfis", GlifoPerfis, Traduzir(QStringLiteral("Aplicar um perfil salvo")), {},
         [this] { Contexto().Navegar(pgPerfis); }},
        {"acaoDns", GlifoDns, Traduzir(QStringLiteral("Trocar o servidor DNS")),
         Traduzir(QStringLiteral("Navegação mais rápida ou com filtro")), [this] { Contexto().Navegar(pgDns); }},
        {"acaoAutomatico", GlifoDesfazer, Traduzir(QStringLiteral("Voltar para IP automático")),
         Traduzir(QStringLiteral("Desfaz IP fixo e DNS manual")), [this] { VoltarParaAutomatico(); }},
        {"acaoVelocidade", GlifoVelocidade, Traduzir(QStringLiteral("Medir a velocidade")),
         Traduzir(QStringLiteral("Download, upload e latência")), [this] { Contexto().MedirVelocidade(); }},
    }};
    for (std::size_t i = 0; i < definicoes.size(); ++i)
    {
        const TDefinicao& definicao = definicoes[i];
        auto* acao = new TUIAcao(FLinhaAcoes);
        acao->setObjectName(QLatin1String(definicao.Nome));
        // Initial size only; DisporAcoes sets the real geometry.
        acao->resize(180, AlturaAcao);
        acao->DefinirGlifo(Glifo(definicao.Glifo));
        acao->DefinirTitulo(definicao.Titulo);
        acao->DefinirDetalhe(definicao.Detalhe);
        connect(acao, &TUIAcao::OnClick, this, definicao.AoClicar);
        InserirNaOrdem(acao, FLinhaAcoes);
        // Filled in order, so FAcoes[0] is the profiles tile, which DesenharDetalhePerfis also
        // uses as the sign that the tiles exist.
        FAcoes[i] = acao;
    }
    // Laid out now in case the row already has its width, and again on each resize through the
    // event filter.
    DisporAcoes();
    FLinhaAcoes->installEventFilter(this);
}

void TPaginaInicio::CriarIPPublico(QWidget* AConteudo)
{
    TUICard* card = NovoCard(AConteudo, alTopo, 56, 12);
    card->setObjectName(QStringLiteral("cardIPPublico"));
    DefinirMargens(card, 0, 16, 0, 0);

    TUIRotulo* rotulo = NovoRotulo(card, Traduzir(QStringLiteral("IP público")), 13, {}, CorTextoSecundario,
                                   alEsquerda);
    rotulo->DefinirLayout(ltEsquerda | ltMeio);
    DefinirMargens(rotulo, 4, 0, 12, 0);
    // Shows the loading mark until DesenharIPPublico has an answer.
    FLblIPPublico = NovoRotulo(card, Carregando, 15, efNegrito, CorTexto, alEsquerda);
    FLblIPPublico->setObjectName(QStringLiteral("lblIPPublico"));
    FLblIPPublico->DefinirLayout(ltEsquerda | ltMeio);
    FBtnOcultar = NovoBotao(card, Traduzir(QStringLiteral("Ocultar")), ubLink, [this] { AlternarIPPublico(); },
                            alDireita);
    FBtnOcultar->setObjectName(QStringLiteral("btnOcultar"));
    FLblLocal = NovoRotulo(card, {}, 13, {}, CorTextoSecundario, alCliente);
    FLblLocal->setObjectName(QStringLiteral("lblLocal"));
    FLblLocal->DefinirQuebra(false);
    FLblLocal->DefinirLayout(ltEsquerda | ltMeio | ltReticencias);
    DefinirMargens(FLblLocal, 8, 0, 8, 0);
}

bool TPaginaInicio::eventFilter(QObject* AObjeto, QEvent* AEvento)
{
    // Only resizes of the two rows are handled here; every event still reaches the base filter.
    if (AEvento->type() == QEvent::Resize)
    {
        if (AObjeto == FLinhaCards)
            DisporCards();
        else if (AObjeto == FLinhaAcoes)
            DisporAcoes();
    }
    return TPagina::eventFilter(AObjeto, AEvento);
}

// The health card takes half the row, the configuration card the rest.
void TPaginaInicio::DisporCards()
{
    // Example: a 1000-wide row with a scaled gap of 16 gives (1000 - 16) / 2 = 492 for the health
    // card.
    const int metade = (FLinhaCards->width() - Escalar(this, EspacoEntreCards)) / 2;
    Redimensionar(FCardSaude, metade, FCardSaude->height());

    // On a narrow window (or in a language with longer words) both buttons of the
    // configuration card do not fit: "Salvar como perfil" keeps only its glyph.
    const int largura =
        FLinhaCards->width() - metade - Escalar(this, EspacoEntreCards) - 2 * Escalar(this, PaddingCard);
    // The caption is restored first so the ideal widths always compare the full text, which lets
    // the caption return when the row widens again.
    FBtnSalvarPerfil->DefinirCaption(FBtnSalvarPerfil->toolTip());
    // The 8 matches the left margin given to the save button.
    if (FBtnAlterar->LarguraIdeal() + Escalar(this, 8) + FBtnSalvarPerfil->LarguraIdeal() > largura)
        FBtnSalvarPerfil->DefinirCaption({});
    // The button then takes its ideal width, with or without the caption.
    Redimensionar(FBtnSalvarPerfil, FBtnSalvarPerfil->LarguraIdeal(), FBtnSalvarPerfil->height());
}

// Four tiles in a row on a wide page, two by two on a narrow one.
void TPaginaInicio::DisporAcoes()
{
    // Example with Escalar leaving values unchanged: width 1000 is at least 960, giving 4 columns,
    // 1 row and tiles of (1000 - 36) / 4 = 241; width 700 gives 2 columns, 2 rows and tiles of
    // (700 - 12) / 2 = 344.
    const int largura = FLinhaAcoes->contentsRect().width();
    const int colunas = largura >= Escalar(this, LarguraQuatroColunas) ? 4 : 2;
    // Rounds up, so 4 tiles in 2 columns need 2 rows.
    const int linhas = (static_cast<int>(FAcoes.size()) + colunas - 1) / colunas;
    const int vao = Escalar(this, VaoAcoes);
    const int altura = Escalar(this, AlturaAcao);
    const int larguraAcao = (largura - vao * (colunas - 1)) / colunas;
    for (std::size_t i = 0; i < FAcoes.size(); ++i)
    {
        const int coluna = static_cast<int>(i) % colunas;
        const int linha = static_cast<int>(i) / colunas;
        FAcoes[i]->setGeometry(coluna * (larguraAcao + vao), linha * (altura + vao), larguraAcao, altura);
    }
    // The row's height fits the tiles and the gaps between them, e.g. 56 for one row and 2 * 56 +
    // 12 = 124 for two.
    Redimensionar(FLinhaAcoes, FLinhaAcoes->width(), altura * linhas + vao * (linhas - 1));
}

void TPaginaInicio::AoMostrar()
{
    // The address is looked up only once; later shows reuse the answer.
    if (!FIPCarregado)
        CarregarIPPublico();
    // A running check is only redrawn, and a recent one, as judged by TesteRecente from
    // FUltimoTeste and now, is kept; otherwise a new check starts.
    if (FTestando || TesteRecente(FUltimoTeste, Relogio()->Agora()))
        DesenharSaude();
    else
        Testar();
}

void TPaginaInicio::AoMudarAdaptador()
{
    // A visible page tests the new adapter at once; a hidden one only redraws, leaving AoMostrar
    // to decide when it is shown.
    DesenharConfig();
    if (isVisible())
        Testar();
    else
        DesenharSaude();
}

void TPaginaInicio::AoMudarPerfis()
{
    DesenharDetalhePerfis();
}

void TPaginaInicio::Testar()
{
    const TAdaptador* adaptador = Contexto().Atual();
    // Without an adapter, or while a check is running, it only redraws, so a second click cannot
    // start an overlapping check.
    if (!adaptador || FTestando)
    {
        DesenharSaude();
        return;
    }
    FTestando = true;
    // Results reset to the running state so every row shows progress until its answer arrives.
    FResultados = ResultadosIniciais(ueExecutando);
    DesenharSaude();
    // Checks the adapter, router, first DNS and internet steps under the page's token; the first
    // function runs when the whole check ends, the second once for each step's result.
    VerificarConexao(
        Token(), *adaptador, {etPlaca, etRoteador, etDns1, etInternet},
        [this] {
            FTestando = false;
            // Read by TesteRecente in AoMostrar and by VereditoSaude.
            FUltimoTeste = Relogio()->Agora();
            DesenharSaude();
        },
        [this](const TResultadoEtapa& AResultado) {
            // Indexed by step, so each answer replaces that step's earlier state.
            FResultados[AResultado.Etapa] = AResultado;
            DesenharSaude();
        });
}

void TPaginaInicio::DesenharSaude()
{
    if (!FListaSaude)
        return;
    FListaSaude->Limpar();
    // Only router, DNS and internet get rows; the adapter step is tested but has no row here.
    const std::array<std::pair<TEtapa, QString>, 3> linhas{{
        {etRoteador, Traduzir(QStringLiteral("Roteador"))},
        {etDns1, Traduzir(QStringLiteral("DNS"))},
        {etInternet, Traduzir(QStringLiteral("Internet"))},
    }};
    for (const auto& [etapa, titulo] : linhas)
    {
        const TResultadoEtapa& resultado = FResultados[etapa];
        FListaSaude->Adicionar(resultado.Estado, titulo, {}, ValorDaEtapa(resultado));
    }
    FListaSaude->Atualizar();

    const bool temAdaptador = Contexto().Atual() != nullptr;
    // The verdict depends on whether there is an adapter, whether a check is running, when the
    // last one ended and the step results.
    const TVereditoSaude veredito = VereditoSaude(temAdaptador, FTestando, FUltimoTeste, FResultados);
    FLblSaude->DefinirTexto(veredito.Titulo);
    FLblSaudeSub->DefinirTexto(veredito.Subtitulo);
    // The new title may wrap differently, so the strip's height is adjusted.
    AjustarTopoSaude();
    FIconeSaude->DefinirGlifo(GlifoDoVeredito(veredito.Estado));
    FIconeSaude->DefinirCor(CorEstado(veredito.Estado));
    // Nothing to open without the main window.
    FBtnVerDiagnostico->setVisible(veredito.Testado && veredito.Estado != ueOk && Contexto().TemJanela());
    // Enabled under the same conditions that Testar requires to start a check.
    FBtnTestar->setEnabled(temAdaptador && !FTestando);
}

// The verdict's strip keeps its height unless a wrapped title needs more.
void TPaginaInicio::AjustarTopoSaude()
{
    // Width left for the texts beside the icon; a zero or negative width, as before the first
    // layout, leaves the strip unchanged.
    const int largura = FTopoSaude->width() - FIconeSaude->width() - Escalar(this, EspacoIconeSaude);
    if (largura <= 0)
        return;
    // Example at scale 1: a two-line title of height 44 and a subtitle of 16 give 2 + 44 + 16 =
    // 62, which is above 48, so the strip grows to 62; a short title keeps it at 48.
    const int textos = Escalar(this, MargemTituloSaude) + FLblSaude->heightForWidth(largura) +
                       FLblSaudeSub->heightForWidth(largura);
    Redimensionar(FTopoSaude, FTopoSaude->width(), std::max(Escalar(this, AlturaTopoSaude), textos));
}

void TPaginaInicio::DesenharConfig()
{
    if (!FTabelaConfig)
        return;
    FTabelaConfig->Limpar();
    const TAdaptador* adaptador = Contexto().Atual();
    if (!adaptador)
    {
        // Without an adapter the chip shows the dash and the table a single row.
        FChipModo->DefinirCaption(Vazio);
        FTabelaConfig->Adicionar({Traduzir(QStringLiteral("Placa de rede")),
                                  Traduzir(QStringLiteral("nenhuma encontrada"))});
    }
    else
    {
        const TConfigIP config = adaptador->Config();
        FChipModo->DefinirCaption(adaptador->DhcpHabilitado ? Traduzir(QStringLiteral("Automático (DHCP)"))
                                                            : Traduzir(QStringLiteral("Manual (IP fixo)")));
        // The mask is shown with its prefix, e.g. mask M with prefix 24 gives "M (/24)"; a prefix
        // of 0 or less shows the dash.
        const QString mascara = adaptador->Prefixo > 0
                                    ? QStringLiteral("%1 (/%2)").arg(adaptador->Mascara()).arg(adaptador->Prefixo)
                                    : Vazio;
        QString dns = adaptador->DnsTexto();
        // A non-empty DNS text gets a suffix: "from the router" when the configuration marks DNS
        // as automatic, otherwise the catalogue name of the service whose address equals Dns1, if
        // there is one.
        if (!dns.isEmpty() && config.DnsAutomatico)
            dns += QStringLiteral(" ") + Traduzir(QStringLiteral("(do roteador)"));
        else if (const TDns* provedor = Contexto().ListaDns.PorIP(config.Dns1); !dns.isEmpty() && provedor)
            dns += QStringLiteral(" (") + provedor->Name + QStringLiteral(")");

        FTabelaConfig->Adicionar({Traduzir(QStringLiteral("Endereço IP")), OuTraco(adaptador->IP())});
        FTabelaConfig->Adicionar({Traduzir(QStringLiteral("Máscara")), mascara});
        FTabelaConfig->Adicionar({Traduzir(QStringLiteral("Roteador (gateway)")), OuTraco(adaptador->Gateway)});
        FTabelaConfig->Adicionar({Traduzir(QStringLiteral("DNS")), OuTraco(dns)});
        FTabelaConfig->Adicionar({Traduzir(QStringLiteral("MAC da placa")), OuTraco(adaptador->MAC)});
    }
    // The chip's width follows its new caption in both branches.
    FChipModo->AjustarLargura();
    FTabelaConfig->Atualizar();
}

void TPaginaInicio::DesenharDetalhePerfis()
{
    if (!FAcoes[0])
        return;
    QStringList nomes;
    // Without a profile store the tile shows the "no profile saved" text.
    if (Contexto().Perfis)
    {
        // Listed most recently used first.
        for (const TPerfil& perfil : Contexto().Perfis->Listar())
        {
            // Stops after PerfisNoDetalhe names, so five profiles list only the first three,
            // joined by commas.
            if (nomes.size() == PerfisNoDetalhe)
                break;
            nomes << perfil.Nome;
        }
    }
    FAcoes[0]->DefinirDetalhe(nomes.isEmpty() ? Traduzir(QStringLiteral("Nenhum perfil salvo ainda"))
                                              : nomes.join(QStringLiteral(", ")));
}

void TPaginaInicio::CarregarIPPublico()
{
    // Set before the lookup so AoMostrar does not start another; drawing now shows the loading
    // mark.
    FIPCarregado = true;
    DesenharIPPublico();
    // The result and the success flag are shared by both functions given to EmSegundoPlano. The
    // lookup is captured as a copy, so a later DefinirConsultaIPPublico does not affect this run,
    // and an empty lookup counts as a failure.
    auto info = std::make_shared<TIPInfo>();
    auto obteve = std::make_shared<bool>(false);
    EmSegundoPlano(
        Token(), [consulta = FConsultaIP, info, obteve] { *obteve = consulta && consulta(*info); },
        [this, info, obteve] { ConcluirIPPublico(*obteve, *info); });
}

void TPaginaInicio::ConcluirIPPublico(bool AObteve, const TIPInfo& AInfo)
{
    // On failure the address is cleared so the label shows the dash, and the location line says
    // there is no internet connection.
    FIPConcluido = true;
    if (AObteve)
    {
        FIPPublico = AInfo.IPAddress;
        FLocalPublico = LinhaLocal(AInfo);
    }
    else
    {
        FIPPublico.clear();
        FLocalPublico = Traduzir(QStringLiteral("Sem conexão de internet"));
    }
    DesenharIPPublico();
}

void TPaginaInicio::DesenharIPPublico()
{
    if (!FLblIPPublico)
        return;
    // The saved setting chooses between the address and the mask, and the location is hidden along
    // with the address; while loading, the label shows the loading mark whatever the setting.
    const bool mostrar = !Contexto().Config.OcultarIPPublico();
    if (!FIPConcluido)
        FLblIPPublico->DefinirTexto(Carregando);
    else if (FIPPublico.isEmpty())
        FLblIPPublico->DefinirTexto(Vazio);
    else
        FLblIPPublico->DefinirTexto(mostrar ? FIPPublico : IPOculto);
    FLblLocal->DefinirTexto(mostrar ? FLocalPublico : QString());
    FBtnOcultar->DefinirCaption(mostrar ? Traduzir(QStringLiteral("Ocultar")) : Traduzir(QStringLiteral("Mostrar")));
    FBtnOcultar->AjustarLargura();
}

void TPaginaInicio::AlternarIPPublico()
{
    TConfiguracoes& config = Contexto().Config;
    // The toggled setting is saved right away, then the card is redrawn with the new caption.
    config.DefinirOcultarIPPublico(!config.OcultarIPPublico());
    config.Salvar();
    DesenharIPPublico();
}

void TPaginaInicio::VoltarParaAutomatico()
{
    // Without the wizard nothing could be applied: asking would promise a change.
    if (!Contexto().TemJanela() || !Contexto().Atual())
        return;
    // Asks first; only a yes applies TConfigIP::Automatica through the context.
    if (TViewMensagens::Pergunta(Traduzir(QStringLiteral("Voltar a placa para IP e DNS automáticos (DHCP)?"))))
        Contexto().Aplicar(TConfigIP::Automatica(), QString(), false);
}

void TPaginaInicio::SalvarComoPerfil()
{
    // An empty name means nothing was saved, so no message is shown.
    const QString nome = SalvarAtualComoPerfil(Traduzir(QStringLiteral("Salvar como perfil")));
    if (!nome.isEmpty())
        TViewMensagens::Sucesso(Preencher(Traduzir(QStringLiteral("Perfil \"%s\" salvo.")), {nome}));
}
