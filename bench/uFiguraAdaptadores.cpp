#include "app/uSistema.h"
#include "uFiguras.h"

#include <ifaddrs.h>

#include <vector>

#include "network/uRede.h"
#include "platform/linux/uPlataformaLinux.h"
#include "platform/linux/uSocketsLinux.h"
#include "uMedicao.h"

namespace
{
constexpr int Aquecimento = 20;
constexpr int Amostras = 500;

// The plainest way to ask the kernel about the interfaces: what an enumeration costs at least.
double MedirGetifaddrs()
{
    const double inicio = RelogioMs();
    ifaddrs* lista = nullptr;
    if (::getifaddrs(&lista) == 0)
        ::freeifaddrs(lista);
    return RelogioMs() - inicio;
}

double MedirListar(size_t& AQuantos)
{
    const double inicio = RelogioMs();
    AQuantos = ListarAdaptadores().size();
    return RelogioMs() - inicio;
}
} // namespace

int MedirAdaptadores()
{
    InstalarSistema(NovoSistemaLinux());
    size_t quantos = 0;
    // The first reads fill the inventory's caches (interface profiles, file watches).
    for (int i = 0; i < Aquecimento; ++i)
        MedirListar(quantos);
    if (quantos == 0)
    {
        Avisar(QStringLiteral("ListarAdaptadores não achou adaptador nenhum"));
        return 1;
    }
    std::vector<double> listar;
    std::vector<double> referencia;
    // Interleaved, so that both see the same state of the machine.
    for (int i = 0; i < Amostras; ++i)
    {
        listar.push_back(MedirListar(quantos));
        referencia.push_back(MedirGetifaddrs());
    }
    const double mediana = Mediana(listar);
    const double ancora = Mediana(referencia);
    ImprimirFigura(QStringLiteral("listar-adaptadores"), Medida(mediana, QStringLiteral("ms"), 3), mediana / ancora,
                   QLatin1String("getifaddrs ") + Medida(ancora, QStringLiteral("ms"), 3));
    return 0;
}
