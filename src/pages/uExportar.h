#pragma once

#include <QString>
#include <QStringList>

#include "app/uRelatorio.h"

class QWidget;

/// Asks where to save a report and in which format (HTML or text), writes it and offers to
/// open it with the desktop's default program. ANomeSugerido has no extension. A file that
/// cannot be written is reported with the system's reason and leaves nothing half-written.
/// True when a file was written.
bool ExportarRelatorio(QWidget* ADono, const QString& ANomeSugerido, const QString& ATitulo, const QString& AGrafico,
                       const TLinhasRelatorio& ALinhas, const QStringList& AColunas, const TParesRelatorio& APares);

/// The second half of ExportarRelatorio, once a name was chosen: writes the report to
/// AEscolhido (with the extension rules of NomeDoRelatorio) and offers to open it.
bool SalvarRelatorioEscolhido(const QString& AEscolhido, bool AFiltroTexto, const QString& ATitulo,
                              const QString& AGrafico, const TLinhasRelatorio& ALinhas, const QStringList& AColunas,
                              const TParesRelatorio& APares);
