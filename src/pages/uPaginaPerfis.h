#pragma once

#include "shell/uPagina.h"

/// @brief The saved-profiles page: keep the configuration of each place and switch with one click.
class TPaginaPerfis : public TPagina
{
    Q_OBJECT

public:
    using TPagina::TPagina;

protected:
    void Construir() override;
};
