#pragma once

#include <optional>

#include <QString>
#include <QStringList>

#include "network/uComandos.h"
#include "network/uRede.h"

// The command lines that change an adapter through Windows' netsh, and the allow-list of
// their shapes. A line names the adapter by its interface index ("name=<index>", which
// netsh takes as well as a name): a friendly name is the user's free text and would have to
// be quoted. Words are split at single spaces; each must be one literal of its shape or a
// fixed keyword followed by "=" and a value that is checked again.

/// The netsh lines for ANova, in the order and with the optional marks MontarComandos
/// promises; ASistema.Interface holds the adapter's interface index.
QStringList MontarComandosNetsh(const TSistemaRede& ASistema, const TConfigIP& ANova, bool AApenasDns);

/// The words of ALinha, "netsh" first, when it has one of the netsh shapes with every
/// argument valid; AInterface, when given, receives the interface index the line names.
std::optional<QStringList> InterpretarComandoNetsh(const QString& ALinha, QString* AInterface = nullptr);

/// An interface index as the lines write it: decimal, no leading zero, 1 to 4294967295.
bool IndiceInterfaceValido(const QString& ATexto);
