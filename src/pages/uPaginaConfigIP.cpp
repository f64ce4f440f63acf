/*
 * Lets the user edit the current adapter's IP settings. Construir builds the footer, the summary
 * card and the scrolled sections, then wires the events. PreencherDoAdaptador loads the adapter's
 * configuration while FCarregando is set, so the handlers ignore changes made by the program. User
 * edits pass through CampoMudou, AoMudarModo and AoEscolherDns: these set FEditado and call
 * ValidarCampos, which gives immediate local verdicts and can restart the debounce. When the
 * debounce fires, ValidarRede probes the address and the router in the background; each request is
 * stamped with FVerificacao so that results that are out of date are dropped. FEstadoIP and
 * FEstadoGateway carry the verdicts that AtualizarResumo and Situacao use to enable Aplicar.
 */
#include "pages/uPaginaConfigIP.h"

#include <algorithm>
#include <utility>

#include <QComboBox>
#include <QEvent>
#include <QScrollArea>
#include <QTimer>

#include "app/uAplicacao.h"
#include "base/uTarefas.h"
#include "base/uTraducao.h"
#include "kit/uMensagens.h"
#include "kit/uUIKit.h"
#include "probes/uNetTools.h"

namespace
{

constexpr int GrupoModo = 1;
constexpr int EspacoEntreOpcoes = 10;
// The smallest height of a mode tile, in unscaled units; AjustarLinhaModo grows a tile above it
// when its wrapped detail needs more room.
constexpr int AlturaOpcao = 70;
// Where an option tile draws its texts: left of the title and detail plus the right edge,
// and the top of the detail.
constexpr int MargemTextoOpcao = 54;
constexpr int TopoDetalheOpcao = 32;
constexpr char16_t GlifoBusca = 0xE721;
constexpr char16_t GlifoInformacao = 0xE946;
constexpr char16_t GlifoEscudo = 0xEA18;
// The wait for the first router ping and for its retry, as passed to Pingar; the retry waits
// longer.
constexpr uint32_t TempoEco = 1000;
constexpr uint32_t TempoEcoRepetido = 1500;

QString Glifo(char16_t ACodigo)
{
    return QString(QChar(ACodigo));
}

/// @brief The page's debounce: a single-shot timer of AtrasoValidacao.
class TEsperaTimer final : public IEsperaValidacao
{
public:
    // Single-shot, so each Reiniciar restarts the countdown. Rapid typing therefore fires the
    // action only once, AtrasoValidacao after the last restart.
    TEsperaTimer()
    {
        FTimer.setSingleShot(true);
        FTimer.setInterval(AtrasoValidacao);
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            // A timeout with no action set does nothing.
            if (FAcao)
                FAcao();
        });
    }

    void DefinirAcao(std::function<void()> AAcao) override { FAcao = std::move(AAcao); }
    void Reiniciar() override { FTimer.start(); }
    void Parar() override { FTimer.stop(); }
    bool Ativa() const override { return FTimer.isActive(); }

private:
    QTimer FTimer;
    std::function<void()> FAcao;
};

/// @brief One network check: what was probed, with which number, and what came back. The
/// two probes of a request may run at the same time; each writes only its own results.
struct TPedidoRede
{
    // IP and GW are the trimmed texts at the time of the request. When the answer arrives they are
    // compared with the fields, so an answer about text that has since changed is discarded.
    QString IP;
    QString GW;
    QString IPAtual;
    QString MacProprio;
    // The value of FVerificacao when the request was made; only the latest number may show its
    // results.
    int Pedido = 0;
    bool Respondeu = false;
    QString Mac;
    bool RoteadorRespondeu = false;
};

TUIEdit* NovoCampo(QWidget* APai, const char* ANome, int ALargura, TAlinhamento AAlinhamento,
                   const QString& ADica = {})
{
    TUIEdit* campo = NovoEdit(APai, {}, ALargura, AAlinhamento);
    campo->setObjectName(QLatin1String(ANome));
    campo->setPlaceholderText(ADica);
    // Every field gets a fixed height of 30, unscaled.
    campo->resize(campo->width(), 30);
    return campo;
}

/// A bold field label above its field.
TUIRotulo* NovoRotuloCampo(QWidget* APai, const QString& ATexto)
{
    TUIRotulo* rotulo = NovoRotulo(APai, ATexto, 13, efNegrito, CorTexto, alTopo);
    DefinirMargens(rotulo, 0, 0, 0, 6);
    return rotulo;
}

/// A verdict line under a field, empty until the first verdict.
TUIRotulo* NovaLinhaEstado(QWidget* APai, const char* ANome)
{
    TUIRotulo* linha = NovoRotulo(APai, {}, 12, {}, CorSucessoTexto, alTopo);
    linha->setObjectName(QLatin1String(ANome));
    DefinirMargens(linha, 0, 4, 0, 0);
    return linha;
}

TCorPaleta CorDoEstado(TEstadoValidacao AEstado)
{
    switch (AEstado)
    {
    case evOk:
        return CorSucessoTexto;
    case evAviso:
        return CorAlertaTexto;
    case evErro:
        return CorErro;
    case evVazio:
    case evVerificando:
        break;
    }
    // An empty field and a check in progress share the secondary text color.
    return CorTextoSecundario;
}

TCorPaleta CorDaResposta(TNivelResposta ANivel)
{
    switch (ANivel)
    {
    case nrRapida:
        return CorSucessoTexto;
    case nrMedia:
        return CorAlertaTexto;
    case nrSemResposta:
    case nrLenta:
        // No answer and a slow answer are both shown in the error color.
        return CorErro;
    case nrMedindo:
        break;
    }
    return CorTextoSecundario;
}

/// "Primário:  1.1.1.1".
QString LinhaRotulada(const QString& ARotulo, const QString& AValor)
{
    return ARotulo + QStringLiteral(":  ") + AValor;
}

} // namespace

// A null wait object falls back to the page's own timer. Whichever is used, its action is
// ValidarRede.
TPaginaConfigIP::TPaginaConfigIP(TContexto& AContexto, std::unique_ptr<IEsperaValidacao> AEspera, QWidget* APai)
    : TPagina(AContexto, APai)
    , FTimerValidacao(AEspera ? std::move(AEspera) : std::make_unique<TEsperaTimer>())
{
    FTimerValidacao->DefinirAcao([this] { ValidarRede(); });
}

// ---------------------------------------------------------------------------------------
// Building

void TPaginaConfigIP::Construir()
{
    // The footer is created before the content area.
    CriarRodape();

    TUIPainel* area = NovoPainel(this, alCliente, 0);
    DefinirPadding(area, 24, 16, 24, 8);
    CriarCabecalho(area, Traduzir(QStringLiteral("Configurar IP")), {});
    CriarResumo(area);

    QScrollArea* rolagem = CriarRolagem(area);
    auto* conteudo = new TUIPainel;
    conteudo->setObjectName(QStringLiteral("conteudoPagina"));
    conteudo->DefinirColor(CorFundo);
    DefinirAlinhamento(conteudo, alTopo);
    // The content grows with its sections, and the scroll area scrolls it when it is taller than
    // the page.
    DefinirAutoTamanho(conteudo, true);
    rolagem->setWidget(conteudo);

    CriarSecaoModo(conteudo);
    CriarSecaoEndereco(conteudo);
    CriarSecaoDns(conteudo);
    LigarEventos();
    // The form is filled when the page is shown: a hidden page asks the network nothing.
    AtualizarDescricao();
}

void TPaginaConfigIP::AtualizarDescricao()
{
    const TAdaptador* atual = Contexto().Atual();
    RotuloDescricao()->DefinirTexto(
        atual ? Preencher(Traduzir(QStringLiteral("Defina como a placa %s recebe o endereço na rede. Nada muda até "
                                                  "você clicar em Aplicar.")),
                          {atual->Nome})
              : Traduzir(QStringLiteral("Nenhuma placa de rede ativa foi encontrada.")));
}

void TPaginaConfigIP::CriarRodape()
{
    TUIPainel* rodape = NovoPainel(this, alBase, 60, CorCartao);
    rodape->setObjectName(QStringLiteral("rodape"));
    DefinirPadding(rodape, 24, 14, 24, 14);
    NovoPainel(this, alBase, 1, CorBorda);

    // At 100% scale, a caption 180 wide gives 30 + 180 = 210. A caption 150 wide gives 180, which
    // is raised to 200.
    FChkPerfil = new TUICaixa(rodape);
    FChkPerfil->setObjectName(QStringLiteral("chkPerfil"));
    FChkPerfil->DefinirCaption(Traduzir(QStringLiteral("Salvar também como perfil")));
    // At least 200 wide, and never cutting its caption (box, gap and text).
    FChkPerfil->resize(std::max(200, Escalar(this, 30) + LarguraTexto(FonteTexto(Escalar(this, 14)), {},
                                                                       FChkPerfil->Caption())),
                       FChkPerfil->height());
    DefinirAlinhamento(FChkPerfil, alEsquerda);
    InserirNaOrdem(FChkPerfil, rodape);

    FEdtPerfil = NovoCampo(rodape, "edtPerfil", 170, alEsquerda, Traduzir(QStringLiteral("Nome do perfil")));
    FEdtPerfil->setAccessibleName(FEdtPerfil->placeholderText());
    DefinirMargens(FEdtPerfil, 8, 0, 0, 0);

    FBtnAplicar = NovoBotao(rodape, Traduzir(QStringLiteral("Aplicar")), ubPrimario, [this] { Aplicar(); }, alDireita);
    FBtnAplicar->setObjectName(QStringLiteral("btnAplicar"));
    FBtnAplicar->DefinirEscudo(true);
    // The width is fitted after the caption and shield are set, so that it includes both.
    FBtnAplicar->AjustarLargura();
    TUIBotao* descartar =
        NovoBotao(rodape, Traduzir(QStringLiteral("Descartar")), ubNormal, [this] { Descartar(); }, alDireita);
    descartar->setObjectName(QStringLiteral("btnDescartar"));
    DefinirMargens(descartar, 0, 0, 10, 0);
}

void TPaginaConfigIP::CriarResumo(QWidget* APai)
{
    TUICard* card = NovoCard(APai, alDireita, 260, 14);
    card->setObjectName(QStringLiteral("cardResumo"));
    DefinirMargens(card, 18, 0, 0, 0);
    TUIRotulo* titulo = NovoRotulo(card, Traduzir(QStringLiteral("O que vai mudar")), 15, efNegrito, CorTexto, alTopo);
    DefinirMargens(titulo, 0, 0, 0, 6);

    TUIPainel* faixa = NovoPainel(card, alBase, 48);
    DefinirAutoTamanho(faixa, true);
    NovoGlifo(faixa, Glifo(GlifoEscudo), 20, CorEscudo, alEsquerda, 28);
    // The permission text is chosen once, when the page is built, from whether the process is
    // elevated.
    TUIRotulo* aviso =
        NovoRotulo(faixa, TextosPermissao(IsProcessElevated()).Formulario, 12, {}, CorTextoSecundario, alCliente);
    DefinirMargens(aviso, 6, 0, 0, 0);

    FTabelaResumo = new TUITabela(card);
    FTabelaResumo->setObjectName(QStringLiteral("tabelaResumo"));
    // One unnamed column and no header: each summary line is one row, and Adicionar's second
    // argument marks whether that line changed.
    FTabelaResumo->DefinirColunas({QString()});
    FTabelaResumo->DefinirComCabecalho(false);
    FTabelaResumo->DefinirAlturaLinha(44);
    DefinirAlinhamento(FTabelaResumo, alTopo);
    InserirNaOrdem(FTabelaResumo, card);
}

TUIRotulo* TPaginaConfigIP::CriarTituloDaSecao(QWidget* APai, const QString& ATexto)
{
    TUIRotulo* titulo = NovoRotulo(APai, ATexto, 14, efNegrito, CorTexto, alTopo);
    DefinirMargens(titulo, 0, 14, 0, 6);
    return titulo;
}

void TPaginaConfigIP::CriarSecaoModo(QWidget* APai)
{
    CriarTituloDaSecao(APai, Traduzir(QStringLiteral("1. Como obter o endereço IP")));
    FLinhaModo = NovoPainel(APai, alTopo, AlturaOpcao);
    FOpcAuto = NovaOpcao(FLinhaModo, QStringLiteral("opcAuto"), Traduzir(QStringLiteral("Automático (recomendado)")),
                         Traduzir(QStringLiteral("O roteador escolhe o IP. Funciona na maioria das redes.")),
                         GrupoModo, alEsquerda);
    FOpcManual = NovaOpcao(FLinhaModo, QStringLiteral("opcManual"), Traduzir(QStringLiteral("Manual (IP fixo)")),
                           Traduzir(QStringLiteral("Você define o IP. Útil para impressoras, câmeras e servidores.")),
                           GrupoModo, alCliente);
    // Only the manual tile has a left margin, which is the gap between the two tiles;
    // AjustarLinhaModo swaps this margin when it stacks them.
    DefinirMargens(FOpcManual, EspacoEntreOpcoes, 0, 0, 0);
    // The filter routes the row's resize and layout events to AjustarLinhaModo.
    FLinhaModo->installEventFilter(this);
}

void TPaginaConfigIP::CriarSecaoEndereco(QWidget* APai)
{
    CriarTituloDaSecao(APai, Traduzir(QStringLiteral("2. Endereço")));

    // The card grows when a verdict needs a second line.
    FCardManual = NovoCard(APai, alTopo, 196, 14);
    FCardManual->setObjectName(QStringLiteral("cardManual"));
    DefinirAutoTamanho(FCardManual, true);
    NovoRotuloCampo(FCardManual, Traduzir(QStringLiteral("Endereço IP")));
    TUIPainel* linhaIP = NovoPainel(FCardManual, alTopo, 30);
    FEdtIP = NovoCampo(linhaIP, "edtIP", 150, alEsquerda);
    FEdtIP->setAccessibleName(Traduzir(QStringLiteral("Endereço IP")));
    FCbbPrefixo = NovaLista(linhaIP, QStringLiteral("cbbPrefixo"), 64, alEsquerda);
    FCbbPrefixo->setToolTip(Traduzir(QStringLiteral("Tamanho da rede")));
    FCbbPrefixo->setAccessibleName(FCbbPrefixo->toolTip());
    // The items run from PrefixoMinimo to PrefixoMaximo; ItemDoPrefixo and PrefixoDoItem convert
    // between a prefix and an item.
    for (int prefixo = PrefixoMinimo; prefixo <= PrefixoMaximo; ++prefixo)
        FCbbPrefixo->addItem(QStringLiteral("/%1").arg(prefixo));
    DefinirMargens(FCbbPrefixo, 6, 0, 0, 0);
    FBtnSugerir = NovoBotao(linhaIP, Traduzir(QStringLiteral("Sugerir IP livre")), ubNormal, [this] { SugerirIP(); },
                            alEsquerda, Glifo(GlifoBusca));
    FBtnSugerir->setObjectName(QStringLiteral("btnSugerirIP"));
    DefinirMargens(FBtnSugerir, 6, 0, 0, 0);
    FLblIPStatus = NovaLinhaEstado(FCardManual, "lblIPStatus");

    FLinhaMascara = NovoPainel(FCardManual, alTopo, 80);
    DefinirAutoTamanho(FLinhaMascara, true);
    DefinirMargens(FLinhaMascara, 0, 12, 0, 0);
    FCelulaMascara = NovoPainel(FLinhaMascara, alEsquerda, 200);
    NovoRotuloCampo(FCelulaMascara, Traduzir(QStringLiteral("Máscara")));
    // Read-only and focusable only by click: the mask is derived from the prefix, and tabbing
    // skips it.
    FEdtMascara = NovoCampo(FCelulaMascara, "edtMascara", 0, alTopo);
    FEdtMascara->setAccessibleName(Traduzir(QStringLiteral("Máscara")));
    FEdtMascara->setReadOnly(true);
    FEdtMascara->setFocusPolicy(Qt::ClickFocus);
    DefinirMargens(FEdtMascara, 0, 0, 50, 0);
    FLblMascaraDica = NovoRotulo(FCelulaMascara, {}, 12, {}, CorTextoSecundario, alTopo);
    FLblMascaraDica->setObjectName(QStringLiteral("lblMascaraDica"));
    DefinirMargens(FLblMascaraDica, 0, 4, 0, 0);

    TUIPainel* celulaGateway = NovoPainel(FLinhaMascara, alCliente, 0);
    DefinirAutoTamanho(celulaGateway, true);
    DefinirPadding(celulaGateway, 0, 0, 0, 4);
    NovoRotuloCampo(celulaGateway, Traduzir(QStringLiteral("Roteador (gateway)")));
    TUIPainel* linhaGateway = NovoPainel(celulaGateway, alTopo, 30);
    FEdtGateway = NovoCampo(linhaGateway, "edtGateway", 130, alEsquerda);
    FEdtGateway->setAccessibleName(Traduzir(QStringLiteral("Roteador (gateway)")));
    TUIBotao* usarAtual = NovoBotao(linhaGateway, Traduzir(QStringLiteral("Usar o atual")), ubLink,
                                    [this] { UsarGatewayAtual(); }, alEsquerda);
    usarAtual->setObjectName(QStringLiteral("btnUsarAtual"));
    DefinirMargens(usarAtual, 8, 0, 0, 0);
    FLblGatewayStatus = NovaLinhaEstado(celulaGateway, "lblGatewayStatus");
    // The same filter keeps the mask cell at half of this row.
    FLinhaMascara->installEventFilter(this);

    // Shown in place of the manual card while the automatic mode is chosen.
    FCardAuto = NovoCard(APai, alTopo, 70, 14);
    FCardAuto->setObjectName(QStringLiteral("cardAuto"));
    NovoGlifo(FCardAuto, Glifo(GlifoInformacao), 22, CorAcento, alEsquerda, 32);
    TUIRotulo* nada = NovoRotulo(FCardAuto,
                                 Traduzir(QStringLiteral("O roteador vai fornecer o IP, a máscara e o gateway. Não há "
                                                         "nada para preencher aqui.")),
                                 13, {}, CorTexto, alCliente);
    nada->DefinirLayout(ltEsquerda | ltMeio);
    DefinirMargens(nada, 10, 0, 0, 0);
}

void TPaginaConfigIP::CriarSecaoDns(QWidget* APai)
{
    CriarTituloDaSecao(APai, Traduzir(QStringLiteral("3. Servidor DNS")));
    TUICard* card = NovoCard(APai, alTopo, 132, 14);
    card->setObjectName(QStringLiteral("cardDns"));
    DefinirAutoTamanho(card, true);

    TUIPainel* linhaDns = NovoPainel(card, alTopo, 30);
    FCbbDns = NovaLista(linhaDns, QStringLiteral("cbbDns"), 240, alEsquerda);
    FCbbDns->setAccessibleName(Traduzir(QStringLiteral("Servidor DNS")));
    FCbbDns->setMaxVisibleItems(14);
    FCbbDns->addItem(Traduzir(QStringLiteral("Do roteador (automático)")));
    for (const TDns& provedor : Contexto().ListaDns.List())
        FCbbDns->addItem(provedor.Name, provedor.Id);
    FCbbDns->addItem(Traduzir(QStringLiteral("Personalizado…")));
    TUIBotao* comparar = NovoBotao(linhaDns, Traduzir(QStringLiteral("Comparar servidores")), ubLink,
                                   [this] { Contexto().Navegar(pgDns); }, alDireita);
    comparar->setObjectName(QStringLiteral("btnCompararDns"));

    FPainelDnsDetalhes = NovoPainel(card, alTopo, 64);
    FPainelDnsDetalhes->setObjectName(QStringLiteral("painelDnsDetalhes"));
    DefinirAutoTamanho(FPainelDnsDetalhes, true);
    DefinirPadding(FPainelDnsDetalhes, 0, 8, 0, 0);
    FLblDnsPrimario = NovoRotulo(FPainelDnsDetalhes, {}, 13, {}, CorTexto, alTopo);
    FLblDnsPrimario->setObjectName(QStringLiteral("lblDnsPrimario"));
    FLblDnsSecundario = NovoRotulo(FPainelDnsDetalhes, {}, 13, {}, CorTexto, alTopo);
    FLblDnsSecundario->setObjectName(QStringLiteral("lblDnsSecundario"));
    DefinirMargens(FLblDnsSecundario, 0, 2, 0, 0);
    FLblDnsResposta = NovoRotulo(FPainelDnsDetalhes, {}, 13, {}, CorTextoSecundario, alTopo);
    FLblDnsResposta->setObjectName(QStringLiteral("lblDnsResposta"));
    DefinirMargens(FLblDnsResposta, 0, 2, 0, 0);

    FPainelDnsCustom = NovoPainel(card, alTopo, 76);
    FPainelDnsCustom->setObjectName(QStringLiteral("painelDnsCustom"));
    DefinirPadding(FPainelDnsCustom, 0, 12, 0, 0);
    TUIPainel* celula1 = NovoPainel(FPainelDnsCustom, alEsquerda, 170);
    DefinirMargens(celula1, 0, 0, 14, 0);
    NovoRotuloCampo(celula1, Traduzir(QStringLiteral("Primário")));
    // The examples are addresses: they read the same in every language.
    FEdtDns1 = NovoCampo(celula1, "edtDns1", 0, alTopo, QStringLiteral("ex.: 9.9.9.9"));
    FEdtDns1->setAccessibleName(Traduzir(QStringLiteral("Primário")));
    TUIPainel* celula2 = NovoPainel(FPainelDnsCustom, alEsquerda, 190);
    NovoRotuloCampo(celula2, Traduzir(QStringLiteral("Secundário (opcional)")));
    FEdtDns2 = NovoCampo(celula2, "edtDns2", 0, alTopo, QStringLiteral("ex.: 149.112.112.112"));
    FEdtDns2->setAccessibleName(Traduzir(QStringLiteral("Secundário (opcional)")));

    FLblDnsStatus = NovoRotulo(card, {}, 12, {}, CorErro, alTopo);
    FLblDnsStatus->setObjectName(QStringLiteral("lblDnsStatus"));
    DefinirMargens(FLblDnsStatus, 0, 6, 0, 0);
    // Hidden until ValidarCampos finds a custom DNS error.
    FLblDnsStatus->hide();
}

void TPaginaConfigIP::LigarEventos()
{
    // Every field, including the profile name, passes through CampoMudou, so the summary and
    // Aplicar's state follow each keystroke.
    for (TUIEdit* campo : {FEdtIP, FEdtGateway, FEdtDns1, FEdtDns2, FEdtPerfil})
        connect(campo, &QLineEdit::textChanged, this, [this, campo] { CampoMudou(campo); });
    connect(FChkPerfil, &TUICaixa::OnClick, this, [this] { CampoMudou(FChkPerfil); });
    connect(FOpcAuto, &TUIOpcao::OnMudou, this, [this] { AoMudarModo(); });
    connect(FOpcManual, &TUIOpcao::OnMudou, this, [this] { AoMudarModo(); });
    // The true flag marks this as a user change, which makes the router be judged again against
    // the new network size.
    connect(FCbbPrefixo, &QComboBox::currentIndexChanged, this, [this] { AoMudarPrefixo(true); });
    connect(FCbbDns, &QComboBox::currentIndexChanged, this, [this] { AoEscolherDns(); });
}

bool TPaginaConfigIP::eventFilter(QObject* AObjeto, QEvent* AEvento)
{
    // A row laid out while its page was still hidden gets no resize event: the layout
    // request that follows is the moment it has its width.
    if (AEvento->type() == QEvent::Resize || AEvento->type() == QEvent::LayoutRequest)
    {
        // The automatic tile and the mask cell each take half of their row.
        if (AObjeto == FLinhaModo)
            AjustarLinhaModo();
        else if (AObjeto == FLinhaMascara)
            FCelulaMascara->resize(FLinhaMascara->width() / 2, FCelulaMascara->height());
    }
    // The base filter decides what happens to the event, so the rows still handle it normally.
    return TPagina::eventFilter(AObjeto, AEvento);
}

// The two tiles side by side, each half of the row, as tall as their wrapped detail needs.
// A row too narrow for the titles stacks them, so that no title is cut.
void TPaginaConfigIP::AjustarLinhaModo()
{
    // At 100% scale, a row 600 wide with a gap of 10 gives halves of 295. If the widest title is
    // 200, then 200 + 54 = 254 fits, so the tiles sit side by side and the manual tile gets 600 -
    // 295 - 10 = 295. A row 400 wide gives 195, which is less than 254, so the tiles stack.
    const int largura = FLinhaModo->width();
    const int espaco = Escalar(this, EspacoEntreOpcoes);
    const int metade = (largura - espaco) / 2;
    const QFont fonteTitulo = FonteTexto(Escalar(this, 14));
    const int titulos = std::max(LarguraTexto(fonteTitulo, efNegrito, FOpcAuto->Titulo()),
                                 LarguraTexto(fonteTitulo, efNegrito, FOpcManual->Titulo()));
    const bool ladoALado = metade >= titulos + Escalar(this, MargemTextoOpcao);
    const auto altura = [this](const TUIOpcao* AOpcao, int ALargura) {
        const int detalhe = AlturaTextoQuebrado(FonteTexto(Escalar(this, 12)),
                                                ALargura - Escalar(this, MargemTextoOpcao), AOpcao->Detalhe());
        // The tile is AlturaOpcao tall at least. For example, a detail that wraps to 32 needs 32 +
        // 32 + 8 = 72, which is more than 70.
        return std::max(Escalar(this, AlturaOpcao), Escalar(this, TopoDetalheOpcao) + detalhe + Escalar(this, 8));
    };

    int alturaLinha = 0;
    if (ladoALado)
    {
        // Alignments and margins change only when the arrangement switches, not on every resize.
        if (Disposicao(FOpcAuto).Alinhamento != alEsquerda)
        {
            DefinirAlinhamento(FOpcAuto, alEsquerda);
            DefinirAlinhamento(FOpcManual, alCliente);
            DefinirMargens(FOpcManual, EspacoEntreOpcoes, 0, 0, 0);
        }
        FOpcAuto->resize(metade, FOpcAuto->height());
        alturaLinha = std::max(altura(FOpcAuto, metade), altura(FOpcManual, largura - metade - espaco));
    }
    else
    {
        if (Disposicao(FOpcAuto).Alinhamento != alTopo)
        {
            DefinirAlinhamento(FOpcAuto, alTopo);
            DefinirAlinhamento(FOpcManual, alTopo);
            DefinirMargens(FOpcManual, 0, EspacoEntreOpcoes, 0, 0);
        }
        FOpcAuto->resize(largura, altura(FOpcAuto, largura));
        FOpcManual->resize(largura, altura(FOpcManual, largura));
        alturaLinha = FOpcAuto->height() + espaco + FOpcManual->height();
    }
    // Resizing the row raises another Resize event that comes back here; the equality test stops
    // the repetition.
    if (FLinhaModo->height() != alturaLinha)
        FLinhaModo->resize(largura, alturaLinha);
}

// ---------------------------------------------------------------------------------------
// Hooks and the form

void TPaginaConfigIP::AoMostrar()
{
    // Edits survive when the page is hidden and shown again; an unedited page is reloaded from the
    // adapter.
    if (!FEditado)
        PreencherDoAdaptador();
}

void TPaginaConfigIP::AoMudarAdaptador()
{
    AtualizarDescricao();
    // Edits stay; what describes the adapter (the router's DNS, the summary) follows it. A
    // hidden page is filled when it is shown.
    if (FEditado)
        AtualizarDnsDetalhes();
    else if (isVisible())
        PreencherDoAdaptador();
}

void TPaginaConfigIP::PreencherDoAdaptador()
{
    // Stops a pending debounce, so that a check for the previous text does not run after the fill.
    FTimerValidacao->Parar();
    FCarregando = true;
    FEstadoIP = evVazio;
    FEstadoGateway = evVazio;
    AtualizarDescricao();
    {
        // The fill's own changes are no edits: the handlers return while it runs.
        struct TFimDaCarga
        {
            // Clears FCarregando when the block ends, however it is left.
            bool& Carregando;
            ~TFimDaCarga() { Carregando = false; }
        } fim{FCarregando};

        FEdtIP->clear();
        FEdtGateway->clear();
        FEdtDns1->clear();
        FEdtDns2->clear();
        FCbbDns->setCurrentIndex(0);
        if (const TAdaptador* atual = Contexto().Atual())
        {
            const TConfigIP config = atual->Config();
            (config.Modo == miManual ? FOpcManual : FOpcAuto)->DefinirMarcado(true);
            FEdtIP->setText(config.IP);
            FEdtGateway->setText(config.Gateway);
            // The prefix comes from the adapter, not from config.
            FCbbPrefixo->setCurrentIndex(ItemDoPrefixo(atual->Prefixo));
            if (!config.DnsAutomatico && !config.Dns1.isEmpty())
            {
                // A primary DNS that matches provider n selects item n + 1. An unknown server
                // selects the custom item, with both fields filled.
                const int provedor = IndiceProvedor(Contexto().ListaDns, config.Dns1);
                FCbbDns->setCurrentIndex(provedor >= 0 ? provedor + 1 : FCbbDns->count() - 1);
                FEdtDns1->setText(config.Dns1);
                FEdtDns2->setText(config.Dns2);
            }
        }
        else
        {
            FOpcAuto->DefinirMarcado(true);
            // With no adapter, the form defaults to the automatic mode and /24.
            FCbbPrefixo->setCurrentIndex(ItemDoPrefixo(24));
        }
        FEdtPerfil->clear();
        FChkPerfil->DefinirChecked(false);
    }
    FEditado = false;

    // Without the main window's free-address finder the button would do nothing.
    FBtnSugerir->setVisible(Contexto().TemJanela());
    // False: loading is not a user change, so the router is not judged again here.
    AoMudarPrefixo(false);
    AtualizarCartoes();
    AtualizarDnsDetalhes();
    // Runs after FCarregando is cleared, so it also rebuilds the summary that the fill skipped.
    ValidarCampos();
    // A hidden page asks the network nothing: showing it fills it again.
    if (Manual() && isVisible())
        ValidarRede();
}

void TPaginaConfigIP::AoMudarPrefixo(bool ADoUsuario)
{
    const int prefixo = PrefixoDoItem(FCbbPrefixo->currentIndex());
    FEdtMascara->setText(PrefixoParaMascara(prefixo));
    FLblMascaraDica->DefinirTexto(DicaMascara(prefixo));
    // Another network size moves the router in or out of the address's network.
    if (ADoUsuario)
        CampoMudou(FEdtGateway);
}

void TPaginaConfigIP::AoMudarModo()
{
    if (FCarregando)
        return;
    FEditado = true;
    // A mode switch discards the old verdicts. Switching to manual checks the network at once
    // instead of waiting for the debounce.
    FEstadoIP = evVazio;
    FEstadoGateway = evVazio;
    AtualizarCartoes();
    ValidarCampos();
    if (Manual())
        ValidarRede();
}

void TPaginaConfigIP::AoEscolherDns()
{
    // The fill shows the DNS details itself once every field is set.
    if (FCarregando)
        return;
    FEditado = true;
    AtualizarDnsDetalhes();
    ValidarCampos();
}

void TPaginaConfigIP::AtualizarCartoes()
{
    FCardManual->setVisible(Manual());
    FCardAuto->setVisible(!Manual());
}

bool TPaginaConfigIP::Manual() const
{
    return FOpcManual->Marcado();
}

bool TPaginaConfigIP::DnsPersonalizado() const
{
    return FCbbDns->currentIndex() == FCbbDns->count() - 1;
}

void TPaginaConfigIP::AtualizarDnsDetalhes()
{
    const int item = FCbbDns->currentIndex();
    const bool personalizado = DnsPersonalizado();
    // The router item and the custom item both give no provider.
    const TDns* provedor =
        item >= 1 && !personalizado ? &Contexto().ListaDns.List().at(static_cast<size_t>(item - 1)) : nullptr;
    FPainelDnsCustom->setVisible(personalizado);
    FPainelDnsDetalhes->setVisible(!personalizado);

    QString alvo;
    QString secundario;
    if (provedor)
    {
        FLblDnsPrimario->DefinirTexto(LinhaRotulada(Traduzir(QStringLiteral("Primário")), provedor->Ip1));
        secundario = LinhaRotulada(Traduzir(QStringLiteral("Secundário")), provedor->Ip2);
        alvo = provedor->Ip1;
    }
    else if (!personalizado)
    {
        const TAdaptador* atual = Contexto().Atual();
        const bool doRoteador = atual && !atual->DnsManual;
        // Shows the router's reported DNS when the adapter takes DNS from the router, otherwise
        // the gateway address, otherwise the bare sentence.
        if (doRoteador && !atual->DnsTexto().isEmpty())
            FLblDnsPrimario->DefinirTexto(
                Preencher(Traduzir(QStringLiteral("Usa o DNS que o roteador informar (%s)")), {atual->DnsTexto()}));
        else if (atual && !atual->Gateway.isEmpty())
            FLblDnsPrimario->DefinirTexto(
                Preencher(Traduzir(QStringLiteral("Usa o DNS que o roteador informar (%s)")), {atual->Gateway}));
        else
            FLblDnsPrimario->DefinirTexto(Traduzir(QStringLiteral("Usa o DNS que o roteador informar")));
        // Only a router-assigned DNS list gives a server whose response time can be measured.
        if (doRoteador && !atual->Dns.isEmpty())
            alvo = atual->Dns.first();
    }
    FLblDnsSecundario->DefinirTexto(secundario);
    FLblDnsSecundario->setVisible(!secundario.isEmpty());

    if (alvo.isEmpty())
        FLblDnsResposta->DefinirTexto({});
    else
    {
        // FLatencias caches times per server, and a failed measurement is cached as -1. Only a
        // server missing from the cache starts a new measurement.
        const auto medido = FLatencias.constFind(alvo);
        const std::optional<int> tempo =
            medido == FLatencias.constEnd() ? std::nullopt : std::optional<int>(medido.value());
        FLblDnsResposta->DefinirTexto(TextoResposta(tempo));
        FLblDnsResposta->DefinirCor(CorDaResposta(NivelResposta(tempo)));
        if (!tempo)
            MedirDns(alvo);
    }
    AtualizarResumo();
}

void TPaginaConfigIP::MedirDns(const QString& AServidor)
{
    // A server already being measured is not measured a second time.
    if (FMedindo.contains(AServidor))
        return;
    FMedindo.insert(AServidor);
    // The current choice is captured, so that the details are refreshed only if the user has not
    // chosen something else meanwhile.
    const int item = FCbbDns->currentIndex();
    // Shared between the measuring lambda and the lambda that stores its result.
    auto resultado = std::make_shared<TResultadoTempo>();
    EmSegundoPlano(
        Token(), [AServidor, resultado] { *resultado = TestarServidorDns(AServidor); },
        [this, AServidor, resultado, item] {
            FMedindo.remove(AServidor);
            FLatencias.insert(AServidor, resultado->Ok ? resultado->TempoMs : -1);
            // Another choice meanwhile: the time waits in the cache for its return.
            if (FCbbDns->currentIndex() == item)
                AtualizarDnsDetalhes();
        });
}

TFormularioIP TPaginaConfigIP::Formulario() const
{
    TFormularioIP formulario;
    formulario.Manual = Manual();
    formulario.IP = FEdtIP->text();
    formulario.Mascara = FEdtMascara->text();
    formulario.Gateway = FEdtGateway->text();
    const int item = FCbbDns->currentIndex();
    // The router item leaves Dns and its addresses at their defaults.
    if (DnsPersonalizado())
    {
        formulario.Dns = edPersonalizado;
        formulario.Dns1 = FEdtDns1->text();
        formulario.Dns2 = FEdtDns2->text();
    }
    else if (item >= 1)
    {
        const TDns& provedor = Contexto().ListaDns.List().at(static_cast<size_t>(item - 1));
        formulario.Dns = edCatalogo;
        formulario.Dns1 = provedor.Ip1;
        formulario.Dns2 = provedor.Ip2;
    }
    return formulario;
}

TConfigIP TPaginaConfigIP::LerConfig() const
{
    return ConfigDoFormulario(Formulario());
}

void TPaginaConfigIP::AtualizarResumo()
{
    // Skipped during the fill; the fill ends by calling ValidarCampos, which rebuilds the summary.
    if (FCarregando)
        return;
    FTabelaResumo->Limpar();
    const TAdaptador* atual = Contexto().Atual();
    const TSituacaoAplicar situacao = Situacao();
    if (atual)
    {
        const TConfigIP configAtual = atual->Config();
        const TConfigIP nova = LerConfig();
        for (const TLinhaResumo& linha :
             MontarResumo(*atual, nova, Contexto().NomeDoDns(configAtual), Contexto().NomeDoDns(nova)))
            FTabelaResumo->Adicionar({TextoLinhaResumo(linha)}, linha.Mudou);
        // AplicarHabilitado decides from the situation and both configurations.
        FBtnAplicar->setEnabled(AplicarHabilitado(situacao, configAtual, nova));
    }
    else
        FBtnAplicar->setEnabled(false);
    FTabelaResumo->Atualizar();
    // MotivoBloqueio is empty when applying is allowed, which leaves the tooltip blank.
    FBtnAplicar->setToolTip(MotivoBloqueio(situacao));
}

// ---------------------------------------------------------------------------------------
// Checks while typing

void TPaginaConfigIP::CampoMudou(QObject* ASender)
{
    if (FCarregando)
        return;
    FEditado = true;
    const bool endereco = ASender == FEdtIP;
    const bool rede = endereco || ASender == FEdtGateway;
    // The line under the address always speaks of the text in the field: a device found on
    // the former address says nothing of the new one.
    if (endereco)
    {
        FEstadoIP = evVazio;
        FIPEmUso = false;
    }
    // The router is judged against the address: an edit of either judges it again.
    if (rede)
        FEstadoGateway = evVazio;
    ValidarCampos();
    if (rede)
        FTimerValidacao->Reiniciar();
}

void TPaginaConfigIP::ValidarCampos()
{
    const QString ip = ApararTexto(FEdtIP->text());
    const QString gw = ApararTexto(FEdtGateway->text());
    const QString mascara = FEdtMascara->text();
    bool rearmar = false;
    if (Manual())
    {
        // A missing verdict leaves the line and the state as they are; Rearmar asks for the
        // debounce to be restarted.
        const std::optional<TVeredito> veredito = JulgarEndereco(ip, mascara, FEstadoIP);
        // A device found on this very address keeps it blocked while other fields change:
        // asking again would open "Aplicar" until the answer came back.
        if (veredito && !(FIPEmUso && veredito->Estado == evVerificando))
        {
            // Any other verdict clears the in-use flag and replaces the address's state.
            FIPEmUso = false;
            FEstadoIP = veredito->Estado;
            MostrarEstado(FLblIPStatus, *veredito);
            rearmar = rearmar || veredito->Rearmar;
        }
        if (const std::optional<TVeredito> veredito = JulgarRoteador(gw, ip, mascara, FEstadoGateway))
        {
            FEstadoGateway = veredito->Estado;
            MostrarEstado(FLblGatewayStatus, *veredito);
            rearmar = rearmar || veredito->Rearmar;
        }
    }
    // The error text also feeds Situacao through ErroDns, so a visible DNS error blocks Aplicar.
    const QString erroDns = DnsPersonalizado()
                                ? JulgarDnsPersonalizado(ApararTexto(FEdtDns1->text()), ApararTexto(FEdtDns2->text()))
                                : QString();
    FLblDnsStatus->DefinirTexto(erroDns);
    FLblDnsStatus->setVisible(!erroDns.isEmpty());
    if (rearmar)
        FTimerValidacao->Reiniciar();
    AtualizarResumo();
}

void TPaginaConfigIP::ValidarRede()
{
    const TAdaptador* atual = Contexto().Atual();
    if (!Manual() || !atual)
        return;
    auto pedido = std::make_shared<TPedidoRede>();
    pedido->IP = ApararTexto(FEdtIP->text());
    pedido->GW = ApararTexto(FEdtGateway->text());
    pedido->IPAtual = atual->IP();
    pedido->MacProprio = atual->MAC;
    // Every call raises the number, so an answer to an earlier request fails ResultadoAtual and is
    // dropped.
    pedido->Pedido = ++FVerificacao;

    // Only a field whose state is evVerificando is probed. Both probes share the request but write
    // separate members.
    if (FEstadoIP == evVerificando)
        EmSegundoPlano(
            Token(),
            [pedido] {
                // This computer's own address is not asked for: it would answer itself.
                if (!MesmoNome(pedido->IP, pedido->IPAtual))
                    pedido->Respondeu = ObterMAC(pedido->IP, pedido->Mac);
            },
            [this, pedido] {
                if (!ResultadoAtual(pedido->Pedido, FVerificacao, FEdtIP->text(), pedido->IP))
                    return;
                const TVeredito veredito = VereditoEndereco(pedido->IP, pedido->IPAtual, pedido->Respondeu,
                                                            pedido->Mac, pedido->MacProprio);
                FEstadoIP = veredito.Estado;
                // Marks the address as taken, which makes ValidarCampos keep the error while other
                // fields change.
                FIPEmUso = veredito.Estado == evErro;
                MostrarEstado(FLblIPStatus, veredito);
                AtualizarResumo();
            });

    if (FEstadoGateway == evVerificando)
        EmSegundoPlano(
            Token(),
            [pedido] {
                TResultadoPing resposta = Pingar(pedido->GW, TempoEco, TtlPadrao);
                // A router busy with something else gets a second, longer chance.
                if (!resposta.Ok)
                    resposta = Pingar(pedido->GW, TempoEcoRepetido, TtlPadrao);
                pedido->RoteadorRespondeu = resposta.Ok;
            },
            [this, pedido] {
                if (!ResultadoAtual(pedido->Pedido, FVerificacao, FEdtGateway->text(), pedido->GW))
                    return;
                const TVeredito veredito = VereditoRoteador(pedido->RoteadorRespondeu);
                FEstadoGateway = veredito.Estado;
                MostrarEstado(FLblGatewayStatus, veredito);
                AtualizarResumo();
            });
}

void TPaginaConfigIP::MostrarEstado(TUIRotulo* ALinha, const TVeredito& AVeredito)
{
    ALinha->DefinirTexto(MarcaDoEstado(AVeredito.Estado) + AVeredito.Texto);
    ALinha->DefinirCor(CorDoEstado(AVeredito.Estado));
}

TSituacaoAplicar TPaginaConfigIP::Situacao() const
{
    TSituacaoAplicar situacao;
    situacao.TemAdaptador = Contexto().Atual() != nullptr;
    situacao.Manual = Manual();
    situacao.EstadoIP = FEstadoIP;
    situacao.EstadoGateway = FEstadoGateway;
    // The DNS error is read back from its label.
    situacao.ErroDns = FLblDnsStatus->Texto();
    situacao.SalvarPerfil = FChkPerfil->Checked();
    situacao.NomePerfil = FEdtPerfil->text();
    return situacao;
}

QString TPaginaConfigIP::PodeAplicar() const
{
    return MotivoBloqueio(Situacao());
}

// ---------------------------------------------------------------------------------------
// Buttons

void TPaginaConfigIP::Aplicar()
{
    if (const QString motivo = PodeAplicar(); !motivo.isEmpty())
    {
        TViewMensagens::Aviso(motivo);
        return;
    }
    // The profile name is passed, trimmed, only when the box is checked; otherwise it is empty.
    const QString nomePerfil = FChkPerfil->Checked() ? ApararTexto(FEdtPerfil->text()) : QString();
    // The wizard re-reads the adapters before it returns; a refusal or failure keeps the edits.
    if (Contexto().Aplicar(LerConfig(), nomePerfil, false))
    {
        // Success reloads the form from the adapter, so the page shows what is now in effect.
        FEditado = false;
        PreencherDoAdaptador();
    }
}

void TPaginaConfigIP::Descartar()
{
    FEditado = false;
    PreencherDoAdaptador();
    // Reloads first, so that the page is clean when it is next shown.
    Contexto().Navegar(pgInicio);
}

void TPaginaConfigIP::UsarGatewayAtual()
{
    const TAdaptador* atual = Contexto().Atual();
    // setText raises textChanged, so CampoMudou judges the router and restarts the debounce.
    if (atual && !atual->Gateway.isEmpty())
        FEdtGateway->setText(atual->Gateway);
}

void TPaginaConfigIP::SugerirIP()
{
    const QString ip = Contexto().SugerirIP();
    // An empty suggestion leaves the fields as they are.
    if (ip.isEmpty())
        return;
    FEditado = true;
    FEstadoIP = evVazio;
    // The same text raises no change, but the address still has to be checked again.
    if (FEdtIP->text() == ip)
        CampoMudou(FEdtIP);
    else
        FEdtIP->setText(ip);
    const TAdaptador* atual = Contexto().Atual();
    // A gateway the user already typed is kept; only an empty one is filled from the adapter.
    if (atual && ApararTexto(FEdtGateway->text()).isEmpty())
        FEdtGateway->setText(atual->Gateway);
}
