/*
 * Paints a selectable list of DNS servers and reports the selection. DefinirLinhas and
 * DefinirCabecalho store data and repaint. paintEvent draws the header, then each row through
 * DesenharLinha, which draws the radio circle, the texts and the time track and value, then hands
 * the rest of the row to DesenharEtiquetas. Clicks, arrow keys and the accessibility action all go
 * through DefinirSelecionada, which announces the item and emits OnMudou. RetanguloLinha gives the
 * row geometry shared by the focus ring and the accessibility rects.
 */
#include "kit/uUIKitListaDns.h"

#include <algorithm>
#include <cmath>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "base/uTraducao.h"
#include "kit/uUIKitDesenho.h"
#include "kit/uUIKitFontes.h"
#include "kit/uUIKitPaleta.h"

namespace
{

// Sizes in design pixels; every use goes through Escalar.
constexpr int AlturaLinha = 50;
constexpr int AlturaCabecalho = 30;
constexpr int LarguraMinimaPrimeira = 200;
constexpr int LarguraBarra = 140;
constexpr int LarguraValor = 64;
constexpr int InicioDestaque = 220;
constexpr int XTexto = 44;
constexpr int AlturaEtiqueta = 20;
constexpr int EspacoEtiqueta = 6;
// Below 30 ms is success, 30 to 99 ms is alert, and 100 ms or more is error.
constexpr int MsRapido = 30;
constexpr int MsLento = 100;

TCorPaleta CorDoTempo(int AMs)
{
    if (AMs < MsRapido)
        return CorSucesso;
    return AMs >= MsLento ? CorErro : CorAlerta;
}

} // namespace

int PreenchimentoTempoDns(int AMs)
{
    // The fill loses one point per 2.5 ms. Examples: 50 ms gives 80 and 200 ms gives 20. From
    // about 235 ms on, the clamp holds it at 6, so a slow answer still shows a sliver.
    const int percentual = static_cast<int>(std::lround(100.0 - AMs / 2.5));
    return std::clamp(percentual, 6, 100);
}

TUIListaDns::TUIListaDns(QWidget* APai)
    : QWidget(APai)
{
    // Strong focus lets both Tab and clicks give focus, which the arrow keys need.
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(false);
    // Starting height only; AjustarAltura sets the real one.
    resize(width(), 200);
}

void TUIListaDns::DefinirCabecalho(const QString& AServidor, const QString& AVelocidade, const QString& ADestaque)
{
    FTextoCabecalho = AServidor;
    FTextoVelocidade = AVelocidade;
    FTextoDestaque = ADestaque;
    update();
}

void TUIListaDns::DefinirLinhas(std::vector<TUILinhaDns> ALinhas)
{
    FLinhas = std::move(ALinhas);
    // The selection is kept by index, even if the row at that index now shows a different server.
    if (FSelecionada >= static_cast<int>(FLinhas.size()))
        FSelecionada = -1;
    update();
}

void TUIListaDns::AjustarAltura()
{
    // Example: 3 rows give 3*50+30 = 180 design pixels; at scale 1 the height is 182.
    resize(width(), Escalar(this, static_cast<int>(FLinhas.size()) * AlturaLinha + AlturaCabecalho) + 2);
}

void TUIListaDns::DefinirSelecionada(int ALinha)
{
    // Skipping the current row means arrows pressed at either end do not emit OnMudou again. With
    // no selection, Up gives max(0, -2) = 0 and Down gives 0, so either key selects the first row.
    // On an empty list, Down asks for -1, which is rejected.
    if (ALinha < 0 || ALinha >= static_cast<int>(FLinhas.size()) || ALinha == FSelecionada)
        return;
    FSelecionada = ALinha;
    update();
    AnunciarItemAtual(this, ALinha);
    emit OnMudou();
}

QRect TUIListaDns::RetanguloLinha(int ALinha) const
{
    if (ALinha < 0 || ALinha >= static_cast<int>(FLinhas.size()))
        return {};
    const int altura = Escalar(this, AlturaLinha);
    // Rows start below the header.
    return {0, Escalar(this, AlturaCabecalho) + ALinha * altura, width(), altura};
}

QString TUIListaDns::TextoTempo(int AMs)
{
    // -2 means measuring; any other negative value means no answer.
    if (AMs == -2)
        return Traduzir(QStringLiteral("medindo…"));
    if (AMs < 0)
        return Traduzir(QStringLiteral("sem resposta"));
    return QString::number(AMs) + QStringLiteral(" ms");
}

QString TUIListaDns::NomeItem(int AIndice) const
{
    if (AIndice < 0 || AIndice >= static_cast<int>(FLinhas.size()))
        return {};
    const TUILinhaDns& linha = FLinhas[static_cast<std::size_t>(AIndice)];
    QStringList partes{linha.Nome, linha.IPs, TextoTempo(linha.Ms)};
    for (const TUIEtiqueta& etiqueta : linha.Etiquetas)
        partes << etiqueta.Texto;
    // Empty parts are dropped so the name has no doubled commas, for example for a row without
    // addresses.
    partes.removeAll(QString());
    return partes.join(QStringLiteral(", "));
}

bool TUIListaDns::ItemOcupado(int AIndice) const
{
    // A row counts as busy while it is being measured.
    return AIndice >= 0 && AIndice < static_cast<int>(FLinhas.size()) &&
           FLinhas[static_cast<std::size_t>(AIndice)].Ms == -2;
}

void TUIListaDns::mousePressEvent(QMouseEvent* AEvento)
{
    setFocus(Qt::MouseFocusReason);
    // Only y matters. Clicks on the header only take focus. Clicks below the last row give an
    // index past the end, which DefinirSelecionada rejects.
    const int y = AEvento->position().toPoint().y();
    const int topo = Escalar(this, AlturaCabecalho);
    if (y >= topo)
        DefinirSelecionada((y - topo) / Escalar(this, AlturaLinha));
}

void TUIListaDns::keyPressEvent(QKeyEvent* AEvento)
{
    switch (AEvento->key())
    {
    case Qt::Key_Up:
        DefinirSelecionada(std::max(0, FSelecionada - 1));
        break;
    case Qt::Key_Down:
        DefinirSelecionada(std::min(static_cast<int>(FLinhas.size()) - 1, FSelecionada + 1));
        break;
    default:
        QWidget::keyPressEvent(AEvento);
    }
}

void TUIListaDns::focusInEvent(QFocusEvent* AEvento)
{
    QWidget::focusInEvent(AEvento);
    // Repaints so the focus ring appears or disappears.
    update();
}

void TUIListaDns::focusOutEvent(QFocusEvent* AEvento)
{
    QWidget::focusOutEvent(AEvento);
    update();
}

void TUIListaDns::paintEvent(QPaintEvent* AEvento)
{
    Q_UNUSED(AEvento);
    QPainter pintor(this);
    pintor.setRenderHint(QPainter::TextAntialiasing);
    pintor.fillRect(rect(), Cor(CorCartao));

    const int cabecalho = Escalar(this, AlturaCabecalho);
    // The first column takes 42% of the width but never less than 200 design pixels; for example,
    // width 800 gives 336. DesenharLinha uses the same formula, so the header lines up with the
    // rows.
    const int c = std::max(Escalar(this, LarguraMinimaPrimeira), width() * 42 / 100);
    pintor.fillRect(0, 0, width(), cabecalho, Cor(CorCabecalho));
    pintor.setFont(FonteTexto(Escalar(this, 12)));
    pintor.setPen(Cor(CorTextoSecundario));
    DesenharTexto(pintor, Retangulo(Escalar(this, XTexto), 0, c, cabecalho), FTextoCabecalho,
                  ltEsquerda | ltMeio | ltReticencias);
    DesenharTexto(pintor, Retangulo(c, 0, c + Escalar(this, LarguraBarra + LarguraValor), cabecalho),
                  FTextoVelocidade, ltEsquerda | ltMeio | ltReticencias);
    // The third title starts where DesenharEtiquetas starts the pills.
    DesenharTexto(pintor, Retangulo(c + Escalar(this, InicioDestaque), 0, width(), cabecalho), FTextoDestaque,
                  ltEsquerda | ltMeio | ltReticencias);

    const int h = Escalar(this, AlturaLinha);
    int y = cabecalho;
    for (int i = 0; i < static_cast<int>(FLinhas.size()); ++i)
    {
        DesenharLinha(pintor, FLinhas[static_cast<size_t>(i)], y, i == FSelecionada);
        y += h;
        // Each separator sits on the last pixel of its row, which is why RetanguloFoco trims one
        // pixel from the bottom.
        pintor.fillRect(0, y - 1, width(), 1, Cor(CorSeparador));
    }
    if (hasFocus())
        DesenharFoco(this, pintor, RetanguloFoco().adjusted(1, 1, -1, -1), 0);
}

// The selected row; before any row is chosen, every row (the arrows choose from there), or the
// whole control when it has no rows.
QRect TUIListaDns::RetanguloFoco() const
{
    if (FSelecionada >= 0)
        return RetanguloLinha(FSelecionada).adjusted(0, 0, 0, -1);
    if (FLinhas.empty())
        return rect();
    return RetanguloLinha(0).united(RetanguloLinha(static_cast<int>(FLinhas.size()) - 1)).adjusted(0, 0, 0, -1);
}

void TUIListaDns::DesenharLinha(QPainter& APintor, const TUILinhaDns& ALinha, int AY, bool ASelecionada) const
{
    const int h = Escalar(this, AlturaLinha);
    const int c = std::max(Escalar(this, LarguraMinimaPrimeira), width() * 42 / 100);
    if (ASelecionada)
    {
        APintor.fillRect(0, AY, width(), h, Cor(CorAcentoFundo));
        APintor.fillRect(0, AY, Escalar(this, 3), h, Cor(CorAcento));
    }

    APintor.setRenderHint(QPainter::Antialiasing);
    const int r = Escalar(this, 18);
    // The radio circle is centred vertically in the row.
    const QRect radio(Escalar(this, 16), AY + (h - r) / 2, r, r);
    if (ASelecionada)
    {
        DesenharCirculo(APintor, radio, CorAcento, 0, TCor::Nenhuma());
        const int recuo = Escalar(this, 5);
        // A card-coloured disk inset 5 pixels inside the accent disk leaves an accent ring.
        DesenharCirculo(APintor, radio.adjusted(recuo, recuo, -recuo, -recuo), CorCartao, 0, TCor::Nenhuma());
    }
    else
        DesenharCirculo(APintor, radio, CorCampo, 1, CorTextoTerciario);

    const int x = Escalar(this, XTexto);
    APintor.setFont(FonteTexto(Escalar(this, 14), efNegrito));
    APintor.setPen(Cor(CorTexto));
    // The name fills the upper half aligned to its bottom, and the addresses fill the lower half
    // aligned to their top, so both lines hug the middle.
    DesenharTexto(APintor, Retangulo(x, AY + Escalar(this, 6), c - Escalar(this, 8), AY + h / 2 + Escalar(this, 2)),
                  ALinha.Nome, ltEsquerda | ltBase | ltReticencias);
    APintor.setFont(FonteTexto(Escalar(this, 12)));
    APintor.setPen(Cor(CorTextoSecundario));
    DesenharTexto(APintor,
                  Retangulo(x, AY + h / 2 + Escalar(this, 2), c - Escalar(this, 8), AY + h - Escalar(this, 4)),
                  ALinha.IPs, ltEsquerda | ltTopo | ltReticencias);

    const QString texto = TextoTempo(ALinha.Ms);
    QColor cor;
    int preenchimento = 0;
    // While measuring, the text is tertiary with no fill; with no answer it is in the error colour
    // with no fill. Only a real time gets a threshold colour and a bar fill.
    if (ALinha.Ms == -2)
        cor = Cor(CorTextoTerciario);
    else if (ALinha.Ms < 0)
        cor = Cor(CorErro);
    else
    {
        cor = Cor(CorDoTempo(ALinha.Ms));
        preenchimento = PreenchimentoTempoDns(ALinha.Ms);
    }
    const int barra = Escalar(this, LarguraBarra);
    const int fimValor = c + barra + Escalar(this, LarguraValor);
    APintor.setFont(FonteTexto(Escalar(this, 12), efNegrito));
    // A word wider than the value's place ("sem resposta") takes the end of the empty track.
    const int inicioValor =
        std::min(c + barra, fimValor - APintor.fontMetrics().horizontalAdvance(texto) - Escalar(this, 2));
    const int alturaBarra = Escalar(this, 6);
    const int trilho = inicioValor < c + barra ? inicioValor - Escalar(this, 8) - c : barra;
    // A very wide text can leave no room, and then the track is skipped.
    if (trilho > 0)
    {
        const QRect faixa(c, AY + (h - alturaBarra) / 2, trilho, alturaBarra);
        DesenharArredondado(APintor, faixa, Escalar(this, 3), 0, TCor::Nenhuma(), CorNeutroFundo);
        if (preenchimento > 0)
            DesenharArredondado(APintor, QRect(faixa.topLeft(), QSize(trilho * preenchimento / 100, alturaBarra)),
                                Escalar(this, 3), 0, TCor::Nenhuma(), cor);
    }
    APintor.setPen(cor);
    DesenharTexto(APintor, Retangulo(inicioValor, AY, fimValor, AY + h), texto, ltDireita | ltMeio);

    DesenharEtiquetas(APintor, ALinha, c + Escalar(this, InicioDestaque), AY);
}

void TUIListaDns::DesenharEtiquetas(QPainter& APintor, const TUILinhaDns& ALinha, int AX, int AY) const
{
    const int h = Escalar(this, AlturaLinha);
    const int altura = Escalar(this, AlturaEtiqueta);
    const int espaco = Escalar(this, EspacoEtiqueta);
    const QFont fonte = FonteTexto(Escalar(this, 11), efNegrito);
    APintor.setFont(fonte);
    int x = AX;
    for (const TUIEtiqueta& etiqueta : ALinha.Etiquetas)
    {
        // 14 design pixels of padding around the text.
        const int largura = LarguraTexto(fonte, {}, etiqueta.Texto) + Escalar(this, 14);
        // A pill that would not fit ends the row of pills.
        if (x + largura > width() - espaco)
            break;
        TCorPaleta fundo = CorNeutroFundo;
        TCorPaleta tinta = CorTextoSecundario;
        if (etiqueta.Estilo == eeSucesso)
        {
            fundo = CorSucessoFundo;
            tinta = CorSucessoTexto;
        }
        else if (etiqueta.Estilo == eeAcento)
        {
            fundo = CorAcentoFundo;
            tinta = CorAcentoTexto;
        }
        const QRect pilula(x, AY + (h - altura) / 2, largura, altura);
        // A radius of half the height gives rounded capsule ends.
        DesenharArredondado(APintor, pilula, altura / 2, 0, TCor::Nenhuma(), fundo);
        APintor.setPen(Cor(tinta));
        DesenharTexto(APintor, pilula, etiqueta.Texto, ltCentro | ltMeio);
        // The next pill starts after a fixed gap.
        x += largura + espaco;
    }
}
