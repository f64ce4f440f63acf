#pragma once

#include <memory>

#include <gmock/gmock.h>

#include "base/uServico.h"
#include "probes/uNetTools.h"
#include "uImpressaoQt.h"

/// @brief A scriptable ISondas for the core's tests: nothing reaches the network.
class TSondasFalsas : public ISondas
{
public:
    MOCK_METHOD(TResultadoPing, EcoIPv4, (const QString& AIP, uint32_t ATempoLimite, uint8_t ATtl), (override));
    MOCK_METHOD(TResultadoPing, EcoIPv6, (const TEnderecoIP& AEndereco, uint32_t ATempoLimite, uint8_t ATtl),
                (override));
    MOCK_METHOD(TEnderecoIP, Resolver, (const QString& AHost, TFamiliaIP AFamilia), (override));
    MOCK_METHOD(QString, NomeDoEndereco, (const TEnderecoIP& AEndereco), (override));
    MOCK_METHOD(QString, ObterMAC, (const QString& AIP), (override));
    MOCK_METHOD(void, ObterMACs,
                (const QStringList& AIPs, (const std::function<void(const QString&, const QString&)>& AoResponder),
                 const std::function<bool()>& ACancelado),
                (override));
    MOCK_METHOD(TResultadoTempo, ConsultarDns, (const QString& AServidor, const QString& AHost, int ATempoLimite),
                (override));
    MOCK_METHOD(TResultadoTempo, ResolverNome, (const QString& AHost), (override));
    MOCK_METHOD(TResultadoTempo, TestarHttp, (), (override));
};

/// An echo reply from AEndereco with AStatus and ATempo.
inline TResultadoPing Eco(const QString& AEndereco, uint32_t ATempo, uint32_t AStatus = StatusSucesso)
{
    TResultadoPing eco;
    eco.Ok = AStatus == StatusSucesso;
    eco.TempoMs = ATempo;
    eco.Status = AStatus;
    eco.Endereco = AEndereco;
    return eco;
}

/// A resolved address as the platform would give it (only Texto and the sizes matter here).
inline TEnderecoIP Endereco(const QString& ATexto, bool AIPv6)
{
    TEnderecoIP endereco;
    endereco.Valido = true;
    endereco.IPv6 = AIPv6;
    endereco.Texto = ATexto;
    endereco.Tamanho = AIPv6 ? 28 : 16;
    return endereco;
}

/// Installs a fresh fake of kind T (NiceMock, StrictMock...) for one test and removes it after.
template <typename T>
class TSondasInstaladas
{
public:
    TSondasInstaladas()
        : FSondas(std::make_shared<T>())
    {
        TServico<ISondas>::Instalar(FSondas);
    }
    ~TSondasInstaladas() { TServico<ISondas>::Instalar(nullptr); }

    T& operator*() { return *FSondas; }
    T* operator->() { return FSondas.get(); }

private:
    std::shared_ptr<T> FSondas;
};
