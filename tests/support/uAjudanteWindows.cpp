#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <QFile>
#include <QIODevice>

#include "app/uElevacao.h"
#include "app/uModoElevado.h"
#include "app/uSistema.h"
#include "base/uArgumentos.h"
#include "network/uAplicar.h"
#include "platform/windows/uElevacaoWindows.h"

// Stands in for a started program in the Windows platform's tests:
//   /esperar             runs until it is killed (a minute at most)
//   /sair N              writes a line to its standard output and one to its standard
//                        error, and ends with N
//   /oem TEXTO           writes TEXTO, with blanks around it, in the console's OEM code page
//   /<elevation switch> MARCA ... /canal NOME
//                        the elevated copy, over the program's pipe: answers the lines up to
//                        FIM with its arguments and those lines; the line ERRO gets an ERRO
//                        result and the code CodigoDoErro, any other message an OK result and
//                        then the wait for the confirmation, which writes the file MARCA.

namespace
{
constexpr int CodigoDoErro = 9;

int Ecoar(const QStringList& AArgumentos, QIODevice& AEntrada, QIODevice& ASaida)
{
    QStringList linhas;
    for (;;)
    {
        const QByteArray linha = AEntrada.readLine(TamanhoMaximoRoteiro);
        if (linha.isEmpty() || linha == "FIM\n")
            break;
        linhas << QString::fromUtf8(linha).trimmed();
    }
    const bool erro = linhas.contains(QLatin1String(ResultadoErro));
    ASaida.write(MensagemDoResultado(QLatin1String(erro ? ResultadoErro : ResultadoOK), AArgumentos + linhas));
    if (erro)
        return CodigoDoErro;
    if (!LerConfirmacao(AEntrada))
        return CodigoRetornado;
    QFile marca(AArgumentos.value(0));
    return marca.open(QIODevice::WriteOnly) && marca.write("CONFIRMAR") > 0 ? CodigoSucesso : CodigoFalha;
}

void EscreverOem(const QString& ATexto)
{
    const std::wstring texto = (QLatin1Char(' ') + ATexto + QStringLiteral(" \n")).toStdWString();
    const int tamanho = ::WideCharToMultiByte(::GetOEMCP(), 0, texto.c_str(), static_cast<int>(texto.size()), nullptr, 0,
                                              nullptr, nullptr);
    std::string bytes(static_cast<size_t>(tamanho), '\0');
    ::WideCharToMultiByte(::GetOEMCP(), 0, texto.c_str(), static_cast<int>(texto.size()), bytes.data(), tamanho,
                          nullptr, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}
} // namespace

int main(int argc, char** argv)
{
    const QStringList argumentos = ArgumentosDoProcesso(argc, argv);
    const QString modo = argumentos.value(0);
    if (modo == QLatin1String("/esperar"))
    {
        ::Sleep(60000);
        return 0;
    }
    if (modo == QLatin1String("/sair"))
    {
        std::fputs("saida padrao\n", stdout);
        std::fputs("saida de erro\n", stderr);
        return argumentos.value(1).toInt();
    }
    if (modo == QLatin1String("/oem"))
    {
        EscreverOem(argumentos.value(1));
        return 0;
    }
    TSistema sistema;
    sistema.Elevacao = std::make_shared<TElevacaoWindows>();
    InstalarSistema(sistema);
    OnElevateProc = Ecoar;
    HandleElevatedLaunch(UsarCanalDoPrograma(argumentos), argc, argv);
    return EXIT_FAILURE;
}
