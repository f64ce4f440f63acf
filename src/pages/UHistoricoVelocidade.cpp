/*
 * Shows a fixed-size modal dialog with the saved speed tests: four summary cards, a bar chart and
 * a table, plus buttons to clear and export the history. Mostrar builds the dialog, calls Carregar
 * once, runs it, and then reports through Mudou whether the history was cleared. Carregar reads
 * the tests from FContexto.Velocidades into FTestes and refills the cards, chart, table and button
 * states from that one list. Limpar reloads through Carregar after erasing, and Exportar reads
 * back the texts Carregar displayed.
 */
#include "pages/UHistoricoVelocidade.h"

#include <cmath>

#include <QEvent>
#include <QScrollArea>

#include "app/uContexto.h"
#include "app/uRelatorio.h"
#include "base/uRelogio.h"
#include "base/uTraducao.h"
#include "kit/uMensagens.h"
#include "kit/uUIKit.h"
#include "pages/uExportar.h"

namespace
{

constexpr int EspacoCards = 12;
const QString Traco = QStringLiteral("—");

QString Data(const QDateTime& AData)
{
    // A fixed day/month/year pattern is used regardless of the user's locale.
    return AData.toString(QStringLiteral("dd/MM/yyyy hh:mm"));
}

QString Ms(double AValor)
{
    // The value is rounded to a whole millisecond, so 12.4 gives "12 ms".
    return Preencher(QStringLiteral("%d ms"), {QString::number(static_cast<long long>(std::nearbyint(AValor)))});
}

} // namespace

TFHistoricoVelocidade::TFHistoricoVelocidade(QWidget* AOwner, TContexto& AContexto)
    : QDialog(AOwner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint)
    , FContexto(AContexto)
{
    setObjectName(QStringLiteral("formHistoricoVelocidade"));
    setWindowTitle(Traduzir(QStringLiteral("Histórico de velocidade")));
    setFont(FonteTexto(14));
    setFixedSize(760, 640);

    CriarRodape();
    CriarConteudo();
    AplicarTemaForm(this);
    // CriarRodape creates the button named botaoFechar. Without it, findChild returns null and
    // this call would dereference it.
    findChild<TUIBotao*>(QStringLiteral("botaoFechar"))->setFocus();
}

bool TFHistoricoVelocidade::Mostrar(QWidget* AOwner, TContexto& AContexto)
{
    TFHistoricoVelocidade janela(AOwner, AContexto);
    janela.Carregar();
    janela.exec();
    // Mudou is read after the modal loop ends, so a clearing done in Limpar during this showing
    // reaches the caller.
    return janela.Mudou();
}

void TFHistoricoVelocidade::CriarRodape()
{
    TUIPainel* rodape = NovoPainel(this, alBase, 64, CorCartao);
    DefinirPadding(rodape, 20, 16, 20, 16);
    TUIBotao* fechar = NovoBotao(rodape, Textos().Fechar, ubPrimario, [this] { accept(); }, alDireita);
    fechar->setObjectName(QStringLiteral("botaoFechar"));
    // The close button is widened to at least 96 pixels and keeps its own height.
    fechar->resize(qMax(fechar->width(), 96), fechar->height());
    FBtnExportar = NovoBotao(rodape, Traduzir(QStringLiteral("Exportar")), ubNormal, [this] { Exportar(); },
                             alDireita, QString(QChar(0xEDE1)));
    FBtnExportar->setObjectName(QStringLiteral("btnExportar"));
    DefinirMargens(FBtnExportar, 0, 0, 10, 0);
    FBtnLimpar = NovoBotao(rodape, Traduzir(QStringLiteral("Limpar histórico")), ubNormal, [this] { Limpar(); },
                           alEsquerda, QString(QChar(0xE74D)));
    FBtnLimpar->setObjectName(QStringLiteral("btnLimpar"));
    NovoPainel(this, alBase, 1, CorBorda);
}

void TFHistoricoVelocidade::CriarConteudo()
{
    TUIPainel* conteudo = NovoPainel(this, alCliente, 0, CorFundo);
    DefinirPadding(conteudo, 24, 16, 24, 12);
    NovoRotulo(conteudo, Traduzir(QStringLiteral("Histórico de velocidade")), 22, efNegrito, CorTexto, alTopo);
    FLblSub = NovoRotulo(conteudo, {}, 13, {}, CorTextoSecundario, alTopo);
    FLblSub->setObjectName(QStringLiteral("lblSub"));
    DefinirMargens(FLblSub, 0, 2, 0, 12);

    FLinhaCards = NovoPainel(conteudo, alTopo, 78);
    FLinhaCards->setObjectName(QStringLiteral("linhaCards"));
    const std::array<QString, 4> legendas{
        Traduzir(QStringLiteral("Download médio")), Traduzir(QStringLiteral("Upload médio")),
        Traduzir(QStringLiteral("Latência média")), Traduzir(QStringLiteral("Melhor download"))};
    // The cards are not docked; DisporCards places them by hand. FValores[i] holds the value label
    // of the card captioned legendas[i].
    for (std::size_t i = 0; i < FCards.size(); ++i)
    {
        TUICard* card = NovoCard(FLinhaCards, alNenhum, 0, 0);
        DefinirPadding(card, 12, 10, 12, 10);
        NovoRotulo(card, legendas[i], 12, {}, CorTextoSecundario, alTopo);
        FValores[i] = NovoRotulo(card, Traco, 20, efNegrito, CorAcentoTexto, alTopo);
        FValores[i]->setObjectName(QStringLiteral("valorCard%1").arg(i));
        FCards[i] = card;
    }
    // The filter relays the row's resize events, so the cards are re-laid whenever the row's size
    // changes.
    FLinhaCards->installEventFilter(this);

    FGrafico = new TUIGraficoVelocidade(conteudo);
    FGrafico->setObjectName(QStringLiteral("grafico"));
    FGrafico->DefinirFormato(FormatarMbps);
    DefinirAlinhamento(FGrafico, alTopo);
    InserirNaOrdem(FGrafico, conteudo);
    DefinirMargens(FGrafico, 0, 12, 0, 0);

    TUIPainel* area = NovoPainel(conteudo, alCliente, 0, CorCartao);
    DefinirMargens(area, 0, 12, 0, 0);
    QScrollArea* rolagem = NovaRolagem(area);
    rolagem->setObjectName(QStringLiteral("rolagemTabela"));
    auto* interno = new TUIPainel;
    interno->DefinirColor(CorCartao);
    DefinirAlinhamento(interno, alTopo);
    DefinirAutoTamanho(interno, true);
    rolagem->setWidget(interno);
    FTabela = new TUITabela(interno);
    FTabela->setObjectName(QStringLiteral("tabela"));
    FTabela->DefinirAlturaLinha(28);
    FTabela->DefinirColunas({Traduzir(QStringLiteral("Data")), Traduzir(QStringLiteral("Placa de rede")),
                             Traduzir(QStringLiteral("Download")), Traduzir(QStringLiteral("Upload")),
                             Traduzir(QStringLiteral("Latência"))},
                            {140, 0, 110, 110, 80});
    DefinirAlinhamento(FTabela, alTopo);
    InserirNaOrdem(FTabela, interno);
}

bool TFHistoricoVelocidade::eventFilter(QObject* AObjeto, QEvent* AEvento)
{
    if (AObjeto == FLinhaCards && AEvento->type() == QEvent::Resize)
        DisporCards();
    return QDialog::eventFilter(AObjeto, AEvento);
}

void TFHistoricoVelocidade::DisporCards()
{
    const int espaco = EspacoCards;
    // Four cards share the row with three gaps. A 712-pixel row gives (712 - 36) / 4 = 169,
    // placing the cards at x 0, 181, 362 and 543. A row narrower than the gaps gives a negative
    // width, which is clamped to 0.
    const int largura = (FLinhaCards->width() - 3 * espaco) / 4;
    for (std::size_t i = 0; i < FCards.size(); ++i)
        FCards[i]->setGeometry(static_cast<int>(i) * (largura + espaco), 0, std::max(0, largura),
                               FLinhaCards->height());
}

void TFHistoricoVelocidade::Carregar()
{
    // Without a history store the list is empty. FTestes is therefore non-empty only when
    // Velocidades exists, and Resumo and Limpar rely on that.
    FTestes = FContexto.Velocidades ? FContexto.Velocidades->Listar() : std::vector<TTesteVelocidade>{};
    Resumo();

    std::vector<TBarraVelocidade> barras;
    // The chart receives the tests in the reverse of the list's order, while the table keeps the
    // list's order.
    for (auto teste = FTestes.rbegin(); teste != FTestes.rend(); ++teste)
        barras.push_back({teste->DownloadMbps, teste->UploadMbps});
    FGrafico->Definir(std::move(barras));

    FTabela->Limpar();
    for (const TTesteVelocidade& teste : FTestes)
        FTabela->Adicionar({Data(teste.DataHora), teste.Placa, FormatarMbps(teste.DownloadMbps),
                            FormatarMbps(teste.UploadMbps), Ms(teste.LatenciaMs)});
    FTabela->Atualizar();

    // With no tests both buttons are disabled, which also keeps Limpar from reaching a missing
    // store.
    FBtnLimpar->setEnabled(!FTestes.empty());
    FBtnExportar->setEnabled(!FTestes.empty());
}

void TFHistoricoVelocidade::Resumo()
{
    if (FTestes.empty())
    {
        FLblSub->DefinirTexto(
            Traduzir(QStringLiteral("Nenhum teste salvo ainda. Meça a velocidade na tela de Diagnóstico.")));
        for (TUIRotulo* valor : FValores)
            valor->DefinirTexto(Traco);
        return;
    }
    // This point is reached only with tests loaded, so Velocidades is set here.
    const TResumoVelocidade resumo = FContexto.Velocidades->Resumo();
    FLblSub->DefinirTexto(Preencher(Traduzir(QStringLiteral("%d teste(s) salvo(s) neste computador.")),
                                    {QString::number(FTestes.size())}));
    FValores[0]->DefinirTexto(FormatarMbps(resumo.MediaDownload));
    FValores[1]->DefinirTexto(FormatarMbps(resumo.MediaUpload));
    FValores[2]->DefinirTexto(Ms(resumo.MediaLatencia));
    FValores[3]->DefinirTexto(FormatarMbps(resumo.MelhorDownload));
}

void TFHistoricoVelocidade::Limpar()
{
    // Nothing is erased unless the user confirms. Carregar then reloads, so the cards, chart,
    // table and buttons show the empty state.
    if (!TViewMensagens::Pergunta(Traduzir(QStringLiteral("Apagar todo o histórico de testes de velocidade?"))))
        return;
    FContexto.Velocidades->Limpar();
    FMudou = true;
    Carregar();
}

void TFHistoricoVelocidade::Exportar()
{
    // The summary copies the card texts as displayed, so the export carries the same rounding and
    // dashes as the dialog.
    const TParesRelatorio pares{
        {Traduzir(QStringLiteral("Testes")), QString::number(FTestes.size())},
        {Traduzir(QStringLiteral("Download médio")), FValores[0]->Texto()},
        {Traduzir(QStringLiteral("Upload médio")), FValores[1]->Texto()},
        {Traduzir(QStringLiteral("Latência média")), FValores[2]->Texto()},
        {Traduzir(QStringLiteral("Melhor download")), FValores[3]->Texto()},
    };
    TLinhasRelatorio linhas;
    // Rows are taken from the table rather than from FTestes, so the exported cells are the
    // formatted texts shown on screen.
    for (int i = 0; i < FTabela->Count(); ++i)
        linhas.push_back(FTabela->Linha(i)->Celulas);
    // The suggested file name is "velocidade-" followed by Relogio's current date as yyyyMMdd.
    ExportarRelatorio(this,
                      QStringLiteral("velocidade-") + Relogio()->Agora().toString(QStringLiteral("yyyyMMdd")),
                      Traduzir(QStringLiteral("Histórico de velocidade")), {}, linhas,
                      {Traduzir(QStringLiteral("Data")), Traduzir(QStringLiteral("Placa de rede")),
                       Traduzir(QStringLiteral("Download")), Traduzir(QStringLiteral("Upload")),
                       Traduzir(QStringLiteral("Latência"))},
                      pares);
}
