#pragma once

#include <vector>

#include <QString>
#include <QStringList>

// What every benchmark figure needs: medians, child programs bounded in time and the one
// printed line per figure. The clock is the probes' own (RelogioMs).

/// The middle of the samples (the mean of the two middle ones for an even count); 0 when empty.
double Mediana(std::vector<double> AAmostras);

/// How a child program ended: its exit code (-1 when it did not start, crashed or ran out
/// of time), what it printed on standard output, and its wall-clock time.
struct TSaidaPrograma
{
    int Codigo = -1;
    QString Saida;
    double DecorridoMs = 0;
};

/// Runs a program with its arguments (no shell), killed after ATempoLimiteMs.
TSaidaPrograma ExecutarPrograma(const QString& APrograma, const QStringList& AArgumentos, int ATempoLimiteMs);

/// Runs this benchmark program again, as the unprivileged user nobody, with AArgumentos.
TSaidaPrograma ExecutarComoNinguem(const QStringList& AArgumentos, int ATempoLimiteMs);

/// The resident memory of a process, from the kernel's own account; -1 when it is gone.
double MemoriaResidenteMiB(qint64 APid);

/// The value of a "nome=valor" line of a child's output; empty when missing.
QString ValorDaSaida(const QString& ASaida, const QString& ANome);

/// A value and its unit with ACasas decimals, a point as separator: "0.042 ms".
QString Medida(double AValor, const QString& AUnidade, int ACasas);

/// Prints the figure's line, `bench NOME: MEDIDA (RAZAO x ANCORA)`; the anchor names what was
/// measured in the same run to compare with, and its own measure.
void ImprimirFigura(const QString& ANome, const QString& AMedida, double ARazao, const QString& AAncora);

/// Prints a line that is not a figure (why a figure is missing, a mismatch worth knowing) on standard error.
void Avisar(const QString& ATexto);
