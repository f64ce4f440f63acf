#pragma once

#include <QString>

#include "app/uModoElevado.h"

/// @brief NetworkManager's checkpoints: a snapshot of one device that NetworkManager rolls
/// back by itself once its time runs out. Asked over the system bus only when called, and
/// only of a NetworkManager already running that manages the device; root passes the
/// checkpoint permission (org.freedesktop.NetworkManager.checkpoint-rollback) without polkit.
class TPontoDeRetornoLinux final : public IPontoDeRetorno
{
public:
    QString Criar(const QString& AInterface, int ASegundos) override;
    bool Restaurar(const QString& APonto) override;
    void Descartar(const QString& APonto) override;
};
