/*
 * Shows a dialog that reviews, applies and verifies a network configuration for one adapter,
 * moving through the phases faRevisar, faAplicando, faVerificando, faConcluido and faErro, and
 * draws the step header that follows them. MostrarFase is the one place that sets visibility,
 * captions and the current step; the other methods switch phase and then fill titles and content.
 * Aplicar runs the operation in the background; AoAplicar saves the profile and starts
 * AguardarEVerificar, which waits for the adapter before Verificar runs the connection checks and
 * MostrarConclusao sums them up. Each background result returns through NaTela with FToken, which
 * the destructor and PararDeEsperar cancel so late answers are dropped. Desfazer reruns the same
 * path with the former configuration.
 */
#include "dialogs/UAplicar.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <utility>

#include <QCloseEvent>
#include <QDateTime>
#include <QPainter>
#include <QTimer>

#include "app/uContexto.h"
#include "base/uServico.h"
#include "base/uTraducao.h"
#include "kit/uUIKit.h"
#include "probes/uVerificacao.h"
#include "storage/uPerfis.h"

namespace
{

constexpr char16_t GlifoCheck = 0xE73E;
constexpr char16_t GlifoAlerta = 0xE7BA;
constexpr char16_t GlifoEscudo = 0xEA18;
constexpr char16_t GlifoWiFi = 0xE701;
constexpr char16_t GlifoDesfazer = 0xE7A7;

// Sizes in unscaled units; every use passes through Escalar.
constexpr int LarguraJanela = 580;
constexpr int AlturaJanela = 560;
constexpr int AlturaAvisoErro = 120;
constexpr int LarguraColunaItem = 110;
// The two notes under the review table and the space above them.
constexpr int AlturaAlemDaTabela = 110;

/// @brief A small spinning arc that says "working"; it turns only while visible.
class TIndicadorAtividade : public QWidget
{
public:
    explicit TIndicadorAtividade(QWidget* APai)
        : QWidget(APai)
    {
        // Each 80 ms tick moves the arc 30 degrees, so one full turn takes 12 ticks, 960 ms.
        FTimer.setInterval(80);
        QObject::connect(&FTimer, &QTimer::timeout, this, [this] {
            FAngulo = (FAngulo + 30) % 360;
            update();
        });
    }

protected:
    void showEvent(QShowEvent* AEvento) override
    {
        QWidget::showEvent(AEvento);
        // The timer runs only while the widget is shown, so a hidden panel never repaints on each
        // tick.
        FTimer.start();
    }

    void hideEvent(QHideEvent* AEvento) override
    {
        QWidget::hideEvent(AEvento);
        FTimer.stop();
    }

    void paintEvent(QPaintEvent* AEvento) override
    {
        Q_UNUSED(AEvento);
        const int lado = Escalar(this, 20);
        // A centred square of side lado, inset by 1.5 on each side so the 2.5-wide pen is not
        // clipped at the edge.
        const QRectF caixa((width() - lado) / 2.0 + 1.5, (height() - lado) / 2.0 + 1.5, lado - 3, lado - 3);
        QPainter pintor(this);
        pintor.setRenderHint(QPainter::Antialiasing);
        const QColor cor = TemaEscuroAtivo() ? QColor(Qt::white) : Cor(CorAcento);
        pintor.setPen(QPen(cor, 2.5, Qt::SolidLine, Qt::RoundCap));
        // Qt angles are in sixteenths of a degree and run counter-clockwise. Negating FAngulo
        // makes the 270-degree arc turn clockwise as the angle grows.
        pintor.drawArc(caixa, -FAngulo * 16, 270 * 16);
    }

private:
    QTimer FTimer;
    int FAngulo = 0;
};

} // namespace

TUIPassos::TUIPassos(QWidget* APai)
    : QWidget(APai)
{
    resize(width(), 32);
    // Mouse events pass through to whatever lies beneath, since the header only displays state.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TUIPassos::DefinirPassos(const QStringList& APassos)
{
    FPassos = APassos;
    update();
}

void TUIPassos::DefinirAtual(int AAtual)
{
    FAtual = AAtual;
    update();
    AnunciarMudanca(this);
}

void TUIPassos::DefinirProblema(bool AProblema)
{
    FProblema = AProblema;
    update();
}

// Lays the steps out left to right: a circle, a gap of 8, the name, then a connector except after
// the last step. The connector has 12 before it, is 36 long, and has 12 after it, because x jumps
// 48 past its start. Steps before FAtual show a check mark; the current step is filled with the
// accent colour and shows its number; later steps are outlined.
void TUIPassos::paintEvent(QPaintEvent* AEvento)
{
    Q_UNUSED(AEvento);
    QPainter pintor(this);
    pintor.setRenderHint(QPainter::Antialiasing);
    pintor.setRenderHint(QPainter::TextAntialiasing);
    const int diametro = Escalar(this, 24);
    const int meio = height() / 2;
    int x = 0;
    for (int i = 0; i < FPassos.size(); ++i)
    {
        const bool feito = i < FAtual;
        const bool atual = i == FAtual;
        const QRect circulo(x, meio - diametro / 2, diametro, diametro);
        if (feito)
        {
            // Only the last step can carry the alert mark, and only once it counts as done. That
            // happens when FAtual is past every step, as MostrarFase sets it for faConcluido.
            const bool problema = FProblema && i == FPassos.size() - 1;
            DesenharCirculo(pintor, circulo, problema ? CorAlerta : CorSucesso, 0, TCor::Nenhuma());
            DesenharGlifo(pintor, circulo, QString(QChar(problema ? GlifoAlerta : GlifoCheck)), ltCentro | ltMeio,
                          Escalar(this, 11), CorTextoSobreAcento);
        }
        else
        {
            DesenharCirculo(pintor, circulo, atual ? CorAcento : CorCartao, atual ? 0 : 1,
                            atual ? TCor::Nenhuma() : TCor(CorBordaControle));
            pintor.setFont(FonteTexto(13, efNegrito));
            pintor.setPen(Cor(atual ? CorTextoSobreAcento : CorTextoSecundario));
            DesenharTexto(pintor, circulo, QString::number(i + 1), ltCentro | ltMeio);
        }
        x += diametro + Escalar(this, 8);

        const TEstiloFonte estilo = feito || atual ? TEstiloFonte(efNegrito) : TEstiloFonte();
        const QFont fonte = FonteTexto(13, estilo);
        // Each name is exactly as wide as its text, so translations of any length keep the row
        // packed.
        const int largura = LarguraTexto(fonte, estilo, FPassos.at(i));
        pintor.setFont(fonte);
        pintor.setPen(Cor(feito || atual ? CorTexto : CorTextoSecundario));
        DesenharTexto(pintor, QRect(x, 0, largura, height()), FPassos.at(i), ltEsquerda | ltMeio);
        x += largura;

        if (i + 1 < FPassos.size())
        {
            const int inicioLinha = x + Escalar(this, 12);
            pintor.fillRect(inicioLinha, meio - 1, Escalar(this, 36), 2, Cor(feito ? CorSucesso : CorInativo));
            x = inicioLinha + Escalar(this, 48);
        }
    }
}

// FAntes and FAnterior both start as the adapter's current configuration, and FResultados starts
// with every check pending. CriarRodape and CriarCorpo run before MostrarFase(faRevisar), because
// that call touches widgets both of them create.
TFAplicar::TFAplicar(QWidget* AOwner, TContexto& AContexto, const TAdaptador& AAdaptador, const TConfigIP& ANova,
                     const QString& ANomePerfil, bool AApenasDns, TOperacaoAplicar AAplicar, TEsperaAdaptador AEspera)
    : QDialog(AOwner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , FContexto(AContexto)
    , FNomeAdaptador(AAdaptador.Nome)
    , FAdaptadorInicial(AAdaptador.Clonar())
    , FAntes(AAdaptador.Config())
    , FNova(ANova)
    , FApenasDns(AApenasDns)
    , FNomePerfil(ANomePerfil)
    , FOperacao(std::move(AAplicar))
    , FEspera(std::move(AEspera))
    , FToken(NovoCancelamento())
    , FResultados(ResultadosIniciais(uePendente))
    , FDnsAntes(AAdaptador.Dns)
    , FAnterior(FAntes)
{
    setObjectName(QStringLiteral("formAplicar"));
    setWindowTitle(Preencher(Traduzir(QStringLiteral("Aplicar configuração — %s")), {FNomeAdaptador}));
    setFont(FonteTexto(14));
    setFixedSize(Escalar(this, LarguraJanela), Escalar(this, AlturaJanela));

    CriarRodape();
    CriarCorpo();
    AplicarTemaForm(this);
    MostrarFase(faRevisar);
}

TFAplicar::~TFAplicar()
{
    // Cancelling drops any result still queued for this window. Those calls capture this pointer,
    // so they must not run after the window is gone.
    FToken->Cancelar();
}

bool TFAplicar::Executar(QWidget* AOwner, TContexto& AContexto, const TAdaptador& AAdaptador, const TConfigIP& ANova,
                         const QString& ANomePerfil, bool AApenasDns)
{
    // Runs modally on the stack. Aplicou is true once any operation succeeded, an undo included.
    TFAplicar janela(AOwner, AContexto, AAdaptador, ANova, ANomePerfil, AApenasDns);
    janela.exec();
    return janela.Aplicou();
}

void TFAplicar::CriarRodape()
{
    TUIPainel* rodape = NovoPainel(this, alBase, 64, CorFundo);
    rodape->setObjectName(QStringLiteral("rodape"));
    DefinirPadding(rodape, 20, 16, 20, 16);
    NovoPainel(this, alBase, 1, CorBorda);

    // The captions stay empty here; MostrarFase sets them for each phase.
    FBtnPrincipal = NovoBotao(rodape, {}, ubPrimario, [this] { AoClicarPrincipal(); }, alDireita);
    FBtnPrincipal->setObjectName(QStringLiteral("botaoPrincipal"));
    FBtnSecundario = NovoBotao(rodape, {}, ubNormal, [this] { AoClicarSecundario(); }, alDireita);
    FBtnSecundario->setObjectName(QStringLiteral("botaoSecundario"));
    DefinirMargens(FBtnSecundario, 0, 0, 10, 0);
    // The undo button; MostrarFase hides it outside faConcluido.
    FBtnTerciario = NovoBotao(rodape, Traduzir(QStringLiteral("Desfazer alteração")), ubNormal, [this] { Desfazer(); },
                              alEsquerda, QString(QChar(GlifoDesfazer)));
    FBtnTerciario->setObjectName(QStringLiteral("botaoDesfazer"));
}

void TFAplicar::CriarCorpo()
{
    TUIPainel* corpo = NovoPainel(this, alCliente, 0, CorCartao);
    DefinirPadding(corpo, 24, 18, 24, 12);

    // The step names, in order, match the indices MostrarFase passes to DefinirAtual: 0 is review,
    // 1 is apply and 2 is verify.
    FPassos = new TUIPassos(corpo);
    FPassos->setObjectName(QStringLiteral("passos"));
    FPassos->DefinirPassos({Traduzir(QStringLiteral("Revisar")), Traduzir(QStringLiteral("Aplicar")),
                            Traduzir(QStringLiteral("Verificar"))});
    DefinirAlinhamento(FPassos, alTopo);
    InserirNaOrdem(FPassos, corpo);

    FLblTitulo = NovoRotulo(corpo, {}, 19, efNegrito, CorTexto, alTopo);
    FLblTitulo->setObjectName(QStringLiteral("titulo"));
    DefinirMargens(FLblTitulo, 0, 16, 0, 0);
    FLblSub = NovoRotulo(corpo, {}, 13, {}, CorTextoSecundario, alTopo);
    FLblSub->setObjectName(QStringLiteral("subtitulo"));
    DefinirMargens(FLblSub, 0, 4, 0, 10);

    CriarRevisao(corpo);
    CriarProgresso(corpo);

    FLista = new TUIListaResultados(corpo);
    FLista->setObjectName(QStringLiteral("listaResultados"));
    FLista->DefinirAlturaItem(46);
    DefinirAlinhamento(FLista, alTopo);
    InserirNaOrdem(FLista, corpo);

    FAvisoErro = new TUIAviso(corpo);
    FAvisoErro->setObjectName(QStringLiteral("avisoErro"));
    // 120 units is only the least height; MostrarAviso grows it for longer text.
    FAvisoErro->resize(FAvisoErro->width(), Escalar(this, AlturaAvisoErro));
    DefinirAlinhamento(FAvisoErro, alTopo);
    InserirNaOrdem(FAvisoErro, corpo);

    FAvisoPerfil = new TUIAviso(corpo);
    FAvisoPerfil->setObjectName(QStringLiteral("avisoPerfil"));
    FAvisoPerfil->resize(FAvisoPerfil->width(), Escalar(this, 48));
    DefinirAlinhamento(FAvisoPerfil, alTopo);
    DefinirMargens(FAvisoPerfil, 0, 10, 0, 0);
    InserirNaOrdem(FAvisoPerfil, corpo);
}

void TFAplicar::CriarRevisao(QWidget* ACorpo)
{
    // Starts with room for the two notes only; MontarRevisao adds the table's height once the rows
    // exist.
    FPainelRevisar = NovoPainel(ACorpo, alTopo, AlturaAlemDaTabela);
    FPainelRevisar->setObjectName(QStringLiteral("painelRevisar"));
    FTabela = new TUITabela(FPainelRevisar);
    FTabela->setObjectName(QStringLiteral("tabelaRevisao"));
    FTabela->DefinirAlturaLinha(32);
    FTabela->DefinirPrimeiraColunaCinza(true);
    DefinirAlinhamento(FTabela, alTopo);
    InserirNaOrdem(FTabela, FPainelRevisar);

    TUIPainel* permissao =
        CriarNota(FPainelRevisar, GlifoEscudo, CorEscudo, TextosPermissao(IsProcessElevated()).Revisao);
    DefinirMargens(permissao, 0, 14, 0, 0);
    CriarNota(FPainelRevisar, GlifoWiFi, CorAcento,
              Traduzir(QStringLiteral("A conexão pode cair por alguns segundos. Depois o app testa tudo sozinho.")));
}

TUIPainel* TFAplicar::CriarNota(QWidget* APai, char16_t AGlifo, TCorPaleta ACor, const QString& ATexto)
{
    TUIPainel* nota = NovoPainel(APai, alTopo, 40);
    NovoGlifo(nota, QString(QChar(AGlifo)), 18, ACor, alEsquerda, 28);
    TUIRotulo* texto = NovoRotulo(nota, ATexto, 13, {}, CorTexto, alCliente);
    texto->DefinirLayout(ltEsquerda | ltMeio);
    DefinirMargens(texto, 8, 0, 0, 0);
    return nota;
}

void TFAplicar::CriarProgresso(QWidget* ACorpo)
{
    FPainelProgresso = NovoPainel(ACorpo, alTopo, 40);
    FPainelProgresso->setObjectName(QStringLiteral("painelProgresso"));
    FIndicador = new TIndicadorAtividade(FPainelProgresso);
    FIndicador->setObjectName(QStringLiteral("indicador"));
    FIndicador->resize(Escalar(this, 24), Escalar(this, 24));
    DefinirAlinhamento(FIndicador, alEsquerda);
    InserirNaOrdem(FIndicador, FPainelProgresso);
    FLblProgresso = NovoRotulo(FPainelProgresso, {}, 13, {}, CorTextoSecundario, alCliente);
    FLblProgresso->setObjectName(QStringLiteral("progresso"));
    FLblProgresso->DefinirLayout(ltEsquerda | ltMeio);
    DefinirMargens(FLblProgresso, 10, 0, 0, 0);
}

// The two phases with background work in flight: they disable the main button and block closing.
bool TFAplicar::Trabalhando() const
{
    return FFase == faAplicando || FFase == faVerificando;
}

// Resets every shared element first: the panels, the profile notice, the buttons, the shield, the
// glyph and the problem mark. Each phase then sets only what differs, so nothing set by an earlier
// phase leaks into the next.
void TFAplicar::MostrarFase(TFaseAplicar AFase)
{
    FFase = AFase;
    FPainelRevisar->setVisible(AFase == faRevisar);
    FPainelProgresso->setVisible(Trabalhando());
    FLista->setVisible(AFase == faVerificando || AFase == faConcluido);
    FAvisoErro->setVisible(AFase == faErro);
    FAvisoPerfil->hide();
    FBtnTerciario->hide();
    FBtnSecundario->show();
    FBtnPrincipal->show();
    FBtnPrincipal->DefinirEscudo(false);
    FBtnPrincipal->DefinirGlifo({});

    FPassos->DefinirProblema(false);
    switch (AFase)
    {
    case faRevisar:
        FPassos->DefinirAtual(0);
        DefinirTitulos(Preencher(FApenasDns ? Traduzir(QStringLiteral("Trocar o DNS da placa %s?"))
                                            : Traduzir(QStringLiteral("Aplicar esta configuração na placa %s?")),
                                 {FNomeAdaptador}),
                       Traduzir(QStringLiteral("Confira o que vai mudar. As linhas em azul são diferentes de agora.")));
        MontarRevisao();
        FBtnSecundario->DefinirCaption(Traduzir(QStringLiteral("Voltar e editar")));
        FBtnPrincipal->DefinirCaption(Traduzir(QStringLiteral("Aplicar agora")));
        FBtnPrincipal->DefinirEscudo(true);
        break;
    case faAplicando:
        FPassos->DefinirAtual(1);
        DefinirTitulos(Traduzir(QStringLiteral("Aplicando…")), {});
        FLblProgresso->DefinirTexto(TextosPermissao(IsProcessElevated()).Aplicando);
        // The prompt and the system's answer may take long: the user can always stop waiting.
        FBtnSecundario->DefinirCaption(Traduzir(QStringLiteral("Parar de esperar")));
        FBtnPrincipal->DefinirCaption(Traduzir(QStringLiteral("Aguarde")));
        break;
    case faVerificando:
        FPassos->DefinirAtual(2);
        DefinirTitulos(Traduzir(QStringLiteral("Verificando a conexão…")), {});
        FLblProgresso->DefinirTexto(Traduzir(QStringLiteral("Esperando a placa assumir a nova configuração…")));
        FBtnSecundario->hide();
        FBtnPrincipal->DefinirCaption(Traduzir(QStringLiteral("Aguarde")));
        break;
    case faConcluido:
        // Setting the current step past the last one marks every step done.
        FPassos->DefinirAtual(static_cast<int>(FPassos->Passos().size()));
        // The caption is set even though the button is hidden. MostrarConclusao shows the button
        // when the result offers a change of the secondary DNS.
        FBtnSecundario->DefinirCaption(Traduzir(QStringLiteral("Trocar DNS secundário")));
        FBtnSecundario->hide();
        FBtnPrincipal->DefinirCaption(Traduzir(QStringLiteral("Concluir")));
        // MostrarConclusao, which calls this, then decides visibility from the conclusion.
        FBtnTerciario->setVisible(!FDesfazendo);
        break;
    case faErro:
        // A failure is shown on the apply step, since it happened while applying.
        FPassos->DefinirAtual(1);
        FBtnSecundario->DefinirCaption(Textos().Fechar);
        FBtnPrincipal->DefinirCaption(Traduzir(QStringLiteral("Tentar de novo")));
        FBtnPrincipal->DefinirEscudo(true);
        break;
    }

    FBtnPrincipal->setEnabled(!Trabalhando());
    for (TUIBotao* botao : {FBtnPrincipal, FBtnSecundario, FBtnTerciario})
        botao->AjustarLargura();
    if (!Trabalhando())
        FBtnPrincipal->setFocus();
    FPassos->update();
}

void TFAplicar::DefinirTitulos(const QString& ATitulo, const QString& ASubtitulo)
{
    FLblTitulo->DefinirTexto(ATitulo);
    FLblSub->DefinirTexto(ASubtitulo);
    FLblSub->setVisible(!ASubtitulo.isEmpty());
    // Without a subtitle the space below it stays under the title.
    DefinirMargens(FLblTitulo, 0, 16, 0, ASubtitulo.isEmpty() ? 10 : 0);
}

void TFAplicar::MontarRevisao()
{
    const std::vector<TLinhaRevisao> linhas =
        LinhasDaRevisao(FAntes, FNova, FApenasDns, FAdaptadorInicial, FContexto);
    // The item column widens when a name (in any language) would not fit whole.
    int largura = Escalar(this, LarguraColunaItem);
    for (const TLinhaRevisao& linha : linhas)
        largura = std::max(largura, LarguraTexto(FonteTexto(13), {}, linha.Item) + Escalar(this, 24));
    FTabela->DefinirColunas({Traduzir(QStringLiteral("Item")), Traduzir(QStringLiteral("Agora")),
                             Traduzir(QStringLiteral("Depois"))},
                            {largura, 0, 0});
    FTabela->Limpar();
    for (const TLinhaRevisao& linha : linhas)
        FTabela->Adicionar({linha.Item, linha.Agora, linha.Depois}, linha.Destaque);
    FTabela->Atualizar();
    // The panel height is the notes area plus the table's new height, so the notes stay below the
    // table.
    FPainelRevisar->resize(FPainelRevisar->width(), Escalar(this, AlturaAlemDaTabela) + FTabela->height());
}

void TFAplicar::Aplicar()
{
    MostrarFase(faAplicando);
    // The result lives in a shared block that both lambdas capture. The worker writes it, and the
    // call on the user-interface thread reads it afterwards.
    auto resultado = std::make_shared<TResultadoAplicar>();
    // An undo restores the whole former configuration, whatever the change was.
    EmSegundoPlano(
        FToken,
        [operacao = FOperacao, nome = FNomeAdaptador, nova = FNova, apenasDns = FApenasDns && !FDesfazendo,
         resultado] { *resultado = operacao(nome, nova, apenasDns); },
        [this, resultado] { AoAplicar(*resultado); });
}

void TFAplicar::AoAplicar(const TResultadoAplicar& AResultado)
{
    // Stored on every answer, so a retry replaces it. MostrarConclusao calls Confirmar on it at
    // most once and then clears it.
    FConfirmacao = AResultado.Confirmacao;
    if (!AResultado.Sucesso)
    {
        MostrarFalha(AResultado);
        return;
    }
    FAplicou = true;
    // An undo does not save the profile, since it restores the former configuration rather than
    // the profile's.
    if (!FDesfazendo)
        SalvarPerfil();
    AguardarEVerificar();
}

void TFAplicar::MostrarFalha(const TResultadoAplicar& AResultado)
{
    MostrarAviso(DescreverFalha(AResultado));
}

void TFAplicar::PararDeEsperar()
{
    // The answer that may still come belongs to a wait the user gave up: it is dropped.
    FToken->Cancelar();
    // A fresh token lets "Tentar de novo" start over, because the cancelled token would drop every
    // later result.
    FToken = NovoCancelamento();
    MostrarAviso(DescreverEsperaInterrompida());
}

void TFAplicar::MostrarAviso(const TFalhaAplicar& AFalha)
{
    MostrarFase(faErro);
    DefinirTitulos(AFalha.Titulo, {});
    FAvisoErro->Definir(AFalha.Estado, AFalha.TituloAviso, AFalha.TextoAviso);
    // A long message from the system makes the box taller rather than cut it off.
    const int largura = FAvisoErro->width();
    // Example: with the minimum at 120 and heightForWidth at 150, the box becomes 150; shorter
    // text keeps 120.
    FAvisoErro->resize(largura, std::max(Escalar(this, AlturaAvisoErro), FAvisoErro->heightForWidth(largura)));
}

void TFAplicar::SalvarPerfil()
{
    // Both are reset before each save, so MostrarConclusao reports this attempt only. With a name
    // but no profile store, nothing is saved and the notice says so with an empty reason.
    FPerfilSalvo = false;
    FErroPerfil.clear();
    if (FNomePerfil.isEmpty() || !FContexto.Perfis)
        return;
    TPerfil perfil;
    perfil.Nome = FNomePerfil;
    perfil.Config = FNova;
    perfil.UltimoUso = QDateTime::currentDateTime();
    try
    {
        FContexto.Perfis->Salvar(perfil);
        FPerfilSalvo = true;
    }
    catch (const std::exception& AErro)
    {
        // The change itself went through: the window carries on and says the profile is missing.
        FErroPerfil = QString::fromUtf8(AErro.what());
    }
}

void TFAplicar::AguardarEVerificar()
{
    MostrarFase(faVerificando);
    // Written by the worker and read on the user-interface thread. It stays empty when no
    // IDescricaoRede is installed.
    auto sistema = std::make_shared<std::optional<TSistemaRede>>();
    const bool apenasDns = FApenasDns && !FDesfazendo;
    // Captures copies of the targets, so the worker can test adapter readings against them without
    // touching the window.
    auto confere = [nova = FNova, anterior = FAnterior, apenasDns, dnsAntes = FDnsAntes](const TAdaptador& AAdaptador) {
        return TudoComoPedido(ConferirConfiguracao(AAdaptador, nova, anterior, apenasDns, dnsAntes));
    };
    EmSegundoPlano(
        FToken,
        [nome = FNomeAdaptador, nova = FNova, apenasDns, espera = FEspera, token = FToken, confere, sistema] {
            AguardarAdaptador(nome, nova, apenasDns, espera, token, confere);
            // Asking how the system manages the adapter may wait on the system bus.
            if (const auto descricao = TServico<IDescricaoRede>::Atual())
                *sistema = descricao->Descrever(nome);
        },
        [this, sistema] {
            FSistemaRede = *sistema;
            Verificar();
        });
}

void TFAplicar::Verificar()
{
    // Results of an earlier verification belong to the configuration before this change.
    FResultados = ResultadosIniciais(uePendente);
    // The planned steps and the comparison are cleared too, so an early return leaves no stale
    // items behind.
    FEtapas = {};
    FConferencia.clear();
    const std::optional<TAdaptador> adaptador = BuscarAdaptador(FNomeAdaptador);
    // If the adapter has vanished, no checks run, and the conclusion is drawn from the all-pending
    // results with no steps planned.
    if (!adaptador)
    {
        MostrarConclusao();
        return;
    }
    const bool apenasDns = FApenasDns && !FDesfazendo;
    FConferencia = ConferirConfiguracao(*adaptador, FNova, FAnterior, apenasDns, FDnsAntes);
    if (FSistemaRede)
        if (const auto aviso = AvisoDnsPassageiro(*FSistemaRede, *adaptador, FNova))
            FConferencia.push_back(*aviso);
    // An undo is checked against the servers this change left.
    FDnsAntes = adaptador->Dns;
    FEtapas = EtapasDoAssistente(*adaptador);
    FLblProgresso->DefinirTexto(Traduzir(QStringLiteral("Testando o roteador, o DNS e a internet…")));
    MostrarResultados();
    // Each TResultadoEtapa handed to the second callback replaces the entry for its step, and the
    // list is redrawn; the first callback shows the conclusion.
    VerificarConexao(FToken, *adaptador, FEtapas, [this] { MostrarConclusao(); },
                     [this](const TResultadoEtapa& AResultado) {
                         FResultados[AResultado.Etapa] = AResultado;
                         MostrarResultados();
                     });
}

// Rebuilds the whole list each time: the check items first, then the configuration comparison
// items.
void TFAplicar::MostrarResultados()
{
    FLista->Limpar();
    for (const TItemVerificacao& item : ItensDaVerificacao(FResultados, FEtapas, FContexto))
        FLista->Adicionar(item.Estado, item.Titulo, item.Detalhe, item.Valor);
    for (const TItemVerificacao& item : FConferencia)
        FLista->Adicionar(item.Estado, item.Titulo, item.Detalhe, item.Valor);
    FLista->Atualizar();
}

void TFAplicar::MostrarConclusao()
{
    MostrarFase(faConcluido);
    MostrarResultados();
    const std::optional<TAdaptador> adaptador = BuscarAdaptador(FNomeAdaptador);
    const TConclusaoAplicar conclusao = DescreverConclusao(FResultados, FEtapas, FDesfazendo, FNomeAdaptador,
                                                           FEtapas.Bits() != 0, adaptador ? adaptador->IP() : QString(),
                                                           TudoComoPedido(FConferencia));
    DefinirTitulos(conclusao.Titulo, conclusao.Subtitulo);
    FPassos->DefinirProblema(conclusao.Problema);
    if (FConfirmacao)
        std::exchange(FConfirmacao, nullptr)->Confirmar();
    FBtnTerciario->setVisible(conclusao.OferecerDesfazer);
    FBtnSecundario->setVisible(conclusao.OferecerTrocaDns2);

    // The profile notice belongs to the first apply only; after an undo it stays hidden, as
    // MostrarFase left it.
    if (!FNomePerfil.isEmpty() && !FDesfazendo)
    {
        if (FPerfilSalvo)
            FAvisoPerfil->Definir(
                ueOk, {},
                Preencher(Traduzir(QStringLiteral("Perfil \"%s\" salvo. Ele também aparece no ícone perto do relógio.")),
                          {FNomePerfil}));
        else
            FAvisoPerfil->Definir(ueAviso, Preencher(Traduzir(QStringLiteral("O perfil \"%s\" não foi salvo.")), {FNomePerfil}),
                                  FErroPerfil);
        FAvisoPerfil->show();
    }
}

// Swaps the targets: the change just applied becomes the baseline for comparison, and the
// configuration from before the dialog opened becomes the new target. FDesfazendo also turns off
// DNS-only mode and the profile save for this run.
void TFAplicar::Desfazer()
{
    FDesfazendo = true;
    FAnterior = FNova;
    FNova = FAntes;
    Aplicar();
}

void TFAplicar::AoClicarPrincipal()
{
    switch (FFase)
    {
    case faRevisar:
    case faErro:
        Aplicar();
        break;
    case faConcluido:
        done(QDialog::Accepted);
        break;
    case faAplicando:
    case faVerificando:
        break;
    }
}

void TFAplicar::AoClicarSecundario()
{
    switch (FFase)
    {
    case faRevisar:
    case faErro:
        done(QDialog::Rejected);
        break;
    case faConcluido:
        done(QDialog::Accepted);
        // Closes the dialog first, then asks the context to open the DNS page.
        FContexto.Navegar(pgDns);
        break;
    case faAplicando:
        // Only while applying can the user give up; during verification the secondary button is
        // hidden and does nothing.
        PararDeEsperar();
        break;
    case faVerificando:
        break;
    }
}

// Escape and other rejections are ignored while background work runs; closeEvent does the same for
// the window's close button.
void TFAplicar::reject()
{
    if (!Trabalhando())
        QDialog::reject();
}

void TFAplicar::closeEvent(QCloseEvent* AEvento)
{
    if (Trabalhando())
    {
        AEvento->ignore();
        return;
    }
    QDialog::closeEvent(AEvento);
}
