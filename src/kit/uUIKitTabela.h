#pragma once

#include <memory>
#include <vector>

#include <QStringList>
#include <QWidget>

#include "kit/uUIKitAcessivel.h"
#include "kit/uUIKitPaleta.h"

/// @brief One row of a TUITabela, owned by the table.
struct TUITabelaLinha
{
    /// Left to right. A cell with a line feed shows a small grey caption above a value.
    QStringList Celulas;
    bool Destaque = false;
    /// Text colour of every cell but the first; none for the normal colour.
    TCor Cor = TCor::Nenhuma();
    bool Negrito = false;
    /// Free for the page (for example the address a row stands for).
    qint64 Tag = 0;
};

/// @brief A read-only table of text cells: optional header, fixed and flexible columns,
/// highlighted rows, optional row selection. Docked to the top or bottom (or not
/// docked) it is as high as its rows.
class TUITabela : public QWidget, public TUIItensAcessiveis
{
    Q_OBJECT

public:
    explicit TUITabela(QWidget* APai = nullptr);
    ~TUITabela() override;

    /// One column per title; column i takes ALarguras[i] when given, otherwise (or below
    /// 1) it is flexible. Sizes the height.
    void DefinirColunas(const QStringList& ATitulos, const QList<int>& ALarguras = {});
    /// Appends a row; neither sizes nor repaints (see Atualizar).
    TUITabelaLinha* Adicionar(const QStringList& ACelulas, bool ADestaque = false, const TCor& ACor = TCor::Nenhuma());
    /// Deletes every row and the selection; neither sizes nor repaints.
    void Limpar();
    /// Sizes the height, then repaints: after a batch of Adicionar or Limpar.
    void Atualizar();
    int Count() const;
    TUITabelaLinha* Linha(int AIndice) const;

    /// The widths of the columns for a client width: fixed ones as given, the rest
    /// shared equally by the flexible ones (never below 0).
    QList<int> LargurasColunas(int ALarguraCliente) const;

    int AlturaLinha() const { return FAlturaLinha; }
    void DefinirAlturaLinha(int AAltura);
    bool ComCabecalho() const { return FComCabecalho; }
    void DefinirComCabecalho(bool AComCabecalho);
    bool PrimeiraColunaCinza() const { return FPrimeiraColunaCinza; }
    void DefinirPrimeiraColunaCinza(bool ACinza);
    bool Selecionavel() const { return FSelecionavel; }
    void DefinirSelecionavel(bool ASelecionavel);
    int Selecionada() const { return FSelecionada; }
    void DefinirSelecionada(int ALinha);
    TCor Color() const { return FCor; }
    void DefinirColor(const TCor& ACor);

    QAccessible::Role PapelConjunto() const override { return QAccessible::Table; }
    QAccessible::Role PapelItem() const override { return QAccessible::Row; }
    int QuantidadeItens() const override { return Count(); }
    /// The cells left to right, each after its column's title: "IP: 192.168.0.1, MAC: …".
    QString NomeItem(int AIndice) const override;
    QRect RetanguloItem(int AIndice) const override;
    int ItemAtual() const override { return FSelecionada; }
    bool ItemMarcado(int AIndice) const override { return FSelecionavel && AIndice == FSelecionada; }
    void AcionarItem(int AIndice) override;

signals:
    /// A row was clicked (selectable or not).
    void OnClique(int ALinha);

protected:
    void paintEvent(QPaintEvent* AEvento) override;
    void mousePressEvent(QMouseEvent* AEvento) override;

private:
    int AlturaCabecalho() const;
    void DimensionarAltura();
    void DesenharCelula(QPainter& APintor, const QRect& ACaixa, const TUITabelaLinha& ALinha, int AColuna) const;

    QStringList FColunas;
    QList<int> FLarguras;
    std::vector<std::unique_ptr<TUITabelaLinha>> FLinhas;
    int FAlturaLinha = 30;
    bool FComCabecalho = true;
    bool FPrimeiraColunaCinza = false;
    bool FSelecionavel = false;
    int FSelecionada = -1;
    TCor FCor = CorCartao;
};
