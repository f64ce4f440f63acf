/*
 * Checks how TMyIP::LerResposta turns a JSON body from an IP lookup service into a TIPInfo. It
 * returns true only when the top-level status is exactly "success". String and number fields are
 * copied by key, and fields that are absent or have the wrong type stay empty or zero. Bodies that
 * cannot be read as a JSON object return false and leave info cleared. Text values lose control,
 * separator and bidirectional characters.
 */
#include <gtest/gtest.h>

#include <QByteArray>

#include "probes/uMyIP.h"

TEST(TMyIP, RespostaDeSucessoPreencheTudo)
{
    // The body has both "countryCode" and "countyCode". The expected countyCode of "SP" shows that
    // the "countyCode" key wins when both keys are present.
    const QByteArray corpo = R"({"status":"success","country":"Brasil","countryCode":"BR","countyCode":"SP",
        "region":"SP","regionName":"São Paulo","city":"Campinas","zip":"13000","lat":-22.9,"lon":-47.06,
        "timezone":"America/Sao_Paulo","isp":"Provedor Exemplo","org":"Exemplo Org","as":"AS64500 Exemplo",
        "query":"203.0.113.9"})";
    TIPInfo info;
    EXPECT_TRUE(TMyIP::LerResposta(corpo, info));
    EXPECT_EQ(info.status, "success");
    EXPECT_EQ(info.country, "Brasil");
    EXPECT_EQ(info.countyCode, "SP"); // the key is matched letter for letter
    EXPECT_EQ(info.region, "SP");
    EXPECT_EQ(info.regionName, "São Paulo");
    EXPECT_EQ(info.city, "Campinas");
    EXPECT_EQ(info.zip, "13000");
    EXPECT_DOUBLE_EQ(info.lat, -22.9);
    EXPECT_DOUBLE_EQ(info.lon, -47.06);
    EXPECT_EQ(info.timezone, "America/Sao_Paulo");
    EXPECT_EQ(info.Isp, "Provedor Exemplo");
    EXPECT_EQ(info.org, "Exemplo Org");
    EXPECT_EQ(info.aAs, "AS64500 Exemplo");
    EXPECT_EQ(info.IPAddress, "203.0.113.9");
}

TEST(TMyIP, FalhaDoServicoMantemOQueVeio)
{
    TIPInfo info;
    // A "fail" status returns false, but the fields it carried are still stored, so a caller can
    // still read the queried address.
    EXPECT_FALSE(TMyIP::LerResposta(R"({"status":"fail","message":"reserved range","query":"10.0.0.1"})", info));
    EXPECT_EQ(info.status, "fail");
    EXPECT_EQ(info.IPAddress, "10.0.0.1");
}

TEST(TMyIP, OrdemLivreChavesExtrasEAusentes)
{
    TIPInfo info;
    // Key order does not matter. The "status":"fail" nested inside "extra" is not taken as the
    // top-level status.
    EXPECT_TRUE(TMyIP::LerResposta(R"({"query":"198.51.100.1","extra":[1,2,{"status":"fail"}],"status":"success",
        "countryCode":"BR","city":"Recife"})", info));
    EXPECT_EQ(info.city, "Recife");
    EXPECT_TRUE(info.Isp.isEmpty());
    EXPECT_EQ(info.countyCode, "BR") << "the service's own key fills the country code";
    EXPECT_DOUBLE_EQ(info.lat, 0);
}

// Whatever the other end sends, the lookup fails (or ignores the odd value) and never throws.
TEST(TMyIP, RespostasHostisFalhamLimpo)
{
    // The brackets are 200000 levels deep. Both this body alone and this body after a valid object
    // must give false without throwing.
    const QByteArray aninhado = QByteArray(200000, '[') + QByteArray(200000, ']');
    // Covers an empty body, an HTML page, JSON that is not an object, a truncated object and a
    // status nested one level down. It also covers a status that is a number, an array or in the
    // wrong case, and a status with an embedded NUL (the explicit length 21 keeps the NUL).
    const QByteArray corpos[] = {
        "",
        "<html><body>Entre na rede</body></html>",
        "null",
        R"("success")",
        R"([{"status":"success"}])",
        R"({"status":"success")",
        R"({"dados":{"status":"success"}})",
        R"({"status":1})",
        R"({"status":["success"]})",
        R"({"status":"Success"})",
        QByteArray("{\"status\":\"succ\0ess\"}", 21),
        aninhado,
        "{\"status\":\"success\"}" + aninhado,
    };
    for (const QByteArray& corpo : corpos)
    {
        TIPInfo info;
        // City is filled before the call, so the test proves that a failed read resets info
        // instead of keeping stale values.
        info.city = QStringLiteral("anterior");
        EXPECT_FALSE(TMyIP::LerResposta(corpo, info)) << corpo.left(60).toStdString();
        EXPECT_TRUE(info.city.isEmpty());
    }
}

TEST(TMyIP, TiposErradosFicamVazios)
{
    TIPInfo info;
    // Covers lat as a string, lon as null, city as an object, isp as a number and query as an
    // array. Each must be ignored while status still succeeds.
    EXPECT_TRUE(TMyIP::LerResposta(R"({"status":"success","lat":"-22.9","lon":null,"city":{"nome":"X"},
        "isp":42,"query":["203.0.113.9"]})", info));
    EXPECT_DOUBLE_EQ(info.lat, 0);
    EXPECT_DOUBLE_EQ(info.lon, 0);
    EXPECT_TRUE(info.city.isEmpty());
    EXPECT_TRUE(info.Isp.isEmpty());
    EXPECT_TRUE(info.IPAddress.isEmpty());
}

TEST(TMyIP, TextosSemCaracteresDeControle)
{
    TIPInfo info;
    EXPECT_TRUE(TMyIP::LerResposta(R"({"status":"success","city":"São\r\nPaulo\u0007","isp":"A\u0000B"})", info));
    EXPECT_EQ(info.city, "SãoPaulo");
    EXPECT_EQ(info.Isp, "AB");

    // Separators and bidirectional controls would break or turn the label around.
    EXPECT_TRUE(TMyIP::LerResposta(
        R"({"status":"success","isp":"Rede\u2028\u2029Boa","org":"\u202Egpj.exe\u202C","city":"\u2066X\u2069"})", info));
    EXPECT_EQ(info.Isp, "RedeBoa");
    EXPECT_EQ(info.org, "gpj.exe");
    EXPECT_EQ(info.city, "X");
}
