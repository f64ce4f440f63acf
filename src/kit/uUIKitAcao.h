#pragma once

#include "kit/uUIKitControle.h"

/// @brief An action row: a glyph tile, a bold title and a detail line; the whole row is
/// the button.
class TUIAcao : public TUIControleClicavel
{
    Q_OBJECT

public:
    explicit TUIAcao(QWidget* APai = nullptr);

    QString Glifo() const { return FGlifo; }
    void DefinirGlifo(const QString& AGlifo);
    QString Titulo() const { return FTitulo; }
    void DefinirTitulo(const QString& ATitulo);
    QString Detalhe() const { return FDetalhe; }
    void DefinirDetalhe(const QString& ADetalhe);

protected:
    void paintEvent(QPaintEvent* AEvento) override;
    void AoAcionar() override;

private:
    QString FGlifo;
    QString FTitulo;
    QString FDetalhe;
};
