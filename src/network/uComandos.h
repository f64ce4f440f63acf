#pragma once

#include <functional>
#include <optional>

#include <QString>
#include <QStringList>

#include "network/uRede.h"

// The command lines that change an adapter, the allow-list the elevated copy checks
// them against, and the runner that executes an allowed line without any shell.
//
// A line is split into words at single spaces; the word "" (two double quotes) is the
// empty argument, and no other quoting exists. Words hold only [A-Za-z0-9_.:/@+-].
// Built for Windows, the lines are netsh's instead (network/uComandosNetsh.h): the
// functions below build and check those there.

/// @brief How the system manages one adapter and which tools it offers; detected by the
/// platform layer so that building the commands stays a pure function.
struct TSistemaRede
{
    /// Kernel interface name, e.g. "eth0"; on Windows the interface index, e.g. "12".
    QString Interface;
    /// UUID of the NetworkManager connection to change; empty when NetworkManager does
    /// not manage the device.
    QString ConexaoNM;
    bool TemDhclient = false;
    /// busybox with the udhcpc event script (used only without dhclient).
    bool TemUdhcpc = false;
    /// systemd-resolved runs and resolvectl exists.
    bool ResolvedAtivo = false;
    /// /etc/resolv.conf is a regular file (not a link owned by some resolver manager).
    bool ResolvConfArquivo = false;
    /// The adapter takes its address from a DHCP client now.
    bool EmDhcp = false;
    /// Another program that configures the interface and would undo a change made beside
    /// it (e.g. "systemd-networkd"); empty when none does.
    QString OutroGerente;
};

// Fixed paths the commands name; the allow-list accepts exactly these.
inline constexpr const char* ScriptUdhcpc = "/etc/udhcpc/default.script";
inline constexpr const char* OperacaoResolvConf = "@resolv.conf";
inline constexpr const char* OperacaoPararDhcp = "@parar-dhcp";
inline constexpr const char* CaminhoResolvConf = "/etc/resolv.conf";
// nmcli's wait for an activation stays inside the runner's limit for one command.
inline constexpr const char* EsperaNmcli = "45";
inline constexpr int LimiteComandoMs = 60000;

/// The script lines for ANova: address lines (unless AApenasDns), then the DNS lines
/// (primary, then secondary), then the NetworkManager activation. "?" marks a line whose
/// failure does not fail the change. The fields of ANova are used as given: a field that
/// is not valid yields a line the allow-list refuses.
QStringList MontarComandos(const TSistemaRede& ASistema, const TConfigIP& ANova, bool AApenasDns);
/// Why this system cannot carry out ANova, translated; empty when it can. Without it the
/// script would leave out what the system lacks and still report success.
QString MudancaImpossivel(const TSistemaRede& ASistema, const TConfigIP& ANova, bool AApenasDns);

/// The words of ALinha under the strict splitting rule; none when it breaks the rule.
std::optional<QStringList> DividirLinha(const QString& ALinha);
/// The words of ALinha when it has one of the allowed shapes with every argument valid;
/// AInterface and AConexao, when given, receive the interface and the NetworkManager
/// connection UUID the line names (empty for none).
std::optional<QStringList> InterpretarComando(const QString& ALinha, QString* AInterface = nullptr,
                                              QString* AConexao = nullptr);
bool ComandoPermitido(const QString& ALinha);
/// How the lines name AAdaptador: its interface name (TAdaptador::Guid), on Windows its
/// interface index.
QString InterfaceDoAdaptador(const TAdaptador& AAdaptador);

// Argument checks shared by the allow-list and the platform's detection.
bool NomeInterfaceValido(const QString& ANome);
bool UuidValido(const QString& ATexto);
/// A dotted IPv4 address in canonical form a DNS server may have (loopback included).
bool ServidorDnsValido(const QString& ATexto);
/// A dotted IPv4 address in canonical form a host may carry: unicast, not loopback.
bool EnderecoDeHost(const QString& ATexto);
/// "address/prefix" with a prefix of 1 to 30 and an address that is neither the
/// network's nor its broadcast address.
bool RedeDeHost(const QString& ATexto);

/// Runs the words of one allowed command for at most ALimiteMs and returns its exit code
/// (non-zero on any failure); ASaida receives its merged output, trimmed.
using TExecutor = std::function<int(const QStringList& APalavras, int ALimiteMs, QString& ASaida)>;

/// @brief The system's runner of allowed commands, implemented by the platform layer: each
/// program by absolute path, no shell, stdout and stderr merged, at most ALimiteMs (a command
/// still running then is killed and reports CodigoAindaRodando). It also carries out the
/// internal operations: OperacaoResolvConf rewrites the resolver file and OperacaoPararDhcp
/// stops every DHCP client of the interface.
class IExecutorComandos
{
public:
    virtual ~IExecutorComandos() = default;
    virtual int Executar(const QStringList& APalavras, int ALimiteMs, QString& ASaida) = 0;
};
