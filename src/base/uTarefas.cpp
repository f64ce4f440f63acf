/*
 * Implements the cancellation token and the two scheduling helpers. EmSegundoPlano runs work on
 * Qt's global thread pool and passes the follow-up to NaTela. NaTela posts it to the application
 * object's thread and checks the token only when the call finally runs, not when it is queued.
 */
#include "base/uTarefas.h"

#include <utility>

#include <QCoreApplication>
#include <QMetaObject>
#include <QThreadPool>

bool TCancelamento::Cancelado() const
{
    return FCancelado.load();
}

void TCancelamento::Cancelar()
{
    FCancelado.store(true);
}

TToken NovoCancelamento()
{
    return std::make_shared<TCancelamento>();
}

void EmSegundoPlano(TToken AToken, TProc ATrabalho, TProc ATela)
{
    QThreadPool::globalInstance()->start(
        [Token = std::move(AToken), Trabalho = std::move(ATrabalho), Tela = std::move(ATela)] {
            try
            {
                if (Trabalho)
                    Trabalho();
            }
            catch (...)
            {
                // Work reports its failures through captured data; nothing escapes a worker.
            }
            if (Tela)
                NaTela(Token, Tela);
        });
}

void NaTela(TToken AToken, TProc AProc)
{
    QCoreApplication* Aplicacao = QCoreApplication::instance();
    // With no application object there is nothing to post to, so the call is dropped without a
    // trace.
    if (!Aplicacao || !AProc)
        return;
    QMetaObject::invokeMethod(
        Aplicacao,
        [Token = std::move(AToken), Proc = std::move(AProc)] {
            // A null token never cancels, so with no token the queued call always runs.
            if (!Token || !Token->Cancelado())
                Proc();
        },
        Qt::QueuedConnection);
}
