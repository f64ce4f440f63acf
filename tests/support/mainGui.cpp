#include <gmock/gmock.h>

#include <QApplication>

#include "kit/uUIKitAcessivel.h"

// Widget tests run offscreen, also when CTest lists them outside the test environment.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication aplicacao(argc, argv);
    // As the program does at start: painted controls tell screen readers what they are.
    InstalarAcessibilidade();
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
