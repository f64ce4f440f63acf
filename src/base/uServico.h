#pragma once

#include <memory>
#include <mutex>

/// @brief The one installed implementation of the system interface I: the platform's at
/// start-up (InstalarSistema), fakes in tests. Readers get a shared copy, so installing
/// another while a worker still uses the old one frees nothing under it.
template <typename I>
class TServico
{
public:
    /// The installed implementation; nullptr when none is.
    static std::shared_ptr<I> Atual()
    {
        std::lock_guard trava(Trava());
        return Instalado();
    }

    static void Instalar(std::shared_ptr<I> AServico)
    {
        std::lock_guard trava(Trava());
        Instalado() = std::move(AServico);
    }

private:
    static std::mutex& Trava()
    {
        static std::mutex trava;
        return trava;
    }

    static std::shared_ptr<I>& Instalado()
    {
        static std::shared_ptr<I> instalado;
        return instalado;
    }
};
