#pragma once

#include <QString>
#include <QStringList>

#include "app/uElevacao.h"

// Elevation and the description of an adapter's system on Windows.

/// Written on the elevated copy's command line before the name of the pipe it talks over.
inline constexpr const char* ChaveCanal = "/canal";

/// @brief An elevated token is elevated; otherwise the program is started again through the
/// shell's "runas", which asks the user for consent. runas cannot hand the copy standard
/// handles, so the two talk over a named pipe this process creates (one instance, open to
/// this user and the Administrators group only) and names on the copy's command line after
/// ChaveCanal. A refused prompt reports CodigoElevacaoRecusada.
class TElevacaoWindows final : public IElevacao
{
public:
    /// AExecutavel is the program to start; empty for this program's own executable.
    explicit TElevacaoWindows(QString AExecutavel = {});

    bool ProcessoElevado() override;
    TLancamento Lancar(const QStringList& AArgumentos, const QByteArray& AEntrada) override;

private:
    QString FExecutavel;
};

/// @brief The adapter's interface index, by which netsh's lines name it, and whether it
/// takes its address from DHCP.
class TDescricaoRedeWindows final : public IDescricaoRede
{
public:
    std::optional<TSistemaRede> Descrever(const QString& ANome) override;
};

/// In the elevated copy, before HandleElevatedLaunch reads its standard handles: when
/// AArgumentos name a pipe after ChaveCanal, connects to it, checks that the pipe's server
/// is the process that started this one, and makes the pipe the standard input and output.
/// Returns AArgumentos without the switch and the name; when the pipe fails any of that,
/// they are returned whole, and the handler then refuses them.
QStringList UsarCanalDoPrograma(const QStringList& AArgumentos);
