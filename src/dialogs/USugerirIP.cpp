/*
 * Sweeps the selected adapter's local subnet for devices and proposes a free address, which the
 * user may replace by choosing another cell. TUIMapaSubrede draws the subnet as a grid of square
 * cells, 16 per row, coloured by their state, and supports mouse and keyboard choice with
 * accessible names. TUIBarraProgresso shows how many probes have answered. TFSugerirIP builds the
 * footer and body, then IniciarVarredura resets FVarredura and starts SondarEnderecos; each answer
 * passes through AoRelatar, which copies the model's cells into the map, moves the bar and
 * rebuilds the device table. When the sweep ends, ConcluirVarredura writes a summary and asks the
 * model for a suggestion. A choice on the map goes through OnEscolher to AoEscolherNoMapa and back
 * into the model. FVarredura holds the state, and the map is refreshed from it after each change.
 */
#include "dialogs/USugerirIP.h"

#include <algorithm>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>

#include "base/uTraducao.h"
#include "kit/uUIKit.h"

namespace
{
constexpr int LarguraCliente = 760;
constexpr int AlturaCliente = 640;
constexpr int AlturaRodape = 64;
// The map column is as wide as the map is tall, so at scale 1 the grid gets a square area.
constexpr int LarguraColunaMapa = 290;
constexpr int LadoMapa = 290;
// The gap between cells in unscaled pixels; LadoCelula and CelulaEm scale it.
constexpr int EspacoCelulas = 2;
// The map is 16 cells wide; a cell's row is its index divided by 16 and its column the remainder.
constexpr int CelulasPorLinha = 16;
constexpr int AlturaLinhaLegenda = 22;
constexpr int LarguraItemLegenda = 96;
constexpr int LadoAmostra = 12;
constexpr int AlturaBarra = 6;
constexpr int AlturaCartao = 76;
constexpr int LarguraColunaSugestao = 190;
constexpr int AlturaLinhaTabela = 28;
constexpr char16_t GlifoVarrer = 0xE72C;
constexpr char16_t GlifoLivre = 0xE73E;
constexpr char16_t GlifoNenhum = 0xE7BA;
constexpr char16_t GlifoProcurando = 0xE721;

// The colours that mean the same on every theme.
const QColor CorUsado(0x2D, 0x6F, 0xC9);
const QColor CorRoteador(0x0B, 0x3D, 0x80);
const QColor CorEste(0x6B, 0x2F, 0xA3);
const QColor CorSelecionado(0x0E, 0x7A, 0x0D);

/// @brief A legend swatch: a square of a cell's colour with a thin frame.
class TAmostraCelula : public QWidget
{
public:
    TAmostraCelula(TTipoCelula ATipo, QWidget* APai)
        : QWidget(APai)
        , FTipo(ATipo)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter pintor(this);
        // The swatch is vertically centred at the left edge of its widget, whatever height the
        // legend row gives it.
        const QRect quadrado(0, (height() - LadoAmostra) / 2, LadoAmostra, LadoAmostra);
        pintor.fillRect(quadrado, TUIMapaSubrede::CorCelula(FTipo));
        pintor.setPen(Cor(CorBordaControle));
        // Shrinking by one pixel keeps the frame inside the filled square.
        pintor.drawRect(quadrado.adjusted(0, 0, -1, -1));
    }

private:
    TTipoCelula FTipo;
};

/// The card's look for a state.
struct TAparenciaCartao
{
    char16_t Glifo;
    TCorPaleta Preenchimento;
    TCorPaleta Borda;
    TCorPaleta Valor;
};

// Only ueOk and ueAviso have looks of their own; every other state, including a running sweep,
// gets the neutral searching look.
TAparenciaCartao AparenciaCartao(TUIEstado AEstado)
{
    switch (AEstado)
    {
    case ueOk:
        return {GlifoLivre, CorSucessoSuave, CorSucessoBorda, CorSucessoTexto};
    case ueAviso:
        return {GlifoNenhum, CorAlertaSuave, CorAlertaBorda, CorAlertaTexto};
    default:
        break;
    }
    return {GlifoProcurando, CorNeutroFundo, CorBorda, CorTextoSecundario};
}

QString Numero(int AValor)
{
    return QString::number(AValor);
}

/// What the name column says about a device.
QString Observacao(const TAparelho& AAparelho)
{
    // This computer is named first, even when it is also the router.
    if (AAparelho.Proprio)
        return Traduzir("este computador");
    // A device that is not a router shows its name as it stands, which may be empty.
    if (!AAparelho.Roteador)
        return AAparelho.Nome;
    const QString roteador = Traduzir("roteador");
    // A router shows "roteador" alone or after its name, as in "Name · roteador".
    return AAparelho.Nome.isEmpty() ? roteador : AAparelho.Nome + QStringLiteral(" · ") + roteador;
}

} // namespace

// ---------------------------------------------------------------------------------------
// TUIMapaSubrede

TUIMapaSubrede::TUIMapaSubrede(QWidget* APai)
    : QWidget(APai)
{
    // Only a starting size; CriarMapa sets the height the dialog uses, and the layout sets the
    // width.
    resize(300, 300);
    setCursor(Qt::PointingHandCursor);
    // Strong focus lets Tab and clicks reach the map, which the arrow keys and Enter need.
    setFocusPolicy(Qt::StrongFocus);
}

void TUIMapaSubrede::Definir(int AIndice, TTipoCelula ATipo)
{
    FCelulas.Definir(AIndice, ATipo);
    update();
}

void TUIMapaSubrede::Escolher(int AIndice)
{
    FCelulas.Escolher(AIndice);
    // The keyboard position follows a chosen cell; a negative index leaves it where it was.
    if (AIndice >= 0)
        FAtual = AIndice;
    update();
}

void TUIMapaSubrede::DefinirAtual(int AIndice)
{
    // Clamping keeps the focus ring on a real cell; an unchanged position neither repaints nor
    // announces again.
    const int indice = std::clamp(AIndice, 0, CelulasSubrede - 1);
    if (indice == FAtual)
        return;
    FAtual = indice;
    update();
    AnunciarItemAtual(this, FAtual);
}

QString TUIMapaSubrede::NomeItem(int AIndice) const
{
    if (AIndice < 0 || AIndice >= CelulasSubrede)
        return {};
    // Without a description callback a cell is named by its index only.
    return FDescricao ? FDescricao(AIndice) : QString::number(AIndice);
}

void TUIMapaSubrede::AcionarItem(int AIndice)
{
    // The cell model decides which cells can be chosen; a click that misses every cell arrives
    // here as -1.
    if (!FCelulas.PodeEscolher(AIndice))
        return;
    Escolher(AIndice);
    // The map repaints its own choice first, then tells the dialog, which updates the sweep and
    // sends the cells back.
    emit OnEscolher(AIndice);
}

void TUIMapaSubrede::DefinirCelulas(const TCelulasSubrede& ACelulas)
{
    const int antes = FCelulas.Escolhido();
    FCelulas = ACelulas;
    // A new proposal is where the keyboard starts.
    if (FCelulas.Escolhido() >= 0 && FCelulas.Escolhido() != antes)
        FAtual = FCelulas.Escolhido();
    update();
}

int TUIMapaSubrede::LadoCelula() const
{
    const int espaco = Escalar(this, EspacoCelulas);
    // The side is the shorter dimension minus the 15 gaps, divided by 16, and never below 1; for
    // example a 290-pixel map with 2-pixel gaps gives (290 − 30) / 16 = 16.
    return std::max(1, (std::min(width(), height()) - (CelulasPorLinha - 1) * espaco) / CelulasPorLinha);
}

QRect TUIMapaSubrede::RetanguloCelula(int AIndice) const
{
    const int lado = LadoCelula();
    const int passo = lado + Escalar(this, EspacoCelulas);
    // Each step is a side plus a gap; with side 16 and gap 2, index 17 (column 1, row 1) starts at
    // (18, 18).
    return {(AIndice % CelulasPorLinha) * passo, (AIndice / CelulasPorLinha) * passo, lado, lado};
}

int TUIMapaSubrede::CelulaEm(const QPoint& APonto) const
{
    if (APonto.x() < 0 || APonto.y() < 0)
        return -1;
    const int passo = LadoCelula() + Escalar(this, EspacoCelulas);
    const int coluna = APonto.x() / passo;
    const int linha = APonto.y() / passo;
    if (coluna >= CelulasPorLinha || linha >= CelulasPorLinha)
        return -1;
    const int indice = linha * CelulasPorLinha + coluna;
    // A point in the gap between cells belongs to no cell; with side 16 and step 18, x = 17 falls
    // in column 0 but outside its rectangle, giving -1.
    return RetanguloCelula(indice).contains(APonto) ? indice : -1;
}

// Static so the legend swatches draw the same colours; three states follow the theme's palette and
// the other four use the fixed colours above.
QColor TUIMapaSubrede::CorCelula(TTipoCelula ATipo)
{
    switch (ATipo)
    {
    case tcFora:
        return Cor(CorInativo);
    case tcPendente:
        return Cor(CorNeutroFundo);
    case tcLivre:
        return Cor(CorCartao);
    case tcUsado:
        return CorUsado;
    case tcGateway:
        return CorRoteador;
    case tcEste:
        return CorEste;
    case tcSelecionado:
        return CorSelecionado;
    }
    // Reached only for a value outside the listed states.
    return Cor(CorInativo);
}

bool TUIMapaSubrede::CelulaComMoldura(TTipoCelula ATipo)
{
    // Free cells are filled with the card colour, the same as the map's background, and would be
    // invisible without a frame; pending cells get one as well.
    return ATipo == tcPendente || ATipo == tcLivre;
}

void TUIMapaSubrede::paintEvent(QPaintEvent*)
{
    QPainter pintor(this);
    pintor.fillRect(rect(), Cor(CorCartao));
    for (int indice = 0; indice < CelulasSubrede; ++indice)
    {
        const QRect celula = RetanguloCelula(indice);
        const TTipoCelula tipo = FCelulas.Tipo(indice);
        pintor.fillRect(celula, CorCelula(tipo));
        if (CelulaComMoldura(tipo))
        {
            pintor.setPen(Cor(CorInativo));
            pintor.drawRect(celula.adjusted(0, 0, -1, -1));
        }
    }
    if (hasFocus())
    {
        // A ring outside the cell, in the text colour, so it shows over every cell colour.
        const QRect atual = RetanguloCelula(FAtual).adjusted(-2, -2, 1, 1);
        pintor.setPen(QPen(Cor(CorTexto), 2));
        pintor.setBrush(Qt::NoBrush);
        pintor.drawRect(atual);
    }
}

void TUIMapaSubrede::mouseReleaseEvent(QMouseEvent* AEvento)
{
    // Only the left button chooses; other buttons do nothing.
    if (AEvento->button() != Qt::LeftButton)
        return;
    AcionarItem(CelulaEm(AEvento->position().toPoint()));
}

void TUIMapaSubrede::keyPressEvent(QKeyEvent* AEvento)
{
    switch (AEvento->key())
    {
    case Qt::Key_Left:
        // At the left edge of a row the position stays; Left and Right never wrap to another row.
        DefinirAtual(FAtual % CelulasPorLinha == 0 ? FAtual : FAtual - 1);
        break;
    case Qt::Key_Right:
        DefinirAtual(FAtual % CelulasPorLinha == CelulasPorLinha - 1 ? FAtual : FAtual + 1);
        break;
    case Qt::Key_Up:
        // Up and Down stay put on the first and last rows.
        DefinirAtual(FAtual >= CelulasPorLinha ? FAtual - CelulasPorLinha : FAtual);
        break;
    case Qt::Key_Down:
        DefinirAtual(FAtual + CelulasPorLinha < CelulasSubrede ? FAtual + CelulasPorLinha : FAtual);
        break;
    case Qt::Key_Home:
        DefinirAtual(0);
        break;
    case Qt::Key_End:
        DefinirAtual(CelulasSubrede - 1);
        break;
    // Space and Enter choose the current cell, just as a click would.
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        AcionarItem(FAtual);
        break;
    default:
        // Other keys go to the base class, so Tab and Esc still reach the dialog; the early return
        // leaves them unaccepted.
        QWidget::keyPressEvent(AEvento);
        return;
    }
    AEvento->accept();
}

void TUIMapaSubrede::focusInEvent(QFocusEvent* AEvento)
{
    QWidget::focusInEvent(AEvento);
    update();
    // Gaining focus repaints to show the ring and announces the current cell to assistive tools.
    AnunciarItemAtual(this, FAtual);
}

void TUIMapaSubrede::focusOutEvent(QFocusEvent* AEvento)
{
    QWidget::focusOutEvent(AEvento);
    update();
}

// ---------------------------------------------------------------------------------------
// TUIBarraProgresso

TUIBarraProgresso::TUIBarraProgresso(QWidget* APai)
    : QWidget(APai)
{
    // The bar's height is fixed; its width comes from its top alignment in the parent.
    resize(width(), AlturaBarra);
}

void TUIBarraProgresso::DefinirMaximo(int AMaximo)
{
    // The maximum is at least 1, so painting never divides by zero; the position is clamped again
    // against the new maximum.
    FMaximo = std::max(1, AMaximo);
    FPosicao = std::clamp(FPosicao, 0, FMaximo);
    update();
}

void TUIBarraProgresso::DefinirPosicao(int APosicao)
{
    FPosicao = std::clamp(APosicao, 0, FMaximo);
    update();
}

void TUIBarraProgresso::paintEvent(QPaintEvent*)
{
    QPainter pintor(this);
    pintor.setRenderHint(QPainter::Antialiasing);
    const int raio = height() / 2;
    DesenharArredondado(pintor, rect(), raio, 0, TCor::Nenhuma(), CorNeutroFundo);
    // The product is taken in 64 bits so large values cannot overflow; for example, width 600 at
    // position 3 of 12 gives 150.
    const int feito = static_cast<int>(static_cast<qint64>(width()) * FPosicao / FMaximo);
    if (feito > 0)
        DesenharArredondado(pintor, QRect(0, 0, std::max(feito, height()), height()), raio, 0, TCor::Nenhuma(),
                            CorAcento);
}

// ---------------------------------------------------------------------------------------
// TFSugerirIP

QString TFSugerirIP::Escolher(QWidget* AOwner, const TAdaptador* AAdaptador)
{
    // With no adapter or no valid address nothing is shown, and the caller gets an empty string.
    if (!AAdaptador || !AAdaptador->TemIPValido())
        return {};
    TFSugerirIP janela(*AAdaptador, AOwner);
    // Cancelling or closing the dialog also returns an empty string.
    return janela.exec() == QDialog::Accepted ? janela.IPEscolhido() : QString();
}

TFSugerirIP::TFSugerirIP(const TAdaptador& AAdaptador, QWidget* AOwner)
    : QDialog(AOwner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , FAdaptador(AAdaptador.Clonar())
    , FToken(NovoCancelamento())
{
    setObjectName(QStringLiteral("formSugerirIP"));
    setWindowTitle(Preencher(Traduzir("Sugerir IP livre — %s"), {FAdaptador.Nome}));
    setFont(FonteTexto(14));
    AplicarTemaForm(this);
    setFixedSize(Escalar(this, LarguraCliente), Escalar(this, AlturaCliente));
    // The footer is created before the body, and IniciarVarredura comes last because it uses the
    // labels, map, bar and buttons built here.
    CriarRodape();
    CriarCorpo();
    IniciarVarredura();
}

TFSugerirIP::~TFSugerirIP()
{
    // Cancelling the token drops the sweep's reports, which call back into this object, once the
    // dialog is gone.
    FToken->Cancelar();
}

void TFSugerirIP::CriarRodape()
{
    TUIPainel* rodape = NovoPainel(this, alBase, AlturaRodape, CorFundo);
    DefinirPadding(rodape, 20, 16, 20, 16);
    NovoPainel(this, alBase, 1, CorBorda);

    TUIBotao* cancelar = NovoBotao(rodape, Traduzir("Cancelar"), ubNormal, [this] { reject(); }, alDireita);
    cancelar->setObjectName(QStringLiteral("botaoCancelar"));
    // Usar stays disabled until the sweep has settled on a free address.
    FBtnUsar = NovoBotao(rodape, Traduzir("Usar este IP"), ubPrimario, [this] { UsarEsteIP(); }, alDireita);
    FBtnUsar->setObjectName(QStringLiteral("botaoUsar"));
    DefinirMargens(FBtnUsar, 0, 0, 10, 0);
    // Varrer is disabled while a sweep runs and enabled again by ConcluirVarredura.
    FBtnVarrer = NovoBotao(rodape, Traduzir("Varrer novamente"), ubNormal, [this] { IniciarVarredura(); }, alEsquerda,
                           QString(QChar(GlifoVarrer)));
    FBtnVarrer->setObjectName(QStringLiteral("botaoVarrer"));
}

void TFSugerirIP::CriarCorpo()
{
    TUIPainel* corpo = NovoPainel(this, alCliente, 0, CorCartao);
    DefinirPadding(corpo, 20, 16, 20, 10);

    FLblRede = NovoRotulo(corpo, QString(), 18, efNegrito, CorTexto, alTopo);
    FLblRede->setObjectName(QStringLiteral("rotuloRede"));
    TUIRotulo* explicacao =
        NovoRotulo(corpo, Traduzir("Varre só a rede local da placa selecionada. Nenhum aparelho é alterado."), 13, {},
                   CorTextoSecundario, alTopo);
    DefinirMargens(explicacao, 0, 2, 0, 8);

    FBarra = new TUIBarraProgresso(corpo);
    FBarra->setObjectName(QStringLiteral("barraVarredura"));
    DefinirAlinhamento(FBarra, alTopo);
    InserirNaOrdem(FBarra, corpo);

    FLblStatus = NovoRotulo(corpo, QString(), 13, {}, CorTexto, alTopo);
    FLblStatus->setObjectName(QStringLiteral("rotuloStatus"));
    DefinirMargens(FLblStatus, 0, 6, 0, 10);

    // The suggestion card docks to the body's bottom before the middle panel is made, so the
    // middle panel fills the space left above it.
    CriarSugestao(corpo);

    TUIPainel* meio = NovoPainel(corpo, alCliente, 0);
    TUIPainel* colunaMapa = NovoPainel(meio, alEsquerda, LarguraColunaMapa);
    DefinirMargens(colunaMapa, 0, 0, 16, 0);
    CriarMapa(colunaMapa);
    CriarLegenda(colunaMapa);
    CriarAparelhos(NovoPainel(meio, alCliente, 0));
}

void TFSugerirIP::CriarMapa(QWidget* APai)
{
    const QString titulo = Traduzir("Mapa da sub-rede (.0 a .255)");
    NovoRotulo(APai, titulo, 13, efNegrito, CorTexto, alTopo);
    FMapa = new TUIMapaSubrede(APai);
    FMapa->setObjectName(QStringLiteral("mapaSubrede"));
    FMapa->setAccessibleName(titulo);
    // The map's accessible cell names come from DescreverCelula, which reads the current sweep.
    FMapa->DefinirDescricao([this](int AIndice) { return DescreverCelula(AIndice); });
    // The height is LadoMapa scaled; the width comes from the column.
    FMapa->resize(FMapa->width(), Escalar(this, LadoMapa));
    DefinirAlinhamento(FMapa, alTopo);
    DefinirMargens(FMapa, 0, 6, 0, 6);
    InserirNaOrdem(FMapa, APai);
    connect(FMapa, &TUIMapaSubrede::OnEscolher, this, &TFSugerirIP::AoEscolherNoMapa);
}

QString TFSugerirIP::DescreverCelula(int AIndice) const
{
    QString estado;
    switch (FMapa->Tipo(AIndice))
    {
    case tcFora:
        estado = Traduzir("fora da faixa");
        break;
    case tcPendente:
        estado = Traduzir("ainda não verificado");
        break;
    case tcLivre:
        estado = Traduzir("livre");
        break;
    case tcUsado:
    {
        estado = Traduzir("em uso");
        // When several devices share the index, the last one with a MAC is named; with no MAC the
        // state stays "em uso".
        for (const TAparelho& aparelho : FVarredura.Aparelhos())
            if (aparelho.Indice == AIndice && !aparelho.MAC.isEmpty())
                estado = Preencher(Traduzir("em uso por %s"), {aparelho.MAC});
        break;
    }
    case tcGateway:
        estado = Traduzir("roteador");
        break;
    case tcEste:
        estado = Traduzir("este PC");
        break;
    case tcSelecionado:
        estado = Traduzir("selecionado");
        break;
    }
    // The name is the cell's address followed by its state, as in "address, livre".
    return FVarredura.Faixa().Endereco(AIndice) + QStringLiteral(", ") + estado;
}

void TFSugerirIP::CriarLegenda(QWidget* APai)
{
    struct TItem
    {
        TTipoCelula Tipo;
        QString Texto;
    };
    // The legend has two rows of fixed-width items; the out-of-range and pending states are left
    // out of it.
    const QList<QList<TItem>> linhas = {
        {{tcLivre, Traduzir("livre")}, {tcSelecionado, Traduzir("selecionado")}, {tcUsado, Traduzir("em uso")}},
        {{tcGateway, Traduzir("roteador")}, {tcEste, Traduzir("este PC")}},
    };
    for (const QList<TItem>& itens : linhas)
    {
        TUIPainel* linha = NovoPainel(APai, alTopo, AlturaLinhaLegenda);
        for (const TItem& item : itens)
        {
            TUIPainel* celula = NovoPainel(linha, alEsquerda, LarguraItemLegenda);
            auto* amostra = new TAmostraCelula(item.Tipo, celula);
            amostra->resize(LadoAmostra, amostra->height());
            DefinirAlinhamento(amostra, alEsquerda);
            InserirNaOrdem(amostra, celula);
            TUIRotulo* rotulo = NovoRotulo(celula, item.Texto, 12, {}, CorTextoSecundario, alCliente);
            // Without wrapping each caption stays on one line inside its 96-pixel item.
            rotulo->DefinirQuebra(false);
            rotulo->DefinirLayout(ltEsquerda | ltMeio);
            DefinirMargens(rotulo, 6, 0, 0, 0);
        }
    }
}

void TFSugerirIP::CriarAparelhos(QWidget* APai)
{
    NovoRotulo(APai, Traduzir("Aparelhos encontrados"), 13, efNegrito, CorTexto, alTopo);
    QScrollArea* rolagem = NovaRolagem(APai);
    rolagem->setObjectName(QStringLiteral("rolagemAparelhos"));
    // Not a stop of its own: the table is read through the map, whose cells say who uses
    // each address, and its rows hold nothing to press.
    rolagem->setFocusPolicy(Qt::NoFocus);
    DefinirMargens(rolagem, 0, 6, 0, 0);

    // The content panel has no parent until setWidget, which gives the scroll area ownership;
    // auto-size lets it grow with the table, so the area scrolls.
    auto* conteudo = new TUIPainel;
    conteudo->DefinirColor(CorCartao);
    DefinirAlinhamento(conteudo, alTopo);
    DefinirAutoTamanho(conteudo, true);
    rolagem->setWidget(conteudo);

    FTabela = new TUITabela(conteudo);
    FTabela->setObjectName(QStringLiteral("tabelaAparelhos"));
    FTabela->DefinirColunas({Traduzir("IP"), Traduzir("MAC"), Traduzir("Nome / observação")}, {110, 140, 0});
    FTabela->DefinirAlturaLinha(AlturaLinhaTabela);
    DefinirAlinhamento(FTabela, alTopo);
    InserirNaOrdem(FTabela, conteudo);
    AplicarTemaControles(rolagem);
}

void TFSugerirIP::CriarSugestao(QWidget* APai)
{
    // The card docks to the body's bottom, with a 12-pixel gap above it.
    FCardSugestao = NovoCard(APai, alBase, AlturaCartao, 12);
    FCardSugestao->setObjectName(QStringLiteral("cartaoSugestao"));
    DefinirMargens(FCardSugestao, 0, 12, 0, 0);

    // The glyph, the value and the hint stay empty until MostrarCartao fills them.
    FIconeSugestao = NovoGlifo(FCardSugestao, QString(), 22, CorTexto, alEsquerda, 40);
    FIconeSugestao->setObjectName(QStringLiteral("iconeSugestao"));

    TUIPainel* coluna = NovoPainel(FCardSugestao, alEsquerda, LarguraColunaSugestao);
    DefinirMargens(coluna, 8, 0, 12, 0);
    FLblSugeridoTitulo = NovoRotulo(coluna, Traduzir("IP sugerido"), 12, {}, CorTextoSecundario, alTopo);
    FLblSugerido = NovoRotulo(coluna, QString(), 24, efNegrito, CorTextoSecundario, alTopo);
    FLblSugerido->setObjectName(QStringLiteral("rotuloSugerido"));

    FLblSugeridoDica = NovoRotulo(FCardSugestao, QString(), 13, {}, CorTextoSecundario, alCliente);
    FLblSugeridoDica->setObjectName(QStringLiteral("rotuloDica"));
    FLblSugeridoDica->DefinirLayout(ltEsquerda | ltMeio | ltQuebra);
}

void TFSugerirIP::IniciarVarredura()
{
    // Reports of an earlier sweep carry the old token and are dropped.
    FToken->Cancelar();
    FToken = NovoCancelamento();
    // The model restarts for the cloned adapter, and the old choice is cleared so Usar cannot
    // accept an address from a previous sweep.
    FVarredura.Iniciar(FAdaptador);
    FIPEscolhido.clear();
    // The map shows the new sweep's cells before any answer arrives.
    FMapa->DefinirCelulas(FVarredura.Celulas());
    const TFaixaSubrede& faixa = FVarredura.Faixa();
    FLblRede->DefinirTexto(Preencher(Traduzir("Rede %s/%d"), {InteiroParaIP(faixa.Rede), Numero(faixa.Prefixo)}));
    MostrarAparelhos();
    // The bar's range is the number of probes; DefinirMaximo turns a zero into 1.
    FBarra->DefinirMaximo(FVarredura.Total());
    FBarra->DefinirPosicao(0);
    FInicio.start();
    FLblStatus->DefinirTexto(
        Preencher(Traduzir("Procurando aparelhos em %d endereços…"), {Numero(FVarredura.Contagem().Enderecos)}));
    MostrarCartao(ueExecutando, QStringLiteral("…"), Traduzir("Procurando um endereço livre…"));
    // Both buttons stay off during the sweep; ConcluirVarredura enables Varrer, and
    // MostrarSugestao decides Usar.
    FBtnUsar->setEnabled(false);
    FBtnVarrer->setEnabled(false);
    // When the model has nothing left to probe, the sweep ends at once and no probe is started.
    if (FVarredura.Concluida())
    {
        ConcluirVarredura();
        return;
    }
    // Each answer reaches AoRelatar; the token lets a later sweep or the destructor stop this one.
    SondarEnderecos(FToken, faixa, FVarredura.IndicesASondar(),
                    [this](const TRespostaEndereco& AResposta) { AoRelatar(AResposta); });
}

void TFSugerirIP::AoRelatar(const TRespostaEndereco& AResposta)
{
    const int pendentes = FVarredura.Pendentes();
    const int linha = FVarredura.Relatar(AResposta);
    // An answer that leaves the pending count unchanged, such as a repeat, changes nothing on
    // screen.
    if (FVarredura.Pendentes() == pendentes)
        return;
    FMapa->DefinirCelulas(FVarredura.Celulas());
    // The bar shows answers received: for example, a maximum of 254 with 200 still pending puts it
    // at 54.
    FBarra->DefinirPosicao(FBarra->Maximo() - FVarredura.Pendentes());
    // A non-negative result from Relatar is taken as a change to the device list, so the table is
    // rebuilt.
    if (linha >= 0)
        MostrarAparelhos();
    if (FVarredura.Concluida())
        ConcluirVarredura();
}

void TFSugerirIP::MostrarAparelhos()
{
    // The table is rebuilt from scratch from the model's current device list.
    FTabela->Limpar();
    const TFaixaSubrede& faixa = FVarredura.Faixa();
    for (const TAparelho& aparelho : FVarredura.Aparelhos())
    {
        TUITabelaLinha* linha = FTabela->Adicionar({faixa.Endereco(aparelho.Indice), aparelho.MAC, Observacao(aparelho)});
        // The row's tag holds the device's cell index.
        linha->Tag = aparelho.Indice;
        if (aparelho.Proprio)
        {
            linha->Negrito = true;
            linha->Cor = CorEsteComputador;
        }
    }
    FTabela->Atualizar();
}

void TFSugerirIP::ConcluirVarredura()
{
    // Whole seconds, but at least 1: a 2700 ms sweep reports 2 s and a 400 ms one reports 1 s.
    const int segundos = static_cast<int>(std::max<qint64>(1, FInicio.elapsed() / 1000));
    const TContagemVarredura contagem = FVarredura.Contagem();
    FLblStatus->DefinirTexto(Preencher(Traduzir("Varredura concluída: %d endereços em %d s · %d em uso · %d livres"),
                                       {Numero(contagem.Enderecos), Numero(segundos), Numero(contagem.EmUso),
                                        Numero(contagem.Livres)}));
    FBtnVarrer->setEnabled(true);
    // The suggestion is made only once every address has been accounted for.
    EscolherSugestao();
}

void TFSugerirIP::EscolherSugestao()
{
    FVarredura.Sugerir();
    FMapa->DefinirCelulas(FVarredura.Celulas());
    MostrarSugestao();
}

void TFSugerirIP::MostrarSugestao()
{
    // The dialog's copy of the choice follows the model's; empty means that no free address was
    // found.
    FIPEscolhido = FVarredura.IPEscolhido();
    if (FIPEscolhido.isEmpty())
        MostrarCartao(ueAviso, QStringLiteral("—"), Traduzir("Nenhum endereço livre foi encontrado nesta rede."));
    else
        MostrarCartao(ueOk, FIPEscolhido,
                      Traduzir("Livre: nenhum aparelho respondeu neste endereço. Clique em outra célula branca do mapa "
                               "para trocar."));
    FBtnUsar->setEnabled(!FIPEscolhido.isEmpty());
}

void TFSugerirIP::MostrarCartao(TUIEstado AEstado, const QString& AValor, const QString& ADica)
{
    // The card's fill, border and value colour come from AparenciaCartao, while the icon takes the
    // standard state colour.
    const TAparenciaCartao aparencia = AparenciaCartao(AEstado);
    FCardSugestao->DefinirColor(aparencia.Preenchimento);
    FCardSugestao->DefinirCorBorda(aparencia.Borda);
    FIconeSugestao->DefinirGlifo(QString(QChar(aparencia.Glifo)));
    FIconeSugestao->DefinirCor(CorEstado(AEstado));
    FLblSugerido->DefinirTexto(AValor);
    FLblSugerido->DefinirCor(aparencia.Valor);
    FLblSugeridoDica->DefinirTexto(ADica);
}

void TFSugerirIP::AoEscolherNoMapa(int AIndice)
{
    // A cell the model refuses leaves the map and the card as they were.
    if (!FVarredura.Escolher(AIndice))
        return;
    FMapa->DefinirCelulas(FVarredura.Celulas());
    MostrarSugestao();
}

void TFSugerirIP::UsarEsteIP()
{
    // Accepting only with an address means an accepted dialog always has a chosen IP.
    if (!FIPEscolhido.isEmpty())
        accept();
}
