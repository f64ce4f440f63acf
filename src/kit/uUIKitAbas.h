#pragma once

#include <QRect>
#include <QStringList>
#include <QWidget>

/// @brief A strip of tabs on a card: a grey title, then the tabs; the selected one bold
/// with an accent bar under it. A click on a tab selects it.
class TUIAbas : public QWidget
{
    Q_OBJECT

public:
    explicit TUIAbas(QWidget* APai = nullptr);

    QString Titulo() const { return FTitulo; }
    void DefinirTitulo(const QString& ATitulo);
    QStringList Abas() const { return FAbas; }
    void DefinirAbas(const QStringList& AAbas);
    int Indice() const { return FIndice; }
    /// A different index repaints and raises OnMudou; the same index does nothing.
    void DefinirIndice(int AIndice);

    /// Where tab AIndice is drawn and clicked; empty for an index out of range.
    QRect RetanguloAba(int AIndice) const;

signals:
    void OnMudou();

protected:
    void paintEvent(QPaintEvent* AEvento) override;
    void mousePressEvent(QMouseEvent* AEvento) override;

private:
    QString FTitulo;
    QStringList FAbas;
    int FIndice = 0;
};
