#pragma once

#include "pages/uPagina.h"

/// @brief The configure-IP page: how the selected adapter gets its address and DNS servers.
class TPaginaConfigIP : public TPagina
{
    Q_OBJECT

public:
    using TPagina::TPagina;

    void AoMudarAdaptador() override;

protected:
    void Construir() override;

private:
    void AtualizarDescricao();
};
