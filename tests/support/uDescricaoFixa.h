#pragma once

#include <optional>
#include <utility>

#include "app/uElevacao.h"

/// @brief A system description that always gives the same answer.
class TDescricaoFixa : public IDescricaoRede
{
public:
    explicit TDescricaoFixa(TSistemaRede ASistema) : FSistema(std::move(ASistema)) {}
    std::optional<TSistemaRede> Descrever(const QString&) override { return FSistema; }

private:
    TSistemaRede FSistema;
};
