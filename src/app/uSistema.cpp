/*
 * Installs each member of a TSistema as the active implementation of its interface, through one
 * TServico per interface, in a single call.
 */
#include "app/uSistema.h"

#include "base/uServico.h"

void InstalarSistema(const TSistema& ASistema)
{
    TServico<IInventarioAdaptadores>::Instalar(ASistema.Inventario);
    TServico<ISondas>::Instalar(ASistema.Sondas);
    TServico<IElevacao>::Instalar(ASistema.Elevacao);
    TServico<IDescricaoRede>::Instalar(ASistema.DescricaoRede);
    TServico<IAgenteAutenticacao>::Instalar(ASistema.Agente);
    TServico<IFonteTema>::Instalar(ASistema.FonteTema);
    TServico<IRelogio>::Instalar(ASistema.Relogio);
    TServico<IExecutorComandos>::Instalar(ASistema.Executor);
    TServico<IPontoDeRetorno>::Instalar(ASistema.PontoDeRetorno);
}
