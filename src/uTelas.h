#pragma once

#include "shell/uTelas.h"

/// @brief The program's own pages and dialogs, as the main window opens them.
class TTelasDoPrograma : public ITelas
{
public:
    TPagina* NovaPagina(TPaginaId APagina, TContexto& AContexto) override;
    bool AbrirAssistente(QWidget* APai, TContexto& AContexto, const TAdaptador& AAdaptador, const TConfigIP& ANova,
                         const QString& ANomePerfil, bool AApenasDns) override;
    QString EscolherEndereco(QWidget* APai, const TAdaptador* AAdaptador) override;
};
