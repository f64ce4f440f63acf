#pragma once

#include <QWidget>

/// @brief What the kit's focusable controls share: Tab navigation and a hand cursor, a
/// hover state and repaints on hover and focus changes. A double click counts as a
/// second single click (QWidget hands the double-click event to mousePressEvent).
class TUIControleFocavel : public QWidget
{
    Q_OBJECT

public:
    explicit TUIControleFocavel(QWidget* APai = nullptr);

    bool TabStop() const { return FTabStop; }
    void DefinirTabStop(bool ATabStop);
    bool Hover() const { return FHover; }

protected:
    void enterEvent(QEnterEvent* AEvento) override;
    void leaveEvent(QEvent* AEvento) override;
    void focusInEvent(QFocusEvent* AEvento) override;
    void focusOutEvent(QFocusEvent* AEvento) override;
    void changeEvent(QEvent* AEvento) override;

    /// Enter or Space.
    static bool TeclaDeAcao(const QKeyEvent* AEvento);
    /// The mouse left the control; subclasses clear their pressed state.
    virtual void AoSairMouse() {}

private:
    void AtualizarCursor();

    bool FTabStop = true;
    bool FHover = false;
};
