/*
 * Runs the Linux command helpers against the real system: program lookup, running a command while
 * capturing its exit code and output, and rewriting a resolv.conf copy in a temporary folder.
 * Escrever prepares each input file, and the rewrite tests read the file back to see exactly what
 * changed or that nothing did.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "network/uAplicar.h"
#include "platform/linux/uExecutorLinux.h"

namespace
{

bool Escrever(const QString& ACaminho, const QByteArray& ADados)
{
    QFile arquivo(ACaminho);
    // True only when the open succeeds and every byte is written, so a short write makes the
    // ASSERT on the fixture fail.
    return arquivo.open(QIODevice::WriteOnly) && arquivo.write(ADados) == ADados.size();
}

} // namespace

TEST(LocalizarPrograma, SoNomesSimplesNasPastasDoSistema)
{
    const QString ip = LocalizarPrograma("ip");
    EXPECT_TRUE(ip.startsWith('/')) << ip.toStdString();
    EXPECT_TRUE(ip.endsWith("/ip"));
    // Empty names, relative or absolute paths, "." and unknown programs all give an empty result:
    // only a bare name found in the system folders resolves.
    for (const char* nome : {"", "../bin/ip", "/usr/sbin/ip", ".", "programa-que-nao-existe"})
        EXPECT_TRUE(LocalizarPrograma(nome).isEmpty()) << nome;
}

TEST(ExecutarOculto, DevolveCodigoESaidaDoProgramaEProgramaAusente)
{
    QString saida;
    // Deleting a default route on an interface that does not exist must fail, and the tool's
    // message naming that interface shows its error output reaches saida.
    const int codigo = ExecutarOculto({"ip", "route", "del", "default", "dev", "talvaneteste0"}, LimiteComandoMs, saida);
    EXPECT_NE(codigo, 0);
    EXPECT_TRUE(saida.contains("talvaneteste0")) << saida.toStdString();

    // A program that cannot be found is not an exit code of its own but CodigoFalha, with a
    // message naming it.
    EXPECT_EQ(ExecutarOculto({"programa-que-nao-existe"}, LimiteComandoMs, saida), CodigoFalha);
    EXPECT_TRUE(saida.contains("programa-que-nao-existe"));
}

TEST(ReescreverResolvConf, TrocaOsServidoresEGuardaAsOutrasLinhas)
{
    QTemporaryDir pasta;
    const QString caminho = pasta.filePath("resolv.conf");
    ASSERT_TRUE(Escrever(caminho, "# gerado pelo DHCP\nsearch casa.lan\nnameserver 192.168.0.1\n  nameserver 192.168.0.2\noptions edns0\n"));
    QFile arquivo(caminho);

    QString saida;
    // Both nameserver lines are dropped, the indented one included, and the new servers are
    // appended after every other line, which keeps its place and order.
    ASSERT_EQ(ReescreverResolvConf(caminho, {"1.1.1.1", "8.8.8.8"}, saida), 0) << saida.toStdString();
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    EXPECT_EQ(arquivo.readAll(),
              "# gerado pelo DHCP\nsearch casa.lan\noptions edns0\nnameserver 1.1.1.1\nnameserver 8.8.8.8\n");
}

TEST(ReescreverResolvConf, RecusaLigacoesServidoresInvalidosEArquivoAusente)
{
    QTemporaryDir pasta;
    const QString alvo = pasta.filePath("alvo");
    ASSERT_TRUE(Escrever(alvo, "nameserver 192.168.0.1\n"));
    const QString ligacao = pasta.filePath("resolv.conf");
    ASSERT_TRUE(QFile::link(alvo, ligacao));

    QString saida;
    // A symbolic link is refused rather than followed, so the file it points to is left as it was.
    EXPECT_NE(ReescreverResolvConf(ligacao, {"1.1.1.1"}, saida), 0);
    // A server text that carries a newline would add a second nameserver line of its own, so it is
    // refused.
    EXPECT_NE(ReescreverResolvConf(alvo, {"1.1.1.1 \nnameserver 6.6.6.6"}, saida), 0);
    EXPECT_NE(ReescreverResolvConf(alvo, {}, saida), 0);
    // An empty list and a list of three servers are both refused.
    EXPECT_NE(ReescreverResolvConf(alvo, {"1.1.1.1", "1.0.0.1", "8.8.8.8"}, saida), 0);
    EXPECT_NE(ReescreverResolvConf(pasta.filePath("ausente"), {"1.1.1.1"}, saida), 0);
    EXPECT_FALSE(saida.isEmpty());
    QFile arquivo(alvo);
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    // After all five refusals, the link case included, the target still holds its original line.
    EXPECT_EQ(arquivo.readAll(), "nameserver 192.168.0.1\n");
}
