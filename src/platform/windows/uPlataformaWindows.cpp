#include "platform/windows/uPlataformaWindows.h"

#include "platform/windows/uElevacaoWindows.h"
#include "platform/windows/uExecutorWindows.h"
#include "platform/windows/uInventarioWindows.h"
#include "platform/windows/uSondasWindows.h"

TSistema NovoSistemaWindows()
{
    TSistema sistema;
    sistema.Inventario = std::make_shared<TInventarioWindows>();
    sistema.Sondas = std::make_shared<TSondasWindows>();
    sistema.Elevacao = std::make_shared<TElevacaoWindows>();
    sistema.DescricaoRede = std::make_shared<TDescricaoRedeWindows>();
    // Run elevated, the program applies a change itself.
    sistema.Executor = std::make_shared<TExecutorWindows>();
    return sistema;
}

TSistema SistemaElevadoWindows()
{
    TSistema sistema;
    // The copy runs lines only for adapters the inventory lists.
    sistema.Inventario = std::make_shared<TInventarioWindows>();
    sistema.Elevacao = std::make_shared<TElevacaoWindows>();
    sistema.DescricaoRede = std::make_shared<TDescricaoRedeWindows>();
    // No snapshot of the system's: the copy puts the lines the program sent back itself.
    sistema.Executor = std::make_shared<TExecutorWindows>();
    return sistema;
}
