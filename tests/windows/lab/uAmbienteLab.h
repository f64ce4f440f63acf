#pragma once

#include <map>

#include <QFile>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

// The lab's names and numbers (tests/lab/lab.env) for the Windows lab tests, which run whole
// inside the lab's client (windows.sh starts Wine there) and so cannot drive the lab itself.

/// A value of lab.env; fails the test when it is missing.
inline QString VariavelDoLab(const char* ANome)
{
    static const std::map<QString, QString> variaveis = [] {
        std::map<QString, QString> lidas;
        QFile arquivo(QStringLiteral(TALVANE_LAB_ENV));
        if (!arquivo.open(QIODevice::ReadOnly | QIODevice::Text))
            return lidas;
        while (!arquivo.atEnd())
        {
            const QString linha = QString::fromUtf8(arquivo.readLine()).chopped(1);
            if (linha.isEmpty() || linha.startsWith(QLatin1Char('#')) || !linha.contains(QLatin1Char('=')))
                continue;
            lidas[linha.section(QLatin1Char('='), 0, 0)] = linha.section(QLatin1Char('='), 1);
        }
        return lidas;
    }();
    const auto valor = variaveis.find(QString::fromLatin1(ANome));
    EXPECT_NE(valor, variaveis.end()) << ANome << " is not in " << TALVANE_LAB_ENV;
    return valor == variaveis.end() ? QString() : valor->second;
}

/// A comma-separated value of lab.env.
inline QStringList ListaDoLab(const char* ANome)
{
    return VariavelDoLab(ANome).split(QLatin1Char(','), Qt::SkipEmptyParts);
}
