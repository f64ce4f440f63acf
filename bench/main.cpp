/*
 * Runs one benchmark group, picked by the first argument, and returns that group's exit code. An
 * unknown command, or a bad number after "velocidade" or "ocioso", prints the usage line and
 * returns 2. Only "ocioso" builds the widget application; every other command gets a core
 * application.
 */
#include <cstdio>
#include <cstring>
#include <memory>

#include <QApplication>
#include <QStringList>

#include "uFiguras.h"

// The benchmark program: one figure group per command, run by `talvane.sh bench` inside
// the test network's client.
int main(int argc, char** argv)
{
    // The idle soak opens the main window: it alone needs the widget application.
    const bool janela = argc > 1 && std::strcmp(argv[1], "ocioso") == 0;
    // argv is checked directly because QCoreApplication::arguments() works only once the
    // application object exists.
    const std::unique_ptr<QCoreApplication> aplicacao =
        janela ? std::make_unique<QApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    // mid(1) drops the program's own name, so index 0 holds the command and index 1 its number.
    const QStringList argumentos = QCoreApplication::arguments().mid(1);
    const QString comando = argumentos.value(0);
    if (comando == QLatin1String("adaptadores"))
        return MedirAdaptadores();
    if (comando == QLatin1String("eco"))
        return MedirEco();
    if (comando == QLatin1String("salto"))
        return MedirSaltoSemPrivilegio();
    if (comando == QLatin1String("vizinhos"))
        return MedirVizinhos();
    if (comando == QLatin1String("varredura"))
        return VarrerVizinhos(argumentos.mid(1));
    if (comando == QLatin1String("localizador"))
        return MedirLocalizador();
    if (comando == QLatin1String("localizador-varrer"))
        return VarrerLocalizador();
    if (comando == QLatin1String("partida"))
        return MedirPartida();
    if (comando == QLatin1String("ranking-dns"))
        return MedirRankingDns();
    if (comando == QLatin1String("rota"))
        return MedirRota();
    if (comando == QLatin1String("ping-continuo"))
        return MedirPingContinuo();
    bool ok = false;
    // A missing argument gives an empty string, which leaves ok false. For example, "velocidade 0"
    // passes (no limit), while "ocioso 0" falls through to the usage line.
    const int mbits = argumentos.value(1).toInt(&ok);
    if (comando == QLatin1String("velocidade") && ok && mbits >= 0)
        return MedirVelocidade(mbits);
    if (comando == QLatin1String("ocioso") && ok && mbits > 0)
        return MedirOcioso(mbits);
    std::fprintf(stderr, "uso: %s adaptadores | eco | salto | vizinhos | localizador | partida | ranking-dns | rota | ping-continuo | velocidade MBITS (0: sem limite) | ocioso MINUTOS\n", argv[0]);
    return 2;
}
