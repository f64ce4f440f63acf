#pragma once

#include <memory>
#include <optional>

#include <QByteArray>
#include <QString>
#include <QStringList>

class QIODevice;

// Applying a configuration as root: the channel between the program and its elevated copy.
//
// No file carries the change, so nothing exists that another process of the same user
// could rewrite while the administrator prompt is open. The program starts its own
// executable through pkexec (which keeps descriptors 0, 1 and 2) with exactly this argv:
//     <program> /<ElevationSwitch> <seal>
// where <seal> is the SHA-256 of the script message below, 64 lowercase hex digits. The
// argv is fixed when pkexec starts and the user approves that command line; the copy runs
// the message it reads only when its seal matches, so bytes slipped into the pipe by anyone
// else are refused as well. Already root, the program runs the same handler in its own
// process over in-memory buffers instead. On Windows "runas" keeps no handles: the program
// adds "/canal <pipe name>" to that argv, and the copy makes that named pipe, once it has
// checked that the program serves it, its standard input and output before anything else
// (platform/windows/uElevacaoWindows.h).
//
// Where the desktop runs no authentication agent, pkexec says so and ends with 127 before
// anything runs. The program then registers a polkit agent of its own for its own process
// only (pkexec asks on behalf of the process that started it; an agent of the session, should
// one appear, keeps everything else) and starts pkexec once more with the same argv and
// message; that agent asks for the password in the program's own window and hands it to
// polkit's helper alone, and is unregistered as soon as that start has returned. A prompt
// never outlives its request: one still open when the start returns (pkexec died), one
// polkit gives up, and one left unanswered for five minutes close as cancelled (a pkexec still
// running then reports a dismissed prompt); nothing runs.
//
// Program -> copy, on the copy's standard input (the script message):
//     TALVANE-ROTEIRO 1\n           the header; another version is refused
//     <command line>\n              1..LinhasMaximasRoteiro lines, each one the allow-list
//                                   accepts ("?" first marks a line whose failure does not
//                                   fail the change), naming only adapters the inventory lists
//     RETORNO <interface>\n         optional: the change stays only if the program confirms
//                                   it; <interface> is a listed adapter
//     <command line>\n              0..LinhasMaximasRoteiro lines after RETORNO, held to the
//                                   same rules: what puts the previous configuration back
//                                   where NetworkManager does not manage the adapter
//     FIM\n                         the end of the script; the seal covers the header to here
//     CONFIRMAR\n                   later, and only after RETORNO: the program's word that the
//                                   user has seen the outcome; then the program closes its end
// Every line is printable ASCII (0x20..0x7E) ending in a single LF: a byte-order mark, NUL,
// CR, any other control byte, UTF-16 or a missing FIM refuses the whole message, as does a
// message beyond TamanhoMaximoRoteiro bytes, an empty script, a second RETORNO, one line the
// allow-list refuses, or an interface that is not a listed adapter (loopback, a tunnel). A
// refused message runs nothing at all.
//
// Copy -> program, on the copy's standard output (the result message), written once when
// the lines have run and never beyond TamanhoMaximoRoteiro bytes:
//     OK | ERRO | RECUSADO | PRAZO\n    what happened, matching the exit code below
//     | <text>\n                        zero or more: the failed lines' output, or the reason
//                                       for a refusal, one line each, control bytes removed
//     FIM\n
// The copy refuses to run anything when its standard output is not a pipe or socket (a
// result that could not be read back). The program takes the change as made only with a
// whole result message saying OK and exit code CodigoSucesso, or with the copy still
// running after such a message: then the copy waits for the confirmation.
//
// The automatic return. With RETORNO the copy first takes a snapshot of the adapter that
// the system restores by itself (a NetworkManager checkpoint whose rollback timeout covers
// the run and the wait below), or, without one, keeps the lines after RETORNO. When the
// result is OK it waits at most EsperaConfirmacaoMs for one line on its standard input:
// exactly CONFIRMAR drops the snapshot and the copy ends with CodigoSucesso. Anything else
// (the input closed because the program died or was killed, the time ran out, any other
// line) restores the previous configuration at once, by the snapshot or by running the
// kept lines, and the copy ends with CodigoRetornado (CodigoFalha when that failed). The
// pipe's write end belongs to the program's process only, so a confirmation cannot come
// from another user; and a confirmation keeps only the change the seal already covers.
// With another result, or without RETORNO, the copy drops the snapshot and ends at once.
// Already root, the program sends no RETORNO: nothing could outlive it to put things back.
//
// The whole run has a deadline of PrazoDoRoteiroMs from the moment the copy starts; each
// command gets what is left of it (at most LimiteComandoMs), and a line whose turn comes
// after the deadline does not run. The wait for the confirmation comes after it.

// Exit codes of the elevated copy, all in one place. Only 8 bits of an exit status reach
// the waiting process, and pkexec itself answers 126 (prompt dismissed) and 127 (not
// authorised, or pkexec failed); 128 + n means "killed by signal n". So the copy's own
// codes stay within 0..CodigoProprioMaximo and anything else it would return becomes
// CodigoFalha.
inline constexpr int CodigoSucesso = 0;          // every required line succeeded
inline constexpr int CodigoRoteiroAusente = 2;   // the standard input ended before any byte
inline constexpr int CodigoRoteiroRecusado = 3;  // the script message was refused; nothing ran
inline constexpr int CodigoPrazoEsgotado = 4;    // the deadline passed; the lines after it did not run
inline constexpr int CodigoSemElevacao = 5;      // the copy is not root
inline constexpr int CodigoResultadoPerdido = 6; // the result could not be written back
inline constexpr int CodigoRetornado = 7;        // no confirmation came: the previous configuration is back
inline constexpr int CodigoFalha = 31;           // a required line failed, or the argv was refused
inline constexpr int CodigoSemTratador = 70;     // no handler installed (EX_SOFTWARE)
inline constexpr int CodigoAbortado = 75;        // the handler aborted; nothing was done (EX_TEMPFAIL)
inline constexpr int CodigoPkexecDispensado = 126;
inline constexpr int CodigoPkexecNegado = 127;
inline constexpr int CodigoProprioMaximo = 125;
// Never an exit status: what the runner reports for a command that outlived its time.
inline constexpr int CodigoAindaRodando = 259;
// Never the copy's own: Windows' elevation reports it (ERROR_CANCELLED) when the user
// refused its prompt, as pkexec reports CodigoPkexecDispensado.
inline constexpr int CodigoElevacaoRecusada = 1223;

/// Marks the elevated copy's command line, written after "/" (or "-"), any letter case.
inline constexpr const char* ElevationSwitch = "{6D1F2A4C-93B7-4E58-A0C2-7F3E91B5D846}";

/// Neither message is read beyond this many bytes.
inline constexpr qint64 TamanhoMaximoRoteiro = 64 * 1024;
/// The command builder makes at most five lines (a fixed address with its DHCP client
/// stopped, its route and its DNS servers); a script holding more is not the program's.
inline constexpr int LinhasMaximasRoteiro = 8;
/// The whole run, from the copy's start to its result: an activation by NetworkManager
/// (45 s at most) with the lines around it fits well inside.
inline constexpr int PrazoDoRoteiroMs = 120000;

/// How long the copy waits for the confirmation once its result is written: the wizard
/// waits for the adapter (15 s at most) and checks the connection before it confirms.
inline constexpr int EsperaConfirmacaoMs = 50000;
/// NetworkManager restores its snapshot by itself this many seconds after taking it, should
/// the copy itself be gone by then: the run's deadline, the wait and some slack.
inline constexpr int RetornoAutomaticoS = (PrazoDoRoteiroMs + EsperaConfirmacaoMs) / 1000 + 15;

// The words of the result message.
inline constexpr const char* ResultadoOK = "OK";
inline constexpr const char* ResultadoErro = "ERRO";
inline constexpr const char* ResultadoRecusado = "RECUSADO";
inline constexpr const char* ResultadoPrazo = "PRAZO";

/// What the copy is to put back when no confirmation comes.
struct TRetornoRoteiro
{
    /// The adapter's interface name.
    QString Interface;
    /// The previous configuration's lines; empty where NetworkManager keeps the snapshot.
    QStringList Linhas;
};

/// The script message for ALinhas, taken as they are, with the return section when given.
QByteArray MensagemDoRoteiro(const QStringList& ALinhas, const std::optional<TRetornoRoteiro>& ARetorno = std::nullopt);
/// The program's confirmation line.
QByteArray MensagemDeConfirmacao();
/// Reads at most one line from AEntrada: true only for exactly the confirmation line.
bool LerConfirmacao(QIODevice& AEntrada);
/// The seal of a message: its SHA-256 in lowercase hex.
QString SeloDoRoteiro(const QByteArray& AMensagem);

/// What the copy read from its standard input.
struct TRoteiroRecebido
{
    /// CodigoSucesso when the lines may run; else CodigoRoteiroAusente or CodigoRoteiroRecusado.
    int Codigo = CodigoRoteiroRecusado;
    /// The command lines, in order, exactly as sent.
    QStringList Linhas;
    /// The return section, when the message had one.
    std::optional<TRetornoRoteiro> Retorno;
    /// Why the message was refused, for the result.
    QString Motivo;
};

/// Reads one script message from AEntrada up to its FIM line and no further, and checks
/// its framing and its seal against ASelo. The lines themselves are not judged here.
TRoteiroRecebido LerRoteiro(QIODevice& AEntrada, const QString& ASelo);

/// The result message: AEstado (one of the words above), then each text line.
QByteArray MensagemDoResultado(const QString& AEstado, const QStringList& ATextos);

/// A result message as the program reads it back.
struct TResultadoRecebido
{
    /// The message ended with FIM: nothing of it was lost.
    bool Completo = false;
    QString Estado;
    QStringList Textos;
};
TResultadoRecebido LerResultadoDoRoteiro(const QByteArray& AMensagem);

/// @brief The elevated copy after an OK result, waiting for the program's confirmation.
/// Dropping it without Confirmar closes the channel, and the copy puts the previous
/// configuration back. Either may be done from any thread.
class IConfirmacaoPendente
{
public:
    virtual ~IConfirmacaoPendente() = default;
    /// Sends the confirmation and closes the channel; later calls do nothing.
    virtual void Confirmar() = 0;
};
