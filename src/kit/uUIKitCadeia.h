#pragma once

#include <vector>

#include <QString>
#include <QWidget>

#include "base/uEstado.h"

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
class TUICadeia : public QWidget
{
    Q_OBJECT

public:
    explicit TUICadeia(QWidget* APai = nullptr);

    const std::vector<TNoCadeia>& Nos() const { return FNos; }
    void DefinirNos(std::vector<TNoCadeia> ANos);

    /// The word under a node in AEstado ("OK", "Atenção", "Falhou", "Testando…", "Não testado").
    static QString PalavraEstado(TUIEstado AEstado);

protected:
    void paintEvent(QPaintEvent* AEvento) override;

private:
    std::vector<TNoCadeia> FNos;
};
