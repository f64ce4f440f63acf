/*
 * Runs a step-by-step connection test and four tools: a speed test, a continuous ping, a route
 * trace and a table of adapter details. Construir builds every widget before any hook can act, and
 * the hooks return early until FBtnTestar exists. Slow work runs in EmSegundoPlano under the
 * page's token, and each result comes back to the UI through NaTela with that same token. FPingId
 * and FRotaId are generation counters: a reply that carries an older generation is dropped.
 * FResultados holds one slot per step, and the chain reads those slots to draw its nodes.
 */
#include "pages/uPaginaDiagnostico.h"

#include <climits>
#include <cmath>
#include <exception>

#include <QComboBox>
#include <QScrollArea>
#include <QTimer>

#include "app/uDiagnostico.h"
#include "app/uRelatorio.h"
#include "base/uRelogio.h"
#include "base/uTraducao.h"
#include "kit/uUIKit.h"
#include "kit/uUIKitGraficoPing.h"
#include "pages/UHistoricoVelocidade.h"
#include "pages/uExportar.h"
#include "probes/uEnderecos.h"

namespace
{

// Glifo turns each code into a one-character string that serves as a button icon. The speed and
// ping buttons swap between the start, stop and again icons as their state changes.
constexpr char16_t GlifoTestar = 0xE768;
constexpr char16_t GlifoVelocidade = 0xEC4A;
constexpr char16_t GlifoParar = 0xE71A;
constexpr char16_t GlifoDeNovo = 0xE72C;
constexpr char16_t GlifoHistorico = 0xE81C;
constexpr char16_t GlifoRastrear = 0xE707;
constexpr char16_t GlifoExportar = 0xEDE1;

// The ping timer ticks every IntervaloPing ms. TempoLimitePing is the wait handed to PingarHost
// for each echo, and a slow echo makes PulsarPing skip the ticks that fall inside it.
constexpr int IntervaloPing = 1000;
constexpr uint32_t TempoLimitePing = 1000;

// Shown in place of a speed figure when no value was measured.
const QString Traco = QStringLiteral("—");

// Holds a single UTF-16 code unit, so only codes that fit in one char16_t can be used.
QString Glifo(char16_t ACodigo)
{
    return QString(QChar(ACodigo));
}

/// The steps the page asks of the chain, in the order of its nodes.
constexpr std::array<TEtapa, 5> EtapasDaCadeia{etPlaca, etRoteador, etProvedor, etInternet, etNomes};

QString Inteiro(int AValor)
{
    return QString::number(AValor);
}

/// The protocol the list names: its index is the family's ordinal, no selection is automatic.
TFamiliaIP FamiliaEscolhida(const QComboBox* ALista)
{
    // The items are "Automático", "IPv4" and "IPv6" at indexes 0, 1 and 2. Index 0, or -1 when
    // nothing is selected, falls through to fiAutomatico.
    const int indice = ALista->currentIndex();
    return indice == fiIPv4 || indice == fiIPv6 ? static_cast<TFamiliaIP>(indice) : fiAutomatico;
}

} // namespace

// FMedidor is set to TestarVelocidade and is the callable each speed run invokes. FResultados
// starts with every step pending, which AtualizarCadeia draws as a node with no state.
TPaginaDiagnostico::TPaginaDiagnostico(TContexto& AContexto, QWidget* APai)
    : TPagina(AContexto, APai)
    , FMedidor(TestarVelocidade)
    , FResultados(ResultadosIniciais(uePendente))
{
}

TPaginaDiagnostico::~TPaginaDiagnostico()
{
    // A running test stops; it holds its own reference to the token, so nothing is freed
    // under it.
    if (FCancelarVelocidade)
        FCancelarVelocidade->Cancelar();
}

// FTimerPing stays null until CriarAbaPing runs, so before that this returns false instead of
// dereferencing it.
bool TPaginaDiagnostico::Pingando() const
{
    return FTimerPing && FTimerPing->isActive();
}

// Order matters here: AtualizarCadeia and MostrarAviso write to FCadeia and FAviso, so they must
// run after CriarCadeia has created them.
void TPaginaDiagnostico::Construir()
{
    TUIPainel* conteudo = CriarConteudo(this);
    CriarCabecalho(conteudo, Traduzir(QStringLiteral("Diagnóstico")),
                   Traduzir(QStringLiteral("Descubra em que ponto a conexão para quando a internet não funciona.")));
    FBtnTestar = NovoBotao(AreaDireita(), Traduzir(QStringLiteral("Testar minha conexão")), ubPrimario,
                           [this] { Testar(); }, alDireita, Glifo(GlifoTestar));
    FBtnTestar->setObjectName(QStringLiteral("btnTestar"));
    DefinirMargens(FBtnTestar, 10, 14, 0, 30);

    // The chain card and the tools card are both docked to the top, so the chain sits above the
    // tools.
    CriarCadeia(conteudo);
    CriarFerramentas(conteudo);

    AtualizarCadeia();
    const TVereditoDiagnostico inicial = AvisoInicialDiagnostico();
    MostrarAviso(inicial.Estado, inicial.Titulo, inicial.Texto, inicial.Acao1, inicial.Acao2);
}

void TPaginaDiagnostico::CriarCadeia(QWidget* AConteudo)
{
    TUICard* card = NovoCard(AConteudo, alTopo, 228, 16);
    card->setObjectName(QStringLiteral("cardCadeia"));
    FCadeia = new TUICadeia(card);
    FCadeia->setObjectName(QStringLiteral("cadeia"));
    // The chain and the notice are docked to the top in insertion order, so the notice sits below
    // the chain.
    FCadeia->resize(FCadeia->width(), 116);
    DefinirAlinhamento(FCadeia, alTopo);
    InserirNaOrdem(FCadeia, card);

    FAviso = new TUIAviso(card);
    FAviso->setObjectName(QStringLiteral("avisoDiagnostico"));
    FAviso->resize(FAviso->width(), 68);
    DefinirAlinhamento(FAviso, alTopo);
    InserirNaOrdem(FAviso, card);
    DefinirMargens(FAviso, 0, 10, 0, 0);

    // The two action buttons start with no caption. MostrarAviso sets their text and hides any
    // button whose caption comes back empty.
    TUIPainel* botoes = NovoPainel(FAviso, alDireita, 0);
    botoes->setObjectName(QStringLiteral("botoesAviso"));
    DefinirAutoTamanho(botoes, true);
    // The lambdas read FAcao1 and FAcao2 at click time, so each click runs the action stored by
    // the last MostrarAviso.
    FBtnAcao1 = NovoBotao(botoes, {}, ubPrimario, [this] { ExecutarAcao(FAcao1); }, alEsquerda);
    FBtnAcao1->setObjectName(QStringLiteral("btnAcao1"));
    DefinirMargens(FBtnAcao1, 8, 8, 0, 8);
    FBtnAcao2 = NovoBotao(botoes, {}, ubNormal, [this] { ExecutarAcao(FAcao2); }, alEsquerda);
    FBtnAcao2->setObjectName(QStringLiteral("btnAcao2"));
    DefinirMargens(FBtnAcao2, 8, 8, 0, 8);
}

void TPaginaDiagnostico::CriarFerramentas(QWidget* AConteudo)
{
    TUICard* card = NovoCard(AConteudo, alTopo, 300, 1);
    card->setObjectName(QStringLiteral("cardFerramentas"));
    DefinirMargens(card, 0, 14, 0, 0);
    FAbas = new TUIAbas(card);
    FAbas->setObjectName(QStringLiteral("abas"));
    FAbas->DefinirTitulo(Traduzir(QStringLiteral("Ferramentas avançadas")));
    FAbas->DefinirAbas({Traduzir(QStringLiteral("Velocidade")), Traduzir(QStringLiteral("Ping contínuo")),
                        Traduzir(QStringLiteral("Rota até o site")), Traduzir(QStringLiteral("Detalhes da placa"))});
    DefinirAlinhamento(FAbas, alTopo);
    InserirNaOrdem(FAbas, card);
    connect(FAbas, &TUIAbas::OnMudou, this, [this] { MostrarAba(); });

    // The loop indexes nomes by the positions of FPaginasAbas, so that array must hold no more
    // than abDetalhes + 1 panels.
    static const std::array<const char*, abDetalhes + 1> nomes{"abaVelocidade", "abaPing", "abaRota",
                                                                "abaDetalhes"};
    for (std::size_t i = 0; i < FPaginasAbas.size(); ++i)
    {
        // Every tab panel fills the card. MostrarAba then leaves only the selected one visible.
        TUIPainel* aba = NovoPainel(card, alCliente, 0);
        aba->setObjectName(QLatin1String(nomes[i]));
        DefinirPadding(aba, 14, 12, 14, 12);
        FPaginasAbas[i] = aba;
    }
    CriarAbaVelocidade(FPaginasAbas[abVelocidade]);
    CriarAbaPing(FPaginasAbas[abPing]);
    CriarAbaRota(FPaginasAbas[abRota]);
    CriarAbaDetalhes(FPaginasAbas[abDetalhes]);
    // Called once here so that only the starting tab is visible when the page first appears.
    MostrarAba();
}

void TPaginaDiagnostico::CriarAbaVelocidade(QWidget* AAba)
{
    // A fixed 260-wide right column holds the "Dá para" text, the measure button and the history
    // link. The figures fill the space that is left.
    TUIPainel* direita = NovoPainel(AAba, alDireita, 260);
    DefinirMargens(direita, 14, 0, 0, 0);
    NovoRotulo(direita, Traduzir(QStringLiteral("Dá para:")), 13, efNegrito, CorTexto, alTopo);
    FLblDaPara = NovoRotulo(direita, Traduzir(QStringLiteral("Meça a velocidade para saber o que a sua conexão aguenta.")),
                            13, {}, CorTexto, alTopo);
    FLblDaPara->setObjectName(QStringLiteral("lblDaPara"));
    DefinirMargens(FLblDaPara, 0, 4, 0, 0);
    TUIRotulo* servidor =
        NovoRotulo(direita, Traduzir(QStringLiteral("Servidor Cloudflare")), 12, {}, CorTextoSecundario, alTopo);
    DefinirMargens(servidor, 0, 8, 0, 0);
    TUIPainel* linhaBotao = NovoPainel(direita, alTopo, 34);
    DefinirMargens(linhaBotao, 0, 10, 0, 0);
    FBtnVelocidade = NovoBotao(linhaBotao, Traduzir(QStringLiteral("Medir velocidade")), ubNormal,
                               [this] { AlternarVelocidade(); }, alEsquerda, Glifo(GlifoVelocidade));
    FBtnVelocidade->setObjectName(QStringLiteral("btnVelocidade"));
    TUIPainel* linhaHistorico = NovoPainel(direita, alTopo, 28);
    DefinirMargens(linhaHistorico, 0, 8, 0, 0);
    FBtnHistorico = NovoBotao(linhaHistorico, Traduzir(QStringLiteral("Ver histórico")), ubLink,
                              [this] { AbrirHistorico(); }, alEsquerda, Glifo(GlifoHistorico));
    FBtnHistorico->setObjectName(QStringLiteral("btnHistorico"));

    TUIPainel* resto = NovoPainel(AAba, alCliente, 0);
    // The status line and the average strip are docked to the bottom of the remaining area, and
    // the three figure cards fill the space above them.
    FLblVelStatus = NovoRotulo(resto, {}, 12, {}, CorTextoSecundario, alBase);
    FLblVelStatus->setObjectName(QStringLiteral("lblVelStatus"));
    TUIPainel* faixa = NovoPainel(resto, alBase, 20);
    DefinirMargens(faixa, 0, 0, 0, 2);
    FLblMediaVel = NovoRotulo(faixa, {}, 12, efNegrito, CorTexto, alCliente);
    FLblMediaVel->setObjectName(QStringLiteral("lblMediaVel"));
    // The average stays on one line and is cut with an ellipsis instead of wrapping.
    FLblMediaVel->DefinirQuebra(false);
    FLblMediaVel->DefinirLayout(ltEsquerda | ltMeio | ltReticencias);

    TUIPainel* cards = NovoPainel(resto, alCliente, 0);
    DefinirMargens(cards, 0, 0, 0, 6);
    // Builds one small card (caption, large figure, unit) and returns the figure label, which is
    // the only part updated later. The figure starts as the dash. Cards that are not
    // client-aligned get a 10 px left margin to separate them.
    auto novoCard = [&](TAlinhamento AAlinhamento, const QString& ACaption, const QString& AUnidade,
                        const char* ANome) {
        TUICard* card = NovoCard(cards, AAlinhamento, 150, 12);
        card->DefinirRaio(6);
        if (AAlinhamento != alCliente)
            DefinirMargens(card, 10, 0, 0, 0);
        NovoRotulo(card, ACaption, 12, {}, CorTextoSecundario, alTopo);
        TUIRotulo* figura = NovoRotulo(card, Traco, 28, efNegrito, CorAcentoTexto, alTopo);
        figura->setObjectName(QLatin1String(ANome));
        figura->DefinirQuebra(false);
        figura->DefinirLayout(ltEsquerda | ltTopo | ltReticencias);
        NovoRotulo(card, AUnidade, 12, {}, CorTextoSecundario, alTopo);
        return figura;
    };
    // Docked right to left: the latency ends the row, the download fills what is left.
    FLblLatencia = novoCard(alDireita, Traduzir(QStringLiteral("Latência")), QStringLiteral("ms"), "lblLatencia");
    FLblUpload = novoCard(alDireita, Traduzir(QStringLiteral("Upload")), QStringLiteral("Mbps"), "lblUpload");
    FLblDownload = novoCard(alCliente, Traduzir(QStringLiteral("Download")), QStringLiteral("Mbps"), "lblDownload");
}

void TPaginaDiagnostico::CriarAbaDetalhes(QWidget* AAba)
{
    // The table sits inside an auto-sizing panel within a scroll area, so a long list of details
    // scrolls instead of being cut off.
    QScrollArea* rolagem = NovaRolagem(AAba);
    auto* conteudo = new TUIPainel;
    DefinirAlinhamento(conteudo, alTopo);
    DefinirAutoTamanho(conteudo, true);
    rolagem->setWidget(conteudo);
    FTabelaPlaca = new TUITabela(conteudo);
    FTabelaPlaca->setObjectName(QStringLiteral("tabelaPlaca"));
    FTabelaPlaca->DefinirComCabecalho(false);
    FTabelaPlaca->DefinirPrimeiraColunaCinza(true);
    FTabelaPlaca->DefinirAlturaLinha(26);
    // Two columns with no header. The first column is gray and 170 wide and holds the labels; the
    // second holds the values.
    FTabelaPlaca->DefinirColunas({QString(), QString()}, {170, 0});
    DefinirAlinhamento(FTabelaPlaca, alTopo);
    InserirNaOrdem(FTabelaPlaca, conteudo);
}

// Shared by the ping and route tabs. ANome suffixes the object names, so "Ping" yields edtPing and
// cbbFamiliaPing. The row is returned so the caller can dock its own buttons after the combo.
QWidget* TPaginaDiagnostico::CriarLinhaDestino(QWidget* AAba, const char* ANome, const QString& ATexto,
                                               TUIEdit*& AEdit, QComboBox*& ALista)
{
    TUIPainel* linha = NovoPainel(AAba, alTopo, 30);
    TUIRotulo* rotulo = NovoRotulo(linha, Traduzir(QStringLiteral("Destino")), 13, {}, CorTexto, alEsquerda);
    rotulo->DefinirLayout(ltEsquerda | ltMeio);
    DefinirMargens(rotulo, 0, 0, 8, 0);
    AEdit = NovoEdit(linha, ATexto, 180, alEsquerda);
    AEdit->setObjectName(QStringLiteral("edt") + QLatin1String(ANome));
    AEdit->setAccessibleName(rotulo->Texto());
    ALista = new QComboBox(linha);
    ALista->setObjectName(QStringLiteral("cbbFamilia") + QLatin1String(ANome));
    ALista->setFont(FonteTexto(14));
    ALista->resize(120, 30);
    // FamiliaEscolhida maps each index to a protocol, so this item order must stay in step with
    // that mapping.
    ALista->addItems({Traduzir(QStringLiteral("Automático")), QStringLiteral("IPv4"), QStringLiteral("IPv6")});
    ALista->setToolTip(Traduzir(QStringLiteral("Protocolo: automático usa IPv6 quando o endereço digitado for IPv6")));
    ALista->setAccessibleName(Traduzir(QStringLiteral("Protocolo")));
    DefinirAlinhamento(ALista, alEsquerda);
    InserirNaOrdem(ALista, linha);
    DefinirMargens(ALista, 6, 0, 0, 0);
    return linha;
}

void TPaginaDiagnostico::CriarAbaPing(QWidget* AAba)
{
    // The edit starts filled with IPInternetPrimario as the default destination.
    QWidget* linha = CriarLinhaDestino(AAba, "Ping", QLatin1String(IPInternetPrimario), FEdtPing, FCbbFamiliaPing);
    FBtnPing = NovoBotao(linha, Traduzir(QStringLiteral("Iniciar")), ubNormal, [this] { AlternarPing(); }, alEsquerda,
                         Glifo(GlifoTestar));
    FBtnPing->setObjectName(QStringLiteral("btnPing"));
    DefinirMargens(FBtnPing, 8, 0, 0, 0);
    FBtnExportarPing = NovoBotao(linha, Traduzir(QStringLiteral("Exportar")), ubNormal, [this] { ExportarPing(); },
                                 alEsquerda, Glifo(GlifoExportar));
    FBtnExportarPing->setObjectName(QStringLiteral("btnExportarPing"));
    DefinirMargens(FBtnExportarPing, 8, 0, 0, 0);
    // Stays hidden until a run is stopped with at least one sample recorded.
    FBtnExportarPing->hide();

    // The statistics line is docked to the bottom, and the graph fills everything above it.
    FLblPingStats = NovoRotulo(AAba, {}, 13, {}, CorTexto, alBase);
    FLblPingStats->setObjectName(QStringLiteral("lblPingStats"));
    DefinirMargens(FLblPingStats, 0, 8, 0, 0);
    FGrafico = new TUIGraficoPing(AAba);
    FGrafico->setObjectName(QStringLiteral("graficoPing"));
    DefinirAlinhamento(FGrafico, alCliente);
    InserirNaOrdem(FGrafico, AAba);
    DefinirMargens(FGrafico, 0, 10, 0, 0);

    // The timer is parented to the page, so it goes away with the page. Only AlternarPing starts
    // or stops it.
    FTimerPing = new QTimer(this);
    FTimerPing->setObjectName(QStringLiteral("timerPing"));
    FTimerPing->setInterval(IntervaloPing);
    connect(FTimerPing, &QTimer::timeout, this, [this] { PulsarPing(); });
}

void TPaginaDiagnostico::CriarAbaRota(QWidget* AAba)
{
    // The edit starts filled with DominioTeste as the default destination.
    QWidget* linha = CriarLinhaDestino(AAba, "Rota", QLatin1String(DominioTeste), FEdtRota, FCbbFamiliaRota);
    FBtnRota = NovoBotao(linha, Traduzir(QStringLiteral("Rastrear")), ubNormal, [this] { AlternarRota(); },
                         alEsquerda, Glifo(GlifoRastrear));
    FBtnRota->setObjectName(QStringLiteral("btnRota"));
    DefinirMargens(FBtnRota, 8, 0, 0, 0);
    FBtnExportarRota = NovoBotao(linha, Traduzir(QStringLiteral("Exportar")), ubNormal, [this] { ExportarRota(); },
                                 alEsquerda, Glifo(GlifoExportar));
    FBtnExportarRota->setObjectName(QStringLiteral("btnExportarRota"));
    DefinirMargens(FBtnExportarRota, 8, 0, 0, 0);
    // Shown again by PararRota only when the table holds at least one row.
    FBtnExportarRota->hide();

    TUIPainel* fundo = NovoPainel(AAba, alCliente, 0, CorCartao);
    DefinirMargens(fundo, 0, 10, 0, 0);
    QScrollArea* rolagem = NovaRolagem(fundo);
    auto* conteudo = new TUIPainel;
    DefinirAlinhamento(conteudo, alTopo);
    DefinirAutoTamanho(conteudo, true);
    rolagem->setWidget(conteudo);
    FTabelaRota = new TUITabela(conteudo);
    FTabelaRota->setObjectName(QStringLiteral("tabelaRota"));
    FTabelaRota->DefinirAlturaLinha(26);
    // Three columns: hop number, address and time, with widths 40, 0 and 80.
    FTabelaRota->DefinirColunas({QStringLiteral("#"), Traduzir(QStringLiteral("Endereço")),
                                 Traduzir(QStringLiteral("Tempo"))},
                                {40, 0, 80});
    DefinirAlinhamento(FTabelaRota, alTopo);
    InserirNaOrdem(FTabelaRota, conteudo);
}

// Visibility follows FAbas->Indice(). The details table is rebuilt each time its tab is selected,
// so its figures are read fresh.
void TPaginaDiagnostico::MostrarAba()
{
    for (std::size_t i = 0; i < FPaginasAbas.size(); ++i)
        FPaginasAbas[i]->setVisible(static_cast<int>(i) == FAbas->Indice());
    if (FAbas->Indice() == abDetalhes)
        AtualizarDetalhes();
}

// ---------------------------------------------------------------------------------------
// Hooks

void TPaginaDiagnostico::AoMostrar()
{
    // A hook can arrive before Construir. A null FBtnTestar means nothing is built yet, so the
    // hook does nothing.
    if (!FBtnTestar)
        return;
    // Refreshed on every show, because the adapter statistics and the saved history may have
    // changed while the page was hidden.
    AtualizarDetalhes();
    AtualizarMedia();
}

void TPaginaDiagnostico::AoMudarAdaptador()
{
    if (!FBtnTestar)
        return;
    // The details table switches to the newly selected adapter at once.
    AtualizarDetalhes();
    // The old states stay until the next test; only the targets follow the new adapter.
    AtualizarCadeia();
}

// ---------------------------------------------------------------------------------------
// The connection test

void TPaginaDiagnostico::Testar()
{
    // Returns early when the page is not built, a test is already running, or no adapter is
    // selected. A second click during a test is therefore ignored.
    const TAdaptador* atual = Contexto().Atual();
    if (!FBtnTestar || FTestando || !atual)
        return;
    FTestando = true;
    FBtnTestar->setEnabled(false);
    // Every step is marked as running before any result arrives, so every node shows activity from
    // the start.
    FResultados = ResultadosIniciais(ueExecutando);
    AtualizarCadeia();
    const TVereditoDiagnostico testando = AvisoTestandoDiagnostico();
    MostrarAviso(testando.Estado, testando.Titulo, testando.Texto, adNenhuma, adNenhuma);

    // VerificarConexao gets the token, the adapter and the steps. The first callback runs once at
    // the end; the second runs once per finished step.
    VerificarConexao(
        Token(), *atual, TEtapas{etPlaca, etRoteador, etProvedor, etInternet, etNomes},
        [this] {
            // The end callback re-enables the button and replaces the "testing" notice with the
            // verdict built from all step results.
            FTestando = false;
            FBtnTestar->setEnabled(true);
            AtualizarCadeia();
            AtualizarVeredito();
        },
        [this](const TResultadoEtapa& AResultado) {
            // Each result overwrites the slot of its own step, and the chain is redrawn after
            // every step.
            FResultados[AResultado.Etapa] = AResultado;
            AtualizarCadeia();
        });
}

void TPaginaDiagnostico::AtualizarCadeia()
{
    const TAdaptador* atual = Contexto().Atual();
    struct TDefinicaoNo
    {
        char16_t Glifo;
        QString Titulo;
        QString Sub;
    };
    // The order of these definitions must match EtapasDaCadeia, because node i reads the result of
    // EtapasDaCadeia[i]. Sub is the default subtitle of a node.
    const std::array<TDefinicaoNo, 5> definicoes{{
        {0xE977, Traduzir(QStringLiteral("Este computador")), atual ? atual->IP() : QString()},
        {0xE968, Traduzir(QStringLiteral("Roteador")), atual ? atual->Gateway : QString()},
        {0xE753, Traduzir(QStringLiteral("Provedor")), {}},
        {0xE774, Traduzir(QStringLiteral("Internet")), QStringLiteral("8.8.8.8")},
        {0xE71B, Traduzir(QStringLiteral("Sites pelo nome")), QLatin1String(DominioTeste)},
    }};
    std::vector<TNoCadeia> nos;
    for (std::size_t i = 0; i < definicoes.size(); ++i)
    {
        const TResultadoEtapa& resultado = FResultados[EtapasDaCadeia[i]];
        TNoCadeia no;
        no.Glifo = Glifo(definicoes[i].Glifo);
        no.Titulo = definicoes[i].Titulo;
        // A target reported by the step replaces the default subtitle. For example, a router step
        // that reports an address shows that address instead of the adapter's gateway.
        no.Sub = resultado.Alvo.isEmpty() ? definicoes[i].Sub : resultado.Alvo;
        // A pending step is drawn with no state, like a node that was never tested.
        no.Estado = resultado.Estado == uePendente ? ueNenhum : resultado.Estado;
        // The first node ("Este computador") never shows a time. The other nodes show "sem
        // resposta" on failure, a formatted time when TempoMs is zero or more, and nothing when it
        // is negative.
        if (i > 0)
        {
            if (no.Estado == ueFalha)
                no.Tempo = Traduzir(QStringLiteral("sem resposta"));
            else if (resultado.TempoMs >= 0)
                no.Tempo = FormatarMs(resultado.TempoMs);
        }
        nos.push_back(no);
    }
    FCadeia->DefinirNos(std::move(nos));
}

// Stores the two action codes for the button lambdas. Each caption comes from
// LegendaAcaoDiagnostico; an empty caption hides its button and gives it the placeholder
// accessible name.
void TPaginaDiagnostico::MostrarAviso(TUIEstado AEstado, const QString& ATitulo, const QString& ATexto, int AAcao1,
                                      int AAcao2)
{
    FAviso->Definir(AEstado, ATitulo, ATexto);
    FAcao1 = AAcao1;
    FAcao2 = AAcao2;
    const std::array<std::pair<TUIBotao*, int>, 2> botoes{{{FBtnAcao1, 1}, {FBtnAcao2, 2}}};
    for (const auto& [botao, numero] : botoes)
    {
        const QString legenda = LegendaAcaoDiagnostico(numero, numero == 1 ? AAcao1 : AAcao2);
        botao->DefinirCaption(legenda);
        // The width is refitted only for a visible caption. A hidden button keeps its old width.
        if (!legenda.isEmpty())
            botao->AjustarLargura();
        botao->setVisible(!legenda.isEmpty());
        // Qt keeps hidden controls in the accessible tree: hidden, the button says it holds
        // nothing rather than being an empty one.
        botao->setAccessibleName(legenda.isEmpty() ? Traduzir(QStringLiteral("Nenhuma ação sugerida")) : QString());
    }
}

void TPaginaDiagnostico::AtualizarVeredito()
{
    // The verdict is built from the selected adapter together with every stored step result.
    const TVereditoDiagnostico veredito = VereditoDiagnostico(Contexto().Atual(), FResultados);
    MostrarAviso(veredito.Estado, veredito.Titulo, veredito.Texto, veredito.Acao1, veredito.Acao2);
}

void TPaginaDiagnostico::ExecutarAcao(int ACodigo)
{
    const TAdaptador* atual = Contexto().Atual();
    // With no adapter selected, nothing happens, not even the navigation actions.
    if (!atual)
        return;
    switch (ACodigo)
    {
    case adRevisar:
        Contexto().Navegar(pgConfigIP);
        return;
    case adTrocarDns:
        Contexto().Navegar(pgDns);
        return;
    case adTestarDeNovo:
        Testar();
        return;
    default:
        break;
    }
    // This is true when the DNS list holds an entry for that address. AplicacaoDaAcao takes the
    // flag into account when it builds the change.
    const bool temCloudflare = Contexto().ListaDns.PorIP(QStringLiteral("1.1.1.1")) != nullptr;
    // The remaining codes may yield a configuration. When the context applies it and returns true,
    // the connection test runs again to check the change.
    const std::optional<TAplicacaoDiagnostico> aplicacao = AplicacaoDaAcao(ACodigo, *atual, temCloudflare);
    // Applying reads the adapters again: the selected adapter is not used past this call.
    if (aplicacao && Contexto().Aplicar(aplicacao->Config, {}, aplicacao->ApenasDns))
        Testar();
}

// ---------------------------------------------------------------------------------------
// The speed test

void TPaginaDiagnostico::MedirVelocidade()
{
    // Entry point used from outside the button. It switches to the speed tab and starts a run only
    // if none is going; a run already in progress is not stopped.
    if (!FBtnTestar)
        return;
    FAbas->DefinirIndice(abVelocidade);
    if (!FMedindoVelocidade)
        AlternarVelocidade();
}

void TPaginaDiagnostico::AlternarVelocidade()
{
    // During a run, a click only requests cancellation. The run still ends through
    // TerminarVelocidade once the background work returns.
    if (FMedindoVelocidade)
    {
        FCancelarVelocidade->Cancelar();
        FLblVelStatus->DefinirTexto(Traduzir(QStringLiteral("Parando…")));
        return;
    }
    FMedindoVelocidade = true;
    // A new cancellation token is created for each run. The background lambda captures it by
    // value, so the token lives as long as that run does.
    FCancelarVelocidade = NovoCancelamento();
    FBtnVelocidade->DefinirCaption(Traduzir(QStringLiteral("Parar")));
    FBtnVelocidade->DefinirGlifo(Glifo(GlifoParar));
    FBtnVelocidade->AjustarLargura();
    // All three figures show an ellipsis while the run is in progress.
    for (TUIRotulo* figura : {FLblDownload, FLblUpload, FLblLatencia})
        figura->DefinirTexto(QStringLiteral("…"));
    FLblVelStatus->DefinirTexto(Traduzir(QStringLiteral("Medindo a latência…")));

    const TToken token = Token();
    // The capture holds its own copy of FMedidor, so the run keeps using the measurer it started
    // with.
    EmSegundoPlano(token, [this, token, cancelar = FCancelarVelocidade, medidor = FMedidor] {
        TResultadoVelocidade resultado;
        try
        {
            // The progress callback runs on the worker thread. Each report is posted to the UI
            // with the same token before any widget is touched.
            resultado = medidor(cancelar, [this, token](const QString& AFase, double AMbps) {
                NaTela(token, [this, AFase, AMbps] { ProgressoVelocidade(AFase, AMbps); });
            });
        }
        catch (const std::exception& AErro)
        {
            // The page must hear of the end, or it would wait for it forever.
            resultado = {};
            // The exception text is converted from the local 8-bit encoding.
            resultado.Erro = QString::fromLocal8Bit(AErro.what());
        }
        NaTela(token, [this, resultado] { TerminarVelocidade(resultado); });
    });
}

// Only the "download" and "upload" phases change the status text, and any other phase is ignored.
// The download figure is updated live only for a positive rate.
void TPaginaDiagnostico::ProgressoVelocidade(const QString& AFase, double AMbps)
{
    // After "Parar" the status keeps saying so until the test returns.
    if (!FMedindoVelocidade || FCancelarVelocidade->Cancelado())
        return;
    if (AFase == QLatin1String("download"))
    {
        FLblVelStatus->DefinirTexto(Traduzir(QStringLiteral("Medindo o download…")));
        if (AMbps > 0)
            FLblDownload->DefinirTexto(FormatarTaxa(AMbps));
    }
    else if (AFase == QLatin1String("upload"))
        FLblVelStatus->DefinirTexto(Traduzir(QStringLiteral("Medindo o upload…")));
}

void TPaginaDiagnostico::TerminarVelocidade(const TResultadoVelocidade& AResultado)
{
    FMedindoVelocidade = false;
    FBtnVelocidade->DefinirCaption(Traduzir(QStringLiteral("Medir de novo")));
    FBtnVelocidade->DefinirGlifo(Glifo(GlifoDeNovo));
    FBtnVelocidade->AjustarLargura();
    // On success all three figures, the time of the measurement and the "Dá para" text are set,
    // and the result is saved to the history.
    if (AResultado.Ok)
    {
        FLblDownload->DefinirTexto(FormatarTaxa(AResultado.DownloadMbps));
        FLblUpload->DefinirTexto(FormatarTaxa(AResultado.UploadMbps));
        FLblLatencia->DefinirTexto(Inteiro(AResultado.LatenciaMs));
        FLblVelStatus->DefinirTexto(Preencher(Traduzir(QStringLiteral("Medido às %s")),
                                              {Relogio()->Agora().toString(QStringLiteral("hh:mm"))}));
        FLblDaPara->DefinirTexto(LinhasDaPara(AResultado));
        SalvarTeste(AResultado);
        return;
    }
    // On failure, the partial figures that are positive are kept. For example, a download of 0 and
    // a latency of 35 show as the dash and 35. Upload always shows the dash.
    FLblDownload->DefinirTexto(AResultado.DownloadMbps > 0 ? FormatarTaxa(AResultado.DownloadMbps) : Traco);
    FLblUpload->DefinirTexto(Traco);
    FLblLatencia->DefinirTexto(AResultado.LatenciaMs > 0 ? Inteiro(AResultado.LatenciaMs) : Traco);
    // The status text tells a user stop apart from a failure by checking the token of this run.
    FLblVelStatus->DefinirTexto(FCancelarVelocidade->Cancelado()
                                    ? Traduzir(QStringLiteral("Medição interrompida."))
                                    : Traduzir(QStringLiteral("Não foi possível falar com o servidor de teste.")));
}

void TPaginaDiagnostico::SalvarTeste(const TResultadoVelocidade& AResultado)
{
    // The result is saved only when a history store exists. A failed save is swallowed, and the
    // average line is refreshed either way.
    if (Contexto().Velocidades)
    {
        TTesteVelocidade teste;
        teste.DataHora = Relogio()->Agora();
        const TAdaptador* atual = Contexto().Atual();
        teste.Placa = atual ? atual->Nome : QString();
        teste.DownloadMbps = AResultado.DownloadMbps;
        teste.UploadMbps = AResultado.UploadMbps;
        teste.LatenciaMs = AResultado.LatenciaMs;
        try
        {
            Contexto().Velocidades->Salvar(teste);
        }
        catch (const std::exception&)
        {
            // A test that could not be kept is still shown; the history just lacks it.
        }
    }
    AtualizarMedia();
}

void TPaginaDiagnostico::AtualizarMedia()
{
    TResumoVelocidade resumo;
    if (Contexto().Velocidades)
    {
        try
        {
            // With no store, or when reading the summary throws, the default summary is shown. A
            // count of 3 labels the button "Ver histórico (3)", and a count of 0 drops the count.
            resumo = Contexto().Velocidades->Resumo();
        }
        catch (const std::exception&)
        {
            // An unreadable history shows as an empty one.
        }
    }
    FLblMediaVel->DefinirTexto(LinhaMediaVelocidade(resumo));
    FBtnHistorico->DefinirCaption(resumo.Quantidade > 0
                                      ? Preencher(Traduzir(QStringLiteral("Ver histórico (%d)")),
                                                  {QString::number(resumo.Quantidade)})
                                      : Traduzir(QStringLiteral("Ver histórico")));
    FBtnHistorico->AjustarLargura();
}

void TPaginaDiagnostico::AbrirHistorico()
{
    // The average and the count are refreshed after Mostrar returns, because the history could
    // have changed in the dialog.
    TFHistoricoVelocidade::Mostrar(window(), Contexto());
    AtualizarMedia();
}

// ---------------------------------------------------------------------------------------
// Adapter details

void TPaginaDiagnostico::AtualizarDetalhes()
{
    // The table is cleared and then refilled from the adapter and its statistics. With no adapter
    // selected it stays empty, and Atualizar redraws it in both cases.
    FTabelaPlaca->Limpar();
    if (const TAdaptador* atual = Contexto().Atual())
        for (const auto& [rotulo, valor] : DetalhesDaPlaca(*atual, LerEstatisticas(atual->IfIndex)))
            FTabelaPlaca->Adicionar({rotulo, valor});
    FTabelaPlaca->Atualizar();
}

// ---------------------------------------------------------------------------------------
// Continuous ping

void TPaginaDiagnostico::AlternarPing()
{
    // Stopping records the end time used by the export. The export button is shown only when at
    // least one sample was collected.
    if (FTimerPing->isActive())
    {
        FTimerPing->stop();
        FPingFim = Relogio()->Agora();
        FBtnPing->DefinirCaption(Traduzir(QStringLiteral("Iniciar")));
        FBtnPing->DefinirGlifo(Glifo(GlifoTestar));
        FBtnExportarPing->setVisible(!FAmostras.empty());
    }
    else
    {
        // Incrementing FPingId makes replies from the previous run stale. The destination is
        // recorded once here for the export.
        ++FPingId;
        FAmostras.clear();
        FPingDestino = FEdtPing->text().trimmed();
        FPingInicio = Relogio()->Agora();
        FBtnExportarPing->hide();
        FGrafico->Limpar();
        FPing = {};
        FLblPingStats->DefinirTexto(LinhaEstatisticasPing(FPing));
        FTimerPing->start();
        FBtnPing->DefinirCaption(Traduzir(QStringLiteral("Parar")));
        FBtnPing->DefinirGlifo(Glifo(GlifoParar));
        // The first echo is sent at once instead of after the first interval.
        PulsarPing();
    }
    FBtnPing->AjustarLargura();
}

void TPaginaDiagnostico::PulsarPing()
{
    // A slow answer makes the next ticks pass by: never two echoes at once.
    if (FPingOcupado)
        return;
    FPingOcupado = true;
    // The target and protocol are read again on every tick, so an edit made during a run changes
    // what is pinged. The export still names FPingDestino, which was recorded at start.
    const QString alvo = FEdtPing->text().trimmed();
    const TFamiliaIP familia = FamiliaEscolhida(FCbbFamiliaPing);
    const TToken token = Token();
    EmSegundoPlano(token, [this, token, alvo, familia, geracao = FPingId] {
        const TResultadoPing resultado = PingarHost(alvo, familia, TempoLimitePing);
        NaTela(token, [this, geracao, resultado] { ResponderPing(geracao, resultado); });
    });
}

void TPaginaDiagnostico::ResponderPing(int AGeracao, const TResultadoPing& AResultado)
{
    // The busy flag is cleared before the staleness check, so even a reply that is dropped frees
    // the next tick.
    FPingOcupado = false;
    if (!FTimerPing->isActive() || AGeracao != FPingId)
        return;
    // A failed echo is recorded as -1. A time above INT_MAX is clamped so the conversion to int
    // cannot overflow.
    const int ms = AResultado.Ok ? static_cast<int>(std::min<uint32_t>(AResultado.TempoMs, INT_MAX)) : -1;
    FPing.Contar(ms);
    FGrafico->Adicionar(ms);
    FAmostras.push_back({Relogio()->Agora(), ms});
    FLblPingStats->DefinirTexto(LinhaEstatisticasPing(FPing));
}

void TPaginaDiagnostico::ExportarPing()
{
    // The graph in the report gets the raw values, while the table rows come from the timed
    // samples.
    std::vector<int> valores;
    valores.reserve(FAmostras.size());
    for (const TAmostraPing& amostra : FAmostras)
        valores.push_back(amostra.Ms);
    ExportarRelatorio(window(), NomeSugeridoRelatorio(QStringLiteral("ping-"), FPingInicio),
                      Traduzir(QStringLiteral("Ping contínuo")), GraficoDoPing(valores), LinhasDoPing(FAmostras),
                      {Traduzir(QStringLiteral("Hora")), Traduzir(QStringLiteral("Tempo"))},
                      ParesDoPing(FPingDestino, FCbbFamiliaPing->currentText(), FPingInicio, FPingFim, FPing));
}

// ---------------------------------------------------------------------------------------
// Route trace

void TPaginaDiagnostico::AlternarRota()
{
    if (FRastreando)
    {
        // Incrementing FRotaId makes any pending resolve or hop reply stale. PararRota then resets
        // the button.
        ++FRotaId;
        PararRota();
        return;
    }
    const QString alvo = FEdtRota->text().trimmed();
    // An empty destination does nothing, and no run starts.
    if (alvo.isEmpty())
        return;
    const TFamiliaIP familia = FamiliaEscolhida(FCbbFamiliaRota);
    FTabelaRota->Limpar();
    FTabelaRota->Atualizar();
    FRotaDestino = alvo;
    FRotaHora = Relogio()->Agora();
    FRotaEndereco = {};
    FBtnExportarRota->hide();
    // The generation is carried through the resolve and through every hop, so a newer run or a
    // stop cancels this chain of calls.
    const int geracao = ++FRotaId;
    FRastreando = true;
    FBtnRota->DefinirCaption(Traduzir(QStringLiteral("Parar")));
    FBtnRota->DefinirGlifo(Glifo(GlifoParar));
    FBtnRota->AjustarLargura();

    const TToken token = Token();
    EmSegundoPlano(token, [this, token, alvo, familia, geracao] {
        const TEnderecoIP endereco = ResolverEndereco(alvo, familia);
        NaTela(token, [this, geracao, endereco] { ResolverRota(geracao, endereco); });
    });
}

void TPaginaDiagnostico::ResolverRota(int AGeracao, const TEnderecoIP& AEndereco)
{
    // A reply from an older run is dropped without touching the table.
    if (AGeracao != FRotaId)
        return;
    FRotaEndereco = AEndereco;
    // A valid address starts probing at hop 1. Otherwise a single "not found" row is added in the
    // error color, and the trace stops.
    if (AEndereco.Valido)
    {
        SondarRota(AGeracao, 1);
        return;
    }
    FTabelaRota->Adicionar(CelulasAlvoNaoEncontrado(FRotaDestino), false, CorErro);
    FTabelaRota->Atualizar();
    PararRota();
}

// Each hop is probed in its own background task, and the next hop is requested only after this one
// has been shown. The rows therefore arrive in hop order.
void TPaginaDiagnostico::SondarRota(int AGeracao, int ANumero)
{
    const TToken token = Token();
    EmSegundoPlano(token, [this, token, AGeracao, ANumero, endereco = FRotaEndereco] {
        TSalto salto = SondarSalto(endereco, ANumero);
        // The reverse lookup runs only when the hop answered with an address.
        if (!salto.Endereco.isEmpty())
            salto.Nome = NomeReverso(salto.Endereco);
        NaTela(token, [this, AGeracao, salto] { MostrarSalto(AGeracao, salto); });
    });
}

void TPaginaDiagnostico::MostrarSalto(int AGeracao, const TSalto& ASalto)
{
    if (AGeracao != FRotaId)
        return;
    const TAdaptador* atual = Contexto().Atual();
    // A hop that matches the resolved address is added as a highlighted row and ends the trace.
    const bool noAlvo = SaltoNoAlvo(ASalto, FRotaEndereco.Texto);
    FTabelaRota->Adicionar(CelulasDoSalto(ASalto, atual ? atual->Gateway : QString()), noAlvo);
    FTabelaRota->Atualizar();
    // Otherwise the trace continues until hop number SaltosMaximos is reached.
    if (noAlvo || ASalto.Numero >= SaltosMaximos)
        PararRota();
    else
        SondarRota(AGeracao, ASalto.Numero + 1);
}

void TPaginaDiagnostico::PararRota()
{
    FRastreando = false;
    FBtnRota->DefinirCaption(Traduzir(QStringLiteral("Rastrear")));
    FBtnRota->DefinirGlifo(Glifo(GlifoRastrear));
    FBtnRota->AjustarLargura();
    // The "not found" row also counts, so the export button appears after a failed resolve too.
    FBtnExportarRota->setVisible(FTabelaRota->Count() > 0);
}

void TPaginaDiagnostico::ExportarRota()
{
    TLinhasRelatorio linhas;
    // The report rows are copied from the table cells. The report has no graph, only the rows and
    // a summary of the run.
    for (int i = 0; i < FTabelaRota->Count(); ++i)
        linhas.push_back(FTabelaRota->Linha(i)->Celulas);
    const TAdaptador* atual = Contexto().Atual();
    ExportarRelatorio(window(), NomeSugeridoRelatorio(QStringLiteral("rota-"), FRotaHora),
                      Traduzir(QStringLiteral("Rota até o site")), {}, linhas,
                      {QStringLiteral("#"), Traduzir(QStringLiteral("Endereço")), Traduzir(QStringLiteral("Tempo"))},
                      ParesDaRota(FRotaDestino, FRotaEndereco.Texto, atual ? atual->Nome : QString(), FRotaHora,
                                  FTabelaRota->Count()));
}
