#pragma once

#include <QPointer>
#include <QWidget>

/// @brief The dimming laid over the main window while a modal window of the program is
/// open, so the modal window stands out. It covers the whole of its reference window,
/// follows its size, shows no text and does nothing with input.
///
/// It is a child of the reference window rather than a window of its own: a separate
/// translucent window cannot be placed over another under Wayland, nor blended on X11
/// without a compositor. Nested modal windows are counted, so the dimming stays until the
/// last one closes.
class TFormFundo : public QWidget
{
    Q_OBJECT

public:
    /// A hidden overlay over AFormPai. AEsmaecer false shows it fully transparent.
    explicit TFormFundo(QWidget* AFormPai, bool AEsmaecer = true);

    /// Shows the overlay, unless the reference window is hidden (for instance in the
    /// tray). ASender, when given, has the control it had focused then focused again
    /// when the overlay closes.
    void Exibir(QWidget* ASender = nullptr);
    /// Closes one Exibir; the overlay hides when none is left.
    void Fechar();

    bool Esmaecer() const { return FEsmaecer; }

protected:
    void paintEvent(QPaintEvent* AEvento) override;
    void closeEvent(QCloseEvent* AEvento) override;
    bool eventFilter(QObject* AObjeto, QEvent* AEvento) override;

private:
    void Cobrir();

    bool FEsmaecer;
    int FAbertas = 0;
    /// The control focused in the sender window when the overlay opened.
    QPointer<QWidget> FFocoDoSender;
};
