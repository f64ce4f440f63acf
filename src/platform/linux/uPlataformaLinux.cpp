#include "platform/linux/uPlataformaLinux.h"

#include "platform/linux/uAgenteLinux.h"
#include "platform/linux/uElevacaoLinux.h"
#include "platform/linux/uExecutorLinux.h"
#include "platform/linux/uInventarioLinux.h"
#include "platform/linux/uRetornoLinux.h"
#include "platform/linux/uSondasLinux.h"

std::shared_ptr<IInventarioAdaptadores> NovoInventarioLinux()
{
    return std::make_shared<TInventarioLinux>();
}

std::shared_ptr<ISondas> NovasSondasLinux()
{
    return std::make_shared<TSondasLinux>();
}

TSistema NovoSistemaLinux()
{
    TSistema sistema;
    sistema.Inventario = NovoInventarioLinux();
    sistema.Sondas = NovasSondasLinux();
    sistema.Elevacao = std::make_shared<TElevacaoLinux>();
    sistema.DescricaoRede = std::make_shared<TDescricaoRedeLinux>();
    sistema.Agente = std::make_shared<TAgenteLinux>();
    // Run as root, the program applies a change itself.
    sistema.Executor = std::make_shared<TExecutorLinux>();
    return sistema;
}

TSistema SistemaElevadoLinux()
{
    TSistema sistema;
    // The copy runs lines only for adapters the inventory lists.
    sistema.Inventario = NovoInventarioLinux();
    sistema.Elevacao = std::make_shared<TElevacaoLinux>();
    // Tells which NetworkManager connection belongs to a listed adapter, asked only for a
    // line that names one.
    sistema.DescricaoRede = std::make_shared<TDescricaoRedeLinux>();
    // Reaches NetworkManager only when a change with a way back is run.
    sistema.PontoDeRetorno = std::make_shared<TPontoDeRetornoLinux>();
    sistema.Executor = std::make_shared<TExecutorLinux>();
    return sistema;
}
