#pragma once

#include "pages/uPagina.h"

/// @brief The overview page: how the connection is now and what can be done.
class TPaginaInicio : public TPagina
{
    Q_OBJECT

public:
    using TPagina::TPagina;

protected:
    void Construir() override;
};
