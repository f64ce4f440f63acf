#pragma once

#include <functional>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>

// Widget tests of modal windows: the action runs once the window that the code under test
// opens with exec() is on screen. A window the action leaves open is closed with a
// failure, so a broken case cannot hang the run.
template <typename TJanela>
void AoAbrirModal(std::function<void(TJanela*)> AAcao)
{
    QTimer::singleShot(0, [AAcao] {
        auto* janela = qobject_cast<TJanela*>(QApplication::activeModalWidget());
        ASSERT_NE(janela, nullptr) << "no modal window of the expected kind is open";
        QPointer<TJanela> guarda(janela);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(janela));
        AAcao(janela);
        if (guarda && guarda->isVisible())
        {
            ADD_FAILURE() << "the window stayed open";
            guarda->done(QDialog::Rejected);
        }
    });
}
