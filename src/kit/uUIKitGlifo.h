#pragma once

#include <QWidget>

#include "kit/uUIKitPaleta.h"

/// @brief A glyph centred in its box, transparent (NovoGlifo, the notice's icon).
class TUIGlifo : public QWidget
{
    Q_OBJECT

public:
    explicit TUIGlifo(QWidget* APai = nullptr);

    QString Glifo() const { return FGlifo; }
    void DefinirGlifo(const QString& AGlifo);
    /// Size in pixels of character height.
    void DefinirTamanho(int ATamanho);
    /// Default: CorTexto.
    void DefinirCor(const TCor& ACor);

protected:
    void paintEvent(QPaintEvent* AEvento) override;

private:
    QString FGlifo;
    int FTamanho = 16;
    TCor FCor;
};
