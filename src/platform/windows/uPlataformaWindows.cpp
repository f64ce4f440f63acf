#include "platform/windows/uPlataformaWindows.h"

#include "platform/windows/uInventarioWindows.h"
#include "platform/windows/uSondasWindows.h"

TSistema NovoSistemaWindows()
{
    TSistema sistema;
    sistema.Inventario = std::make_shared<TInventarioWindows>();
    sistema.Sondas = std::make_shared<TSondasWindows>();
    return sistema;
}

TSistema SistemaElevadoWindows()
{
    TSistema sistema;
    // The copy runs lines only for adapters the inventory lists.
    sistema.Inventario = std::make_shared<TInventarioWindows>();
    return sistema;
}
