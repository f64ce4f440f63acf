#pragma once

#include <QString>
#include <QStringList>

#include "network/uComandos.h"

// How the elevated copy runs an allowed command on Windows: netsh from the system folder,
// started directly by its absolute path (no shell), hidden, its output read through a pipe.

/// @brief Owns one handle of the system and closes it when it goes; null and
/// INVALID_HANDLE_VALUE both mean none.
class TIdentificador
{
public:
    TIdentificador() = default;
    explicit TIdentificador(void* AValor) : FValor(AValor) {}
    TIdentificador(TIdentificador&& AOutro) noexcept;
    TIdentificador& operator=(TIdentificador&& AOutro) noexcept;
    TIdentificador(const TIdentificador&) = delete;
    TIdentificador& operator=(const TIdentificador&) = delete;
    ~TIdentificador() { Fechar(); }

    void* Valor() const { return FValor; }
    /// Where a system call writes a new handle; the one held before is closed.
    void** Receber();
    bool Valido() const;
    void Fechar();
    /// Gives the handle up without closing it, to whoever took it over.
    void Soltar() { FValor = nullptr; }

private:
    void* FValor = nullptr;
};

/// AArgumento written so that CommandLineToArgvW (and the C runtime) read it back as it is.
QString ArgumentoCitado(const QString& AArgumento);
/// The command line of the program at APrograma with AArgumentos, each quoted as it needs.
QString LinhaDeComando(const QString& APrograma, const QStringList& AArgumentos);

/// Runs the program at the absolute path ACaminho with AArgumentos: hidden, without any
/// shell, standard input from the null device, standard output and error merged into one
/// pipe, for at most ALimiteMs (then killed: CodigoAindaRodando). ASaida receives the output
/// decoded with the OEM code page (the console's, which command-line tools write in),
/// trimmed. Returns the program's exit code, or CodigoFalha with the system's reason in
/// ASaida when it could not start.
int ExecutarPrograma(const QString& ACaminho, const QStringList& AArgumentos, int ALimiteMs, QString& ASaida);

/// The words of one allowed command ("netsh" first, the only program) run as
/// IExecutorComandos promises, netsh taken from the system folder.
int ExecutarOculto(const QStringList& APalavras, int ALimiteMs, QString& ASaida);

class TExecutorWindows : public IExecutorComandos
{
public:
    int Executar(const QStringList& APalavras, int ALimiteMs, QString& ASaida) override;
};
