#pragma once

#include "kit/uUIKitControle.h"

/// @brief A check box. A press (not the release) or Space toggles it and raises
/// OnClick; setting Checked from code raises nothing.
class TUICaixa : public TUIControleFocavel
{
    Q_OBJECT

public:
    explicit TUICaixa(QWidget* APai = nullptr);

    bool Checked() const { return FChecked; }
    void DefinirChecked(bool AChecked);
    QString Caption() const { return FCaption; }
    void DefinirCaption(const QString& ACaption);
    /// Toggles and raises OnClick, as a press does.
    void Alternar();

signals:
    void OnClick();

protected:
    void paintEvent(QPaintEvent* AEvento) override;
    void mousePressEvent(QMouseEvent* AEvento) override;
    void keyPressEvent(QKeyEvent* AEvento) override;

private:
    bool FChecked = false;
    QString FCaption;
};
