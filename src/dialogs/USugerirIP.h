#pragma once

#include <functional>

#include <QDialog>
#include <QElapsedTimer>
#include <QString>
#include <QWidget>

#include "base/uEstado.h"
#include "base/uTarefas.h"
#include "kit/uUIKitAcessivel.h"
#include "network/uRede.h"
#include "probes/uSugestao.h"

class TUIBotao;
class TUICard;
class TUIGlifo;
class TUIPainel;
class TUIRotulo;
class TUITabela;

/// @brief The map of the 256 addresses of a /24, 16 × 16, one coloured cell per address.
/// A click on a free cell (or the chosen one) chooses it and raises OnEscolher; clicks
/// anywhere else do nothing. With the focus, the arrow keys, Home and End move a current
/// cell and Space or Enter choose it as a click does.
class TUIMapaSubrede : public QWidget, public TUIItensAcessiveis
{
    Q_OBJECT

public:
    explicit TUIMapaSubrede(QWidget* APai = nullptr);

    void Definir(int AIndice, TTipoCelula ATipo);
    TTipoCelula Tipo(int AIndice) const { return FCelulas.Tipo(AIndice); }
    /// The previous choice back to free, AIndice (-1 for none) chosen.
    void Escolher(int AIndice);
    int Escolhido() const { return FCelulas.Escolhido(); }
    /// Shows ACelulas as a whole.
    void DefinirCelulas(const TCelulasSubrede& ACelulas);

    /// Where a cell is drawn, in the map's coordinates.
    QRect RetanguloCelula(int AIndice) const;
    /// The cell under APonto; -1 in the gaps and outside the cells.
    int CelulaEm(const QPoint& APonto) const;

    /// The fill of a cell state in the palette now in force.
    static QColor CorCelula(TTipoCelula ATipo);
    /// Whether a cell state is drawn with a 1-pixel frame.
    static bool CelulaComMoldura(TTipoCelula ATipo);

    /// The cell the keyboard is on.
    int Atual() const { return FAtual; }
    /// Moves the keyboard to cell AIndice (kept within the map) and announces it.
    void DefinirAtual(int AIndice);
    /// What is said for a cell ("192.168.0.37, livre"); set by the map's owner, which knows
    /// the addresses and the devices.
    void DefinirDescricao(std::function<QString(int)> ADescricao) { FDescricao = std::move(ADescricao); }

    QAccessible::Role PapelConjunto() const override { return QAccessible::Table; }
    QAccessible::Role PapelItem() const override { return QAccessible::Cell; }
    int QuantidadeItens() const override { return CelulasSubrede; }
    QString NomeItem(int AIndice) const override;
    QRect RetanguloItem(int AIndice) const override { return RetanguloCelula(AIndice); }
    int ItemAtual() const override { return FAtual; }
    bool ItemMarcado(int AIndice) const override { return AIndice == Escolhido(); }
    bool ItemDisponivel(int AIndice) const override { return FCelulas.PodeEscolher(AIndice); }
    bool ItemOcupado(int AIndice) const override { return Tipo(AIndice) == tcPendente; }
    void AcionarItem(int AIndice) override;

signals:
    void OnEscolher(int AIndice);

protected:
    void paintEvent(QPaintEvent* AEvento) override;
    void mouseReleaseEvent(QMouseEvent* AEvento) override;
    void keyPressEvent(QKeyEvent* AEvento) override;
    void focusInEvent(QFocusEvent* AEvento) override;
    void focusOutEvent(QFocusEvent* AEvento) override;

private:
    int LadoCelula() const;

    TCelulasSubrede FCelulas;
    int FAtual = 0;
    std::function<QString(int)> FDescricao;
};

/// @brief A thin, smooth progress bar: the done part in the accent colour on a neutral track.
class TUIBarraProgresso : public QWidget
{
    Q_OBJECT

public:
    explicit TUIBarraProgresso(QWidget* APai = nullptr);

    int Maximo() const { return FMaximo; }
    /// At least 1; the position is kept within it.
    void DefinirMaximo(int AMaximo);
    int Posicao() const { return FPosicao; }
    void DefinirPosicao(int APosicao);

protected:
    void paintEvent(QPaintEvent* AEvento) override;

private:
    int FMaximo = 1;
    int FPosicao = 0;
};

/// @brief The free-address finder: sweeps the selected adapter's /24 with ARP, shows every
/// address on a map and the devices that answered in a table, and proposes a free address
/// that the user may replace by clicking another free cell. It changes nothing on the network.
class TFSugerirIP : public QDialog
{
    Q_OBJECT

public:
    /// Opens the finder for AAdaptador modally over AOwner. Returns the address chosen with
    /// "Usar este IP"; empty when the user cancels, and at once, without showing anything,
    /// when AAdaptador is missing or has no usable IPv4 address.
    static QString Escolher(QWidget* AOwner, const TAdaptador* AAdaptador);

    /// Builds the window for a copy of AAdaptador and starts the first sweep.
    explicit TFSugerirIP(const TAdaptador& AAdaptador, QWidget* AOwner = nullptr);
    /// Cancels the sweep: queued probes skip their work and running ones do not report.
    ~TFSugerirIP() override;

    /// The chosen address as dotted text; empty when none.
    QString IPEscolhido() const { return FIPEscolhido; }

private:
    void CriarRodape();
    void CriarCorpo();
    void CriarMapa(QWidget* APai);
    void CriarLegenda(QWidget* APai);
    void CriarAparelhos(QWidget* APai);
    void CriarSugestao(QWidget* APai);
    /// What a screen reader says for a cell of the map: its address and its state.
    QString DescreverCelula(int AIndice) const;

    void IniciarVarredura();
    void AoRelatar(const TRespostaEndereco& AResposta);
    void MostrarAparelhos();
    void ConcluirVarredura();
    void EscolherSugestao();
    void MostrarSugestao();
    void MostrarCartao(TUIEstado AEstado, const QString& AValor, const QString& ADica);
    void AoEscolherNoMapa(int AIndice);
    void UsarEsteIP();

    TAdaptador FAdaptador;
    TToken FToken;
    TVarreduraSubrede FVarredura;
    QElapsedTimer FInicio;
    TUIMapaSubrede* FMapa = nullptr;
    TUITabela* FTabela = nullptr;
    TUIBarraProgresso* FBarra = nullptr;
    TUIRotulo* FLblStatus = nullptr;
    TUIRotulo* FLblRede = nullptr;
    TUICard* FCardSugestao = nullptr;
    TUIGlifo* FIconeSugestao = nullptr;
    TUIRotulo* FLblSugeridoTitulo = nullptr;
    TUIRotulo* FLblSugerido = nullptr;
    TUIRotulo* FLblSugeridoDica = nullptr;
    TUIBotao* FBtnUsar = nullptr;
    TUIBotao* FBtnVarrer = nullptr;
    QString FIPEscolhido;
};
