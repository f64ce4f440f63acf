/*
 * Supplies the main window with the program's real screens: NovaPagina creates a new page object
 * for a page id, each built on the caller's context, while the two other methods hand straight
 * over to the apply wizard and the address finder.
 */
#include "uTelas.h"

#include "dialogs/UAplicar.h"
#include "dialogs/USugerirIP.h"
#include "pages/uPaginaConfigIP.h"
#include "pages/uPaginaDiagnostico.h"
#include "pages/uPaginaDns.h"
#include "pages/uPaginaInicio.h"
#include "pages/uPaginaPerfis.h"

TPagina* TTelasDoPrograma::NovaPagina(TPaginaId APagina, TContexto& AContexto)
{
    switch (APagina)
    {
    case pgInicio:
        return new TPaginaInicio(AContexto);
    case pgConfigIP:
        return new TPaginaConfigIP(AContexto);
    case pgPerfis:
        return new TPaginaPerfis(AContexto);
    case pgDns:
        return new TPaginaDns(AContexto);
    // pgDiagnostico, and any id no case lists, falls through to the diagnostics page, so a page is
    // always returned.
    case pgDiagnostico:
        break;
    }
    return new TPaginaDiagnostico(AContexto);
}

bool TTelasDoPrograma::AbrirAssistente(QWidget* APai, TContexto& AContexto, const TAdaptador& AAdaptador,
                                       const TConfigIP& ANova, const QString& ANomePerfil, bool AApenasDns)
{
    return TFAplicar::Executar(APai, AContexto, AAdaptador, ANova, ANomePerfil, AApenasDns);
}

QString TTelasDoPrograma::EscolherEndereco(QWidget* APai, const TAdaptador* AAdaptador)
{
    return TFSugerirIP::Escolher(APai, AAdaptador);
}
