#pragma once

#include "shell/uPagina.h"

/// @brief The DNS page: compares public DNS servers on this network and changes the adapter's.
class TPaginaDns : public TPagina
{
    Q_OBJECT

public:
    using TPagina::TPagina;

protected:
    void Construir() override;
};
