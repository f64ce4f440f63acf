#pragma once

#include <QString>
#include <QStringList>

#include "network/uComandos.h"

// How the elevated copy runs an allowed command on Linux: by absolute path from the system's
// own folders, without any shell; the resolver file and the DHCP clients are handled in the
// process itself.

/// Absolute path of the system program ANome from the fixed system folders (never PATH):
/// a regular, executable file owned by root and writable by nobody else; empty otherwise.
QString LocalizarPrograma(const QString& ANome);

/// The words of one allowed command run as IExecutorComandos promises: "@resolv.conf"
/// rewrites CaminhoResolvConf, "@parar-dhcp" stops the interface's DHCP clients
/// (platform/linux/uClientesDhcpLinux.h).
int ExecutarOculto(const QStringList& APalavras, int ALimiteMs, QString& ASaida);

/// Replaces the nameserver lines of the resolver file at ACaminho with AServidores,
/// keeping its other lines. The file must be a regular file (links are refused) and is
/// rewritten in place, so a bind-mounted file keeps working. Returns 0 or an errno value.
int ReescreverResolvConf(const QString& ACaminho, const QStringList& AServidores, QString& ASaida);

class TExecutorLinux : public IExecutorComandos
{
public:
    int Executar(const QStringList& APalavras, int ALimiteMs, QString& ASaida) override;
};
