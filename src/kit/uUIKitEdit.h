#pragma once

#include <QLineEdit>

/// @brief A single-line edit box drawn in the kit's style: a rounded field with an
/// accent line while it has focus; read-only fields have their own background.
class TUIEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit TUIEdit(QWidget* APai = nullptr);

    /// Text, selection and placeholder colours from the palette in force.
    void AplicarCores();

protected:
    void paintEvent(QPaintEvent* AEvento) override;
};
