#pragma once

#include "shell/uPagina.h"

/// @brief The diagnostics page: where the connection stops when the internet does not work.
class TPaginaDiagnostico : public TPagina
{
    Q_OBJECT

public:
    using TPagina::TPagina;

protected:
    void Construir() override;
};
