#pragma once

#include <QString>

#include "app/uElevacao.h"

// Elevation and the description of an adapter's system on Linux.

/// @brief Root is elevated; otherwise this program is started again through pkexec, which
/// asks the desktop's polkit agent for consent.
class TElevacaoLinux final : public IElevacao
{
public:
    bool ProcessoElevado() override;
    TLancamento Lancar(const QStringList& AArgumentos, const QByteArray& AEntrada) override;
};

/// @brief Finds the adapter's interface, whether NetworkManager manages it (and with which
/// connection), and which DHCP client and resolver the system has.
class TDescricaoRedeLinux final : public IDescricaoRede
{
public:
    std::optional<TSistemaRede> Descrever(const QString& ANome) override;
};

/// Whether pkexec, ending with ACodigo and printing ASaida, found no authentication agent to ask.
bool SemAgenteDeAutenticacao(int ACodigo, const QString& ASaida);

/// Why pkexec, ending with ACodigo and printing ASaida, could not ask for consent at all (no
/// polkit service, no authentication agent), in the user's words; empty when it could ask
/// or said something else.
QString SemComoPedirPermissao(int ACodigo, const QString& ASaida);
