#pragma once

#include <QIcon>
#include <QWidget>

/// The application's icon at every size it is rendered in (res/icone).
QIcon IconeDoAplicativo();

/// @brief The window shown at once while the main window reads the adapters, opens the
/// database and builds its pages. Drawn in the stored theme; always in Portuguese, since no
/// language is loaded yet.
class TFSplash : public QWidget
{
    Q_OBJECT

public:
    /// ATema is the stored theme setting (0 follows the system, 1 light, 2 dark).
    explicit TFSplash(int ATema, QWidget* APai = nullptr);

protected:
    void paintEvent(QPaintEvent* AEvento) override;
};
