#pragma once

#include <vector>

#include <QString>
#include <QWidget>

#include "base/uEstado.h"
#include "kit/uUIKitAcessivel.h"

/// One node of the chain picture.
struct TNoCadeia
{
    QString Glifo;
    QString Titulo;
    /// Second line: the address or name tested.
    QString Sub;
    TUIEstado Estado = ueNenhum;
    /// Written on the connector that leads into this node; empty for none.
    QString Tempo;
};

/// @brief The path of a connection as a row of round nodes joined by connectors: each
/// node a glyph in its state's colours over a title, a second line and the state's word;
/// a connector green between two good links, red and dashed into a failed one, grey
/// otherwise, with the time of the link it leads into.
class TUICadeia : public QWidget, public TUIItensAcessiveis
{
    Q_OBJECT

public:
    explicit TUICadeia(QWidget* APai = nullptr);

    const std::vector<TNoCadeia>& Nos() const { return FNos; }
    void DefinirNos(std::vector<TNoCadeia> ANos);

    /// The word under a node in AEstado ("OK", "Atenção", "Falhou", "Testando…", "Não testado").
    static QString PalavraEstado(TUIEstado AEstado);

    QAccessible::Role PapelConjunto() const override { return QAccessible::List; }
    QAccessible::Role PapelItem() const override { return QAccessible::ListItem; }
    int QuantidadeItens() const override { return static_cast<int>(FNos.size()); }
    /// Title, second line, state word and time: "Roteador, 192.168.0.1, OK, 2 ms".
    QString NomeItem(int AIndice) const override;
    /// The node's column.
    QRect RetanguloItem(int AIndice) const override;
    int ItemAtual() const override { return -1; }
    bool ItemMarcado(int) const override { return false; }
    bool ItemOcupado(int AIndice) const override;
    void AcionarItem(int) override {}

protected:
    void paintEvent(QPaintEvent* AEvento) override;

private:
    std::vector<TNoCadeia> FNos;
};
