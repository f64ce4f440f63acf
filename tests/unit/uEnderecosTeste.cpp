/*
 * Checks that the test network's variables file names the same hosts, paths, marker and test names
 * that the program's address constants hold, so the lab answers exactly what the probes ask for. A
 * helper parses the file into key and value pairs, and the test compares each value with the host
 * or path taken from the program's constants.
 */
#include <gtest/gtest.h>

#include "uImpressaoQt.h"

#include <QFile>
#include <QMap>
#include <QUrl>

#include "probes/uEnderecos.h"

namespace
{
// The test network answers the names listed in its variables file; they must be the program's.
QMap<QString, QString> VariaveisDoLaboratorio()
{
    QMap<QString, QString> variaveis;
    // The path is fixed at build time from TALVANE_FONTES; a file that cannot be opened gives an
    // empty map, which the test's ASSERT_FALSE reports as a failure.
    QFile arquivo(QStringLiteral(TALVANE_FONTES "/tests/lab/lab.env"));
    if (!arquivo.open(QIODevice::ReadOnly | QIODevice::Text))
        return variaveis;
    while (!arquivo.atEnd())
    {
        const QString linha = QString::fromUtf8(arquivo.readLine()).trimmed();
        const qsizetype igual = linha.indexOf(QLatin1Char('='));
        // Comment lines and lines with no key before the first '=' are skipped; the value keeps
        // everything after that first '=', so "A=b=c" maps A to "b=c".
        if (!linha.startsWith(QLatin1Char('#')) && igual > 0)
            variaveis.insert(linha.left(igual), linha.mid(igual + 1));
    }
    return variaveis;
}
} // namespace

TEST(Enderecos, OLaboratorioRespondeOsNomesDoPrograma)
{
    const auto lab = VariaveisDoLaboratorio();
    // Stops here on an empty map, since every comparison below would otherwise fail with a less
    // clear message.
    ASSERT_FALSE(lab.isEmpty());
    const QUrl conectividade(QString::fromLatin1(EnderecoConectividade));
    EXPECT_EQ(lab.value("CONECTIVIDADE_HOST"), conectividade.host());
    EXPECT_EQ(lab.value("CONECTIVIDADE_CAMINHO"), conectividade.path());
    EXPECT_TRUE(lab.value("CONECTIVIDADE_CORPO").contains(QLatin1String(MarcaConectividade)));
    EXPECT_EQ(lab.value("VELOCIDADE_HOST"), QUrl(QString::fromLatin1(ServidorVelocidade)).host());
    EXPECT_EQ(lab.value("GEO_HOST"), QUrl(QString::fromLatin1(EnderecoGeolocalizacao)).host());
    EXPECT_EQ(lab.value("DOMINIO_TESTE"), QLatin1String(DominioTeste));
    EXPECT_EQ(lab.value("HOST_TESTE"), QLatin1String(HostTeste));
}
