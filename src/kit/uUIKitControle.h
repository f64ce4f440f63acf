#pragma once

#include <functional>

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
    /// Up and Left step back (-1), Down and Right forward (1); any other key 0.
    static int DirecaoDaSeta(const QKeyEvent* AEvento);
    /// The sibling one step in ADirecao from this control in reading order (top to bottom,
    /// then left to right) among the visible, enabled siblings AMesmoGrupo accepts; nullptr
    /// past either end.
    TUIControleFocavel* VizinhoNoGrupo(int ADirecao,
                                       const std::function<bool(const TUIControleFocavel*)>& AMesmoGrupo) const;
    /// The mouse left the control; subclasses clear their pressed state.
    virtual void AoSairMouse() {}

private:
    void AtualizarCursor();

    bool FTabStop = true;
    bool FHover = false;
};

/// @brief A focusable control that acts on a full left click (pressed and released inside
/// it) or on Enter or Space: buttons, navigation items and action rows.
class TUIControleClicavel : public TUIControleFocavel
{
    Q_OBJECT

public:
    using TUIControleFocavel::TUIControleFocavel;

    bool Pressionado() const { return FPressionado; }

signals:
    /// The control acted (AoAcionar decides when: a button only while enabled).
    void OnClick();

protected:
    /// The control was activated by the mouse or the keyboard.
    virtual void AoAcionar() = 0;

    void mousePressEvent(QMouseEvent* AEvento) override;
    void mouseReleaseEvent(QMouseEvent* AEvento) override;
    void keyPressEvent(QKeyEvent* AEvento) override;
    void AoSairMouse() override;

private:
    bool FPressionado = false;
};
