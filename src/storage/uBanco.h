#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// The database file: where it lives and how its date-time texts read.

/// File name of the database, in the data folder or, failing that, beside the executable.
inline constexpr char NomeDoBanco[] = "db.sdb";

/// The database path for this user: "Talvane/db.sdb" under the user's data folder
/// (~/.local/share on Linux), bringing over a copy left beside the executable by an older
/// version when the target does not exist yet.
QString CaminhoDoBanco();

/// The same choice on given folders. APastaDados is created with its parents; when that is
/// impossible (or APastaDados is empty) the path is NomeDoBanco in APastaReserva. When the
/// target is missing, the first of ACandidatos that exists is copied there without
/// overwriting; a failed copy is ignored and candidates are never removed.
QString CaminhoDoBanco(const QString& APastaDados, const QStringList& ACandidatos,
                       const QString& APastaReserva);

/// ADataHora as stored ("yyyy-MM-dd HH:mm:ss", local time, sorts like time); empty when
/// ADataHora is invalid.
QString TextoDataHora(const QDateTime& ADataHora);

/// A stored date-time text in local time; invalid (null) when the text is empty or unparsable.
QDateTime LerDataHora(const QString& ATexto);
