/*
 * Builds the DNS page: it shows the rows that MontarLinhasDns makes for the current adapter, times
 * each row's first address in the background and applies the chosen row through the context.
 * MontarLinhas rebuilds FLinhas and resets the measuring state. MedirTodos starts a round numbered
 * by FRodada, and each answer returns on the UI thread through ReceberTempo, which drops answers
 * whose round no longer matches. FMedindo counts the answers still due; when it reaches zero,
 * TerminarMedicao marks the fastest row and shows the time. FLinhas keeps times and tags, while
 * the list only receives display copies made by LinhaVisivel.
 */
#include "pages/uPaginaDns.h"

#include <QList>
#include <QStringList>

#include "base/uRelogio.h"
#include "base/uTarefas.h"
#include "base/uTraducao.h"
#include "kit/uUIKit.h"
#include "probes/uEnderecos.h"
#include "probes/uNetTools.h"

namespace
{

constexpr char16_t GlifoAtualizar = 0xE72C;

// Converts a row into what the list draws. Name, addresses and time are copied, and each tag
// becomes a label whose style is chosen by comparing it with the translated tag texts, so matching
// happens in the current language. A tag equal to the translation of "Em uso" gets eeSucesso, one
// equal to "Mais rápido" gets eeAcento, and any other gets eeNeutra.
TUILinhaDns LinhaVisivel(const TLinhaDns& ALinha)
{
    const QString emUso = Traduzir(QStringLiteral("Em uso"));
    const QString maisRapido = Traduzir(QStringLiteral("Mais rápido"));
    TUILinhaDns visivel{ALinha.Nome, ALinha.IPs, ALinha.Ms, {}};
    for (const QString& tag : ALinha.Tags)
        visivel.Etiquetas.push_back(
            {tag, tag == emUso ? eeSucesso : tag == maisRapido ? eeAcento : eeNeutra});
    return visivel;
}

} // namespace

void TPaginaDns::Construir()
{
    TUIPainel* conteudo = CriarConteudo(this);
    CriarCabecalho(conteudo, Traduzir(QStringLiteral("Servidores DNS")),
                   Traduzir(QStringLiteral("O DNS traduz o nome dos sites (como ")) + QLatin1String(DominioTeste) +
                       Traduzir(QStringLiteral(") para o endereço deles. Trocar pode deixar a navegação mais "
                                               "rápida ou bloquear sites perigosos.")));

    // The click starts a new round, and MedirTodos disables this button until the round ends.
    FBtnMedir = NovoBotao(AreaDireita(), Traduzir(QStringLiteral("Medir de novo")), ubNormal, [this] { MedirTodos(); },
                          alDireita, QString(QChar(GlifoAtualizar)));
    FBtnMedir->setObjectName(QStringLiteral("btnMedir"));
    DefinirMargens(FBtnMedir, 10, 14, 0, 30);
    FLblMedido = NovoRotulo(AreaDireita(), {}, 12, {}, CorTextoSecundario, alDireita);
    FLblMedido->setObjectName(QStringLiteral("lblMedido"));
    FLblMedido->DefinirQuebra(false);
    FLblMedido->DefinirLayout(ltDireita | ltMeio);
    DefinirMargens(FLblMedido, 0, 14, 0, 30);

    FCardLista = NovoCard(conteudo, alTopo, 300, 1);
    FCardLista->setObjectName(QStringLiteral("cardLista"));
    // The card's height is set again in MontarLinhas to the list's height plus 2 once rows exist,
    // so the 300 given here is only a starting size.
    FLista = new TUIListaDns(FCardLista);
    FLista->setObjectName(QStringLiteral("listaDns"));
    FLista->setAccessibleName(Traduzir(QStringLiteral("Servidores DNS")));
    FLista->DefinirCabecalho(Traduzir(QStringLiteral("Servidor")), Traduzir(QStringLiteral("Velocidade nesta rede")),
                             Traduzir(QStringLiteral("Destaque")));
    DefinirAlinhamento(FLista, alTopo);
    InserirNaOrdem(FLista, FCardLista);
    // Every selection change refreshes the selection card and the caption and state of the apply
    // button.
    connect(FLista, &TUIListaDns::OnMudou, this, [this] { MostrarSelecao(); });

    TUICard* cardSelecao = NovoCard(conteudo, alTopo, 84, 14);
    cardSelecao->setObjectName(QStringLiteral("cardSelecao"));
    cardSelecao->DefinirColor(CorAcentoFundo);
    cardSelecao->DefinirCorBorda(CorAcentoBorda);
    DefinirMargens(cardSelecao, 0, 14, 0, 0);
    FLblSelNome = NovoRotulo(cardSelecao, {}, 14, efNegrito, CorTexto, alTopo);
    FLblSelNome->setObjectName(QStringLiteral("lblSelNome"));
    FLblSelDesc = NovoRotulo(cardSelecao, {}, 13, {}, CorTextoSecundario, alTopo);
    FLblSelDesc->setObjectName(QStringLiteral("lblSelDesc"));
    DefinirMargens(FLblSelDesc, 0, 2, 0, 0);

    // The buttons and the footer label must exist before MontarLinhas runs, because it writes the
    // footer and enables FBtnAuto.
    CriarBotoes(conteudo);
    MontarLinhas();
}

void TPaginaDns::CriarBotoes(QWidget* APai)
{
    TUIPainel* linha = NovoPainel(APai, alTopo, 34);
    DefinirMargens(linha, 0, 14, 0, 0);
    // Applies whichever row is selected at click time; AplicarLinha ignores an index outside
    // FLinhas.
    FBtnAplicar = NovoBotao(linha, {}, ubPrimario, [this] { AplicarLinha(FLista->Selecionada()); }, alDireita);
    FBtnAplicar->setObjectName(QStringLiteral("btnAplicar"));
    FBtnAplicar->DefinirEscudo(true);
    // Passes row 0 to AplicarLinha, so this button applies whatever row MontarLinhasDns put first.
    FBtnAuto = NovoBotao(linha, Traduzir(QStringLiteral("Voltar ao DNS automático")), ubNormal,
                         [this] { AplicarLinha(0); }, alDireita);
    FBtnAuto->setObjectName(QStringLiteral("btnAuto"));
    DefinirMargens(FBtnAuto, 0, 0, 10, 0);
    FLblRodape = NovoRotulo(linha, {}, 12, {}, CorTextoSecundario, alCliente);
    FLblRodape->setObjectName(QStringLiteral("lblRodape"));
    FLblRodape->DefinirLayout(ltEsquerda | ltMeio | ltQuebra);
}

// ---------------------------------------------------------------------------------------
// Hooks

void TPaginaDns::AoMostrar()
{
    // FMedido is cleared only by MontarLinhas, so showing the page again keeps earlier times and
    // measures only rows that are new.
    if (!FMedido)
        MedirTodos();
}

void TPaginaDns::AoMudarAdaptador()
{
    MontarLinhas();
    // A hidden page keeps its fresh, unmeasured rows; because FMedido is now false, AoMostrar
    // measures them when the page is shown.
    if (isVisible())
        MedirTodos();
}

// ---------------------------------------------------------------------------------------
// Rows and selection

void TPaginaDns::MontarLinhas()
{
    // The index selected before the rebuild goes to SelecaoInicialDns, so a selection can survive
    // the rebuild.
    const int lembrada = FLista->Selecionada();
    const TAdaptador* atual = Contexto().Atual();
    FLinhas = MontarLinhasDns(atual, Contexto().ListaDns);
    // Answers of measurements started for the former rows are stale now.
    ++FRodada;
    FMedido = false;
    // The new rows are unmeasured, so the pending count, the button and the time label return to
    // idle, even if a round was still running.
    FMedindo = 0;
    FBtnMedir->setEnabled(true);
    FLblMedido->DefinirTexto({});

    MostrarLinhas();
    FLista->AjustarAltura();
    // The card keeps its width and takes the list's adjusted height plus 2.
    FCardLista->resize(FCardLista->width(), FLista->height() + 2);
    const int selecao = SelecaoInicialDns(FLinhas, lembrada);
    // Selecting the same row again raises nothing: the selection is shown here.
    FLista->DefinirSelecionada(selecao);
    MostrarSelecao();

    if (atual)
    {
        // The current DNS is named only when the adapter's DNS is manual and has at least one
        // address, so Dns.first() is never read on an empty list.
        const bool fixo = atual->DnsManual && !atual->Dns.isEmpty();
        FLblRodape->DefinirTexto(
            fixo ? Preencher(Traduzir(QStringLiteral(
                                 "Só muda depois de clicar em Aplicar. Vale para a placa %s (DNS atual: %s).")),
                             {atual->Nome, Contexto().NomeDoServidorDns(atual->Dns.first())})
                 : Preencher(Traduzir(QStringLiteral("Só muda depois de clicar em Aplicar. Vale para a placa %s.")),
                             {atual->Nome}));
    }
    else
        FLblRodape->DefinirTexto(Traduzir(QStringLiteral("Nenhuma placa de rede ativa foi encontrada.")));
    // Going back to automatic is offered only while the adapter's DNS is manual.
    FBtnAuto->setEnabled(atual && atual->DnsManual);
}

void TPaginaDns::MostrarLinhas()
{
    std::vector<TUILinhaDns> visiveis;
    visiveis.reserve(FLinhas.size());
    for (const TLinhaDns& linha : FLinhas)
        visiveis.push_back(LinhaVisivel(linha));
    // The list receives a new vector on each call, so every redraw starts again from FLinhas.
    FLista->DefinirLinhas(std::move(visiveis));
}

void TPaginaDns::MostrarSelecao()
{
    const int indice = FLista->Selecionada();
    // The list's index can fall outside FLinhas, for example before any row exists; the card then
    // keeps its previous text.
    if (indice < 0 || indice >= static_cast<int>(FLinhas.size()))
        return;
    const TLinhaDns& linha = FLinhas[static_cast<size_t>(indice)];
    FLblSelNome->DefinirTexto(linha.Nome);
    FLblSelDesc->DefinirTexto(linha.Descricao);
    // A row without a Dns entry is captioned as the automatic DNS; any other row names its
    // service.
    FBtnAplicar->DefinirCaption(linha.Dns ? Preencher(Traduzir(QStringLiteral("Aplicar %s")), {linha.Dns->Name})
                                          : Traduzir(QStringLiteral("Aplicar DNS automático")));
    FBtnAplicar->AjustarLargura();
    // Disabled without an adapter or when the row is already in use.
    FBtnAplicar->setEnabled(Contexto().Atual() && !linha.EmUso);
}

// ---------------------------------------------------------------------------------------
// Measuring

void TPaginaDns::MedirTodos()
{
    // Set before the loop so AoMostrar does not start another round, even when no row has an
    // address.
    FMedido = true;
    // Every answer carries this round number; raising the number makes answers of earlier rounds
    // stale.
    const int rodada = ++FRodada;
    QList<int> linhas;
    QStringList enderecos;
    for (int i = 0; i < static_cast<int>(FLinhas.size()); ++i)
    {
        TLinhaDns& linha = FLinhas[static_cast<size_t>(i)];
        // Rows without a first address are marked as unanswered at once and never sent. Example:
        // with three rows where only row 0 lacks Ip1, linhas = {1, 2} and enderecos holds the
        // addresses of rows 1 and 2.
        linha.Ms = linha.Ip1.isEmpty() ? MsSemResposta : MsMedindo;
        if (linha.Ip1.isEmpty())
            continue;
        linhas << i;
        enderecos << linha.Ip1;
    }
    FMedindo = static_cast<int>(linhas.size());
    // With nothing to measure, the round ends at once and still ranks the rows.
    if (FMedindo == 0)
    {
        TerminarMedicao();
        return;
    }
    FLblMedido->DefinirTexto(Traduzir(QStringLiteral("medindo…")));
    FBtnMedir->setEnabled(false);
    MostrarLinhas();

    const TToken token = Token();
    // The worker gets copies of the row indexes and addresses, so FLinhas is only touched on the
    // UI thread.
    EmSegundoPlano(token, [this, token, rodada, linhas, enderecos] {
        // AIndice indexes enderecos and is mapped back to a row through linhas: with linhas = {1,
        // 2}, AIndice 1 updates row 2.
        MedirServidoresDns(enderecos, [&](int AIndice, const TResultadoTempo& AResultado) {
            // Each answer is posted to the UI thread under the page's token, carrying the round,
            // row and address it belongs to.
            NaTela(token, [this, rodada, linha = linhas.at(AIndice), endereco = enderecos.at(AIndice), AResultado] {
                ReceberTempo(rodada, linha, endereco, AResultado);
            });
        });
    });
}

void TPaginaDns::ReceberTempo(int ARodada, int ALinha, const QString& AEndereco, const TResultadoTempo& AResultado)
{
    // Answers of an earlier round, or for rows built again meanwhile, are stale.
    if (ARodada != FRodada)
        return;
    // Counted before the row check, so an answer whose row has changed still completes its share
    // of the round.
    --FMedindo;
    // The row must still hold the same address, compared with MesmoNome, before its time is
    // overwritten; a failed answer stores MsSemResposta.
    if (ALinha < static_cast<int>(FLinhas.size()) && MesmoNome(FLinhas[static_cast<size_t>(ALinha)].Ip1, AEndereco))
        FLinhas[static_cast<size_t>(ALinha)].Ms = AResultado.Ok ? AResultado.TempoMs : MsSemResposta;
    // The last answer ends the round; earlier answers only redraw with the times received so far.
    if (FMedindo <= 0)
        TerminarMedicao();
    else
        MostrarLinhas();
}

void TPaginaDns::TerminarMedicao()
{
    // Ranks FLinhas first, so MostrarLinhas shows the new fastest tag.
    MarcarMaisRapido(FLinhas);
    FLblMedido->DefinirTexto(Preencher(Traduzir(QStringLiteral("medido às %s")),
                                       {Relogio()->Agora().toString(QStringLiteral("hh:mm"))}));
    FBtnMedir->setEnabled(true);
    MostrarLinhas();
}

// ---------------------------------------------------------------------------------------
// Applying

void TPaginaDns::AplicarLinha(int ALinha)
{
    const TAdaptador* atual = Contexto().Atual();
    // Does nothing without an adapter or with a row outside FLinhas.
    if (!atual || ALinha < 0 || ALinha >= static_cast<int>(FLinhas.size()))
        return;
    // The page hears of the outcome through the adapter refresh that follows.
    Contexto().Aplicar(ConfigDnsDaLinha(*atual, FLinhas[static_cast<size_t>(ALinha)]), {}, true);
}
