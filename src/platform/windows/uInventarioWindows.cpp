/*
 * Lists the machine's network adapters as TAdaptador records and answers two questions about a
 * single interface. Ler takes every record from GetAdaptersAddresses through LerRegistros and
 * keeps those AdaptadorListado accepts. It builds each kept record with MontarAdaptador, adding
 * whether the registry fixes its DNS servers. InterfaceDaRota asks which interface index Windows
 * would use towards an address, and Estatisticas reads that interface's traffic counters.
 */
#include "platform/windows/uInventarioWindows.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/windows/uSocketsWindows.h"

namespace
{
constexpr ULONG TamanhoInicial = 0x8000;
constexpr int ChamadasListagem = 4;
constexpr ULONG OpcoesListagem = GAA_FLAG_INCLUDE_GATEWAYS | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_ANYCAST;
// The value treated as an unknown link speed: all bits set.
constexpr ULONG64 VelocidadeDesconhecida = ~ULONG64{0};
constexpr wchar_t ChaveInterfaces[] = L"SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Interfaces\\";

// The text of an address Windows reports, without an IPv6 zone ("%number").
QString EnderecoParaTexto(const SOCKET_ADDRESS& AEndereco)
{
    // Example: fe80::1%12 becomes fe80::1, while an IPv4 text has no % and stays whole.
    return TextoDoEndereco(AEndereco.lpSockaddr, AEndereco.iSockaddrLength).section(QLatin1Char('%'), 0, 0);
}

bool EhIPv4(const SOCKET_ADDRESS& AEndereco)
{
    return AEndereco.lpSockaddr && AEndereco.lpSockaddr->sa_family == AF_INET;
}

bool EhIPv6(const SOCKET_ADDRESS& AEndereco)
{
    return AEndereco.lpSockaddr && AEndereco.lpSockaddr->sa_family == AF_INET6;
}

uint64_t Velocidade(const IP_ADAPTER_ADDRESSES& ARegistro)
{
    // The receive speed is preferred, and the transmit speed stands in when it is zero or unknown.
    // An unknown result becomes 0, so receive 0 with transmit 100000000 gives 100000000.
    ULONG64 velocidade = ARegistro.ReceiveLinkSpeed;
    if (velocidade == 0 || velocidade == VelocidadeDesconhecida)
        velocidade = ARegistro.TransmitLinkSpeed;
    return velocidade == VelocidadeDesconhecida ? 0 : velocidade;
}

bool TemGatewayIPv4(const IP_ADAPTER_ADDRESSES& ARegistro)
{
    for (auto gateway = ARegistro.FirstGatewayAddress; gateway; gateway = gateway->Next)
        if (EhIPv4(gateway->Address))
            return true;
    return false;
}

// The records of every adapter, in a buffer grown to the size Windows asks for; empty when
// Windows cannot be asked.
std::vector<char> LerRegistros()
{
    // Each ERROR_BUFFER_OVERFLOW sets tamanho to the size Windows needs, after which the buffer
    // grows to it and the call is repeated. Any other error, or ChamadasListagem tries without
    // success, gives an empty result.
    std::vector<char> buffer(TamanhoInicial);
    for (int chamada = 0; chamada < ChamadasListagem; ++chamada)
    {
        ULONG tamanho = static_cast<ULONG>(buffer.size());
        const ULONG resultado = ::GetAdaptersAddresses(AF_UNSPEC, OpcoesListagem, nullptr,
                                                       reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &tamanho);
        if (resultado == NO_ERROR)
            return buffer;
        if (resultado != ERROR_BUFFER_OVERFLOW)
            return {};
        buffer.resize(tamanho);
    }
    return {};
}
} // namespace

bool AdaptadorListado(uint32_t ATipo, bool ATemGateway)
{
    switch (ATipo)
    {
    case TipoEthernet:
    case TipoPPP:
    case TipoWiFi:
    case TipoBandaLarga:
        return true;
    case IF_TYPE_SOFTWARE_LOOPBACK:
    case IF_TYPE_TUNNEL:
        return false;
    default:
        // Any other type depends on whether it has an IPv4 gateway, as found by TemGatewayIPv4.
        return ATemGateway;
    }
}

TAdaptador MontarAdaptador(const IP_ADAPTER_ADDRESSES& ARegistro, bool ADnsManual)
{
    TAdaptador adaptador;
    // Null name fields become empty text instead of being read.
    adaptador.Nome = QString::fromWCharArray(ARegistro.FriendlyName ? ARegistro.FriendlyName : L"");
    adaptador.Descricao = QString::fromWCharArray(ARegistro.Description ? ARegistro.Description : L"");
    adaptador.Guid = QString::fromLocal8Bit(ARegistro.AdapterName ? ARegistro.AdapterName : "");
    adaptador.IfIndex = ARegistro.IfIndex;
    adaptador.Tipo = ARegistro.IfType;
    adaptador.Conectado = ARegistro.OperStatus == IfOperStatusUp;
    adaptador.Mtu = ARegistro.Mtu;
    adaptador.VelocidadeBps = Velocidade(ARegistro);
    adaptador.DhcpHabilitado = ARegistro.Dhcpv4Enabled;
    // The length is capped at the size of the PhysicalAddress array, so a larger reported length
    // cannot read past it.
    const ULONG tamanhoMAC = std::min<ULONG>(ARegistro.PhysicalAddressLength, MAX_ADAPTER_ADDRESS_LENGTH);
    adaptador.MAC = FormatarMAC(QByteArray(reinterpret_cast<const char*>(ARegistro.PhysicalAddress), static_cast<int>(tamanhoMAC)));
    // The DHCP server is filled only for an IPv4 server on an adapter with DHCP enabled.
    if (adaptador.DhcpHabilitado && EhIPv4(ARegistro.Dhcpv4Server))
        adaptador.ServidorDhcp = EnderecoParaTexto(ARegistro.Dhcpv4Server);
    for (auto unicast = ARegistro.FirstUnicastAddress; unicast; unicast = unicast->Next)
    {
        if (EhIPv4(unicast->Address))
        {
            adaptador.IPs << EnderecoParaTexto(unicast->Address);
            // Every IPv4 address goes to IPs, but Prefixo comes from the first one whose prefix
            // length is not zero. Only the first IPv6 address is kept.
            if (adaptador.Prefixo == 0)
                adaptador.Prefixo = unicast->OnLinkPrefixLength;
        }
        else if (EhIPv6(unicast->Address) && adaptador.IPv6.isEmpty())
            adaptador.IPv6 = EnderecoParaTexto(unicast->Address);
    }
    // The loop stops at the first IPv4 gateway and skips IPv6 ones.
    for (auto gateway = ARegistro.FirstGatewayAddress; gateway && adaptador.Gateway.isEmpty(); gateway = gateway->Next)
        if (EhIPv4(gateway->Address))
            adaptador.Gateway = EnderecoParaTexto(gateway->Address);
    // Every IPv4 DNS server is kept, in the order Windows reports them, and IPv6 ones are dropped.
    for (auto dns = ARegistro.FirstDnsServerAddress; dns; dns = dns->Next)
        if (EhIPv4(dns->Address))
            adaptador.Dns << EnderecoParaTexto(dns->Address);
    adaptador.DnsManual = ADnsManual;
    return adaptador;
}

bool DnsManualNoRegistro(const QString& AGuid)
{
    // A GUID containing a backslash would reach a different registry key below Interfaces, so it
    // is refused.
    if (AGuid.isEmpty() || AGuid.contains(QLatin1Char('\\')))
        return false;
    const std::wstring chave = std::wstring(ChaveInterfaces) + AGuid.toStdWString();
    DWORD tamanho = 0;
    // The first call only asks for the value's size in bytes. A missing key or value means the DNS
    // is not manual.
    if (::RegGetValueW(HKEY_LOCAL_MACHINE, chave.c_str(), L"NameServer", RRF_RT_REG_SZ, nullptr, nullptr, &tamanho) != ERROR_SUCCESS)
        return false;
    // One extra wide character stays zero, so the text ends even if the stored value lacks its
    // terminator.
    std::vector<wchar_t> valor(tamanho / sizeof(wchar_t) + 1, L'\0');
    tamanho = static_cast<DWORD>(valor.size() * sizeof(wchar_t));
    if (::RegGetValueW(HKEY_LOCAL_MACHINE, chave.c_str(), L"NameServer", RRF_RT_REG_SZ, nullptr, valor.data(), &tamanho) != ERROR_SUCCESS)
        return false;
    return !QString::fromWCharArray(valor.data()).trimmed().isEmpty();
}

TListaAdaptadores TInventarioWindows::Ler()
{
    // Every record points into this buffer, which stays alive until the loop below ends.
    const std::vector<char> buffer = LerRegistros();
    TListaAdaptadores adaptadores;
    if (buffer.empty())
        return adaptadores;
    for (auto registro = reinterpret_cast<const IP_ADAPTER_ADDRESSES*>(buffer.data()); registro; registro = registro->Next)
    {
        if (!AdaptadorListado(registro->IfType, TemGatewayIPv4(*registro)))
            continue;
        const QString guid = QString::fromLocal8Bit(registro->AdapterName ? registro->AdapterName : "");
        adaptadores.push_back(MontarAdaptador(*registro, DnsManualNoRegistro(guid)));
    }
    return adaptadores;
}

std::optional<uint32_t> TInventarioWindows::InterfaceDaRota(const QString& ADestino)
{
    SOCKADDR_INET destino{};
    const auto texto = reinterpret_cast<const wchar_t*>(ADestino.utf16());
    // The text is tried as IPv4 first, then as IPv6; anything else gets no answer.
    if (::InetPtonW(AF_INET, texto, &destino.Ipv4.sin_addr) == 1)
        destino.si_family = AF_INET;
    else if (::InetPtonW(AF_INET6, texto, &destino.Ipv6.sin6_addr) == 1)
        destino.si_family = AF_INET6;
    else
        return std::nullopt;
    DWORD indice = 0;
    // An index of 0 is treated as no answer, the same as a failed call.
    if (::GetBestInterfaceEx(reinterpret_cast<sockaddr*>(&destino), &indice) != NO_ERROR || indice == 0)
        return std::nullopt;
    return indice;
}

TEstatisticasPlaca TInventarioWindows::Estatisticas(uint32_t AIfIndex)
{
    TEstatisticasPlaca estatisticas;
    MIB_IF_ROW2 linha{};
    linha.InterfaceIndex = AIfIndex;
    // Index 0 returns statistics marked invalid without asking Windows. Erros sums input and
    // output errors.
    if (AIfIndex == 0 || ::GetIfEntry2(&linha) != NO_ERROR)
        return estatisticas;
    estatisticas.BytesRecebidos = linha.InOctets;
    estatisticas.BytesEnviados = linha.OutOctets;
    estatisticas.Erros = linha.InErrors + linha.OutErrors;
    estatisticas.Valido = true;
    return estatisticas;
}
