#include "platform/windows/uPlataformaWindows.h"

TSistema NovoSistemaWindows()
{
    TSistema sistema;
    return sistema;
}

TSistema SistemaElevadoWindows()
{
    TSistema sistema;
    return sistema;
}
