#pragma once

#include "kit/uUIKitControle.h"

/// @brief An entry of the sidebar: glyph and caption, an accent bar when selected.
class TUINavItem : public TUIControleFocavel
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

signals:
    void OnClick();

protected:
    void paintEvent(QPaintEvent* AEvento) override;
    void mousePressEvent(QMouseEvent* AEvento) override;
    void mouseReleaseEvent(QMouseEvent* AEvento) override;
    void keyPressEvent(QKeyEvent* AEvento) override;
    void AoSairMouse() override;

private:
    QString FGlifo;
    QString FCaption;
    bool FSelecionado = false;
    bool FPressionado = false;
};
