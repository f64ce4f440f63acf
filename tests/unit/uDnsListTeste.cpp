/*
 * Tests for TDnsList's built-in catalogue. They check that the nine providers come in a fixed
 * order with Id equal to their position, that each has both addresses and a description, how many
 * tags each carries, and that PorIP finds a provider by either address as exact text or returns
 * nullptr.
 */
#include <gtest/gtest.h>

#include "storage/uDnsList.h"

TEST(TDnsList, NoveProvedoresNaOrdemDoCatalogo)
{
    const struct
    {
        const char* Nome;
        const char* Ip1;
        const char* Ip2;
    } esperados[] = {
        {"CloudFlare", "1.1.1.1", "1.0.0.1"},
        {"Google", "8.8.8.8", "8.8.4.4"},
        {"OpenDNS", "208.67.222.222", "208.67.220.220"},
        {"QUAD9", "9.9.9.9", "149.112.112.112"},
        {"DNS.Watch", "84.200.69.80", "84.200.70.40"},
        {"Yandex DNS - Basic", "77.88.8.8", "77.88.8.1"},
        {"Yandex DNS - Security", "77.88.8.88", "77.88.8.2"},
        {"Yandex DNS - Family", "77.88.8.7", "77.88.8.3"},
        {"AdGuard DNS", "94.140.14.14", "94.140.15.15"},
    };
    const TDnsList Lista;
    // The list's size must equal the table's, so an added or removed provider fails here before
    // the per-entry checks.
    ASSERT_EQ(Lista.List().size(), std::size(esperados));
    for (size_t I = 0; I < std::size(esperados); ++I)
    {
        const TDns& Dns = Lista.List()[I];
        EXPECT_EQ(Dns.Id, static_cast<int>(I));
        EXPECT_EQ(Dns.Name, QString::fromUtf8(esperados[I].Nome));
        EXPECT_EQ(Dns.Ip1, QString::fromUtf8(esperados[I].Ip1));
        EXPECT_EQ(Dns.Ip2, QString::fromUtf8(esperados[I].Ip2));
        EXPECT_FALSE(Dns.Description.isEmpty()) << Dns.Name.toStdString();
    }
}

TEST(TDnsList, UmaEtiquetaPorProvedorMenosOBasico)
{
    const TDnsList Lista;
    int Perigosos = 0;
    for (const TDns& Dns : Lista.List())
    {
        // Only Id 5 has no tag; every other provider has exactly one, and two of those tags mark
        // blocking of dangerous sites.
        EXPECT_EQ(Dns.Tags.size(), Dns.Id == 5 ? 0 : 1) << Dns.Name.toStdString();
        Perigosos += Dns.Tags.count(QStringLiteral("Bloqueia sites perigosos"));
    }
    EXPECT_EQ(Perigosos, 2);
}

TEST(TDnsList, PorIPReconheceOsDoisEnderecos)
{
    const struct
    {
        const char* IP;
        int Id; // -1: none
    } casos[] = {
        {"1.0.0.1", 0}, {"1.1.1.1", 0}, {"77.88.8.88", 6}, {"77.88.8.8", 5}, {"77.88.8.3", 7},
        {"149.112.112.112", 3}, {"94.140.15.15", 8}, {"192.168.0.1", -1}, {"", -1},
        {"77.88.8", -1}, {"8.8.8.8 ", -1},
    };
    const TDnsList Lista;
    for (const auto& caso : casos)
    {
        const TDns* Dns = Lista.PorIP(QString::fromUtf8(caso.IP));
        EXPECT_EQ(Dns ? Dns->Id : -1, caso.Id) << caso.IP;
    }
}
