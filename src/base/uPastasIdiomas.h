#pragma once

#include <QString>
#include <QStringList>

/// The folders searched for language files, first match of a file name wins: beside the
/// program ("LANGS", also the build tree's copy), the share folder of the prefix the program
/// is installed under ("../share/talvane/LANGS"), then "talvane/LANGS" in each of
/// APastasDeDados (the system's data folders, in their order). Each folder once, cleaned.
QStringList PastasDeIdiomas(const QString& APastaDoPrograma, const QStringList& APastasDeDados);
