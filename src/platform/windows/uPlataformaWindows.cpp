#include "platform/windows/uPlataformaWindows.h"

#include "platform/windows/uElevacaoWindows.h"
#include "platform/windows/uExecutorWindows.h"

TSistema NovoSistemaWindows()
{
    TSistema sistema;
    sistema.Elevacao = std::make_shared<TElevacaoWindows>();
    sistema.DescricaoRede = std::make_shared<TDescricaoRedeWindows>();
    // Run elevated, the program applies a change itself.
    sistema.Executor = std::make_shared<TExecutorWindows>();
    return sistema;
}

TSistema SistemaElevadoWindows()
{
    TSistema sistema;
    sistema.Elevacao = std::make_shared<TElevacaoWindows>();
    sistema.DescricaoRede = std::make_shared<TDescricaoRedeWindows>();
    // No snapshot of the system's: the copy puts the lines the program sent back itself.
    sistema.Executor = std::make_shared<TExecutorWindows>();
    return sistema;
}
