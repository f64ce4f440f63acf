#include "probes/uMyIP.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "network/uRede.h"
#include "probes/uEnderecos.h"
#include "probes/uHttp.h"

namespace
{
constexpr int TempoConexao = 60000;
constexpr int TempoResposta = 60000;
// The answer is a few hundred bytes; anything much larger is not the service.
constexpr int64_t LimiteCorpo = 64 * 1024;

// The texts go straight to labels: control characters, line breaks and separators and
// bidirectional overrides are dropped.
QString Texto(const QJsonObject& AObjeto, const char* AChave)
{
    return SemCaracteresPerigosos(AObjeto.value(QLatin1String(AChave)).toString());
}
} // namespace

bool TMyIP::GetInfo(TIPInfo& info)
{
    info = TIPInfo();
    TClienteHttp cliente(TempoConexao, TempoResposta);
    cliente.DefinirLimiteCorpo(LimiteCorpo);
    cliente.DefinirTempoTotal(TempoConexao + TempoResposta);
    const TRespostaHttp resposta = cliente.Obter(QString::fromLatin1(EnderecoGeolocalizacao));
    if (!resposta.Respondeu)
        return false;
    return LerResposta(resposta.Corpo, info);
}

bool TMyIP::LerResposta(const QByteArray& ACorpo, TIPInfo& info)
{
    info = TIPInfo();
    const QJsonDocument documento = QJsonDocument::fromJson(ACorpo);
    if (!documento.isObject())
        return false;
    const QJsonObject objeto = documento.object();
    // Kept as sent: cleaning it first could turn a mangled status into "success".
    info.status = objeto.value(QLatin1String("status")).toString();
    info.aAs = Texto(objeto, "as");
    info.city = Texto(objeto, "city");
    info.country = Texto(objeto, "country");
    // The service itself sends "countryCode"; the older spelling wins when both are there.
    info.countyCode = objeto.contains(QLatin1String("countyCode")) ? Texto(objeto, "countyCode")
                                                                     : Texto(objeto, "countryCode");
    info.Isp = Texto(objeto, "isp");
    info.lat = objeto.value(QLatin1String("lat")).toDouble();
    info.lon = objeto.value(QLatin1String("lon")).toDouble();
    info.org = Texto(objeto, "org");
    info.IPAddress = Texto(objeto, "query");
    info.region = Texto(objeto, "region");
    info.regionName = Texto(objeto, "regionName");
    info.timezone = Texto(objeto, "timezone");
    info.zip = Texto(objeto, "zip");
    return info.status == QLatin1String("success");
}
