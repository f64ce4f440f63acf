#pragma once

#include <QString>
#include <QStringList>

// Applying a configuration as root. The program writes the allowed command lines (UTF-8,
// CRLF) to a new 0600 file PastaDeTrabalho()/aplicar_<pid>_<tick>.txt and starts its own
// executable through pkexec with exactly this argv:
//     <program> /<ElevationSwitch> <script path>
// the path one argument as it is, never quoted. That copy runs the script's allowed lines,
// creates NomeDoResultado(script) for the user ("OK" or "ERRO", then each failed line's
// output) and exits with one of the codes below; any other argv runs nothing. Already
// root, the program runs the script in its own process instead.

// Exit codes of the elevated copy, all in one place. Only 8 bits of an exit status reach
// the waiting process, and pkexec itself answers 126 (prompt dismissed) and 127 (not
// authorised, or pkexec failed); 128 + n means "killed by signal n". So the copy's own
// codes stay within 0..CodigoProprioMaximo and anything else it would return becomes
// CodigoFalha.
inline constexpr int CodigoSucesso = 0;         // every required line succeeded
inline constexpr int CodigoRoteiroAusente = 2;  // no script at the path
inline constexpr int CodigoSemElevacao = 5;     // the copy is not root
inline constexpr int CodigoFalha = 31;          // a required line failed, or argv or script refused
inline constexpr int CodigoSemTratador = 70;    // no handler installed (EX_SOFTWARE)
inline constexpr int CodigoAbortado = 75;       // the handler aborted; nothing was done (EX_TEMPFAIL)
inline constexpr int CodigoPkexecDispensado = 126;
inline constexpr int CodigoPkexecNegado = 127;
inline constexpr int CodigoProprioMaximo = 125;
// Never an exit status: what the runner reports for a command that outlived its time.
inline constexpr int CodigoAindaRodando = 259;

/// Marks the elevated copy's command line, written after "/" (or "-"), any letter case.
inline constexpr const char* ElevationSwitch = "{6D1F2A4C-93B7-4E58-A0C2-7F3E91B5D846}";

/// Neither a script nor a result file is read beyond this many bytes.
inline constexpr qint64 TamanhoMaximoRoteiro = 64 * 1024;

/// The user's private folder for scripts: $XDG_RUNTIME_DIR/talvane, else the user's
/// cache folder joined with "talvane"; created with mode 0700 and owned by this user.
/// Empty when no such folder can be had.
QString PastaDeTrabalho();
/// The result file of the script at ARoteiro.
QString NomeDoResultado(const QString& ARoteiro);

/// @brief The script as the elevated copy opens it. Its folder must belong to the user who
/// asked for the change (pkexec's PKEXEC_UID, else the real user) and be writable by nobody
/// else; the script must be a regular file, not a link, owned by that user or root. The
/// folder stays open from reading the script to writing the result, so swapping folders or
/// planting links in between changes nothing.
class TRoteiroSeguro
{
public:
    enum TEstado
    {
        erLido,
        erAusente,
        erRecusado
    };

    explicit TRoteiroSeguro(const QString& ACaminho);
    ~TRoteiroSeguro();
    TRoteiroSeguro(const TRoteiroSeguro&) = delete;
    TRoteiroSeguro& operator=(const TRoteiroSeguro&) = delete;

    TEstado Estado() const { return FEstado; }
    /// The script's lines, byte-order mark and line ends removed.
    const QStringList& Linhas() const { return FLinhas; }
    /// Creates the result file (never over an existing one) and hands it to the user.
    bool EscreverResultado(const QStringList& ALinhas);

private:
    int FPasta = -1;
    unsigned FUsuario = 0;
    unsigned FGrupo = 0;
    QString FNome;
    TEstado FEstado = erRecusado;
    QStringList FLinhas;
};
