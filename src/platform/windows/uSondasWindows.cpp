/*
 * Implements the network probes on Windows: ICMP echoes over IPv4 and IPv6 with a chosen TTL,
 * forward and reverse name lookups, and ARP queries for one address or many in parallel. It also
 * times a DNS query sent over UDP to a chosen server and a query through the system resolver, and
 * passes the HTTP check to ConsultarConectividade. The constructor starts Winsock before any call
 * needs it. Each call opens and closes its own ICMP handle or socket through TAlcaIcmp and
 * TSoquete.
 */
#include "platform/windows/uSondasWindows.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>
#include <icmpapi.h>
#include <windns.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QThreadPool>

#include "network/uRede.h"
#include "platform/windows/uSocketsWindows.h"
#include "probes/uConectividade.h"

namespace
{
constexpr WORD TamanhoCarga = 32;
constexpr DWORD TamanhoRespostaIPv4 = 101;
constexpr DWORD TamanhoRespostaIPv6 = 512;
constexpr u_short PortaDns = 53;
constexpr int TamanhoRecepcaoDns = 512;
constexpr DWORD TamanhoNomeReverso = 1025;
constexpr ULONG TamanhoMAC = 6;
// SendARP waits about three seconds for a free address: a /24 is swept in batches this wide.
constexpr int TarefasArp = 32;
// How long the sweep waits for an answer before checking for cancellation again.
constexpr auto IntervaloCancelamento = std::chrono::milliseconds(50);

const char* Carga()
{
    // One static payload serves every echo. The const_cast at the calls is there because they take
    // a non-const pointer.
    static const QByteArray carga(TamanhoCarga, 'a');
    return carga.constData();
}

// A host name the system may be asked about: plain ASCII without blanks or control characters.
bool NomeSeguro(const QString& AHost)
{
    // Only characters from ! to ~ pass, so a name with a space, an accent or no characters at all
    // is refused before any system call.
    return !AHost.isEmpty() && std::all_of(AHost.cbegin(), AHost.cend(), [](QChar c) { return c.unicode() > 32 && c.unicode() < 127; });
}

const wchar_t* Largo(const QString& ATexto)
{
    return reinterpret_cast<const wchar_t*>(ATexto.utf16());
}

std::optional<IN_ADDR> EnderecoIPv4(const QString& AIP)
{
    IN_ADDR endereco{};
    // Text of INET_ADDRSTRLEN characters or more is refused before parsing.
    if (AIP.size() >= INET_ADDRSTRLEN || ::InetPtonW(AF_INET, Largo(AIP), &endereco) != 1)
        return std::nullopt;
    return endereco;
}

// The IPv6 socket address carried by a resolved address, when it really is one.
std::optional<sockaddr_in6> EnderecoIPv6(const TEnderecoIP& AEndereco)
{
    sockaddr_in6 endereco{};
    // The stored bytes must cover a full sockaddr_in6 and name AF_INET6. Copying them out also
    // gives them proper alignment.
    if (!AEndereco.Valido || !AEndereco.IPv6 || AEndereco.Tamanho < static_cast<int>(sizeof endereco))
        return std::nullopt;
    std::memcpy(&endereco, AEndereco.Dados.data(), sizeof endereco);
    if (endereco.sin6_family != AF_INET6)
        return std::nullopt;
    return endereco;
}

// The reply record of Icmp6SendEcho2 as Windows lays it out, its address packed to single
// bytes: mingw-w64's headers lack the record, and their address record is not packed.
#pragma pack(push, 1)
struct TEnderecoRespostaIPv6
{
    USHORT sin6_port;
    ULONG sin6_flowinfo;
    USHORT sin6_addr[8];
    ULONG sin6_scope_id;
};
#pragma pack(pop)
// Packed, the address takes 26 bytes, which puts Status at offset 28 and RoundTripTime at 32,
// giving the 36 bytes checked below.
struct TRespostaEcoIPv6
{
    TEnderecoRespostaIPv6 Address;
    ULONG Status;
    unsigned int RoundTripTime;
};
static_assert(sizeof(TRespostaEcoIPv6) == 36);

/// @brief An ICMP handle closed when it goes out of scope, on every path.
class TAlcaIcmp
{
public:
    explicit TAlcaIcmp(HANDLE AAlca) : FAlca(AAlca) {}
    ~TAlcaIcmp()
    {
        if (Valida())
            ::IcmpCloseHandle(FAlca);
    }
    TAlcaIcmp(const TAlcaIcmp&) = delete;
    TAlcaIcmp& operator=(const TAlcaIcmp&) = delete;

    HANDLE operator*() const { return FAlca; }
    bool Valida() const { return FAlca != INVALID_HANDLE_VALUE; }

private:
    HANDLE FAlca;
};

/// @brief A Winsock socket closed when it goes out of scope, on every path.
class TSoquete
{
public:
    explicit TSoquete(SOCKET ASoquete) : FSoquete(ASoquete) {}
    ~TSoquete()
    {
        if (Valido())
            ::closesocket(FSoquete);
    }
    TSoquete(const TSoquete&) = delete;
    TSoquete& operator=(const TSoquete&) = delete;

    SOCKET operator*() const { return FSoquete; }
    bool Valido() const { return FSoquete != INVALID_SOCKET; }

private:
    SOCKET FSoquete;
};

// An echo's outcome: the reply when the call reported one, or when a router reported the
// TTL run out (the call then reports none); otherwise the system's error.
template<typename TResposta, typename TEndereco>
TResultadoPing Avaliar(DWORD ARespostas, DWORD AErro, const TResposta& AResposta, TEndereco AEnderecoDaResposta)
{
    TResultadoPing resultado;
    // When no reply is counted, only a TTL-expired report from a router still carries data. In any
    // other such case only Status is set, to the system's error, and it keeps its default when the
    // system reported none.
    if (ARespostas == 0 && AResposta.Status != IP_TTL_EXPIRED_TRANSIT)
    {
        if (AErro != NO_ERROR)
            resultado.Status = AErro;
        return resultado;
    }
    resultado.Status = AResposta.Status;
    resultado.TempoMs = AResposta.RoundTripTime;
    resultado.Endereco = AEnderecoDaResposta(AResposta);
    // Ok needs a counted reply with IP_SUCCESS, so a TTL-expired reply fills time and address but
    // stays not Ok.
    resultado.Ok = ARespostas > 0 && AResposta.Status == IP_SUCCESS;
    return resultado;
}

QString TextoIPv4(const ICMP_ECHO_REPLY& AResposta)
{
    // The reply address is in network order, and ntohl turns it into a host-order integer before
    // InteiroParaIP formats it.
    return InteiroParaIP(ntohl(AResposta.Address));
}

QString TextoIPv6(const TRespostaEcoIPv6& AResposta)
{
    sockaddr_in6 endereco{};
    // The packed reply address is copied into an aligned sockaddr_in6 along with its scope, so
    // link-local replies show as %number.
    endereco.sin6_family = AF_INET6;
    std::memcpy(&endereco.sin6_addr, AResposta.Address.sin6_addr, sizeof endereco.sin6_addr);
    endereco.sin6_scope_id = AResposta.Address.sin6_scope_id;
    return TextoDoEndereco(reinterpret_cast<const sockaddr*>(&endereco), sizeof endereco);
}

/// @brief What a neighbour sweep's workers hand to the calling thread.
struct TRespostasArp
{
    // Trava guards Prontas, the queue of address and MAC pairs in completion order, and Chegou
    // wakes the caller when a pair is added.
    std::mutex Trava;
    std::condition_variable Chegou;
    std::deque<std::pair<QString, QString>> Prontas;
};
} // namespace

TSondasWindows::TSondasWindows()
{
    // Winsock must be running before InetPtonW, GetAddrInfoW, GetNameInfoW or any socket call.
    IniciarWinsock();
}

TResultadoPing TSondasWindows::EcoIPv4(const QString& AIP, uint32_t ATempoLimite, uint8_t ATtl)
{
    const auto destino = EnderecoIPv4(AIP);
    if (!destino)
        return {};
    TAlcaIcmp icmp(::IcmpCreateFile());
    if (!icmp.Valida())
        return {};
    IP_OPTION_INFORMATION opcoes{};
    opcoes.Ttl = ATtl;
    // The buffer is aligned for ICMP_ECHO_REPLY because its start is read as one.
    alignas(ICMP_ECHO_REPLY) char resposta[TamanhoRespostaIPv4] = {};
    const DWORD respostas = ::IcmpSendEcho2(*icmp, nullptr, nullptr, nullptr, destino->S_un.S_addr, const_cast<char*>(Carga()),
                                            TamanhoCarga, &opcoes, resposta, sizeof resposta, ATempoLimite);
    // The last error is read only when no reply was counted, right after the call and before
    // anything can overwrite it.
    const DWORD erro = respostas == 0 ? ::GetLastError() : NO_ERROR;
    return Avaliar(respostas, erro, *reinterpret_cast<const ICMP_ECHO_REPLY*>(resposta), TextoIPv4);
}

TResultadoPing TSondasWindows::EcoIPv6(const TEnderecoIP& AEndereco, uint32_t ATempoLimite, uint8_t ATtl)
{
    auto destino = EnderecoIPv6(AEndereco);
    if (!destino)
        return {};
    TAlcaIcmp icmp(::Icmp6CreateFile());
    if (!icmp.Valida())
        return {};
    // The system picks the source address.
    sockaddr_in6 origem{};
    origem.sin6_family = AF_INET6;
    IP_OPTION_INFORMATION opcoes{};
    opcoes.Ttl = ATtl;
    alignas(TRespostaEcoIPv6) char resposta[TamanhoRespostaIPv6] = {};
    const DWORD respostas = ::Icmp6SendEcho2(*icmp, nullptr, nullptr, nullptr, &origem, &*destino, const_cast<char*>(Carga()),
                                             TamanhoCarga, &opcoes, resposta, sizeof resposta, ATempoLimite);
    const DWORD erro = respostas == 0 ? ::GetLastError() : NO_ERROR;
    return Avaliar(respostas, erro, *reinterpret_cast<const TRespostaEcoIPv6*>(resposta), TextoIPv6);
}

TEnderecoIP TSondasWindows::Resolver(const QString& AHost, TFamiliaIP AFamilia)
{
    TEnderecoIP resultado;
    if (!NomeSeguro(AHost))
        return resultado;
    ADDRINFOW dicas{};
    // fiIPv4 and fiIPv6 narrow the lookup, and any other family lets the system return either.
    // SOCK_STREAM keeps one entry per address instead of one per socket type.
    dicas.ai_family = AFamilia == fiIPv4 ? AF_INET : AFamilia == fiIPv6 ? AF_INET6 : AF_UNSPEC;
    dicas.ai_socktype = SOCK_STREAM;
    ADDRINFOW* lista = nullptr;
    if (::GetAddrInfoW(Largo(AHost), nullptr, &dicas, &lista) != 0 || !lista)
        return resultado;
    const ADDRINFOW* primeiro = lista;
    // Only the first result is used, and only when it fits in Dados. Valido is set only when its
    // text could be written.
    if (primeiro->ai_addr && primeiro->ai_addrlen <= resultado.Dados.size())
    {
        std::memcpy(resultado.Dados.data(), primeiro->ai_addr, primeiro->ai_addrlen);
        resultado.Tamanho = static_cast<int>(primeiro->ai_addrlen);
        resultado.IPv6 = primeiro->ai_family == AF_INET6;
        resultado.Texto = TextoDoEndereco(primeiro->ai_addr, static_cast<int>(primeiro->ai_addrlen));
        resultado.Valido = !resultado.Texto.isEmpty();
    }
    ::FreeAddrInfoW(lista);
    return resultado;
}

QString TSondasWindows::NomeDoEndereco(const TEnderecoIP& AEndereco)
{
    if (!AEndereco.Valido || AEndereco.Tamanho <= 0 || AEndereco.Tamanho > static_cast<int>(AEndereco.Dados.size()))
        return {};
    SOCKADDR_STORAGE endereco{};
    std::memcpy(&endereco, AEndereco.Dados.data(), static_cast<size_t>(AEndereco.Tamanho));
    // Only AF_INET and AF_INET6 are looked up, and the stored length must cover the whole record
    // of that family.
    const int esperado = endereco.ss_family == AF_INET6 ? sizeof(sockaddr_in6) : endereco.ss_family == AF_INET ? sizeof(sockaddr_in) : 0;
    if (esperado == 0 || AEndereco.Tamanho < esperado)
        return {};
    wchar_t nome[TamanhoNomeReverso] = {};
    // NI_NAMEREQD makes the call fail when no name is found, so an address never comes back as its
    // own text.
    if (::GetNameInfoW(reinterpret_cast<const sockaddr*>(&endereco), esperado, nome, TamanhoNomeReverso, nullptr, 0, NI_NAMEREQD) != 0)
        return {};
    return QString::fromWCharArray(nome);
}

QString TSondasWindows::ObterMAC(const QString& AIP)
{
    const auto destino = EnderecoIPv4(AIP);
    if (!destino)
        return {};
    // tamanho asks for six bytes. The eight-byte array leaves room, and its size caps the copy, so
    // a reported length above 8 still reads only 8.
    ULONG mac[2] = {};
    ULONG tamanho = TamanhoMAC;
    // SendARP blocks until the neighbour answers or its own wait ends, which is why the sweep runs
    // many of them at once.
    if (::SendARP(destino->S_un.S_addr, 0, mac, &tamanho) != NO_ERROR || tamanho == 0)
        return {};
    return FormatarMAC(QByteArray(reinterpret_cast<const char*>(mac), static_cast<int>(std::min<ULONG>(tamanho, sizeof mac))));
}

void TSondasWindows::ObterMACs(const QStringList& AIPs, const std::function<void(const QString&, const QString&)>& AoResponder,
                               const std::function<bool()>& ACancelado)
{
    // Answers are reported in completion order, not in the order of AIPs, and an empty list
    // returns at once.
    TRespostasArp respostas;
    // Declared after the answers it writes to: its end waits for the requests under way.
    QThreadPool tarefas;
    tarefas.setMaxThreadCount(TarefasArp);
    for (const QString& ip : AIPs)
    {
        // Each worker adds its pair under the lock and then wakes the caller. An address with no
        // answer still adds a pair, with an empty MAC.
        tarefas.start([this, ip, &respostas] {
            const QString mac = ObterMAC(ip);
            {
                const std::lock_guard trava(respostas.Trava);
                respostas.Prontas.emplace_back(ip, mac);
            }
            respostas.Chegou.notify_one();
        });
    }
    for (qsizetype respondidas = 0; respondidas < AIPs.size();)
    {
        // Cancellation is checked at least every IntervaloCancelamento, since each wait below ends
        // after that time when nothing has arrived.
        if (ACancelado && ACancelado())
        {
            // Requests not started are dropped; those under way end within SendARP's own time.
            tarefas.clear();
            return;
        }
        std::unique_lock trava(respostas.Trava);
        if (!respostas.Chegou.wait_for(trava, IntervaloCancelamento, [&] { return !respostas.Prontas.empty(); }))
            continue;
        const auto [ip, mac] = respostas.Prontas.front();
        respostas.Prontas.pop_front();
        // The lock is released before AoResponder runs, so a slow callback does not hold up
        // workers adding answers.
        trava.unlock();
        ++respondidas;
        if (AoResponder)
            AoResponder(ip, mac);
    }
}

TResultadoTempo TSondasWindows::ConsultarDns(const QString& AServidor, const QString& AHost, int ATempoLimite)
{
    TResultadoTempo resultado;
    const auto servidor = EnderecoIPv4(AServidor);
    if (!servidor || ATempoLimite <= 0)
        return resultado;
    // The query identifier is random, from 0 to 65534.
    const auto identificador = static_cast<uint16_t>(QRandomGenerator::global()->bounded(65535));
    const QByteArray consulta = MontarConsultaDns(AHost, identificador);
    if (consulta.isEmpty())
        return resultado;
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_port = htons(PortaDns);
    endereco.sin_addr = *servidor;
    TSoquete udp(::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP));
    // Connected, the socket takes datagrams from the server only, and a closed port
    // reported by ICMP ends the wait at once.
    if (!udp.Valido() || ::connect(*udp, reinterpret_cast<const sockaddr*>(&endereco), sizeof endereco) != 0)
        return resultado;
    QElapsedTimer cronometro;
    cronometro.start();
    if (::send(*udp, consulta.constData(), static_cast<int>(consulta.size()), 0) != consulta.size())
        return resultado;
    char buffer[TamanhoRecepcaoDns];
    for (;;)
    {
        // Each pass waits only for what is left of the limit. For example, with 1000 ms and an
        // ignored datagram at 300 ms, the next wait is 700 ms.
        const qint64 restante = ATempoLimite - cronometro.elapsed();
        if (restante <= 0)
            return resultado;
        const DWORD espera = static_cast<DWORD>(restante);
        // SO_RCVTIMEO takes the wait in milliseconds as a DWORD, so recv returns an error once
        // that time runs out.
        if (::setsockopt(*udp, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&espera), sizeof espera) != 0)
            return resultado;
        const int lidos = ::recv(*udp, buffer, sizeof buffer, 0);
        // A datagram longer than the buffer is no answer to this query.
        if (lidos == SOCKET_ERROR && ::WSAGetLastError() == WSAEMSGSIZE)
            continue;
        if (lidos == SOCKET_ERROR)
            return resultado;
        // The timer started just before send, so the time covers the round trip. rdIgnorar keeps
        // waiting, rdRecusada ends without success, and rdAceita records the time.
        switch (AvaliarRespostaDns(QByteArray(buffer, lidos), identificador))
        {
        case rdIgnorar:
            continue;
        case rdRecusada:
            return resultado;
        case rdAceita:
            resultado.Ok = true;
            // An answer in under a millisecond is reported as 1 ms, so a success never shows 0.
            resultado.TempoMs = std::max(1, static_cast<int>(cronometro.elapsed()));
            return resultado;
        }
    }
}

TResultadoTempo TSondasWindows::ResolverNome(const QString& AHost)
{
    TResultadoTempo resultado;
    if (!NomeSeguro(AHost))
        return resultado;
    PDNS_RECORD registros = nullptr;
    QElapsedTimer cronometro;
    cronometro.start();
    // DNS_QUERY_BYPASS_CACHE makes the system ask a server instead of answering from its cache, so
    // the time measures a real query.
    const DNS_STATUS situacao = ::DnsQuery_W(Largo(AHost), DNS_TYPE_A, DNS_QUERY_BYPASS_CACHE, nullptr, &registros, nullptr);
    const qint64 decorrido = cronometro.elapsed();
    // The records are freed whenever any were returned, whatever the status.
    if (registros)
        DnsRecordListFree(registros, DnsFreeRecordList);
    if (situacao != ERROR_SUCCESS)
        return resultado;
    resultado.Ok = true;
    resultado.TempoMs = std::max(1, static_cast<int>(decorrido));
    return resultado;
}

TResultadoTempo TSondasWindows::TestarHttp()
{
    return ConsultarConectividade();
}
