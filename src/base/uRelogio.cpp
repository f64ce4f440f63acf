/*
 * Provides the system clock behind IRelogio and hands out whichever clock is current. A clock
 * installed through TServico<IRelogio> wins; otherwise one shared system clock is used.
 */
#include "base/uRelogio.h"

#include <chrono>
#include <thread>

#include "base/uServico.h"

namespace
{

class TRelogioDoSistema final : public IRelogio
{
public:
    int64_t Monotonico() const override
    {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }

    QDateTime Agora() const override { return QDateTime::currentDateTime(); }

    void Dormir(int AMs) override { std::this_thread::sleep_for(std::chrono::milliseconds(AMs)); }
};

} // namespace

std::shared_ptr<IRelogio> Relogio()
{
    // Created once, on the first call, and kept for the life of the process.
    static const auto DoSistema = std::make_shared<TRelogioDoSistema>();
    auto instalado = TServico<IRelogio>::Atual();
    return instalado ? instalado : DoSistema;
}
