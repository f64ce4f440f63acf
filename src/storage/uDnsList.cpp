/*
 * Holds a fixed, built-in list of public DNS providers and looks one up by address. The
 * constructor fills the list once; no member shown changes it afterwards. PorIP searches it in
 * order and returns a pointer into that list.
 */
#include "storage/uDnsList.h"

#include <utility>

// Members are initialised in the order the struct declares them (Id, Ip1, Ip2, Name, …), not in
// parameter order, where the name comes second. Each text is moved in, so every argument is
// consumed.
TDns::TDns(int AId, QString AName, QString AIp1, QString AIp2, QString ADescription,
           QStringList ATags)
    : Id(AId)
    , Ip1(std::move(AIp1))
    , Ip2(std::move(AIp2))
    , Name(std::move(AName))
    , Description(std::move(ADescription))
    , Tags(std::move(ATags))
{
}

TDnsList::TDnsList()
{
    // Each entry's Id equals its position, 0 to 8. Each entry gives its primary address, then its
    // secondary, a description in Portuguese and one tag. The entry at position 5 has no tag.
    FList = {
        {0, QStringLiteral("CloudFlare"), QStringLiteral("1.1.1.1"), QStringLiteral("1.0.0.1"),
         QStringLiteral("Oferece navegação rápida e privacidade robusta, mas não possui recursos de "
                        "bloqueio de anúncios."),
         {QStringLiteral("Privacidade")}},
        {1, QStringLiteral("Google"), QStringLiteral("8.8.8.8"), QStringLiteral("8.8.4.4"),
         QStringLiteral("Melhora a velocidade, protege contra ameaças cibernéticas e suporta IPv6, "
                        "mas pode registrar alguns dados."),
         {QStringLiteral("Suporta IPv6")}},
        {2, QStringLiteral("OpenDNS"), QStringLiteral("208.67.222.222"), QStringLiteral("208.67.220.220"),
         QStringLiteral("Oferece filtragem de conteúdo e proteção contra phishing, mas a configuração "
                        "pode ser desafiadora."),
         {QStringLiteral("Filtro de conteúdo")}},
        {3, QStringLiteral("QUAD9"), QStringLiteral("9.9.9.9"), QStringLiteral("149.112.112.112"),
         QStringLiteral("Bloqueia o acesso a sites maliciosos com uma ampla rede de servidores, mas "
                        "coleta dados anonimizados para análise."),
         {QStringLiteral("Bloqueia sites perigosos")}},
        {4, QStringLiteral("DNS.Watch"), QStringLiteral("84.200.69.80"), QStringLiteral("84.200.70.40"),
         QStringLiteral("Fornece serviço DNS sem censura e sem registro através de servidores alemães "
                        "para acesso local rápido, mas não possui recursos internos de bloqueio de "
                        "malware ou anúncios."),
         {QStringLiteral("Sem registro")}},
        {5, QStringLiteral("Yandex DNS - Basic"), QStringLiteral("77.88.8.8"), QStringLiteral("77.88.8.1"),
         QStringLiteral("Básico — enfatiza a velocidade"), {}},
        {6, QStringLiteral("Yandex DNS - Security"), QStringLiteral("77.88.8.88"), QStringLiteral("77.88.8.2"),
         QStringLiteral("Seguro — oferece segurança aprimorada contra ameaças como vírus e ataques DDoS"),
         {QStringLiteral("Bloqueia sites perigosos")}},
        {7, QStringLiteral("Yandex DNS - Family"), QStringLiteral("77.88.8.7"), QStringLiteral("77.88.8.3"),
         QStringLiteral("Família — apresenta filtros de conteúdo rigorosos."),
         {QStringLiteral("Filtro para crianças")}},
        {8, QStringLiteral("AdGuard DNS"), QStringLiteral("94.140.14.14"), QStringLiteral("94.140.15.15"),
         QStringLiteral("Bloqueia anúncios, rastreadores e sites maliciosos em todos os programas do "
                        "computador."),
         {QStringLiteral("Bloqueia anúncios")}},
    };
}

const TDns* TDnsList::PorIP(const QString& AIP) const
{
    // An empty address returns before the search, so it never matches an entry.
    if (AIP.isEmpty())
        return nullptr;
    for (const TDns& Dns : FList)
    {
        // Both addresses of each entry are compared, and the first entry in list order that
        // matches wins. Looking up the secondary address of the entry with Id 1 returns that
        // entry. Letter case is ignored, which makes no difference for these dotted-digit
        // addresses.
        if (Dns.Ip1.compare(AIP, Qt::CaseInsensitive) == 0 || Dns.Ip2.compare(AIP, Qt::CaseInsensitive) == 0)
            return &Dns;
    }
    // The pointer returned above refers into FList and stays valid as long as this TDnsList
    // object.
    return nullptr;
}
