#pragma once

#include <deque>
#include <functional>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QInputDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include "kit/uMensagens.h"
#include "kit/uUIKit.h"

/// @brief Answers, in order, the modal windows the page opens, as the user would; a window
/// nobody expected is closed and fails the test, so a wrong path cannot hang the run.
class TRoteiroModais
{
public:
    using TResposta = std::function<void(QWidget*)>;

    TRoteiroModais()
    {
        FTimer.setInterval(5);
        QObject::connect(&FTimer, &QTimer::timeout, [this] { Verificar(); });
        FTimer.start();
    }

    ~TRoteiroModais() { EXPECT_TRUE(FRespostas.empty()) << FRespostas.size() << " window(s) never opened"; }

    /// Any other window, answered by AResposta (which must close it).
    void Responder(TResposta AResposta) { FRespostas.push_back(std::move(AResposta)); }

    /// The name typed into the input box, then OK (or Cancel when AAceitar is false).
    void Digitar(const QString& ATexto, bool AAceitar = true)
    {
        FRespostas.push_back([this, ATexto, AAceitar](QWidget* AJanela) {
            auto* entrada = qobject_cast<QInputDialog*>(AJanela);
            ASSERT_NE(entrada, nullptr) << "expected the input box";
            Legendas << entrada->windowTitle() + QStringLiteral(" | ") + entrada->labelText();
            entrada->setTextValue(ATexto);
            if (AAceitar)
                entrada->accept();
            else
                entrada->reject();
        });
    }

    /// Clicks the message box's button named ABotao ("botaoSim", "botaoNao", "botaoOk").
    void Clicar(const char* ABotao)
    {
        FRespostas.push_back([this, ABotao](QWidget* AJanela) {
            auto* caixa = qobject_cast<TViewMensagens*>(AJanela);
            ASSERT_NE(caixa, nullptr) << "expected a message box";
            Textos << caixa->findChild<TUIRotulo*>(QStringLiteral("textoMensagem"))->Texto();
            auto* botao = caixa->findChild<TUIBotao*>(QLatin1String(ABotao));
            if (!botao)
            {
                caixa->reject();
                FAIL() << "no button " << ABotao << " on \"" << Textos.last().toStdString() << "\"";
            }
            QTest::mouseClick(botao, Qt::LeftButton);
        });
    }

    QStringList Legendas;
    QStringList Textos;

private:
    void Verificar()
    {
        QWidget* janela = QApplication::activeModalWidget();
        if (!janela || !janela->isVisible() || janela == FUltima)
            return;
        FUltima = janela;
        if (FRespostas.empty())
        {
            ADD_FAILURE() << "unexpected window " << janela->metaObject()->className();
            if (auto* dialogo = qobject_cast<QDialog*>(janela))
                dialogo->reject();
            return;
        }
        const TResposta resposta = FRespostas.front();
        FRespostas.pop_front();
        resposta(janela);
    }

    std::deque<TResposta> FRespostas;
    QPointer<QWidget> FUltima;
    QTimer FTimer;
};
