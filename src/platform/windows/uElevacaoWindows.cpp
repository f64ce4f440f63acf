#include "platform/windows/uElevacaoWindows.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <sddl.h>
#include <shellapi.h>
#include <tlhelp32.h>

#include <QDir>
#include <QRandomGenerator>
#include <QRegularExpression>

#include "network/uAplicar.h"
#include "platform/windows/uExecutorWindows.h"

namespace
{
constexpr DWORD TamanhoBufferCanal = 64 * 1024;

QString ErroDoSistema(const QString& AOnde, DWORD AErro = ::GetLastError())
{
    return AOnde + QStringLiteral(": ") + qt_error_string(static_cast<int>(AErro));
}

QString ProprioExecutavel()
{
    std::wstring caminho(MAX_PATH, L'\0');
    for (;;)
    {
        const DWORD tamanho = ::GetModuleFileNameW(nullptr, caminho.data(), static_cast<DWORD>(caminho.size()));
        if (tamanho == 0)
            return {};
        if (tamanho < caminho.size())
            return QString::fromWCharArray(caminho.data(), static_cast<qsizetype>(tamanho));
        caminho.resize(caminho.size() * 2);
    }
}

// 128 random bits: nobody can guess the pipe's name to take it first.
QString NomeDoCanal()
{
    quint32 partes[4];
    QRandomGenerator::system()->fillRange(partes);
    QString nome = QStringLiteral("\\\\.\\pipe\\talvane-");
    for (const quint32 parte : partes)
        nome += QStringLiteral("%1").arg(parte, 8, 16, QLatin1Char('0'));
    return nome;
}

bool NomeDeCanalValido(const QString& ANome)
{
    static const QRegularExpression padrao(QStringLiteral("^\\\\\\\\\\.\\\\pipe\\\\talvane-[0-9a-f]{32}$"));
    return padrao.match(ANome).hasMatch();
}

struct TLiberarLocal
{
    void operator()(void* AMemoria) const { ::LocalFree(AMemoria); }
};
using TDescritorSeguranca = std::unique_ptr<void, TLiberarLocal>;

// Open to this user and to the Administrators group (the copy may run as another
// administrator, whose credentials the prompt asked for), to nobody else.
TDescritorSeguranca DescritorDoCanal()
{
    TIdentificador token;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, token.Receber()))
        return nullptr;
    DWORD tamanho = 0;
    ::GetTokenInformation(token.Valor(), TokenUser, nullptr, 0, &tamanho);
    std::vector<BYTE> usuario(tamanho);
    if (tamanho == 0 || !::GetTokenInformation(token.Valor(), TokenUser, usuario.data(), tamanho, &tamanho))
        return nullptr;
    LPWSTR sid = nullptr;
    if (!::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(usuario.data())->User.Sid, &sid))
        return nullptr;
    const std::wstring sddl = L"D:P(A;;GA;;;" + std::wstring(sid) + L")(A;;GA;;;BA)";
    ::LocalFree(sid);
    PSECURITY_DESCRIPTOR descritor = nullptr;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descritor, nullptr))
        return nullptr;
    return TDescritorSeguranca(descritor);
}

TIdentificador CriarCanal(const QString& ANome)
{
    const TDescritorSeguranca descritor = DescritorDoCanal();
    if (!descritor)
        return {};
    SECURITY_ATTRIBUTES atributos{sizeof(SECURITY_ATTRIBUTES), descritor.get(), FALSE};
    return TIdentificador(::CreateNamedPipeW(reinterpret_cast<LPCWSTR>(ANome.utf16()),
                                             PIPE_ACCESS_DUPLEX | FILE_FLAG_FIRST_PIPE_INSTANCE | FILE_FLAG_OVERLAPPED,
                                             PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS,
                                             1, TamanhoBufferCanal, TamanhoBufferCanal, 0, &atributos));
}

// Waits for AOperacao, started on the overlapped pipe, to end, or for AProcesso to end
// first (then it is cancelled). The bytes moved, or -1 when it failed.
qint64 Concluir(HANDLE ACanal, OVERLAPPED& AOperacao, BOOL AIniciada, HANDLE AProcesso)
{
    if (!AIniciada && ::GetLastError() != ERROR_IO_PENDING)
        return ::GetLastError() == ERROR_PIPE_CONNECTED ? 0 : -1;
    DWORD feitos = 0;
    if (AProcesso)
    {
        const HANDLE esperas[] = {AOperacao.hEvent, AProcesso};
        if (::WaitForMultipleObjects(2, esperas, FALSE, INFINITE) != WAIT_OBJECT_0)
        {
            ::CancelIoEx(ACanal, &AOperacao);
            ::GetOverlappedResult(ACanal, &AOperacao, &feitos, TRUE);
            return -1;
        }
    }
    return ::GetOverlappedResult(ACanal, &AOperacao, &feitos, TRUE) ? static_cast<qint64>(feitos) : -1;
}

enum class TPasso
{
    Conectar,
    Ler,
    Escrever
};

// One step on the overlapped pipe, waited for: the bytes moved, or -1 when the pipe failed
// (the copy closed its end), or AProcesso, when given, ended before the pipe answered.
qint64 Passo(HANDLE ACanal, TPasso APasso, char* ADados, DWORD ATamanho, HANDLE AProcesso = nullptr)
{
    TIdentificador evento(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!evento.Valido())
        return -1;
    OVERLAPPED operacao{};
    operacao.hEvent = evento.Valor();
    BOOL iniciada = FALSE;
    if (APasso == TPasso::Conectar)
        iniciada = ::ConnectNamedPipe(ACanal, &operacao);
    else if (APasso == TPasso::Ler)
        iniciada = ::ReadFile(ACanal, ADados, ATamanho, nullptr, &operacao);
    else
        iniciada = ::WriteFile(ACanal, ADados, ATamanho, nullptr, &operacao);
    return Concluir(ACanal, operacao, iniciada, AProcesso);
}

bool EscreverTudo(HANDLE ACanal, QByteArray ADados)
{
    for (qsizetype feito = 0; feito < ADados.size();)
    {
        const qint64 escritos = Passo(ACanal, TPasso::Escrever, ADados.data() + feito,
                                      static_cast<DWORD>(ADados.size() - feito));
        if (escritos <= 0)
            return false;
        feito += escritos;
    }
    return true;
}

bool AindaRoda(HANDLE AProcesso)
{
    return ::WaitForSingleObject(AProcesso, 0) == WAIT_TIMEOUT;
}

// The copy between its OK result and the program's word, reached through the pipe. It is
// never killed: the copy ends by itself, putting the previous configuration back when the
// pipe closes without the word.
class TCopiaAguardando final : public IConfirmacaoPendente
{
public:
    explicit TCopiaAguardando(TIdentificador ACanal) : FCanal(std::move(ACanal)) {}
    void Confirmar() override
    {
        std::lock_guard trava(FTrava);
        // The word stays in the pipe for the copy after this end closes (only a disconnection
        // would drop it), so nothing waits for the copy to read it.
        if (FCanal.Valido())
            EscreverTudo(FCanal.Valor(), MensagemDeConfirmacao());
        FCanal.Fechar();
    }

private:
    std::mutex FTrava;
    TIdentificador FCanal;
};

// Once the copy AProcesso has connected to ACanal, sends it AEntrada and reads its answer
// into ASaida until the result is whole or the copy closes its end. Only the copy may hold
// the other end: a process of this user that took the pipe first gets nothing.
void Conversar(HANDLE ACanal, HANDLE AProcesso, const QByteArray& AEntrada, QByteArray& ASaida)
{
    ULONG cliente = 0;
    if (Passo(ACanal, TPasso::Conectar, nullptr, 0, AProcesso) < 0 || !::GetNamedPipeClientProcessId(ACanal, &cliente)
        || cliente != ::GetProcessId(AProcesso) || !EscreverTudo(ACanal, AEntrada))
        return;
    char bloco[4096];
    while (!LerResultadoDoRoteiro(ASaida).Completo)
    {
        const qint64 lidos = Passo(ACanal, TPasso::Ler, bloco, sizeof bloco);
        if (lidos <= 0)
            return;
        // The copy's answer is kept only up to its limit, however much arrives.
        ASaida += QByteArray(bloco, static_cast<qsizetype>(lidos))
                      .left(std::max<qint64>(0, TamanhoMaximoRoteiro - ASaida.size()));
    }
}

DWORD ProcessoPai()
{
    const TIdentificador foto(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!foto.Valido())
        return 0;
    PROCESSENTRY32W entrada{};
    entrada.dwSize = sizeof entrada;
    const DWORD proprio = ::GetCurrentProcessId();
    for (BOOL ha = ::Process32FirstW(foto.Valor(), &entrada); ha; ha = ::Process32NextW(foto.Valor(), &entrada))
        if (entrada.th32ProcessID == proprio)
            return entrada.th32ParentProcessID;
    return 0;
}

// Descriptors 0 and 1 of the C runtime, which the helper mode reads and writes, on ACanal.
// Neither is inherited: the commands the copy runs must not hold the program's pipe.
bool ComoEntradaESaida(TIdentificador ACanal)
{
    TIdentificador copia;
    if (!::DuplicateHandle(::GetCurrentProcess(), ACanal.Valor(), ::GetCurrentProcess(), copia.Receber(), 0, FALSE,
                           DUPLICATE_SAME_ACCESS))
        return false;
    const int entrada = ::_open_osfhandle(reinterpret_cast<intptr_t>(ACanal.Valor()), _O_RDONLY | _O_BINARY);
    if (entrada < 0)
        return false;
    ACanal.Soltar();
    const int saida = ::_open_osfhandle(reinterpret_cast<intptr_t>(copia.Valor()), _O_WRONLY | _O_BINARY);
    if (saida >= 0)
        copia.Soltar();
    const bool feito = saida >= 0 && ::_dup2(entrada, 0) == 0 && ::_dup2(saida, 1) == 0;
    ::_close(entrada);
    if (saida >= 0)
        ::_close(saida);
    if (!feito)
        return false;
    ::_setmode(0, _O_BINARY);
    ::_setmode(1, _O_BINARY);
    for (const auto& [descritor, padrao] : {std::pair{0, STD_INPUT_HANDLE}, std::pair{1, STD_OUTPUT_HANDLE}})
    {
        const auto alca = reinterpret_cast<HANDLE>(::_get_osfhandle(descritor));
        ::SetHandleInformation(alca, HANDLE_FLAG_INHERIT, 0);
        ::SetStdHandle(padrao, alca);
    }
    return true;
}
} // namespace

TElevacaoWindows::TElevacaoWindows(QString AExecutavel) : FExecutavel(std::move(AExecutavel))
{
}

bool TElevacaoWindows::ProcessoElevado()
{
    TIdentificador token;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, token.Receber()))
        return false;
    TOKEN_ELEVATION elevacao{};
    DWORD tamanho = 0;
    return ::GetTokenInformation(token.Valor(), TokenElevation, &elevacao, sizeof elevacao, &tamanho)
           && elevacao.TokenIsElevated != 0;
}

TLancamento TElevacaoWindows::Lancar(const QStringList& AArgumentos, const QByteArray& AEntrada)
{
    TLancamento lancamento;
    const QString executavel = QDir::toNativeSeparators(FExecutavel.isEmpty() ? ProprioExecutavel() : FExecutavel);
    const QString nome = NomeDoCanal();
    TIdentificador canal = CriarCanal(nome);
    if (executavel.isEmpty() || !canal.Valido())
    {
        lancamento.Erro = ErroDoSistema(executavel.isEmpty() ? QStringLiteral("GetModuleFileNameW")
                                                            : QStringLiteral("CreateNamedPipeW"));
        return lancamento;
    }
    QStringList argumentos;
    for (const QString& argumento : AArgumentos + QStringList{QLatin1String(ChaveCanal), nome})
        argumentos << ArgumentoCitado(argumento);
    const std::wstring arquivo = executavel.toStdWString();
    const std::wstring parametros = argumentos.join(QLatin1Char(' ')).toStdWString();
    SHELLEXECUTEINFOW execucao{};
    execucao.cbSize = sizeof execucao;
    execucao.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    execucao.lpVerb = L"runas";
    execucao.lpFile = arquivo.c_str();
    execucao.lpParameters = parametros.c_str();
    execucao.nShow = SW_HIDE;
    if (!::ShellExecuteExW(&execucao))
    {
        const DWORD erro = ::GetLastError();
        // The prompt was shown and refused: that is an answer, not a failure to start.
        lancamento.Iniciado = erro == ERROR_CANCELLED;
        lancamento.Codigo = erro == ERROR_CANCELLED ? CodigoElevacaoRecusada : CodigoFalha;
        if (erro != ERROR_CANCELLED)
            lancamento.Erro = ErroDoSistema(QStringLiteral("ShellExecuteExW"), erro);
        return lancamento;
    }
    const TIdentificador processo(execucao.hProcess);
    lancamento.Iniciado = processo.Valido();
    if (!lancamento.Iniciado)
    {
        lancamento.Erro = QStringLiteral("ShellExecuteExW: o processo iniciado não foi entregue");
        return lancamento;
    }
    Conversar(canal.Valor(), processo.Valor(), AEntrada, lancamento.Saida);
    const TResultadoRecebido resultado = LerResultadoDoRoteiro(lancamento.Saida);
    if (resultado.Completo && resultado.Estado == QLatin1String(ResultadoOK) && AindaRoda(processo.Valor()))
    {
        lancamento.Codigo = CodigoSucesso;
        lancamento.Confirmacao = std::make_shared<TCopiaAguardando>(std::move(canal));
        return lancamento;
    }
    canal.Fechar();
    ::WaitForSingleObject(processo.Valor(), INFINITE);
    DWORD codigo = CodigoFalha;
    lancamento.Codigo = ::GetExitCodeProcess(processo.Valor(), &codigo) ? static_cast<int>(codigo) : CodigoFalha;
    return lancamento;
}

std::optional<TSistemaRede> TDescricaoRedeWindows::Descrever(const QString& ANome)
{
    const std::optional<TAdaptador> adaptador = BuscarAdaptador(ANome);
    if (!adaptador)
        return std::nullopt;
    TSistemaRede sistema;
    sistema.Interface = InterfaceDoAdaptador(*adaptador);
    sistema.EmDhcp = adaptador->DhcpHabilitado;
    return sistema;
}

QStringList UsarCanalDoPrograma(const QStringList& AArgumentos)
{
    const qsizetype chave = AArgumentos.indexOf(QLatin1String(ChaveCanal));
    if (chave < 0 || !NomeDeCanalValido(AArgumentos.value(chave + 1)))
        return AArgumentos;
    // Identification only: the program's process cannot act as this elevated one.
    TIdentificador canal(::CreateFileW(reinterpret_cast<LPCWSTR>(AArgumentos[chave + 1].utf16()),
                                       GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                       SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr));
    ULONG servidor = 0;
    if (!canal.Valido() || !::GetNamedPipeServerProcessId(canal.Valor(), &servidor) || servidor == 0
        || servidor != ProcessoPai() || !ComoEntradaESaida(std::move(canal)))
        return AArgumentos;
    QStringList argumentos = AArgumentos;
    argumentos.remove(chave, 2);
    return argumentos;
}
