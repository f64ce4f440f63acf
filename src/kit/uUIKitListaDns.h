#pragma once

#include <vector>

#include <QString>
#include <QWidget>

#include "kit/uUIKitAcessivel.h"

/// How a tag pill of a TUIListaDns row is coloured.
enum TUIEstiloEtiqueta
{
    eeNeutra,
    /// The server in use.
    eeSucesso,
    /// The fastest server.
    eeAcento
};

struct TUIEtiqueta
{
    QString Texto;
    TUIEstiloEtiqueta Estilo = eeNeutra;
};

/// @brief One row of a TUIListaDns as it is shown.
struct TUILinhaDns
{
    QString Nome;
    QString IPs;
    /// Milliseconds; -2 while measuring, -1 for no answer.
    int Ms = -2;
    std::vector<TUIEtiqueta> Etiquetas;
};

/// Percentage of the time bar filled for an answer in AMs: shorter is fuller, never below 6.
int PreenchimentoTempoDns(int AMs);

/// @brief The list of DNS servers compared on this network: one row of 50 per server
/// under a header of 30, with a radio circle, name and addresses, the measured time as a
/// bar and a number, and tag pills. One row is selected by mouse or arrow keys.
class TUIListaDns : public QWidget, public TUIItensAcessiveis
{
    Q_OBJECT

public:
    explicit TUIListaDns(QWidget* APai = nullptr);

    /// The titles of the three columns.
    void DefinirCabecalho(const QString& AServidor, const QString& AVelocidade, const QString& ADestaque);
    /// Replaces the rows; the selection stays when it still names a row, else none.
    void DefinirLinhas(std::vector<TUILinhaDns> ALinhas);
    const std::vector<TUILinhaDns>& Linhas() const { return FLinhas; }
    /// Height of the header and every row.
    void AjustarAltura();

    /// The selected row, -1 for none.
    int Selecionada() const { return FSelecionada; }
    /// Ignored outside the rows or when it is already selected; else selects, repaints and
    /// raises OnMudou.
    void DefinirSelecionada(int ALinha);

    /// Where row ALinha is drawn.
    QRect RetanguloLinha(int ALinha) const;
    /// The measured time as the row shows it: "medindo…", "sem resposta" or "12 ms".
    static QString TextoTempo(int AMs);

    QAccessible::Role PapelConjunto() const override { return QAccessible::List; }
    QAccessible::Role PapelItem() const override { return QAccessible::ListItem; }
    int QuantidadeItens() const override { return static_cast<int>(FLinhas.size()); }
    QString NomeItem(int AIndice) const override;
    QRect RetanguloItem(int AIndice) const override { return RetanguloLinha(AIndice); }
    int ItemAtual() const override { return FSelecionada; }
    bool ItemMarcado(int AIndice) const override { return AIndice == FSelecionada; }
    bool ItemOcupado(int AIndice) const override;
    void AcionarItem(int AIndice) override { DefinirSelecionada(AIndice); }

signals:
    void OnMudou();

protected:
    void paintEvent(QPaintEvent* AEvento) override;
    void mousePressEvent(QMouseEvent* AEvento) override;
    void keyPressEvent(QKeyEvent* AEvento) override;
    void focusInEvent(QFocusEvent* AEvento) override;
    void focusOutEvent(QFocusEvent* AEvento) override;

private:
    void DesenharLinha(QPainter& APintor, const TUILinhaDns& ALinha, int AY, bool ASelecionada) const;
    void DesenharEtiquetas(QPainter& APintor, const TUILinhaDns& ALinha, int AX, int AY) const;
    /// Where the focus ring goes.
    QRect RetanguloFoco() const;

    std::vector<TUILinhaDns> FLinhas;
    int FSelecionada = -1;
    QString FTextoCabecalho;
    QString FTextoVelocidade;
    QString FTextoDestaque;
};
