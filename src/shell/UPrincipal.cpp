#include "shell/UPrincipal.h"

TFPrincipal::TFPrincipal(QWidget* AParent)
    : QMainWindow(AParent)
{
    setWindowTitle(QStringLiteral("Talvane"));
    resize(1100, 720);
}
