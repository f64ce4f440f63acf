#pragma once

#include <memory>
#include <optional>
#include <utility>

#include <QString>
#include <QStringList>

#include "base/uServico.h"
#include "network/uRede.h"

// Adapters for the shell's widget tests: no system is asked.

/// @brief An adapter inventory that reports the list it is given; the route to the
/// internet goes through the adapter named in Rota.
class TInventarioFalso : public IInventarioAdaptadores
{
public:
    TListaAdaptadores Lista;
    QString Rota;

    TListaAdaptadores Ler() override { return Lista; }

    std::optional<uint32_t> InterfaceDaRota(const QString& ADestino) override
    {
        Q_UNUSED(ADestino);
        for (const TAdaptador& adaptador : Lista)
            if (adaptador.Nome == Rota)
                return adaptador.IfIndex;
        return std::nullopt;
    }

    TEstatisticasPlaca Estatisticas(uint32_t AIfIndex) override
    {
        Q_UNUSED(AIfIndex);
        return {};
    }
};

/// Installs a fresh fake inventory for one test and removes it after.
class TInventarioInstalado
{
public:
    TInventarioInstalado()
        : FInventario(std::make_shared<TInventarioFalso>())
    {
        TServico<IInventarioAdaptadores>::Instalar(FInventario);
    }
    ~TInventarioInstalado() { TServico<IInventarioAdaptadores>::Instalar(nullptr); }

    TInventarioFalso* operator->() { return FInventario.get(); }

private:
    std::shared_ptr<TInventarioFalso> FInventario;
};

/// A connected adapter with an address from the router (AIP empty: no address).
inline TAdaptador AdaptadorFalso(const QString& ANome, uint32_t AIndice, const QString& AIP,
                                 bool AConectado = true, bool ADhcp = true)
{
    TAdaptador adaptador;
    adaptador.Nome = ANome;
    adaptador.Descricao = ANome + QStringLiteral(" controller");
    adaptador.IfIndex = AIndice;
    adaptador.Tipo = TipoEthernet;
    adaptador.Conectado = AConectado;
    adaptador.DhcpHabilitado = ADhcp;
    if (!AIP.isEmpty())
    {
        adaptador.IPs = {AIP};
        adaptador.Prefixo = 24;
        adaptador.Gateway = AIP.section(u'.', 0, 2) + QStringLiteral(".1");
        adaptador.Dns = {adaptador.Gateway};
    }
    return adaptador;
}
