#include "platform/linux/uPlataformaLinux.h"

#include "platform/linux/uInventarioLinux.h"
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
    return sistema;
}
