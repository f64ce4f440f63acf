#pragma once

#include <QString>

#include "app/uContexto.h"
#include "network/uRede.h"

class QWidget;
class TPagina;

/// @brief The pages and dialogs the main window opens. They sit above the windows' layer,
/// so the program hands them in (TTelasDoPrograma) and tests hand in their own.
class ITelas
{
public:
    virtual ~ITelas() = default;
    /// The page of APagina for the context; the main window mounts and owns it.
    virtual TPagina* NovaPagina(TPaginaId APagina, TContexto& AContexto) = 0;
    /// Runs the apply wizard for AAdaptador over APai; true when the change was applied.
    virtual bool AbrirAssistente(QWidget* APai, TContexto& AContexto, const TAdaptador& AAdaptador,
                                 const TConfigIP& ANova, const QString& ANomePerfil, bool AApenasDns) = 0;
    /// Runs the free-address finder for AAdaptador; the chosen address, empty when none.
    virtual QString EscolherEndereco(QWidget* APai, const TAdaptador* AAdaptador) = 0;
};
