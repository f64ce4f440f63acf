/*
 * Checks that arguments reach a started process unchanged. Ecoados runs the helper named by
 * TALVANE_ECO_ARGUMENTOS, splits its output on NUL into a list, and compares that list with what
 * was sent.
 */
#include <gtest/gtest.h>

#include <QProcess>

#include "base/uArgumentos.h"
#include "uImpressaoQt.h"

namespace
{

// What a started copy of the program reads, through a helper that writes its arguments back.
QStringList Ecoados(const QStringList& AArgumentos)
{
    QProcess eco;
    eco.start(QStringLiteral(TALVANE_ECO_ARGUMENTOS), AArgumentos);
    if (!eco.waitForFinished(30000) || eco.exitStatus() != QProcess::NormalExit || eco.exitCode() != 0)
        return {QStringLiteral("(the helper failed: %1)").arg(eco.errorString())};
    QStringList lidos = QString::fromUtf8(eco.readAllStandardOutput()).split(QChar(u'\0'));
    lidos.removeLast(); // after the last argument's NUL
    return lidos;
}

TEST(ArgumentosDoProcesso, ChegamComoForamDadosComEspacosAspasEAcentos)
{
    const QStringList enviados{QStringLiteral("-talvane"),
                               QStringLiteral("/home/Ana \"Souza\" d'Ávila/talvane"),
                               QString(),
                               QStringLiteral("C:\\Program Files\\Talvane\\"),
                               QStringLiteral("ação · 名前 · Ωμέγα"),
                               QStringLiteral("100% \\\"x\\\"")};
    EXPECT_EQ(Ecoados(enviados), enviados);
    // With no arguments the output is empty, so splitting yields one empty string and removeLast
    // leaves an empty list.
    EXPECT_EQ(Ecoados({}), QStringList{});
}

} // namespace
