/*
 * Tests the Windows inventory in three ways: MontarAdaptador and AdaptadorListado on
 * IP_ADAPTER_ADDRESSES records built in memory, DnsManualNoRegistro on a registry key made for the
 * test, and TInventarioWindows on the machine itself. TRegistroFalso owns every list and socket
 * address its record points to, and links them only in Pronto, so a test adds addresses first and
 * calls Pronto last. Winsock is started once for the suite because getaddrinfo, which turns the
 * address texts into socket addresses, needs it.
 */
#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/windows/uInventarioWindows.h"
#include "uImpressaoQt.h"
#include "uWine.h"

// The Windows inventory: records of GetAdaptersAddresses built by hand, the registry's DNS
// value, and the system's own answers where only loopback exists.

namespace
{
/// @brief Addresses and records of one made-up adapter, linked as Windows links them.
class TRegistroFalso
{
public:
    // Starts from a connected Ethernet adapter with index 12, MTU 1500, different receive and
    // transmit speeds and a six-byte MAC. Tests change fields through operator-> before calling
    // Pronto.
    TRegistroFalso()
    {
        // The record's fields are non-const pointers. The literals last for the whole program, so
        // the pointers stay valid.
        FRegistro.FriendlyName = const_cast<wchar_t*>(L"Ethernet 2");
        FRegistro.Description = const_cast<wchar_t*>(L"Intel(R) Ethernet Connection I219-V");
        FRegistro.AdapterName = const_cast<char*>("{4D36E972-E325-11CE-BFC1-08002BE10318}");
        FRegistro.IfIndex = 12;
        FRegistro.IfType = TipoEthernet;
        FRegistro.OperStatus = IfOperStatusUp;
        FRegistro.Mtu = 1500;
        FRegistro.ReceiveLinkSpeed = 1000000000;
        FRegistro.TransmitLinkSpeed = 100000000;
        const unsigned char mac[] = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e};
        std::copy(std::begin(mac), std::end(mac), FRegistro.PhysicalAddress);
        FRegistro.PhysicalAddressLength = sizeof mac;
    }

    // Copying is deleted because the record points into this object's own vectors and deque.
    TRegistroFalso(const TRegistroFalso&) = delete;
    TRegistroFalso& operator=(const TRegistroFalso&) = delete;

    // Direct access to the record's fields, for the cases the adders do not cover.
    IP_ADAPTER_ADDRESSES* operator->() { return &FRegistro; }

    void Unicast(const char* AIP, UINT8 APrefixo)
    {
        auto& item = FUnicast.emplace_back();
        item.Address = Endereco(AIP);
        // A prefix of 0 is accepted, as the first test does with 192.168.15.120.
        item.OnLinkPrefixLength = APrefixo;
    }
    void Gateway(const char* AIP) { FGateways.emplace_back().Address = Endereco(AIP); }
    void Dns(const char* AIP) { FDns.emplace_back().Address = Endereco(AIP); }
    // Sets both the DHCP flag and the server.
    void DhcpDe(const char* AIP)
    {
        FRegistro.Dhcpv4Enabled = 1;
        FRegistro.Dhcpv4Server = Endereco(AIP);
    }

    /// The record with its lists linked (the vectors no longer grow).
    const IP_ADAPTER_ADDRESSES& Pronto()
    {
        // Linking happens here and not in the adders, because emplace_back can move a vector's
        // items and leave Next pointers stale. Nothing may be added after this call.
        FRegistro.FirstUnicastAddress = Ligar(FUnicast);
        FRegistro.FirstGatewayAddress = Ligar(FGateways);
        FRegistro.FirstDnsServerAddress = Ligar(FDns);
        return FRegistro;
    }

private:
    template<typename T>
    static T* Ligar(std::vector<T>& AItens)
    {
        // Chains each item to the next. For three items: 0 to 1 and 1 to 2, while the last keeps
        // the null Next it got from value-initialisation.
        for (size_t i = 0; i + 1 < AItens.size(); ++i)
            AItens[i].Next = &AItens[i + 1];
        // An empty list yields null, the end marker the record's First fields use.
        return AItens.empty() ? nullptr : AItens.data();
    }

    // IPv4 or IPv6 text, with an IPv6 zone as "%number".
    SOCKET_ADDRESS Endereco(const char* AIP)
    {
        // The slot is taken before parsing, so on a failed parse an unused slot remains and an
        // empty SOCKET_ADDRESS is returned.
        auto& guardado = FEnderecos.emplace_back();
        addrinfo dicas{};
        // The text must be a literal address: AI_NUMERICHOST stops getaddrinfo from looking up
        // names.
        dicas.ai_flags = AI_NUMERICHOST;
        addrinfo* lista = nullptr;
        EXPECT_EQ(::getaddrinfo(AIP, nullptr, &dicas, &lista), 0) << AIP;
        if (!lista)
            return {};
        // Copies the address into the deque slot because the list is freed below. The record then
        // points at the copy.
        std::memcpy(&guardado, lista->ai_addr, lista->ai_addrlen);
        SOCKET_ADDRESS endereco{reinterpret_cast<sockaddr*>(&guardado), static_cast<INT>(lista->ai_addrlen)};
        ::freeaddrinfo(lista);
        return endereco;
    }

    IP_ADAPTER_ADDRESSES FRegistro{};
    std::vector<IP_ADAPTER_UNICAST_ADDRESS> FUnicast;
    std::vector<IP_ADAPTER_GATEWAY_ADDRESS> FGateways;
    std::vector<IP_ADAPTER_DNS_SERVER_ADDRESS> FDns;
    // A deque: the records point into it while it grows.
    std::deque<SOCKADDR_STORAGE> FEnderecos;
};

// All 64 bits set. In the speed cases it counts as no speed, just as 0 does.
constexpr ULONG64 TudoUm = ~ULONG64{0};

/// @brief A key of the adapters' TCP/IP settings made for one test and removed at its end.
class TChaveInterface
{
public:
    // Creates or opens the key under the machine's TCP/IP interface settings. Writing there needs
    // administrator rights, so FCriada records whether it worked.
    explicit TChaveInterface(const std::wstring& AGuid)
        : FCaminho(L"SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Interfaces\\" + AGuid)
    {
        FCriada = ::RegCreateKeyExW(HKEY_LOCAL_MACHINE, FCaminho.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &FChave,
                                    nullptr) == ERROR_SUCCESS;
    }
    ~TChaveInterface()
    {
        // Nothing to close or delete when creation failed. Otherwise the key is closed and then
        // deleted.
        if (!FCriada)
            return;
        ::RegCloseKey(FChave);
        ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, FCaminho.c_str());
    }
    TChaveInterface(const TChaveInterface&) = delete;
    TChaveInterface& operator=(const TChaveInterface&) = delete;

    bool Criada() const { return FCriada; }
    void ServidoresDeNomes(const std::wstring& AValor)
    {
        ::RegSetValueExW(FChave, L"NameServer", 0, REG_SZ, reinterpret_cast<const BYTE*>(AValor.c_str()),
                         static_cast<DWORD>((AValor.size() + 1) * sizeof(wchar_t)));
    }

private:
    std::wstring FCaminho;
    HKEY FChave = nullptr;
    bool FCriada = false;
};

/// @brief Winsock started for the socket addresses the fake records are built from.
class InventarioWindows : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        WSADATA dados;
        // Asks for Winsock 2.2, and a failure is reported here.
        ASSERT_EQ(::WSAStartup(MAKEWORD(2, 2), &dados), 0);
    }
    static void TearDownTestSuite() { ::WSACleanup(); }
};
} // namespace

TEST_F(InventarioWindows, RegistroCompletoViraOAdaptador)
{
    TRegistroFalso registro;
    registro.DhcpDe("192.168.15.1");
    // The addresses are mixed: the IPv6 ones must stay out of IPs, one IPv4 has prefix 0, and
    // record order must be kept.
    registro.Unicast("fe80::1c2d:3e4f:5a6b:7c8d%12", 64);
    registro.Unicast("192.168.15.120", 0);
    registro.Unicast("10.0.0.5", 8);
    registro.Unicast("192.168.15.121", 24);
    registro.Unicast("2001:db8::5", 64);
    registro.Gateway("fe80::1%12");
    registro.Gateway("192.168.15.1");
    registro.Gateway("192.168.15.254");
    registro.Dns("192.168.15.1");
    registro.Dns("2001:4860:4860::8888");
    registro.Dns("8.8.8.8");

    // In both tests here, the second argument comes out as DnsManual.
    const TAdaptador adaptador = MontarAdaptador(registro.Pronto(), true);

    EXPECT_EQ(adaptador.Nome, "Ethernet 2");
    EXPECT_EQ(adaptador.Descricao, "Intel(R) Ethernet Connection I219-V");
    EXPECT_EQ(adaptador.Guid, "{4D36E972-E325-11CE-BFC1-08002BE10318}");
    EXPECT_EQ(adaptador.IfIndex, 12u);
    EXPECT_EQ(adaptador.Tipo, TipoEthernet);
    EXPECT_TRUE(adaptador.Conectado);
    EXPECT_EQ(adaptador.MAC, "00:1A:2B:3C:4D:5E");
    EXPECT_EQ(adaptador.Mtu, 1500u);
    EXPECT_TRUE(adaptador.DhcpHabilitado);
    EXPECT_EQ(adaptador.ServidorDhcp, "192.168.15.1");
    EXPECT_EQ(adaptador.IPs, (QStringList{"192.168.15.120", "10.0.0.5", "192.168.15.121"}));
    // The first address with a prefix gives it; the IPv6 ones lose their zone.
    EXPECT_EQ(adaptador.Prefixo, 8);
    EXPECT_EQ(adaptador.IPv6, "fe80::1c2d:3e4f:5a6b:7c8d");
    // The fe80 gateway is skipped, and the first IPv4 gateway, .1, wins over .254.
    EXPECT_EQ(adaptador.Gateway, "192.168.15.1");
    // Only IPv4 servers are kept, in order. The IPv6 server is dropped.
    EXPECT_EQ(adaptador.Dns, (QStringList{"192.168.15.1", "8.8.8.8"}));
    EXPECT_TRUE(adaptador.DnsManual);
}

TEST_F(InventarioWindows, AdaptadorDesligadoSemEnderecosEFixo)
{
    TRegistroFalso registro;
    registro->OperStatus = IfOperStatusDown;
    registro->IfType = TipoWiFi;
    // A zero length gives an empty MAC even though the bytes are still set.
    registro->PhysicalAddressLength = 0;
    // A server left over from an earlier lease is not shown while DHCP is off.
    registro->Dhcpv4Server = {};

    const TAdaptador adaptador = MontarAdaptador(registro.Pronto(), false);

    EXPECT_FALSE(adaptador.Conectado);
    EXPECT_TRUE(adaptador.EhWiFi());
    EXPECT_TRUE(adaptador.MAC.isEmpty());
    EXPECT_FALSE(adaptador.DhcpHabilitado);
    EXPECT_TRUE(adaptador.ServidorDhcp.isEmpty());
    EXPECT_TRUE(adaptador.IPs.isEmpty());
    EXPECT_EQ(adaptador.Prefixo, 0);
    EXPECT_TRUE(adaptador.Gateway.isEmpty());
    EXPECT_TRUE(adaptador.Dns.isEmpty());
    EXPECT_TRUE(adaptador.IPv6.isEmpty());
    EXPECT_FALSE(adaptador.DnsManual);
}

TEST_F(InventarioWindows, VelocidadeDeRecepcaoSenaoDeEnvio)
{
    const struct
    {
        ULONG64 Recepcao;
        ULONG64 Envio;
        uint64_t Esperada;
    } casos[] = {
        {1000000000, 100000000, 1000000000}, {0, 100000000, 100000000}, {TudoUm, 54000000, 54000000},
        {TudoUm, TudoUm, 0},                 {0, 0, 0},
    };
    for (const auto& caso : casos)
    {
        TRegistroFalso registro;
        registro->ReceiveLinkSpeed = caso.Recepcao;
        registro->TransmitLinkSpeed = caso.Envio;
        EXPECT_EQ(MontarAdaptador(registro.Pronto(), false).VelocidadeBps, caso.Esperada) << caso.Recepcao << " " << caso.Envio;
    }
}

TEST_F(InventarioWindows, TiposListados)
{
    const struct
    {
        uint32_t Tipo;
        bool TemGateway;
        bool Listado;
    } casos[] = {
        {TipoEthernet, false, true},
        {TipoPPP, false, true},
        {TipoWiFi, false, true},
        {TipoBandaLarga, false, true},
        {IF_TYPE_SOFTWARE_LOOPBACK, true, false},
        {IF_TYPE_TUNNEL, true, false},
        {IF_TYPE_PROP_VIRTUAL, false, false},
        {IF_TYPE_PROP_VIRTUAL, true, true},
        {IF_TYPE_IEEE1394, false, false},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(AdaptadorListado(caso.Tipo, caso.TemGateway), caso.Listado) << caso.Tipo << " " << caso.TemGateway;
}

TEST_F(InventarioWindows, DnsManualPeloValorNameServer)
{
    const std::wstring guid = L"{7A1C0E52-0B4E-4F0D-9C2B-5E3D2A1F0C99}";
    // Before the key exists the answer is false.
    EXPECT_FALSE(DnsManualNoRegistro(QString::fromStdWString(guid)));
    TChaveInterface chave(guid);
    if (!chave.Criada())
        GTEST_SKIP() << "the machine's TCP/IP keys cannot be written without administrator rights";
    EXPECT_FALSE(DnsManualNoRegistro(QString::fromStdWString(guid)));

    const struct
    {
        const wchar_t* Valor;
        bool Manual;
    } casos[] = {{L"", false}, {L"   ", false}, {L"8.8.8.8", true}, {L"1.1.1.1,1.0.0.1", true}};
    for (const auto& caso : casos)
    {
        chave.ServidoresDeNomes(caso.Valor);
        EXPECT_EQ(DnsManualNoRegistro(QString::fromStdWString(guid)), caso.Manual) << QString::fromWCharArray(caso.Valor).toStdString();
    }
    EXPECT_FALSE(DnsManualNoRegistro(QString()));
    // An empty GUID and one that climbs out of the Interfaces key both answer false.
    EXPECT_FALSE(DnsManualNoRegistro(QStringLiteral("..\\..\\Interfaces")));
}

TEST_F(InventarioWindows, RespostasDoSistemaSaoCoerentes)
{
    TInventarioWindows inventario;
    // For every adapter the machine lists, the loopback must not appear and each index must have
    // valid statistics.
    for (const TAdaptador& adaptador : inventario.Ler())
    {
        EXPECT_FALSE(adaptador.Nome.isEmpty());
        EXPECT_NE(adaptador.Tipo, static_cast<uint32_t>(IF_TYPE_SOFTWARE_LOOPBACK)) << adaptador.Nome.toStdString();
        EXPECT_TRUE(inventario.Estatisticas(adaptador.IfIndex).Valido) << adaptador.Nome.toStdString();
    }
    // Empty text, a name, an out-of-range octet and an address with a trailing newline each give
    // no route.
    for (const char* destino : {"", "nome.talvane.test", "300.1.1.1", "1.2.3.4\n"})
        EXPECT_FALSE(inventario.InterfaceDaRota(QString::fromLatin1(destino)).has_value()) << destino;
    EXPECT_FALSE(inventario.Estatisticas(0).Valido);
    // Index 0 and a large index held by no interface both report invalid statistics.
    EXPECT_FALSE(inventario.Estatisticas(0x7fffffff).Valido);
}

TEST_F(InventarioWindows, RotaDoLoopbackTemContadores)
{
    if (SobWine())
        GTEST_SKIP() << "Wine looks for routes in Linux's main table, which holds none to loopback addresses";
    TInventarioWindows inventario;
    // On Windows itself the loopback address has a route, and its interface has counters even
    // though Ler does not list it.
    const auto loopback = inventario.InterfaceDaRota(QStringLiteral("127.0.0.1"));

    ASSERT_TRUE(loopback.has_value());
    EXPECT_TRUE(inventario.Estatisticas(*loopback).Valido);
}
