#pragma once

#include <QMainWindow>

/// @brief The main window: navigation, adapter header and the page area.
class TFPrincipal : public QMainWindow
{
    Q_OBJECT

public:
    explicit TFPrincipal(QWidget* AParent = nullptr);
};
