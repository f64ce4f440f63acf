#include "app/uModoElevado.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <QCoreApplication>

bool EhChaveElevacao(const QString& AArgumento)
{
    if (!AArgumento.startsWith(QLatin1Char('/')) && !AArgumento.startsWith(QLatin1Char('-')))
        return false;
    return AArgumento.mid(1).compare(QLatin1String(ElevationSwitch), Qt::CaseInsensitive) == 0;
}

int CodigoDoModoElevado(const QStringList& AArgumentos)
{
    if (!IsProcessElevated())
        return CodigoSemElevacao;
    if (!OnElevateProc)
        return CodigoSemTratador;
    QStringList argumentos = AArgumentos;
    if (const auto chave = std::find_if(argumentos.begin(), argumentos.end(), EhChaveElevacao); chave != argumentos.end())
        argumentos.erase(chave);
    int codigo = CodigoFalha;
    try
    {
        codigo = OnElevateProc(argumentos);
    }
    catch (const TAbortado&)
    {
        codigo = CodigoAbortado;
    }
    catch (...)
    {
        codigo = CodigoFalha;
    }
    // The caller must never mistake the helper's code for one of pkexec's or a signal's.
    if (codigo < 0 || codigo > CodigoProprioMaximo)
        codigo = CodigoFalha;
    return codigo;
}

void HandleElevatedLaunch(int argc, char** argv)
{
    QStringList argumentos;
    for (int i = 1; i < argc; ++i)
        argumentos << QString::fromLocal8Bit(argv[i]);
    if (std::none_of(argumentos.cbegin(), argumentos.cend(), EhChaveElevacao))
        return;
    // The commands run through QProcess, which wants an application object; a core one
    // needs no display.
    std::unique_ptr<QCoreApplication> aplicacao;
    if (!QCoreApplication::instance())
        aplicacao = std::make_unique<QCoreApplication>(argc, argv);
    const int codigo = CodigoDoModoElevado(argumentos);
    std::fflush(nullptr);
    std::_Exit(codigo);
}

int ExecutarRoteiro(const QString& ARoteiro, const TExecutor& AExecutar)
{
    TRoteiroSeguro roteiro(ARoteiro);
    if (roteiro.Estado() == TRoteiroSeguro::erAusente)
        return CodigoRoteiroAusente;
    if (roteiro.Estado() != TRoteiroSeguro::erLido)
        return CodigoFalha;

    bool todosOk = true;
    QStringList falhas;
    for (const QString& original : roteiro.Linhas())
    {
        QString linha = original.trimmed();
        if (linha.isEmpty())
            continue;
        const bool opcional = linha.startsWith(QLatin1Char('?'));
        if (opcional)
            linha.remove(0, 1);
        // A line off the allow-list is skipped without a trace.
        const auto palavras = InterpretarComando(linha);
        if (!palavras)
            continue;
        QString saida;
        if (AExecutar(*palavras, saida) != 0 && !opcional)
        {
            todosOk = false;
            falhas << saida;
        }
    }
    falhas.prepend(todosOk ? QStringLiteral("OK") : QStringLiteral("ERRO"));
    roteiro.EscreverResultado(falhas);
    return todosOk ? CodigoSucesso : CodigoFalha;
}

TTratadorElevado TratadorDoRoteiro(const TExecutor& AExecutar)
{
    return [AExecutar](const QStringList& AArgumentos) {
        return AArgumentos.size() == 1 ? ExecutarRoteiro(AArgumentos.first(), AExecutar) : CodigoFalha;
    };
}
