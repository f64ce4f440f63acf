#pragma once

#include <vector>

#include <QColor>
#include <QRect>
#include <QWidget>

/// One bar of the ping chart as it is painted.
struct TBarraPing
{
    QRect Retangulo;
    QColor Cor;
};

/// @brief The latency of the latest echoes as bars, oldest on the left: an answer stands
/// on the bottom scaled to the largest one (at least 50 ms), blue up to 30 ms and amber
/// above; a lost echo is a full-height bar in the error background.
class TUIGraficoPing : public QWidget
{
    Q_OBJECT

public:
    /// Values kept: the most recent ones.
    static constexpr int MaximoValores = 40;

    explicit TUIGraficoPing(QWidget* APai = nullptr);

    /// Appends one echo's time in ms (-1 when lost), keeps the last MaximoValores; repaints.
    void Adicionar(int AMs);
    /// Empties the chart; repaints.
    void Limpar();

    const std::vector<int>& Valores() const { return FValores; }
    /// The top of the scale in ms: the largest value, at least 50.
    int Escala() const;
    /// The bars of the values at the control's current size, left to right.
    std::vector<TBarraPing> Barras() const;

protected:
    void paintEvent(QPaintEvent* AEvento) override;

private:
    std::vector<int> FValores;
};
