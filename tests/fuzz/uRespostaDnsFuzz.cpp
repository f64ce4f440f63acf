#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QByteArray>

#include "probes/uNetTools.h"

// A datagram from whoever sends to the query's port: the first two bytes of the input are
// the identifier the query used, the rest is the datagram. Only a reply to that query (the
// response bit set) counts, and its response code alone decides between accepted and refused.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ATamanho)
{
    if (ATamanho < 2)
        return 0;
    const uint16_t identificador = static_cast<uint16_t>((AData[0] << 8) | AData[1]);
    const QByteArray datagrama(reinterpret_cast<const char*>(AData + 2), static_cast<qsizetype>(ATamanho - 2));
    const TRespostaDns resposta = AvaliarRespostaDns(datagrama, identificador);

    const auto byte = [&](int AIndice) { return static_cast<uint8_t>(datagrama.at(AIndice)); };
    const bool ehResposta = datagrama.size() >= 12 && ((byte(0) << 8) | byte(1)) == identificador && (byte(2) & 0x80) != 0;
    if (!ehResposta)
    {
        if (resposta != rdIgnorar)
            std::abort();
        return 0;
    }
    const int codigo = byte(3) & 0x0F;
    if (resposta != (codigo == 0 || codigo == 3 ? rdAceita : rdRecusada))
        std::abort();
    return 0;
}
