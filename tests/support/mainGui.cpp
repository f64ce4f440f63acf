#include <gmock/gmock.h>

#include <QApplication>

// Widget tests run offscreen (QT_QPA_PLATFORM is set by the test environment).
int main(int argc, char** argv)
{
    QApplication aplicacao(argc, argv);
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
