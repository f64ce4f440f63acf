/*
 * The main window: a sidebar of page buttons with language and theme pickers, a context bar with
 * the adapter list, a state chip and a summary line, and an area where pages are built on first
 * use. The constructor loads the language list and the saved language, then the context and
 * database, then builds navigation, the extra menu and the tray, loads adapters and shows the
 * overview page. A timer compares a signature string of the adapter list and asks the context to
 * reload when it differs, except while a wizard applies a configuration or another modal window is
 * open. Adapter, profile, theme and language changes reach built pages through ParaCadaPagina, and
 * theme or language changes delete and rebuild them. An application-wide event filter tracks modal
 * windows to show and close a backdrop.
 */
#include "shell/UPrincipal.h"

#include <algorithm>
#include <exception>
#include <utility>

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QTimer>

#include "base/uTraducao.h"
#include "kit/uFormFundo.h"
#include "kit/uMensagens.h"
#include "kit/uUIKit.h"
#include "shell/UBandeja.h"
#include "shell/USobre.h"
#include "shell/USplash.h"
#include "shell/UUtilidades.h"
#include "shell/uInstalacao.h"
#include "shell/uPagina.h"
#include "storage/uBanco.h"

namespace
{

// Watch period in milliseconds for QTimer: the adapter list is compared every 5000 ms, that is
// every five seconds.
constexpr int IntervaloVigia = 5000;
// Settings key holding the chosen language file's base name; read at start and written when the
// user picks a language.
const QString ChaveIdioma = QStringLiteral("Idioma");

// One sidebar entry: the page it opens, its glyph code point, its object name and its Portuguese
// caption, passed through Traduzir each time texts are refreshed.
struct TItemNavegacao
{
    TPaginaId Pagina;
    char16_t Glifo;
    const char* Nome;
    const char16_t* Caption;
};

// Sidebar order follows this array, while FNav and the Ctrl+number shortcut are keyed by each
// entry's page id.
const std::array<TItemNavegacao, pgDiagnostico + 1> ItensNavegacao{{
    {pgInicio, 0xE80F, "navInicio", u"Visão geral"},
    {pgConfigIP, 0xE968, "navConfigIP", u"Configurar IP"},
    {pgPerfis, 0xE728, "navPerfis", u"Perfis salvos"},
    {pgDns, 0xE774, "navDns", u"Servidores DNS"},
    {pgDiagnostico, 0xE9D9, "navDiagnostico", u"Diagnóstico"},
}};

// The glyph values here are single UTF-16 units, so one QChar is enough.
QString Glifo(char16_t ACodigo)
{
    return QString(QChar(ACodigo));
}

/// A drop-down list in the kit's text font.
QComboBox* NovaLista(QWidget* APai, const char* ANome, TAlinhamento AAlinhamento, TEstiloFonte AEstilo = {})
{
    auto* lista = new QComboBox(APai);
    lista->setObjectName(QLatin1String(ANome));
    lista->setFont(FonteTexto(14, AEstilo));
    // The width hint follows a minimum of 8 characters rather than the longest item, so long names
    // do not widen the panel.
    lista->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    lista->setMinimumContentsLength(8);
    lista->resize(lista->width(), 30);
    DefinirAlinhamento(lista, AAlinhamento);
    InserirNaOrdem(lista, APai);
    return lista;
}

std::unique_ptr<QSettings> AbrirConfiguracoes(const QString& ACaminhoIni)
{
    // With no INI path the platform's native settings store is used under fixed organisation and
    // application names; a given path opens that INI file instead.
    if (ACaminhoIni.isEmpty())
        return std::make_unique<QSettings>(QStringLiteral("Quimbra"), QStringLiteral("Talvane"));
    return std::make_unique<QSettings>(ACaminhoIni, QSettings::IniFormat);
}

} // namespace

QString AssinaturaDosAdaptadores(const TListaAdaptadores& ALista)
{
    QString assinatura;
    for (const TAdaptador& a : ALista)
        assinatura += QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8;")
                          .arg(a.Nome)
                          .arg(a.Conectado ? 1 : 0)
                          .arg(a.DhcpHabilitado ? 1 : 0)
                          .arg(a.IP())
                          .arg(a.Prefixo)
                          .arg(a.Gateway, a.Dns.join(u','), a.DnsManual ? QStringLiteral("-1") : QStringLiteral("0"));
    return assinatura;
}

TFPrincipal::TFPrincipal(TOpcoesPrincipal AOpcoes, QWidget* APai)
    : TUIPainel(APai)
    , FOpcoes(std::move(AOpcoes))
{
    setObjectName(QStringLiteral("fmPrincipal"));
    Q_ASSERT(FOpcoes.Telas);
    // An empty list of language folders falls back to the default folders.
    if (FOpcoes.PastasIdiomas.isEmpty())
        FOpcoes.PastasIdiomas = PastasIdiomasPadrao();

    // Languages are listed first because CarregarIdiomaGuardado matches the stored name against
    // this list, and the lexicon is set before any caption is built.
    ListarIdiomas();
    FContexto = FOpcoes.CaminhoConfig.isEmpty() ? std::make_unique<TContexto>()
                                                : std::make_unique<TContexto>(FOpcoes.CaminhoConfig);
    CarregarIdiomaGuardado();
    // The database is opened after the context exists, since its repositories are stored in the
    // context.
    AbrirBanco(FOpcoes.CaminhoBanco.isEmpty() ? CaminhoDoBanco() : FOpcoes.CaminhoBanco);
    FFundo = new TFormFundo(this);
    FContexto->DefinirJanela(*this);
    // Palette only: no pages exist yet, so there is nothing to rebuild.
    AplicarTema(false);

    DefinirColor(CorJanela);
    setFont(FonteTexto(14));
    setWindowIcon(IconeDoAplicativo());
    setMinimumSize(960, 640);
    resize(1040, 700);
    ConstruirNavegacao();
    // Runs after ConstruirNavegacao, which creates the language list it selects in.
    SelecionarIdiomaAtual();
    FMenuMais = new TMenuDesenhado(this);
    FMenuMais->setObjectName(QStringLiteral("pmMais"));
    FBandeja = new TBandeja(
        *FContexto,
        {[this] { MostrarJanela(); }, [this] { Sair(); }, [this] { PerfisAlterados(); }},
        // An installed copy's theme icon goes to the tray by name; the built-in one otherwise.
        QIcon::fromTheme(QStringLiteral("com.quimbra.talvane"), IconeDoAplicativo()), this);

    // Restores the last adapter without notifying pages, since none has been built yet.
    CarregarAdaptadores(FContexto->Config.UltimoAdaptador(), false);
    AtualizarTextos();
    MostrarPagina(pgInicio);
    AplicarTemaForm(this);
    // No initial keyboard focus: a focus ring on the first item would look like a stray
    // outline; Tab reaches the sidebar first.
    qApp->installEventFilter(this);
    AtualizarBandeja();

    // Centred on the primary screen's free area; with no screen the window keeps its position.
    if (const QScreen* tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());
    FVigia.setInterval(IntervaloVigia);
    connect(&FVigia, &QTimer::timeout, this, &TFPrincipal::VigiarAdaptadores);
    FVigia.start();
}

TFPrincipal::~TFPrincipal()
{
    // Stopped first so no reload starts while the window is being torn down.
    FVigia.stop();
    qApp->removeEventFilter(this);
    // The selected adapter is remembered and the configuration written out on exit.
    if (const TAdaptador* atual = FContexto->Atual())
    {
        FContexto->Config.DefinirUltimoAdaptador(atual->Nome);
        FContexto->Config.Salvar();
    }
    // Pages first: they cancel their tokens and may still reach the context.
    for (TPagina*& pagina : FPaginas)
    {
        delete pagina;
        pagina = nullptr;
    }
    delete FBandeja;
    FBandeja = nullptr;
}

void TFPrincipal::AbrirBanco(const QString& ACaminho)
{
    FContexto->Perfis = std::make_unique<TRepositorioPerfis>(ACaminho);
    // The speed repository shares the profile repository's connection.
    FContexto->Velocidades = std::make_unique<TRepositorioVelocidades>(FContexto->Perfis->Conexao());
    // Told once the window is up: which file was damaged, where it went, what replaced it.
    const QString aviso = FContexto->Perfis->AvisoDeRecuperacao();
    if (!aviso.isEmpty())
        QTimer::singleShot(0, this, [aviso] { TViewMensagens::Aviso(aviso); });
}

void TFPrincipal::Navegar(TPaginaId APagina)
{
    MostrarPagina(APagina);
}

bool TFPrincipal::Aplicar(const TConfigIP& ANova, const QString& ANomePerfil, bool AApenasDns)
{
    return ExecutarAplicacao(ANova, ANomePerfil, AApenasDns);
}

void TFPrincipal::Recarregar()
{
    // Reloads keeping the current adapter by name and notifies the pages.
    const TAdaptador* atual = FContexto->Atual();
    CarregarAdaptadores(atual ? atual->Nome : QString(), true);
}

QString TFPrincipal::SugerirIP()
{
    return FOpcoes.Telas->EscolherEndereco(this, FContexto->Atual());
}

// Diagnosis and the speed test both belong to the diagnostics page.
void TFPrincipal::Diagnosticar()
{
    MostrarPagina(pgDiagnostico);
    // Pagina returns the page MostrarPagina just built or showed.
    Pagina(pgDiagnostico)->AoPedirDiagnostico();
}

void TFPrincipal::MedirVelocidade()
{
    MostrarPagina(pgDiagnostico);
    Pagina(pgDiagnostico)->AoPedirVelocidade();
}

void TFPrincipal::PerfisMudaram()
{
    PerfisAlterados();
}

bool TFPrincipal::ExecutarAplicacao(const TConfigIP& ANova, const QString& ANomePerfil, bool AApenasDns)
{
    const TAdaptador* atual = FContexto->Atual();
    if (!atual)
    {
        // No adapter selected: the user is warned and nothing is applied.
        TViewMensagens::Aviso(Textos().SelecionePlaca);
        return false;
    }
    // The name is copied because the reload below replaces the context's adapter list.
    const QString nome = atual->Nome;
    // The watch stays away while the wizard works: the adapter is expected to change then.
    FAplicando = true;
    const bool aplicou = FOpcoes.Telas->AbrirAssistente(this, *FContexto, *atual, ANova, ANomePerfil, AApenasDns);
    FAplicando = false;
    // Reloads whether or not the wizard applied anything, reselecting the same adapter by name and
    // notifying the pages.
    CarregarAdaptadores(nome, true);
    // Applying a named profile marks it as used, so profile listeners and the tray are refreshed.
    if (aplicou && !ANomePerfil.isEmpty())
        PerfisAlterados();
    return aplicou;
}

void TFPrincipal::ConstruirNavegacao()
{
    TUIPainel* sidebar = NovoPainel(this, alEsquerda, 216, CorJanela);
    sidebar->setObjectName(QStringLiteral("pnlSidebar"));
    // The language and theme panels dock at the bottom before the navigation panel takes the
    // remaining space.
    ConstruirPainelIdioma(sidebar);
    ConstruirPainelTema(sidebar);

    TUIPainel* nav = NovoPainel(sidebar, alCliente, 0);
    nav->setObjectName(QStringLiteral("pnlNav"));
    DefinirPadding(nav, 8, 8, 8, 8);
    for (const TItemNavegacao& item : ItensNavegacao)
    {
        auto* botao = new TUINavItem;
        botao->setObjectName(QLatin1String(item.Nome));
        botao->DefinirGlifo(Glifo(item.Glifo));
        DefinirAlinhamento(botao, alTopo);
        DefinirMargens(botao, 0, 1, 0, 1);
        InserirNaOrdem(botao, nav);
        const TPaginaId pagina = item.Pagina;
        connect(botao, &TUINavItem::OnClick, this, [this, pagina] { MostrarPagina(pagina); });
        FNav[pagina] = botao;
        // Ctrl+1 to Ctrl+5 open the pages in the sidebar's order.
        auto* atalho = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + static_cast<int>(pagina))), this);
        connect(atalho, &QShortcut::activated, this, [this, pagina] {
            MostrarPagina(pagina);
            // Focus moves to the matching sidebar button so keyboard use continues from there.
            FNav[pagina]->setFocus(Qt::ShortcutFocusReason);
        });
    }
    FNavAjuda = new TUINavItem;
    FNavAjuda->setObjectName(QStringLiteral("navAjuda"));
    FNavAjuda->DefinirGlifo(Glifo(0xE897));
    DefinirAlinhamento(FNavAjuda, alBase);
    DefinirMargens(FNavAjuda, 0, 1, 0, 1);
    // The help item opens TFSobre directly; the item named navSobre opens the extra menu instead.
    connect(FNavAjuda, &TUINavItem::OnClick, this, [this] { TFSobre::Mostrar(this); });
    FNavSobre = new TUINavItem;
    FNavSobre->setObjectName(QStringLiteral("navSobre"));
    FNavSobre->DefinirGlifo(Glifo(0xE946));
    DefinirAlinhamento(FNavSobre, alBase);
    DefinirMargens(FNavSobre, 0, 1, 0, 1);
    connect(FNavSobre, &TUINavItem::OnClick, this, &TFPrincipal::AbrirMenuMais);
    // Bottom items dock upwards in creation order: "Sobre" lowest, "Ajuda" above it.
    InserirNaOrdem(FNavSobre, nav);
    InserirNaOrdem(FNavAjuda, nav);
    // Tab follows the reading order, top to bottom.
    setTabOrder(FNavAjuda, FNavSobre);

    // The page area must keep the object name "pnlPaginas": Pagina finds it by that name to mount
    // new pages.
    TUIPainel* principal = NovoPainel(this, alCliente, 0, CorFundo);
    principal->setObjectName(QStringLiteral("pnlMain"));
    ConstruirBarraContexto(principal);
    NovoPainel(principal, alTopo, 1, CorBorda)->setObjectName(QStringLiteral("pnlBordaContexto"));
    NovoPainel(principal, alCliente, 0, CorFundo)->setObjectName(QStringLiteral("pnlPaginas"));
}

void TFPrincipal::ConstruirPainelIdioma(QWidget* ASidebar)
{
    TUIPainel* painel = NovoPainel(ASidebar, alBase, 68);
    painel->setObjectName(QStringLiteral("pnlIdioma"));
    DefinirPadding(painel, 20, 4, 12, 12);
    FLblIdioma = NovoRotulo(painel, {}, 12, {}, CorTextoSecundario, alTopo);
    FCbbIdioma = NovaLista(painel, "cbbIdioma", alTopo);
    FLblIdioma->DefinirControle(FCbbIdioma);
    DefinirMargens(FCbbIdioma, 0, 4, 0, 0);
    for (const TIdiomaDisponivel& idioma : FIdiomas)
        FCbbIdioma->addItem(idioma.Nome, idioma.Arquivo);
    // activated fires only on a user choice, not on programmatic index changes.
    connect(FCbbIdioma, &QComboBox::activated, this, &TFPrincipal::EscolherIdioma);
}

void TFPrincipal::ConstruirPainelTema(QWidget* ASidebar)
{
    TUIPainel* painel = NovoPainel(ASidebar, alBase, 62);
    painel->setObjectName(QStringLiteral("pnlTema"));
    DefinirPadding(painel, 20, 4, 12, 4);
    FLblTema = NovoRotulo(painel, {}, 12, {}, CorTextoSecundario, alTopo);
    FCbbTema = NovaLista(painel, "cbbTema", alTopo);
    FLblTema->DefinirControle(FCbbTema);
    DefinirMargens(FCbbTema, 0, 4, 0, 0);
    // The combo's index is the stored theme value: 0 follows the system, 1 light, 2 dark, matching
    // the order filled in AtualizarTextos.
    connect(FCbbTema, &QComboBox::activated, this, &TFPrincipal::EscolherTema);
}

void TFPrincipal::ConstruirBarraContexto(QWidget* APrincipal)
{
    TUIPainel* barra = NovoPainel(APrincipal, alTopo, 60, CorCartao);
    barra->setObjectName(QStringLiteral("pnlContexto"));

    FLblPlaca = NovoRotulo(barra, {}, 13, {}, CorTextoSecundario, alEsquerda);
    FLblPlaca->DefinirLayout(ltEsquerda | ltMeio);
    DefinirMargens(FLblPlaca, 24, 0, 10, 0);

    FCbbPlaca = NovaLista(barra, "cbbPlaca", alEsquerda, efNegrito);
    FLblPlaca->DefinirControle(FCbbPlaca);
    FCbbPlaca->resize(190, FCbbPlaca->height());
    DefinirMargens(FCbbPlaca, 0, 14, 12, 12);
    connect(FCbbPlaca, &QComboBox::activated, this, &TFPrincipal::EscolherPlaca);

    FChip = new TUIChip;
    FChip->setObjectName(QStringLiteral("chipEstado"));
    DefinirAlinhamento(FChip, alEsquerda);
    DefinirMargens(FChip, 0, 16, 12, 16);
    InserirNaOrdem(FChip, barra);

    FBtnAtualizar = NovoBotao(barra, {}, ubSutil, [this] { FContexto->Recarregar(); }, alDireita, Glifo(0xE72C));
    FBtnAtualizar->setObjectName(QStringLiteral("btnAtualizar"));
    DefinirMargens(FBtnAtualizar, 4, 12, 12, 12);

    // The info line fills the rest of the bar on one line and ends in an ellipsis when too long.
    FLblInfo = NovoRotulo(barra, {}, 13, {}, CorTextoSecundario, alCliente);
    FLblInfo->setObjectName(QStringLiteral("lblInfo"));
    FLblInfo->DefinirQuebra(false);
    FLblInfo->DefinirLayout(ltEsquerda | ltMeio | ltReticencias);
}

void TFPrincipal::ConstruirMenuMais()
{
    // Cleared and refilled on every text refresh so the entries follow the current language.
    FMenuMais->clear();
    // The version entry gets no click action, so AdicionarItem leaves it disabled.
    FMenuMais->AdicionarItem(imComando, Preencher(Traduzir(QStringLiteral("Versão %s")), {TUtil::VersaoDoPrograma()}),
                             {}, Glifo(0xE946));
    FMenuMais->addSeparator();
    FMenuMais->AdicionarItem(imComando, Traduzir(QStringLiteral("Ajuda: o que é IP fixo e automático")), {},
                             Glifo(0xE897), [this] { TFSobre::Mostrar(this); });
    FMenuMais->AdicionarItem(imComando, Traduzir(QStringLiteral("Criar atalho na área de trabalho")), {},
                             Glifo(0xE977), [] { TUtil::CriarAtalhoNaAreaDeTrabalho(); });
    FMenuMais->AdicionarItem(imComando, Traduzir(QStringLiteral("Site da Quimbra")), {}, Glifo(0xE71B),
                             [] { TUtil::AbrirEndereco(QLatin1String(EnderecoDoFabricante)); });
    FMenuMais->AdicionarItem(imComando, Traduzir(QStringLiteral("Política de privacidade")), {}, Glifo(0xEA18),
                             [] { TUtil::AbrirEndereco(QLatin1String(EnderecoDaPolitica)); });
}

void TFPrincipal::AbrirMenuMais()
{
    // Opens beside the item, at its right edge and top.
    FMenuMais->popup(FNavSobre->mapToGlobal(QPoint(FNavSobre->width(), 0)));
}

// A page is built the first time it is shown or asked for, so that the window paints
// once the overview exists; a page built later reads the context as it is then.
TPagina* TFPrincipal::Pagina(TPaginaId APagina)
{
    // at() throws on an id outside the page array.
    TPagina*& pagina = FPaginas.at(APagina);
    if (!pagina)
    {
        pagina = FOpcoes.Telas->NovaPagina(APagina, *FContexto);
        pagina->hide();
        // Kept hidden when mounted; MostrarPagina decides when it appears.
        pagina->Montar(findChild<QWidget*>(QStringLiteral("pnlPaginas")));
    }
    return pagina;
}

void TFPrincipal::ReconstruirPaginas()
{
    // All pages are deleted; only the active one is rebuilt at once, the rest when next shown or
    // asked for.
    for (TPagina*& pagina : FPaginas)
    {
        delete pagina;
        pagina = nullptr;
    }
    MostrarPagina(FAtiva);
}

template <typename F>
void TFPrincipal::ParaCadaPagina(F AFazer)
{
    // Pages not built yet are skipped; they read the context when built.
    for (TPagina* pagina : FPaginas)
        if (pagina)
            AFazer(*pagina);
}

void TFPrincipal::MostrarPagina(TPaginaId APagina)
{
    // Remembered so ReconstruirPaginas can bring back the same page.
    FAtiva = APagina;
    for (const TItemNavegacao& item : ItensNavegacao)
    {
        FNav[item.Pagina]->DefinirSelecionado(item.Pagina == APagina);
        // Only built pages are hidden; unbuilt ones stay unbuilt.
        if (TPagina* pagina = FPaginas[item.Pagina]; pagina && item.Pagina != APagina)
            pagina->hide();
    }
    TPagina* pagina = Pagina(APagina);
    pagina->show();
    // Called on every showing, not only the first.
    pagina->AoMostrar();
}

void TFPrincipal::CarregarAdaptadores(const QString& ANome, bool ANotificar)
{
    TListaAdaptadores lista = ListarAdaptadores();
    // Stored so the watch compares the system's list with what was last loaded.
    FAssinatura = AssinaturaDosAdaptadores(lista);
    // An empty name lets AdaptadorPreferido choose from the new list.
    const QString nome = ANome.isEmpty() ? AdaptadorPreferido(lista) : ANome;
    FContexto->DefinirAdaptadores(std::move(lista), nome);

    // Blocks the list's signals while it is cleared and refilled, so no selection change reaches
    // listeners.
    const QSignalBlocker bloqueio(FCbbPlaca);
    FCbbPlaca->clear();
    for (const TAdaptador& adaptador : FContexto->Adaptadores())
        FCbbPlaca->addItem(adaptador.Nome);
    if (const TAdaptador* atual = FContexto->Atual())
        FCbbPlaca->setCurrentIndex(FCbbPlaca->findText(atual->Nome, Qt::MatchFixedString));
    // Disabled when no adapter was found.
    FCbbPlaca->setEnabled(FCbbPlaca->count() > 0);

    AtualizarBarraContexto();
    if (ANotificar)
        ParaCadaPagina([](TPagina& APagina) { APagina.AoMudarAdaptador(); });
    AtualizarBandeja();
}

void TFPrincipal::AtualizarBarraContexto()
{
    FLblPlaca->DefinirTexto(Traduzir(QStringLiteral("Placa de rede")));
    if (const TAdaptador* atual = FContexto->Atual())
    {
        // Chip states: not connected is a failure, connected with a valid IP is ok, connected
        // without one is a warning.
        if (!atual->Conectado)
        {
            FChip->DefinirEstado(ueFalha);
            FChip->DefinirCaption(Traduzir(QStringLiteral("Desconectado")));
        }
        else if (atual->TemIPValido())
        {
            FChip->DefinirEstado(ueOk);
            FChip->DefinirCaption(Traduzir(QStringLiteral("Conectado")));
        }
        else
        {
            FChip->DefinirEstado(ueAviso);
            FChip->DefinirCaption(Traduzir(QStringLiteral("Sem IP válido")));
        }

        TListaPerfis perfis;
        try
        {
            // Profiles are read only to name the one in use.
            perfis = FContexto->Perfis->Listar();
        }
        catch (const std::exception&)
        {
            // A database busy elsewhere: the line shows the mode instead of a profile.
        }
        const TConfigIP config = atual->Config();
        const TPerfil* emUso = FContexto->PerfilEmUso(perfis);
        const QString modo = emUso && config.Modo == miManual
                                 ? Preencher(Traduzir(QStringLiteral("perfil %s")), {emUso->Nome})
                                 : TContexto::DescreverModo(config);
        // With no IP the line shows only the mode.
        FLblInfo->DefinirTexto(atual->IP().isEmpty() ? modo : atual->IP() + QStringLiteral(" · ") + modo);
    }
    else
    {
        FChip->DefinirEstado(ueFalha);
        FChip->DefinirCaption(Traduzir(QStringLiteral("Nenhuma placa")));
        FLblInfo->DefinirTexto(Traduzir(QStringLiteral("Nenhuma placa de rede ativa foi encontrada.")));
    }
    // The chip is resized to its new caption.
    FChip->AjustarLargura();
    FBtnAtualizar->setToolTip(Traduzir(QStringLiteral("Ler de novo as placas de rede")));
    // The refresh button shows only its glyph, with a tooltip and a fixed width of 36.
    FBtnAtualizar->DefinirCaption({});
    FBtnAtualizar->resize(36, FBtnAtualizar->height());
}

void TFPrincipal::PerfisAlterados()
{
    ParaCadaPagina([](TPagina& APagina) { APagina.AoMudarPerfis(); });
    AtualizarBarraContexto();
    AtualizarBandeja();
}

void TFPrincipal::AtualizarBandeja()
{
    FBandeja->Atualizar();
}

void TFPrincipal::MostrarJanela()
{
    // A minimised window is restored; a window hidden to the tray is shown again.
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

void TFPrincipal::VigiarAdaptadores()
{
    // While the wizard applies a configuration the adapter is expected to change, so the watch
    // skips.
    if (FAplicando)
        return;
    // A question, a message or a wizard is waiting for the user: reloading now would
    // change what it is about.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != this)
        return;
    // Only a change in one of the signature's fields triggers a reload.
    if (AssinaturaDosAdaptadores(ListarAdaptadores()) != FAssinatura)
        FContexto->Recarregar();
}

void TFPrincipal::EscolherPlaca(int AIndice)
{
    // -1 means no item and is ignored.
    if (AIndice < 0)
        return;
    FContexto->Selecionar(FCbbPlaca->itemText(AIndice));
    if (const TAdaptador* atual = FContexto->Atual())
        FContexto->Config.DefinirUltimoAdaptador(atual->Nome);
    AtualizarBarraContexto();
    ParaCadaPagina([](TPagina& APagina) { APagina.AoMudarAdaptador(); });
    AtualizarBandeja();
}

void TFPrincipal::AplicarTema(bool AReconstruir)
{
    // Theme 0 resolves to the system's current light or dark choice.
    const bool escuro = ResolverTemaEscuro(FContexto->Config.Tema());
    // FTemaAplicado makes the first call always apply; later calls do nothing when light or dark
    // is unchanged.
    if (FTemaAplicado && escuro == TemaEscuroAtivo())
        return;
    FTemaAplicado = true;
    DefinirPaleta(escuro);
    DefinirModoEscuroApp(escuro);
    // At startup only the palette is set.
    if (!AReconstruir)
        return;
    // Pages are rebuilt so they are made again under the new palette, then every widget is
    // repainted.
    ReconstruirPaginas();
    AtualizarBarraContexto();
    AplicarTemaForm(this);
    update();
    for (QWidget* filho : findChildren<QWidget*>())
        filho->update();
}

void TFPrincipal::SistemaMudouTema()
{
    // Only the "follow the system" setting reacts to a system theme change.
    if (FContexto->Config.Tema() == 0)
        AplicarTema(true);
}

void TFPrincipal::EscolherTema(int AIndice)
{
    if (AIndice < 0)
        return;
    // The combo index is saved at once as the theme value.
    FContexto->Config.DefinirTema(AIndice);
    FContexto->Config.Salvar();
    AplicarTema(true);
}

void TFPrincipal::AtualizarTextos()
{
    setWindowTitle(QStringLiteral("%1  ·  v%2").arg(Textos().Titulo, TUtil::VersaoDoPrograma()));
    for (const TItemNavegacao& item : ItensNavegacao)
        FNav[item.Pagina]->DefinirCaption(Traduzir(QString::fromUtf16(item.Caption)));
    FNavAjuda->DefinirCaption(Textos().Ajuda);
    FNavSobre->DefinirCaption(Traduzir(QStringLiteral("Sobre")));
    FLblIdioma->DefinirTexto(Traduzir(QStringLiteral("Idioma")));
    FLblTema->DefinirTexto(Traduzir(QStringLiteral("Tema")));

    const QSignalBlocker bloqueio(FCbbTema);
    FCbbTema->clear();
    // Order must stay 0 system, 1 light, 2 dark, matching the stored theme values.
    FCbbTema->addItems({TraduzirDoSistema(QStringLiteral("Seguir o sistema"), QStringLiteral("Seguir o Windows")),
                        Traduzir(QStringLiteral("Claro")), Traduzir(QStringLiteral("Escuro"))});
    const int tema = FContexto->Config.Tema();
    // A stored value out of range shows as the first item.
    FCbbTema->setCurrentIndex(tema >= 0 && tema < FCbbTema->count() ? tema : 0);

    ConstruirMenuMais();
    AtualizarBarraContexto();
}

void TFPrincipal::ListarIdiomas()
{
    // Portuguese comes first with an empty file name, meaning the built-in texts; found language
    // files follow.
    FIdiomas = {{QStringLiteral("Português"), {}, {}}};
    FIdiomas.append(IdiomasDisponiveis(FOpcoes.PastasIdiomas));
}

void TFPrincipal::CarregarIdiomaGuardado()
{
    auto lexico = std::make_shared<TLexico>(TLexico::DoPrograma());
    // Empty means the built-in Portuguese.
    FIdiomaAtual.clear();
    const QString guardado = AbrirConfiguracoes(FOpcoes.CaminhoConfig)->value(ChaveIdioma).toString();
    // The stored value is only compared with the files found, never used as a path.
    for (const TIdiomaDisponivel& idioma : FIdiomas)
    {
        // Matched by base name; for example "docs.en.lang" has base name "docs.en".
        if (idioma.Arquivo.isEmpty() || QFileInfo(idioma.Arquivo).completeBaseName() != guardado)
            continue;
        // A language file damaged since it was chosen: the program starts in Portuguese.
        if (lexico->CarregarIdioma(idioma.Arquivo).isEmpty())
            FIdiomaAtual = idioma.Arquivo;
        // Stops at the first matching file even when it failed to load.
        break;
    }
    IniciarTextos(std::move(lexico));
}

void TFPrincipal::SelecionarIdiomaAtual()
{
    const QSignalBlocker bloqueio(FCbbIdioma);
    // findData gives -1 for an unknown file; std::max turns that into 0, the Portuguese entry.
    FCbbIdioma->setCurrentIndex(std::max(0, FCbbIdioma->findData(FIdiomaAtual)));
}

void TFPrincipal::EscolherIdioma(int AIndice)
{
    if (AIndice < 0)
        return;
    const QString arquivo = FCbbIdioma->itemData(AIndice).toString();
    // Choosing the language already in use does nothing.
    if (arquivo == FIdiomaAtual)
        return;
    auto lexico = std::make_shared<TLexico>(TLexico::DoPrograma());
    if (!arquivo.isEmpty())
    {
        // On a load error the combo returns to the current language, the error is shown and
        // nothing else changes.
        if (const QString erro = lexico->CarregarIdioma(arquivo); !erro.isEmpty())
        {
            SelecionarIdiomaAtual();
            TViewMensagens::Erro(erro);
            return;
        }
    }
    FIdiomaAtual = arquivo;
    IniciarTextos(std::move(lexico));
    {
        // The inner block destroys the settings object right away, which writes the value out; an
        // empty value stands for Portuguese.
        const std::unique_ptr<QSettings> configuracoes = AbrirConfiguracoes(FOpcoes.CaminhoConfig);
        if (configuracoes->isWritable())
            configuracoes->setValue(ChaveIdioma, arquivo.isEmpty() ? QString() : QFileInfo(arquivo).completeBaseName());
    }
    // Texts first, then pages rebuilt in the new language, then the form's theme and the tray.
    AtualizarTextos();
    ReconstruirPaginas();
    AplicarTemaForm(this);
    AtualizarBandeja();
}

void TFPrincipal::Sair()
{
    // Set before close so closeEvent skips the closing question.
    FFechando = true;
    close();
}

void TFPrincipal::closeEvent(QCloseEvent* AEvento)
{
    // Without Sair the user is asked; a refusal keeps the window open.
    if (!FFechando && !TViewMensagens::Pergunta(Textos().DesejaFechar))
    {
        AEvento->ignore();
        return;
    }
    AEvento->accept();
    // Emitted only after the close is accepted.
    emit Encerrada();
}

void TFPrincipal::changeEvent(QEvent* AEvento)
{
    TUIPainel::changeEvent(AEvento);
    // Minimised with the icon in a tray: the window goes to the tray. Without a tray it
    // stays on the task bar, or the user could not get it back.
    if (AEvento->type() == QEvent::WindowStateChange && isMinimized() && FJanelaMostrada && FBandeja->Visivel())
        QTimer::singleShot(0, this, [this] {
            // Deferred so the minimise completes; rechecked because the window may have been
            // restored meanwhile.
            if (isMinimized())
                hide();
        });
}

void TFPrincipal::showEvent(QShowEvent* AEvento)
{
    TUIPainel::showEvent(AEvento);
    FJanelaMostrada = true;
}

bool TFPrincipal::eventFilter(QObject* AObjeto, QEvent* AEvento)
{
    // Wheel events handled by RolarComRoda stop here.
    if (RolarComRoda(AObjeto, AEvento))
        return true;
    if (AObjeto->isWidgetType() && (AEvento->type() == QEvent::Show || AEvento->type() == QEvent::Hide))
    {
        auto* janela = static_cast<QWidget*>(AObjeto);
        // Only other top-level modal windows count.
        const bool modal = janela->isWindow() && janela != this && janela->isModal();
        // The set keeps one backdrop per modal, and none is shown while the main window is hidden.
        if (modal && AEvento->type() == QEvent::Show && isVisible() && !FModais.contains(janela))
        {
            FModais.insert(janela);
            FFundo->Exibir();
        }
        else if (AEvento->type() == QEvent::Hide && FModais.remove(janela))
            FFundo->Fechar();
    }
    return TUIPainel::eventFilter(AObjeto, AEvento);
}
