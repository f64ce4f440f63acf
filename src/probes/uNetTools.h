#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include <QByteArray>
#include <QString>
#include <QStringList>

// Blocking network probes. None of them raises to its caller and none keeps state:
// every failure is folded into the result record. Callers run them in background work.

inline constexpr uint32_t StatusSucesso = 0;
inline constexpr uint32_t StatusTempoEsgotado = 11010;
inline constexpr uint32_t StatusTtlExpirou = 11013;
inline constexpr uint8_t TtlPadrao = 128;
inline constexpr int TempoSalto = 1500;

/// The outcome of one echo request.
struct TResultadoPing
{
    bool Ok = false;
    uint32_t TempoMs = 0;
    uint32_t Status = StatusTempoEsgotado;
    QString Endereco;
    /// False when something answered but the time of its answer is not known (TempoMs is then 0).
    bool TempoConhecido = true;
};

/// One hop of a route trace.
struct TSalto
{
    int Numero = 0;
    QString Endereco;
    QString Nome;
    int TempoMs = -1;
    bool Chegou = false;
};

enum TFamiliaIP
{
    fiAutomatico,
    fiIPv4,
    fiIPv6
};

/// A resolved address ready to be probed; Dados holds the socket address itself.
struct TEnderecoIP
{
    bool Valido = false;
    bool IPv6 = false;
    QString Texto;
    std::array<uint8_t, 28> Dados{};
    int Tamanho = 0;
};

/// A yes/no probe with its time in ms (-1 when there is none).
struct TResultadoTempo
{
    bool Ok = false;
    int TempoMs = -1;
};

/// @brief What the probes need of the operating system: echo, neighbour table, sockets
/// and the resolver. The platform layer implements it; tests install fakes.
class ISondas
{
public:
    virtual ~ISondas() = default;

    /// One ICMP echo to a dotted IPv4 address with the 32-byte payload of "a".
    virtual TResultadoPing EcoIPv4(const QString& AIP, uint32_t ATempoLimite, uint8_t ATtl) = 0;
    /// One ICMPv6 echo; the TTL is the hop limit.
    virtual TResultadoPing EcoIPv6(const TEnderecoIP& AEndereco, uint32_t ATempoLimite, uint8_t ATtl) = 0;
    /// One hop probe to a dotted IPv4 address whose TTL runs out after ATtl routers: the
    /// router where it ran out answers with status 11013 and its address, the target itself
    /// with success. By default an echo with that TTL; an implementation may use any probe
    /// that routers answer alike.
    virtual TResultadoPing SaltoIPv4(const QString& AIP, uint32_t ATempoLimite, uint8_t ATtl)
    {
        return EcoIPv4(AIP, ATempoLimite, ATtl);
    }
    /// The same towards an IPv6 address; the TTL is the hop limit.
    virtual TResultadoPing SaltoIPv6(const TEnderecoIP& AEndereco, uint32_t ATempoLimite, uint8_t ATtl)
    {
        return EcoIPv6(AEndereco, ATempoLimite, ATtl);
    }
    /// One resolution for one family (fiIPv4 or fiIPv6), first answer only.
    virtual TEnderecoIP Resolver(const QString& AHost, TFamiliaIP AFamilia) = 0;
    /// The name of an address, demanding a name (no numeric fallback); empty when none.
    virtual QString NomeDoEndereco(const TEnderecoIP& AEndereco) = 0;
    /// The hardware address of an IPv4 neighbour, empty when nobody answered.
    virtual QString ObterMAC(const QString& AIP) = 0;
    /// Many neighbours at once: AoResponder is called once per address, from the calling
    /// thread, as soon as the address is settled (with an empty MAC when it is free).
    virtual void ObterMACs(const QStringList& AIPs,
                           const std::function<void(const QString& AIP, const QString& AMAC)>& AoResponder,
                           const std::function<bool()>& ACancelado) = 0;
    /// One DNS query of AHost sent straight to AServidor on UDP port 53.
    virtual TResultadoTempo ConsultarDns(const QString& AServidor, const QString& AHost, int ATempoLimite) = 0;
    /// A lookup of the A records of AHost through the system resolver, without cache.
    virtual TResultadoTempo ResolverNome(const QString& AHost) = 0;
    /// The HTTP reachability check of the connectivity endpoint.
    virtual TResultadoTempo TestarHttp() = 0;
};

/// The installed probes, else ones that fail every probe.
std::shared_ptr<ISondas> Sondas();

QString ResolverIPv4(const QString& AHost);
TResultadoPing Pingar(const QString& AHost, uint32_t ATempoLimite, uint8_t ATtl);
TResultadoPing PingarIPv6(const TEnderecoIP& AEndereco, uint32_t ATempoLimite, uint8_t ATtl);
TResultadoPing PingarEndereco(const TEnderecoIP& AEndereco, uint32_t ATempoLimite, uint8_t ATtl);
TResultadoPing PingarHost(const QString& AHost, TFamiliaIP AFamilia, uint32_t ATempoLimite);
TSalto SondarSalto(const TEnderecoIP& AEndereco, int ANumero);
TSalto SondarSaltoIPv4(const QString& AHost, int ANumero);
TEnderecoIP ResolverEndereco(const QString& AHost, TFamiliaIP AFamilia);
QString NomeReverso(const QString& AHost);
bool ObterMAC(const QString& AIP, QString& AMAC);
TResultadoTempo ConsultarDns(const QString& AServidor, const QString& AHost, int ATempoLimite);
TResultadoTempo TestarServidorDns(const QString& AServidor);
TResultadoTempo ResolverNome(const QString& AHost);
TResultadoTempo TestarHttp();
QString FormatarMs(int ATempoMs);

// DNS messages (RFC 1035), shared by every implementation of ConsultarDns.
QByteArray MontarConsultaDns(const QString& AHost, uint16_t AIdentificador);
enum TRespostaDns
{
    rdIgnorar,  // not an answer to this query: keep listening
    rdAceita,   // the server answered (no error, or the name does not exist)
    rdRecusada  // the server answered with another response code
};
TRespostaDns AvaliarRespostaDns(const QByteArray& ADatagrama, uint16_t AIdentificador);
