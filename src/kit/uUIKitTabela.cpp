/*
 * A table widget that owns its rows as heap-allocated TUITabelaLinha and keeps column titles and
 * widths alongside them. LargurasColunas splits the client width between fixed and flexible
 * columns, and paintEvent draws the header and then each row, handing every cell to
 * DesenharCelula. Adicionar and Limpar neither resize nor repaint; Atualizar does both once after
 * a batch. Mouse presses map a y position to a row and go through AcionarItem, the same path
 * screen readers use.
 */
#include "kit/uUIKitTabela.h"

#include <algorithm>

#include <QMouseEvent>
#include <QPainter>

#include "kit/uUIKitDesenho.h"
#include "kit/uUIKitFontes.h"
#include "kit/uUIKitLayout.h"

namespace
{

// Docked to the top or bottom, or placed by hand: the height follows the content.
bool AlturaPeloConteudo(const QWidget* AControle)
{
    // Any other alignment leaves the height to whatever places the table.
    const TAlinhamento alinhamento = Disposicao(AControle).Alinhamento;
    return alinhamento == alTopo || alinhamento == alBase || alinhamento == alNenhum;
}

} // namespace

TUITabela::TUITabela(QWidget* APai)
    : QWidget(APai)
{
    // A starting height of 60 that holds until DimensionarAltura runs. The table never takes
    // keyboard focus; rows are reached by mouse or through accessibility.
    resize(width(), 60);
    setFocusPolicy(Qt::NoFocus);
}

TUITabela::~TUITabela() = default;

void TUITabela::DefinirColunas(const QStringList& ATitulos, const QList<int>& ALarguras)
{
    FColunas = ATitulos;
    FLarguras.clear();
    // The width list always matches the title count. Missing widths become 0, which means
    // flexible, and extra widths are dropped. For example, three titles with {120} give {120, 0,
    // 0}.
    for (qsizetype i = 0; i < ATitulos.size(); ++i)
        FLarguras.append(ALarguras.value(i, 0));
    DimensionarAltura();
}

TUITabelaLinha* TUITabela::Adicionar(const QStringList& ACelulas, bool ADestaque, const TCor& ACor)
{
    auto linha = std::make_unique<TUITabelaLinha>();
    linha->Celulas = ACelulas;
    linha->Destaque = ADestaque;
    linha->Cor = ACor;
    FLinhas.push_back(std::move(linha));
    // The returned pointer stays valid until Limpar or destruction, because vector growth moves
    // only the unique_ptr, never the row itself.
    return FLinhas.back().get();
}

void TUITabela::Limpar()
{
    FLinhas.clear();
    // The selection is reset along with the rows so that it never points past the new rows.
    FSelecionada = -1;
}

void TUITabela::Atualizar()
{
    DimensionarAltura();
    update();
    AnunciarMudanca(this);
}

QString TUITabela::NomeItem(int AIndice) const
{
    const TUITabelaLinha* linha = Linha(AIndice);
    if (!linha)
        return {};
    QStringList partes;
    for (qsizetype i = 0; i < linha->Celulas.size(); ++i)
    {
        // A cell with a line feed is a caption over a value.
        const QString celula = linha->Celulas[i].split(u'\n').join(QStringLiteral(": "));
        if (celula.isEmpty())
            continue;
        // Column titles are spoken only when the header is shown.
        const QString titulo = FComCabecalho ? FColunas.value(i) : QString();
        partes << (titulo.isEmpty() ? celula : titulo + QStringLiteral(": ") + celula);
    }
    return partes.join(QStringLiteral(", "));
}

QRect TUITabela::RetanguloItem(int AIndice) const
{
    if (!Linha(AIndice))
        return {};
    const int h = Escalar(this, FAlturaLinha);
    // For example, unscaled rows of 30 with the header on put row 2 at y = 30 + 60 = 90, with
    // height 30.
    return {0, Escalar(this, AlturaCabecalho()) + AIndice * h, width(), h};
}

void TUITabela::AcionarItem(int AIndice)
{
    if (!Linha(AIndice))
        return;
    // A table that is not selectable still emits OnClique but leaves FSelecionada unchanged.
    if (FSelecionavel)
    {
        FSelecionada = AIndice;
        update();
    }
    emit OnClique(AIndice);
}

int TUITabela::Count() const
{
    return static_cast<int>(FLinhas.size());
}

TUITabelaLinha* TUITabela::Linha(int AIndice) const
{
    // Out-of-range indices, including -1, give null. NomeItem, RetanguloItem and AcionarItem rely
    // on this check.
    return AIndice >= 0 && AIndice < Count() ? FLinhas[static_cast<std::size_t>(AIndice)].get() : nullptr;
}

QList<int> TUITabela::LargurasColunas(int ALarguraCliente) const
{
    QList<int> larguras;
    int fixas = 0;
    int flexiveis = 0;
    for (int largura : FLarguras)
    {
        if (largura >= 1)
            fixas += Escalar(this, largura);
        else
            ++flexiveis;
    }
    // For example, client width 500 with unscaled widths {120, 0, 0}: fixed = 120, and each
    // flexible column gets (500 - 120) / 2 = 190. Any remainder of the division is left unused. If
    // the fixed widths exceed the client width, the flexible columns get 0.
    const int parte = flexiveis > 0 ? std::max(0, ALarguraCliente - fixas) / flexiveis : 0;
    for (int largura : FLarguras)
        larguras.append(largura >= 1 ? Escalar(this, largura) : parte);
    return larguras;
}

void TUITabela::DefinirAlturaLinha(int AAltura)
{
    // The height is kept at least 1. This setter only repaints; the table's own height changes at
    // the next DefinirColunas or Atualizar.
    FAlturaLinha = std::max(1, AAltura);
    update();
}

void TUITabela::DefinirComCabecalho(bool AComCabecalho)
{
    FComCabecalho = AComCabecalho;
    update();
}

void TUITabela::DefinirPrimeiraColunaCinza(bool ACinza)
{
    FPrimeiraColunaCinza = ACinza;
    update();
}

void TUITabela::DefinirSelecionavel(bool ASelecionavel)
{
    FSelecionavel = ASelecionavel;
    update();
}

void TUITabela::DefinirSelecionada(int ALinha)
{
    FSelecionada = ALinha;
    update();
}

void TUITabela::DefinirColor(const TCor& ACor)
{
    FCor = ACor;
    update();
}

int TUITabela::AlturaCabecalho() const
{
    // Header space counts only when the header is on and there is at least one column.
    return FComCabecalho && !FColunas.isEmpty() ? FAlturaLinha : 0;
}

void TUITabela::DimensionarAltura()
{
    if (AlturaPeloConteudo(this))
        resize(width(), Escalar(this, AlturaCabecalho() + Count() * FAlturaLinha) + 2);
}

void TUITabela::paintEvent(QPaintEvent* AEvento)
{
    Q_UNUSED(AEvento);
    QPainter pintor(this);
    pintor.setRenderHint(QPainter::TextAntialiasing);
    pintor.fillRect(rect(), FCor.Resolver(CorCartao));
    const int h = Escalar(this, FAlturaLinha);
    const QList<int> larguras = LargurasColunas(width());
    // The x position is the sum of the preceding column widths. Text is inset by 12 on the left
    // and 4 on the right.
    const auto caixaCelula = [&](int AColuna, int AY) {
        int x = 0;
        for (int i = 0; i < AColuna; ++i)
            x += larguras[i];
        return Retangulo(x + Escalar(this, 12), AY, x + larguras[AColuna] - Escalar(this, 4), AY + h);
    };

    int y = 0;
    if (AlturaCabecalho() > 0)
    {
        pintor.fillRect(0, 0, width(), h, Cor(CorCabecalho));
        pintor.setFont(FonteTexto(Escalar(this, 12)));
        pintor.setPen(Cor(CorTextoSecundario));
        for (int i = 0; i < FColunas.size(); ++i)
            DesenharTexto(pintor, caixaCelula(i, 0), FColunas[i], ltEsquerda | ltMeio | ltReticencias);
        // A 1-pixel border is drawn on the header's last pixel row, inside its height.
        pintor.fillRect(0, h - 1, width(), 1, Cor(CorBorda));
        y = h;
    }

    for (int indice = 0; indice < Count(); ++indice)
    {
        const TUITabelaLinha& linha = *FLinhas[static_cast<std::size_t>(indice)];
        const bool selecionada = FSelecionavel && indice == FSelecionada;
        // Highlighted and selected rows share the tinted background. Only the selected row also
        // gets the 3-wide accent bar on its left edge.
        if (linha.Destaque || selecionada)
            pintor.fillRect(0, y, width(), h, Cor(CorAcentoFundo));
        if (selecionada)
            pintor.fillRect(0, y, Escalar(this, 3), h, Cor(CorAcento));
        // Cells beyond the column count are not drawn. A row with fewer cells leaves its last
        // columns blank.
        const int colunas = static_cast<int>(std::min(linha.Celulas.size(), FColunas.size()));
        for (int coluna = 0; coluna < colunas; ++coluna)
            DesenharCelula(pintor, caixaCelula(coluna, y), linha, coluna);
        y += h;
        // Separators are drawn only between rows, on the last pixel of each row, never after the
        // final one.
        if (indice + 1 < Count())
            pintor.fillRect(0, y - 1, width(), 1, Cor(CorSeparador));
    }
}

void TUITabela::DesenharCelula(QPainter& APintor, const QRect& ACaixa, const TUITabelaLinha& ALinha, int AColuna) const
{
    const QString& texto = ALinha.Celulas[AColuna];
    const qsizetype quebra = texto.indexOf(QLatin1Char('\n'));
    // The text splits at the first line feed only. The caption sits in the upper half,
    // bottom-aligned, and the remainder in the lower half, top-aligned.
    if (quebra >= 0)
    {
        // A caption and its value: "Gateway\n192.168.0.1".
        const int meio = ACaixa.top() + ACaixa.height() / 2;
        APintor.setFont(FonteTexto(Escalar(this, 11)));
        APintor.setPen(Cor(CorTextoSecundario));
        DesenharTexto(APintor, Retangulo(ACaixa.left(), ACaixa.top() + Escalar(this, 3), ACaixa.right() + 1, meio),
                      texto.left(quebra), ltEsquerda | ltBase | ltReticencias);
        APintor.setFont(FonteTexto(Escalar(this, 13), ALinha.Destaque ? efNegrito : TEstiloFonte()));
        APintor.setPen(Cor(ALinha.Destaque ? CorAcentoTexto : CorTextoSecundario));
        DesenharTexto(APintor,
                      Retangulo(ACaixa.left(), meio + Escalar(this, 1), ACaixa.right() + 1,
                                ACaixa.bottom() + 1 - Escalar(this, 2)),
                      texto.mid(quebra + 1), ltEsquerda | ltTopo | ltReticencias);
        return;
    }

    // Colour precedence: the default text colour, then grey for the first column when requested,
    // then accent with bold for highlighted rows, then the row's own Cor. Highlight and Cor apply
    // only to columns after the first.
    QColor cor = Cor(CorTexto);
    bool negrito = ALinha.Negrito;
    if (AColuna == 0 && FPrimeiraColunaCinza)
        cor = Cor(CorTextoSecundario);
    if (AColuna > 0 && ALinha.Destaque)
    {
        negrito = true;
        cor = Cor(CorAcentoTexto);
    }
    if (AColuna > 0 && !ALinha.Cor.EhNenhuma())
        cor = ALinha.Cor.Resolver(CorTexto);
    APintor.setFont(FonteTexto(Escalar(this, 13), negrito ? efNegrito : TEstiloFonte()));
    APintor.setPen(cor);
    DesenharTexto(APintor, ACaixa, texto, ltEsquerda | ltMeio | ltReticencias);
}

void TUITabela::mousePressEvent(QMouseEvent* AEvento)
{
    const int h = std::max(1, Escalar(this, FAlturaLinha));
    // y is made relative to the first row, and presses on the header are ignored.
    const int y = AEvento->position().toPoint().y() - Escalar(this, AlturaCabecalho());
    if (y < 0)
        return;
    // A press below the last row gives an index that Linha rejects, so AcionarItem does nothing.
    AcionarItem(y / h);
}
