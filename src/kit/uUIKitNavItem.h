#pragma once

#include "kit/uUIKitControle.h"

/// @brief An entry of the sidebar: glyph and caption, an accent bar when selected.
class TUINavItem : public TUIControleClicavel
{
    Q_OBJECT

public:
    explicit TUINavItem(QWidget* APai = nullptr);

    QString Glifo() const { return FGlifo; }
    void DefinirGlifo(const QString& AGlifo);
    QString Caption() const { return FCaption; }
    void DefinirCaption(const QString& ACaption);
    bool Selecionado() const { return FSelecionado; }
    void DefinirSelecionado(bool ASelecionado);

protected:
    void paintEvent(QPaintEvent* AEvento) override;
    /// Up and Down (or Left and Right) move the focus along the sidebar.
    void keyPressEvent(QKeyEvent* AEvento) override;
    void AoAcionar() override;

private:
    QString FGlifo;
    QString FCaption;
    bool FSelecionado = false;
};
