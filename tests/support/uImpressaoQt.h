#pragma once

#include <ostream>

#include <QString>

// Failure messages show texts as text instead of raw bytes.
inline void PrintTo(const QString& ATexto, std::ostream* ASaida)
{
    *ASaida << '"' << ATexto.toStdString() << '"';
}
