#pragma once

#include <functional>
#include <vector>

#include <QString>
#include <QWidget>

/// One speed test as the chart draws it.
struct TBarraVelocidade
{
    double DownloadMbps = 0;
    double UploadMbps = 0;
};

/// @brief Download and upload of the latest speed tests as pairs of bars, oldest on the
/// left, with a legend and the scale's top value.
class TUIGraficoVelocidade : public QWidget
{
    Q_OBJECT

public:
    /// Tests drawn at most: the most recent ones.
    static constexpr int MaximoDesenhado = 30;

    explicit TUIGraficoVelocidade(QWidget* APai = nullptr);

    /// The tests in chronological order (oldest first); repaints.
    void Definir(std::vector<TBarraVelocidade> ATestes);
    /// How the scale's top value is written (default: the number with one decimal).
    void DefinirFormato(std::function<QString(double)> AFormatar);

    /// The tests drawn, oldest first: the last MaximoDesenhado of those given.
    std::vector<TBarraVelocidade> Desenhados() const;
    /// The top of the scale in Mbps: the largest drawn rate, at least 1.0.
    double Escala() const;
    /// The text at the top right ("máx. …"); empty without tests.
    QString TextoMaximo() const;

protected:
    void paintEvent(QPaintEvent* AEvento) override;

private:
    std::vector<TBarraVelocidade> FTestes;
    std::function<QString(double)> FFormatar;
};
