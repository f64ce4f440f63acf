/*
 * Paints a clickable button whose kind picks its fill, border, text colour and font style, with an
 * optional glyph or shield drawn left of the caption. TUIControleClicavel turns mouse and key
 * activations into AoAcionar. AoAcionar goes through Clicar, so a disabled button raises nothing.
 * DefinirCaption also installs a shortcut for the caption's mnemonic letter. LarguraIdeal reads
 * the caption, kind and glyph, but AjustarLargura resizes only when it is called.
 */
#include "kit/uUIKitBotao.h"

#include <QKeySequence>
#include <QPainter>
#include <QShortcut>

#include "kit/uUIKitDesenho.h"
#include "kit/uUIKitFontes.h"

namespace
{

constexpr char16_t GlifoEscudo = 0xEA18;

struct TCoresBotao
{
    TCor Preenchimento;
    TCor Borda;
    TCor Texto;
};

} // namespace

TUIBotao::TUIBotao(QWidget* APai)
    : TUIControleClicavel(APai)
{
    resize(100, 32);
    setFont(FonteTexto(14));
}

void TUIBotao::DefinirTipo(TUIBotaoTipo ATipo)
{
    FTipo = ATipo;
    // Turning the kind back from ubLink leaves the tab stop as it is.
    if (ATipo == ubLink)
        DefinirTabStop(true);
    update();
}

void TUIBotao::DefinirGlifo(const QString& AGlifo)
{
    FGlifo = AGlifo;
    update();
}

void TUIBotao::DefinirEscudo(bool AEscudo)
{
    FEscudo = AEscudo;
    update();
}

void TUIBotao::DefinirCaption(const QString& ACaption)
{
    FCaption = ACaption;
    // The previous shortcut is deleted on every caption change, so an old letter stops clicking. A
    // caption such as "&Salvar" yields Alt+S, while a caption without a mnemonic leaves no
    // shortcut.
    delete FAtalho;
    FAtalho = nullptr;
    const QKeySequence letra = QKeySequence::mnemonic(ACaption);
    if (!letra.isEmpty())
    {
        FAtalho = new QShortcut(letra, this);
        connect(FAtalho, &QShortcut::activated, this, [this] {
            // The visibility test keeps the letter of a hidden button from clicking it, and Clicar
            // still requires the button to be enabled.
            if (isVisible())
                Clicar();
        });
    }
    update();
}

int TUIBotao::LarguraIdeal() const
{
    // Link buttons take the text plus 4 on each side and 22 for a glyph; the others take 14 on
    // each side and 24 for a glyph or shield. For example, a 60-pixel caption on a normal button
    // with a glyph gives 60 + 28 + 24 = 112.
    const int texto = LarguraTexto(font(), FTipo == ubPrimario ? efNegrito : TEstiloFonte(), FCaption);
    if (FTipo == ubLink)
        return texto + 8 + (FGlifo.isEmpty() ? 0 : 22);
    return texto + 28 + (TemGlifo() ? 24 : 0);
}

void TUIBotao::AjustarLargura()
{
    resize(LarguraIdeal(), height());
}

void TUIBotao::Clicar()
{
    if (isEnabled())
        emit OnClick();
}

void TUIBotao::paintEvent(QPaintEvent* AEvento)
{
    Q_UNUSED(AEvento);
    // Starts with no fill, no border and the normal text colour, and each kind overrides part of
    // this.
    TCoresBotao cores{TCor::Nenhuma(), TCor::Nenhuma(), CorTexto};
    switch (FTipo)
    {
    case ubNormal:
        cores.Preenchimento = Pressionado() ? CorBotaoPressionado : Hover() ? CorBotaoHover : CorBotao;
        cores.Borda = CorBordaControle;
        break;
    case ubPrimario:
        cores.Preenchimento = Pressionado() ? CorAcentoTexto : Hover() ? CorAcentoHover : CorAcento;
        cores.Borda = cores.Preenchimento;
        cores.Texto = CorTextoSobreAcento;
        break;
    case ubLink:
        cores.Texto = Hover() ? CorAcentoTexto : CorAcento;
        break;
    case ubSutil:
        if (Hover())
            cores.Preenchimento = CorHover;
        break;
    }
    // When disabled, every kind gets tertiary text, and a primary button also loses its accent
    // fill and border.
    if (!isEnabled())
    {
        cores.Texto = CorTextoTerciario;
        if (FTipo == ubPrimario)
            cores = {CorBotaoDesabilitado, CorBotaoDesabilitado, CorTextoBotaoDesabilitado};
    }

    QPainter pintor(this);
    pintor.setRenderHint(QPainter::TextAntialiasing);
    // Link buttons, and a subtle button without hover, draw no background at all.
    if (!cores.Preenchimento.EhNenhuma() || !cores.Borda.EhNenhuma())
        DesenharArredondado(pintor, rect(), Escalar(this, 4), 1, cores.Borda, cores.Preenchimento);

    TEstiloFonte estilo;
    if (FTipo == ubPrimario)
        estilo |= efNegrito;
    if (FTipo == ubLink && Hover())
        estilo |= efSublinhado;
    const QFont fonte = ComEstilo(font(), estilo);
    const int larguraTexto = LarguraTexto(fonte, estilo, FCaption);
    const int glifo = TemGlifo() ? Escalar(this, 24) : 0;
    // Link content starts at a small inset. The other kinds centre the caption plus the glyph
    // room: a width of 112 with 60 of text and 24 of glyph gives x = 14.
    int x = FTipo == ubLink ? Escalar(this, 4) : (width() - larguraTexto - glifo) / 2;
    if (TemGlifo())
    {
        const QRect caixa(x, 0, Escalar(this, 18), height());
        // The shield takes the glyph's place in its own colour, whatever the hover or disabled
        // colours.
        if (FEscudo)
            DesenharGlifo(pintor, caixa, QString(QChar(GlifoEscudo)), ltCentro | ltMeio, Escalar(this, 14), CorEscudo);
        else
            DesenharGlifo(pintor, caixa, FGlifo, ltCentro | ltMeio, Escalar(this, 14), cores.Texto);
        x += glifo;
    }
    pintor.setFont(fonte);
    pintor.setPen(cores.Texto.Valor());
    DesenharTexto(pintor, QRect(x, 0, width() - x, height()), FCaption, ltEsquerda | ltMeio);

    if (hasFocus())
        DesenharFoco(this, pintor, rect(), Escalar(this, 4));
}

void TUIBotao::AoAcionar()
{
    Clicar();
}
