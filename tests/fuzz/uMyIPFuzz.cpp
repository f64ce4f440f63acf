#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QByteArray>

#include "network/uRede.h"
#include "probes/uMyIP.h"

// The public-address service's answer: whatever it holds, the texts that reach labels carry
// no control character, separator or bidirectional override, and success means the status
// said so.
namespace
{
bool Limpo(const QString& ATexto)
{
    return std::none_of(ATexto.cbegin(), ATexto.cend(), CaractereInvisivelPerigoso);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ATamanho)
{
    TIPInfo info;
    const bool sucesso = TMyIP::LerResposta(QByteArray(reinterpret_cast<const char*>(AData), static_cast<qsizetype>(ATamanho)), info);
    if (sucesso != (info.status == QLatin1String("success")))
        std::abort();
    for (const QString* texto : {&info.aAs, &info.city, &info.country, &info.countyCode, &info.Isp, &info.org,
                                 &info.IPAddress, &info.region, &info.regionName, &info.timezone, &info.zip})
        if (!Limpo(*texto))
            std::abort();
    return 0;
}
