/*
 * Runs one allowed command on Windows and returns its exit code and output. ExecutarOculto accepts
 * only netsh, builds its absolute path from the system folder and passes the remaining words to
 * ExecutarPrograma. ExecutarPrograma quotes them through LinhaDeComando and ArgumentoCitado,
 * starts the program hidden with output and errors on one pipe, and polls that pipe until the
 * program exits or the deadline passes. TIdentificador owns each pipe end, the null device and the
 * process handle, so every early return closes them.
 */
#include "platform/windows/uExecutorWindows.h"

#include <algorithm>
#include <string>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <QDeadlineTimer>
#include <QDir>

#include "network/uAplicar.h"

namespace
{
// How often the pipe is emptied while the program runs, so that it never blocks on a full one.
constexpr DWORD IntervaloLeituraMs = 20;
constexpr qsizetype SaidaMaxima = TamanhoMaximoRoteiro;

// Formats the thread's last system error for the step named by AOnde, so it must be called right
// after the failing call, before anything else can change that error.
int Falha(const QString& AOnde, QString& ASaida)
{
    ASaida = AOnde + QStringLiteral(": ") + qt_error_string(static_cast<int>(::GetLastError()));
    return CodigoFalha;
}

// Moves what the pipe holds now into ASaida, keeping at most SaidaMaxima bytes.
void LerDisponivel(HANDLE ALeitura, QByteArray& ASaida)
{
    char bloco[4096];
    DWORD disponivel = 0;
    // PeekNamedPipe reports the waiting bytes without blocking, so the loop stops as soon as the
    // pipe is empty instead of waiting inside ReadFile.
    while (::PeekNamedPipe(ALeitura, nullptr, 0, nullptr, &disponivel, nullptr) && disponivel > 0)
    {
        DWORD lidos = 0;
        if (!::ReadFile(ALeitura, bloco, std::min<DWORD>(disponivel, sizeof bloco), &lidos, nullptr) || lidos == 0)
            return;
        // Past the cap the bytes are still read, which keeps the pipe draining, but only what fits
        // is kept. For example, with 10 bytes of room left and a 4096-byte read, just 10 are
        // appended.
        ASaida.append(bloco, std::min<qsizetype>(lidos, std::max<qsizetype>(0, SaidaMaxima - ASaida.size())));
    }
}

QString DaPaginaOem(const QByteArray& ABytes)
{
    if (ABytes.isEmpty())
        return {};
    // The first MultiByteToWideChar call only measures the wide length, and the second fills the
    // string of that size.
    const UINT pagina = ::GetOEMCP();
    const int tamanho = ::MultiByteToWideChar(pagina, 0, ABytes.constData(), static_cast<int>(ABytes.size()), nullptr, 0);
    std::wstring texto(static_cast<size_t>(std::max(tamanho, 0)), L'\0');
    ::MultiByteToWideChar(pagina, 0, ABytes.constData(), static_cast<int>(ABytes.size()), texto.data(), tamanho);
    return QString::fromStdWString(texto);
}
} // namespace

// The moved-from object is left null, so only this one closes the handle.
TIdentificador::TIdentificador(TIdentificador&& AOutro) noexcept : FValor(AOutro.FValor)
{
    AOutro.FValor = nullptr;
}

TIdentificador& TIdentificador::operator=(TIdentificador&& AOutro) noexcept
{
    if (this != &AOutro)
    {
        // The handle held before is closed first, so the assignment never leaks it.
        Fechar();
        FValor = AOutro.FValor;
        AOutro.FValor = nullptr;
    }
    return *this;
}

void** TIdentificador::Receber()
{
    Fechar();
    return &FValor;
}

bool TIdentificador::Valido() const
{
    return FValor != nullptr && FValor != INVALID_HANDLE_VALUE;
}

void TIdentificador::Fechar()
{
    if (Valido())
        ::CloseHandle(FValor);
    FValor = nullptr;
}

QString ArgumentoCitado(const QString& AArgumento)
{
    // An argument without blanks or quotes goes out unchanged. An empty one still gets quotes,
    // otherwise it would vanish from the line.
    const bool simples = !AArgumento.isEmpty() && std::none_of(AArgumento.cbegin(), AArgumento.cend(), [](QChar AC) {
        return AC == u' ' || AC == u'\t' || AC == u'\n' || AC == u'\v' || AC == u'"';
    });
    if (simples)
        return AArgumento;
    QString citado(QLatin1Char('"'));
    qsizetype barras = 0;
    for (const QChar c : AArgumento)
    {
        // Backslashes are only counted here, because how many to write depends on what follows. In
        // x\" the one backslash becomes three before the escaped quote, while in a\b it stays
        // single.
        if (c == u'\\')
        {
            ++barras;
            continue;
        }
        // Backslashes are doubled only before a quote, which gets one of its own.
        citado += QString(c == u'"' ? barras * 2 + 1 : barras, QLatin1Char('\\'));
        citado += c;
        barras = 0;
    }
    // The closing quote must not be escaped by the argument's own trailing backslashes.
    citado += QString(barras * 2, QLatin1Char('\\'));
    return citado + QLatin1Char('"');
}

QString LinhaDeComando(const QString& APrograma, const QStringList& AArgumentos)
{
    // The program's name is read up to its closing quote, without escapes; a path holds no quote.
    QString linha = QLatin1Char('"') + QDir::toNativeSeparators(APrograma) + QLatin1Char('"');
    for (const QString& argumento : AArgumentos)
        linha += QLatin1Char(' ') + ArgumentoCitado(argumento);
    return linha;
}

int ExecutarPrograma(const QString& ACaminho, const QStringList& AArgumentos, int ALimiteMs, QString& ASaida)
{
    ASaida.clear();
    // Only the child's ends are inheritable, and only they are handed over.
    SECURITY_ATTRIBUTES herdavel{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    TIdentificador leitura;
    TIdentificador escrita;
    if (!::CreatePipe(leitura.Receber(), escrita.Receber(), &herdavel, 0)
        || !::SetHandleInformation(leitura.Valor(), HANDLE_FLAG_INHERIT, 0))
        return Falha(QStringLiteral("CreatePipe"), ASaida);
    // Standard input comes from the null device, opened inheritable, so a program that reads input
    // gets end of file at once instead of waiting.
    TIdentificador nulo(::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &herdavel,
                                      OPEN_EXISTING, 0, nullptr));
    if (!nulo.Valido())
        return Falha(QStringLiteral("NUL"), ASaida);

    STARTUPINFOW inicio{};
    inicio.cb = sizeof inicio;
    inicio.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    inicio.wShowWindow = SW_HIDE;
    inicio.hStdInput = nulo.Valor();
    inicio.hStdOutput = escrita.Valor();
    inicio.hStdError = escrita.Valor();
    const std::wstring programa = QDir::toNativeSeparators(ACaminho).toStdWString();
    std::wstring linha = LinhaDeComando(ACaminho, AArgumentos).toStdWString();
    PROCESS_INFORMATION processo{};
    // Giving the absolute path as the application name keeps Windows from searching for the
    // program. The line is passed as a writable buffer because CreateProcessW may modify it.
    if (!::CreateProcessW(programa.c_str(), linha.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr,
                          &inicio, &processo))
        return Falha(QDir::toNativeSeparators(ACaminho), ASaida);
    ::CloseHandle(processo.hThread);
    // The thread handle is not needed and is closed at once. The process handle is owned here
    // until return.
    const TIdentificador alvo(processo.hProcess);
    // The pipe then ends with the program.
    escrita.Fechar();
    nulo.Fechar();

    QByteArray bytes;
    // The limit is clamped to 0..LimiteComandoMs. With 0, the loop still runs once, reading and
    // then waiting IntervaloLeituraMs.
    const QDeadlineTimer prazo(std::clamp(ALimiteMs, 0, LimiteComandoMs));
    bool terminou = false;
    do
    {
        LerDisponivel(leitura.Valor(), bytes);
        terminou = ::WaitForSingleObject(alvo.Valor(), IntervaloLeituraMs) == WAIT_OBJECT_0;
    } while (!terminou && !prazo.hasExpired());
    // A program killed at the deadline is reported as CodigoAindaRodando, the same code it is
    // terminated with.
    int codigo = CodigoAindaRodando;
    if (terminou)
    {
        DWORD saida = CodigoFalha;
        codigo = ::GetExitCodeProcess(alvo.Valor(), &saida) ? static_cast<int>(saida) : CodigoFalha;
    }
    else
    {
        ::TerminateProcess(alvo.Valor(), CodigoAindaRodando);
        ::WaitForSingleObject(alvo.Valor(), INFINITE);
    }
    // After the exit, a last read collects what the program wrote between the final poll and its
    // end.
    LerDisponivel(leitura.Valor(), bytes);
    ASaida = DaPaginaOem(bytes).trimmed();
    return codigo;
}

int ExecutarOculto(const QStringList& APalavras, int ALimiteMs, QString& ASaida)
{
    ASaida.clear();
    // Only netsh may run, and an empty list is refused the same way.
    if (APalavras.value(0) != QLatin1String("netsh"))
    {
        ASaida = APalavras.value(0) + QStringLiteral(": programa não permitido");
        return CodigoFalha;
    }
    wchar_t pasta[MAX_PATH];
    const UINT tamanho = ::GetSystemDirectoryW(pasta, MAX_PATH);
    // The count excludes the terminator, and a value of MAX_PATH or more means the folder did not
    // fit in the buffer.
    if (tamanho == 0 || tamanho >= MAX_PATH)
        return Falha(QStringLiteral("GetSystemDirectoryW"), ASaida);
    const QString netsh = QString::fromWCharArray(pasta, static_cast<qsizetype>(tamanho)) + QStringLiteral("\\netsh.exe");
    return ExecutarPrograma(netsh, APalavras.mid(1), ALimiteMs, ASaida);
}

int TExecutorWindows::Executar(const QStringList& APalavras, int ALimiteMs, QString& ASaida)
{
    return ExecutarOculto(APalavras, ALimiteMs, ASaida);
}
