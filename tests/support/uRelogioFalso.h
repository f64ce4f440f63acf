#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include <QDateTime>

#include "base/uRelogio.h"
#include "base/uServico.h"

/// @brief A clock that moves only when the test moves it or the code under test sleeps.
/// AoDormir runs after each sleep (from the sleeping thread) with the number of sleeps so far.
class TRelogioFalso : public IRelogio
{
public:
    std::atomic<int64_t> Ms{1'000'000};
    QDateTime Data = QDateTime(QDate(2026, 1, 5), QTime(9, 0));
    int Dormidas = 0;
    std::function<void(int ADormidas)> AoDormir;

    int64_t Monotonico() const override { return Ms; }
    QDateTime Agora() const override { return Data; }
    void Dormir(int AMs) override
    {
        Ms += AMs;
        Data = Data.addMSecs(AMs);
        ++Dormidas;
        if (AoDormir)
            AoDormir(Dormidas);
    }
};

/// @brief Installs a TRelogioFalso as the program's clock for the life of the object.
class TRelogioInstalado
{
public:
    TRelogioInstalado() { TServico<IRelogio>::Instalar(Relogio); }
    ~TRelogioInstalado() { TServico<IRelogio>::Instalar(nullptr); }
    TRelogioInstalado(const TRelogioInstalado&) = delete;
    TRelogioInstalado& operator=(const TRelogioInstalado&) = delete;

    const std::shared_ptr<TRelogioFalso> Relogio = std::make_shared<TRelogioFalso>();
};
