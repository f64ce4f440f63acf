#include <gmock/gmock.h>

#include <QCoreApplication>

// Core tests get an event loop so that work queued to the user-interface thread can run.
int main(int argc, char** argv)
{
    QCoreApplication aplicacao(argc, argv);
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
