#pragma once

#include <QWidget>

#include "base/uEstado.h"

/// @brief A coloured pill that names a state, with an optional dot. Not focusable.
class TUIChip : public QWidget
{
    Q_OBJECT

public:
    explicit TUIChip(QWidget* APai = nullptr);

    TUIEstado Estado() const { return FEstado; }
    void DefinirEstado(TUIEstado AEstado);
    bool ComPonto() const { return FComPonto; }
    void DefinirComPonto(bool AComPonto);
    QString Caption() const { return FCaption; }
    void DefinirCaption(const QString& ACaption);
    /// Fits the caption: its bold width plus 34 with the dot, 20 without.
    void AjustarLargura();

protected:
    void paintEvent(QPaintEvent* AEvento) override;

private:
    TUIEstado FEstado = ueOk;
    bool FComPonto = true;
    QString FCaption;
};
