/*
 * Tests how the Windows executor builds command lines and runs programs. The helper program's
 * switches supply known exit codes, output on both streams, OEM text and a process that keeps
 * running. LinhaDeComando is checked by parsing its result back with CommandLineToArgvW.
 * ExecutarOculto is checked to refuse the command lists tried here, while the executor runs a bare
 * netsh.
 */
#include <gtest/gtest.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <shellapi.h>

#include <QFileInfo>

#include "network/uAplicar.h"
#include "platform/windows/uExecutorWindows.h"

namespace
{
const QString Ajudante = QFileInfo(QStringLiteral(TALVANE_AJUDANTE)).absoluteFilePath();

// The arguments the system reads back from a command line, the program's name first.
QStringList LidosPeloSistema(const QString& ALinha)
{
    int quantos = 0;
    // The returned array is a single block, freed whole by LocalFree.
    LPWSTR* lidos = ::CommandLineToArgvW(reinterpret_cast<LPCWSTR>(ALinha.utf16()), &quantos);
    QStringList argumentos;
    for (int i = 0; i < quantos; ++i)
        argumentos << QString::fromWCharArray(lidos[i]);
    ::LocalFree(lidos);
    return argumentos;
}
} // namespace

TEST(LinhaDeComando, OSistemaLeCadaArgumentoDeVolta)
{
    // Cases that quoting must get right: an empty argument, embedded and lone quotes, trailing and
    // doubled backslashes, backslashes before a quote, a tab and non-ASCII text.
    const QStringList argumentos{"name=12",
                                 "",
                                 "com espaço",
                                 "aspas \"no\" meio",
                                 "\"",
                                 "barra\\",
                                 "duas barras\\\\",
                                 "\\\"",
                                 "a\\\\\"b",
                                 "tab\taqui",
                                 "C:\\Program Files\\Talvane\\",
                                 "ação"};
    const QString programa = QStringLiteral("C:\\Windows\\System32\\netsh.exe");
    // The program's name must come back as the first element, followed by each argument unchanged.
    EXPECT_EQ(LidosPeloSistema(LinhaDeComando(programa, argumentos)), QStringList{programa} + argumentos);
    // What needs no quotes goes as it is, as netsh's words do.
    EXPECT_EQ(ArgumentoCitado(QStringLiteral("address=192.168.0.50")), "address=192.168.0.50");
    // A trailing backslash stays plain when nothing else needs quoting. Inside quotes it would
    // have to be doubled.
    EXPECT_EQ(ArgumentoCitado(QStringLiteral("C:\\x\\")), "C:\\x\\");
}

TEST(ExecutarPrograma, CodigoDeSaidaESaidasJuntas)
{
    QString saida;
    // The helper's /sair switch exits with the given code, and both of its streams land in the one
    // string.
    EXPECT_EQ(ExecutarPrograma(Ajudante, {"/sair", "3"}, LimiteComandoMs, saida), 3);
    EXPECT_TRUE(saida.contains("saida padrao")) << saida.toStdString();
    EXPECT_TRUE(saida.contains("saida de erro")) << saida.toStdString();
    EXPECT_EQ(ExecutarPrograma(Ajudante, {"/sair", "0"}, LimiteComandoMs, saida), 0);
}

// Console programs write in the OEM code page, which differs from the ANSI one ("ç" is 0x87
// in the OEM page of Western systems and 0xE7 in their ANSI page).
TEST(ExecutarPrograma, SaidaLidaNaPaginaOemEAparada)
{
    QString saida;
    ASSERT_EQ(ExecutarPrograma(Ajudante, {"/oem", "Placa çé ü"}, LimiteComandoMs, saida), 0);
    EXPECT_EQ(saida, "Placa çé ü");
}

TEST(ExecutarPrograma, OQuePassaDoLimiteEMortoEDizQueAindaRodava)
{
    QString saida;
    // A 300 ms limit against a helper that waits, so the run is cut short and reported as still
    // running.
    EXPECT_EQ(ExecutarPrograma(Ajudante, {"/esperar"}, 300, saida), CodigoAindaRodando);
}

TEST(ExecutarPrograma, ProgramaAusenteFalhaComOMotivo)
{
    QString saida;
    EXPECT_EQ(ExecutarPrograma(QStringLiteral("C:\\nao\\existe.exe"), {}, LimiteComandoMs, saida), CodigoFalha);
    EXPECT_TRUE(saida.contains("existe.exe")) << saida.toStdString();
}

TEST(ExecutarOculto, SoONetshDaPastaDoSistema)
{
    QString saida;
    for (const QStringList& palavras : {QStringList{"cmd", "/c", "echo"}, QStringList{"C:\\Windows\\System32\\netsh.exe"},
                                        QStringList{}})
    {
        EXPECT_EQ(ExecutarOculto(palavras, LimiteComandoMs, saida), CodigoFalha);
        // Each refusal, including the empty list, gives CodigoFalha and the same message.
        EXPECT_TRUE(saida.contains("não permitido")) << saida.toStdString();
    }
    TExecutorWindows executor;
    const int codigo = executor.Executar({"netsh", "interface", "ipv4", "show", "interfaces"}, LimiteComandoMs, saida);
    EXPECT_NE(codigo, CodigoFalha) << saida.toStdString();
    EXPECT_NE(codigo, CodigoAindaRodando);
}
