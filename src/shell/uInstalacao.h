#pragma once

#include <QList>
#include <QString>
#include <QStringList>

/// A language the selector offers: its display name and its file (empty for Portuguese).
struct TIdiomaDisponivel
{
    QString Nome;
    QString Arquivo;
    /// Why the file does not load; empty when it does.
    QString Erro;
};

/// The folders searched for language files when the program is given none: PastasDeIdiomas
/// for its own folder and the system's data folders.
QStringList PastasIdiomasPadrao();

/// The language files in APastas, the first of each file name only, sorted by display name.
/// A file that does not load is listed under its file name: choosing it explains what is
/// wrong with it.
QList<TIdiomaDisponivel> IdiomasDisponiveis(const QStringList& APastas);

/// What this copy of the program finds besides its binary: each language in APastas, the
/// built-in fonts and the sizes of its icon, one line each ("idioma <name> <file>",
/// "fonte <family>", "icone <sides>"), and a "falta ..." line for each thing missing or
/// broken. ACompleta is false when there is any.
QString VerificarInstalacao(const QStringList& APastas, bool& ACompleta);
