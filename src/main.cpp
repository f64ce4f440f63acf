#include <QApplication>

#include "shell/UPrincipal.h"

int main(int argc, char** argv)
{
    QApplication aplicacao(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Talvane"));
    TFPrincipal principal;
    principal.show();
    return QApplication::exec();
}
