#pragma once

#include <QWidget>

#include "kit/uUIKitPaleta.h"

/// @brief A plain panel of the kit that docks its children (TLayoutAlinhado). With no
/// colour it is transparent and shows its parent's colour; otherwise it paints its own.
class TUIPainel : public QWidget
{
    Q_OBJECT

public:
    explicit TUIPainel(QWidget* APai = nullptr);

    TCor Color() const { return FCor; }
    void DefinirColor(const TCor& ACor);

protected:
    void paintEvent(QPaintEvent* AEvento) override;

private:
    TCor FCor = TCor::Nenhuma();
};

/// @brief A rounded card: a panel with a border, the surface of most page content.
class TUICard : public TUIPainel
{
    Q_OBJECT

public:
    explicit TUICard(QWidget* APai = nullptr);

    TCor CorDaBorda() const { return FCorBorda; }
    void DefinirCorBorda(const TCor& ACor);
    int Raio() const { return FRaio; }
    void DefinirRaio(int ARaio);
    int Espessura() const { return FEspessura; }
    /// Any thickness below 1 still draws a 1-pixel border.
    void DefinirEspessura(int AEspessura);

signals:
    void OnClick();
    void OnResize();

protected:
    void paintEvent(QPaintEvent* AEvento) override;
    void mousePressEvent(QMouseEvent* AEvento) override;
    void mouseReleaseEvent(QMouseEvent* AEvento) override;
    void resizeEvent(QResizeEvent* AEvento) override;

private:
    TCor FCorBorda = CorBorda;
    int FRaio = 8;
    int FEspessura = 1;
    bool FPressionado = false;
};
