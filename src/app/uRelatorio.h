#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include <QString>
#include <QStringList>

// Reports the user keeps or sends: a title, key-value lines, an optional chart, a table and
// a footer naming the program and the time, as an HTML page or as plain text. Only the
// documents and the file live here; asking where to save belongs to the windows.

using TParesRelatorio = std::vector<std::pair<QString, QString>>;
using TLinhasRelatorio = std::vector<QStringList>;

/// "&", "<", ">" and the double quote as HTML entities; apostrophes stay.
QString EscaparHtml(const QString& ATexto);

/// The rate with one decimal in the user's locale, followed by " Mbps".
QString FormatarMbps(double AMbps);

/// The HTML page, lines ending in CR LF; every text but the chart (a ready SVG fragment,
/// may be empty) is escaped. A row may have fewer or more cells than there are columns.
QString GerarHtml(const QString& ATitulo, const TParesRelatorio& APares, const QStringList& AColunas,
                  const QString& AGrafico, const TLinhasRelatorio& ALinhas);

/// The plain-text report, lines ending in CR LF, values aligned after the longest key and
/// the table in columns as wide as their widest cell (extra cells dropped).
QString GerarTexto(const QString& ATitulo, const TParesRelatorio& APares, const QStringList& AColunas,
                   const TLinhasRelatorio& ALinhas);

/// The file name the save dialog's choice stands for: names ending in ".txt", ".html" or
/// ".htm" (any case) stay; any other gets ".txt" when the text filter was chosen, else
/// ".html".
QString NomeDoRelatorio(const QString& AEscolhido, bool AFiltroTexto);

/// Whether a report of that name is written as plain text (".txt", any case).
bool RelatorioEmTexto(const QString& ANome);

/// Writes ADocumento to ACaminho as UTF-8 with a byte-order mark, replacing the file only
/// once the whole document is on disk. Returns an empty text on success, else the
/// system's reason; a failed write leaves any former file as it was and no partial one.
QString GravarRelatorio(const QString& ACaminho, const QString& ADocumento);

/// The ping report's bar chart as one line of SVG: a bar 4 wide every 6 units per sample
/// (AMs, -1 for a lost echo); lost echoes fill the full 120 in the error background, answers
/// stand on the bottom scaled to the largest one (at least 50 ms), blue up to 30 ms and amber
/// above.
QString GraficoDoPing(const std::vector<int>& AMs);

/// ANumerador / ADenominador rounded to the nearest integer, halves to the even one
/// (ADenominador > 0, both not negative).
int64_t DividirArredondando(int64_t ANumerador, int64_t ADenominador);
