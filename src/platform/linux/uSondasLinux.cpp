/*
 * Carries out the Linux probes behind the ISondas interface. Echo and hop calls turn their target
 * into a socket address and hand it to Ecoar or Saltar, keeping only its Resultado; a target that
 * does not parse gives an empty result. Name lookups go through getaddrinfo, getnameinfo or a
 * private res_nquery state, and neighbour MACs come from ResolverVizinhos. ConsultarDns sends one
 * query built by MontarConsultaDns over a connected UDP socket and waits, up to its deadline, for
 * a reply that AvaliarRespostaDns accepts. Timed results report at least 1 ms when they succeed.
 */
#include "platform/linux/uSondasLinux.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include <arpa/inet.h>
#include <arpa/nameser.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <resolv.h>

#include "platform/linux/uEcoLinux.h"
#include "platform/linux/uSocketsLinux.h"
#include "platform/linux/uVizinhosLinux.h"
#include "probes/uConectividade.h"

namespace
{
constexpr uint16_t PortaDns = 53;
constexpr int TamanhoRecepcaoDns = 512;
constexpr int TamanhoNomeReverso = 1025;
constexpr int TamanhoRespostaResolver = 4096;
// The system resolver waits up to 5 s per try and server by default; the name test caps
// both so that a dead server fails it in seconds, not half a minute.
constexpr int TempoTentativaResolverS = 2;
constexpr int TentativasResolver = 2;

// A host name the system may be asked about: plain ASCII without blanks or control characters.
std::optional<QByteArray> NomeSeguro(const QString& AHost)
{
    // Empty names are refused, and so is any character at or below space (32) or at or above DEL
    // (127), so only printable ASCII reaches getaddrinfo or res_nquery; "my host" fails on its
    // blank.
    if (AHost.isEmpty())
        return std::nullopt;
    for (const QChar c : AHost)
        if (c.unicode() <= 32 || c.unicode() >= 127)
            return std::nullopt;
    return AHost.toLatin1();
}

std::optional<sockaddr_in> EnderecoIPv4(const QString& AIP, uint16_t APorta)
{
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_port = htons(APorta);
    const QByteArray texto = AIP.toLatin1();
    // Over-long text is rejected before inet_pton, and any failure gives no value instead of a
    // zeroed address; the port is already in network order.
    if (AIP.size() > INET_ADDRSTRLEN || inet_pton(AF_INET, texto.constData(), &endereco.sin_addr) != 1)
        return std::nullopt;
    return endereco;
}

// The IPv6 socket address carried by a resolved address, when it really is one.
std::optional<sockaddr_in6> EnderecoIPv6(const TEnderecoIP& AEndereco)
{
    sockaddr_in6 endereco{};
    // The stored bytes must fill a whole sockaddr_in6 and carry AF_INET6, so a short record or an
    // IPv4 record is never read as IPv6.
    if (!AEndereco.Valido || !AEndereco.IPv6 || AEndereco.Tamanho < static_cast<int>(sizeof endereco))
        return std::nullopt;
    std::memcpy(&endereco, AEndereco.Dados.data(), sizeof endereco);
    if (endereco.sin6_family != AF_INET6)
        return std::nullopt;
    return endereco;
}
} // namespace

TResultadoPing TSondasLinux::EcoIPv4(const QString& AIP, uint32_t ATempoLimite, uint8_t ATtl)
{
    const auto destino = EnderecoIPv4(AIP, 0);
    if (!destino)
        return {};
    // Whatever else Ecoar reports is dropped; only the ping result goes back.
    return Ecoar(reinterpret_cast<const sockaddr*>(&*destino), sizeof *destino, ATempoLimite, ATtl).Resultado;
}

TResultadoPing TSondasLinux::EcoIPv6(const TEnderecoIP& AEndereco, uint32_t ATempoLimite, uint8_t ATtl)
{
    const auto destino = EnderecoIPv6(AEndereco);
    if (!destino)
        return {};
    return Ecoar(reinterpret_cast<const sockaddr*>(&*destino), sizeof *destino, ATempoLimite, ATtl).Resultado;
}

TResultadoPing TSondasLinux::SaltoIPv4(const QString& AIP, uint32_t ATempoLimite, uint8_t ATtl)
{
    const auto destino = EnderecoIPv4(AIP, 0);
    if (!destino)
        return {};
    return Saltar(reinterpret_cast<const sockaddr*>(&*destino), sizeof *destino, ATempoLimite, ATtl).Resultado;
}

TResultadoPing TSondasLinux::SaltoIPv6(const TEnderecoIP& AEndereco, uint32_t ATempoLimite, uint8_t ATtl)
{
    const auto destino = EnderecoIPv6(AEndereco);
    if (!destino)
        return {};
    return Saltar(reinterpret_cast<const sockaddr*>(&*destino), sizeof *destino, ATempoLimite, ATtl).Resultado;
}

TEnderecoIP TSondasLinux::Resolver(const QString& AHost, TFamiliaIP AFamilia)
{
    TEnderecoIP resultado;
    const auto nome = NomeSeguro(AHost);
    if (!nome)
        return resultado;
    addrinfo dicas{};
    // fiIPv4 and fiIPv6 restrict the lookup, and any other family lets either come back.
    // SOCK_STREAM keeps one entry per address instead of one per socket type.
    dicas.ai_family = AFamilia == fiIPv4 ? AF_INET : AFamilia == fiIPv6 ? AF_INET6 : AF_UNSPEC;
    dicas.ai_socktype = SOCK_STREAM;
    addrinfo* lista = nullptr;
    if (::getaddrinfo(nome->constData(), nullptr, &dicas, &lista) != 0 || !lista)
        return resultado;
    // Only the first entry is used, in getaddrinfo's order; an address longer than Dados is
    // skipped and the result stays invalid.
    const addrinfo* primeiro = lista;
    if (primeiro->ai_addr && primeiro->ai_addrlen <= resultado.Dados.size())
    {
        std::memcpy(resultado.Dados.data(), primeiro->ai_addr, primeiro->ai_addrlen);
        resultado.Tamanho = static_cast<int>(primeiro->ai_addrlen);
        resultado.IPv6 = primeiro->ai_family == AF_INET6;
        resultado.Texto = TextoDoEndereco(primeiro->ai_addr, primeiro->ai_addrlen);
        // Valido also requires the address to convert to numeric text.
        resultado.Valido = !resultado.Texto.isEmpty();
    }
    ::freeaddrinfo(lista);
    return resultado;
}

QString TSondasLinux::NomeDoEndereco(const TEnderecoIP& AEndereco)
{
    if (!AEndereco.Valido || AEndereco.Tamanho <= 0 || AEndereco.Tamanho > static_cast<int>(AEndereco.Dados.size()))
        return {};
    sockaddr_storage endereco{};
    // The bytes are copied into a sockaddr_storage so that the family can be read and getnameinfo
    // gets suitably aligned storage.
    std::memcpy(&endereco, AEndereco.Dados.data(), static_cast<size_t>(AEndereco.Tamanho));
    // getnameinfo is given the family's exact structure size, not Tamanho; an unknown family or a
    // record too short for its family gives an empty name.
    const socklen_t esperado = endereco.ss_family == AF_INET6 ? sizeof(sockaddr_in6) : endereco.ss_family == AF_INET ? sizeof(sockaddr_in) : 0;
    if (esperado == 0 || static_cast<socklen_t>(AEndereco.Tamanho) < esperado)
        return {};
    char nome[TamanhoNomeReverso] = {};
    // NI_NAMEREQD makes an address with no name a failure instead of returning its numeric text,
    // so the caller gets empty rather than the address echoed back.
    if (::getnameinfo(reinterpret_cast<const sockaddr*>(&endereco), esperado, nome, sizeof nome, nullptr, 0, NI_NAMEREQD) != 0)
        return {};
    return QString::fromUtf8(nome);
}

QString TSondasLinux::ObterMAC(const QString& AIP)
{
    QString mac;
    // No cancel callback is given and only one address is asked, so the callback runs once; mac
    // stays empty when no MAC is found.
    ResolverVizinhos({AIP}, [&](const QString&, const QString& AMAC) { mac = AMAC; }, {});
    return mac;
}

void TSondasLinux::ObterMACs(const QStringList& AIPs, const std::function<void(const QString&, const QString&)>& AoResponder,
                             const std::function<bool()>& ACancelado)
{
    ResolverVizinhos(AIPs, AoResponder, ACancelado);
}

TResultadoTempo TSondasLinux::ConsultarDns(const QString& AServidor, const QString& AHost, int ATempoLimite)
{
    TResultadoTempo resultado;
    const auto servidor = EnderecoIPv4(AServidor, PortaDns);
    if (!servidor || ATempoLimite <= 0)
        return resultado;
    // A random identifier lets AvaliarRespostaDns tell this query's reply apart from other
    // datagrams.
    const uint16_t identificador = Aleatorio(65534);
    const QByteArray consulta = MontarConsultaDns(AHost, identificador);
    // A host that MontarConsultaDns cannot encode comes back empty and ends the probe as a
    // failure.
    if (consulta.isEmpty())
        return resultado;
    TDescritor udp(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    // Connected, the socket takes datagrams from the server only, and a closed port
    // reported by ICMP ends the wait at once.
    if (!udp.Valido() || ::connect(*udp, reinterpret_cast<const sockaddr*>(&*servidor), sizeof *servidor) != 0)
        return resultado;
    // The clock starts before the send, so TempoMs covers the send and the whole wait; prazo is
    // one absolute deadline shared by every later poll and recv.
    const double inicio = RelogioMs();
    const double prazo = inicio + ATempoLimite;
    // A failed or short send is a failure, with no retry.
    if (::send(*udp, consulta.constData(), static_cast<size_t>(consulta.size()), 0) != consulta.size())
        return resultado;
    char buffer[TamanhoRecepcaoDns];
    for (;;)
    {
        // The time left is recomputed on each pass, so interruptions and ignored datagrams never
        // stretch the wait past prazo. ceil keeps a remainder such as 0.3 ms from becoming a
        // zero-time-out poll.
        const double restante = prazo - RelogioMs();
        if (restante <= 0)
            return resultado;
        pollfd espera{*udp, POLLIN, 0};
        const int prontos = ::poll(&espera, 1, static_cast<int>(std::ceil(restante)));
        // A signal restarts the wait with the time left; a time-out (0) or any other error is a
        // failure.
        if (prontos < 0 && errno == EINTR)
            continue;
        if (prontos <= 0)
            return resultado;
        // MSG_DONTWAIT keeps recv from blocking when poll's readiness is gone, and EAGAIN returns
        // to poll. A datagram larger than the 512-byte buffer is cut to it.
        const ssize_t lidos = ::recv(*udp, buffer, sizeof buffer, MSG_DONTWAIT);
        if (lidos < 0)
        {
            if (errno == EAGAIN || errno == EINTR)
                continue;
            return resultado;
        }
        // rdIgnorar keeps waiting, rdRecusada fails at once, and rdAceita records the elapsed
        // time, at least 1 ms so that a sub-millisecond reply still reads as a success.
        switch (AvaliarRespostaDns(QByteArray(buffer, lidos), identificador))
        {
        case rdIgnorar:
            continue;
        case rdRecusada:
            return resultado;
        case rdAceita:
            resultado.Ok = true;
            resultado.TempoMs = std::max(1, static_cast<int>(RelogioMs() - inicio));
            return resultado;
        }
    }
}

TResultadoTempo TSondasLinux::ResolverNome(const QString& AHost)
{
    TResultadoTempo resultado;
    const auto nome = NomeSeguro(AHost);
    if (!nome)
        return resultado;
    // A private resolver state per call: glibc's resolver keeps no answers between queries.
    struct __res_state estado;
    // The state is zeroed before res_ninit so that no stack contents are taken for settings.
    std::memset(&estado, 0, sizeof estado);
    if (res_ninit(&estado) != 0)
        return resultado;
    // Each cap only lowers what the system configured: with a 5 s per-try time-out, retrans
    // becomes 2 s; a smaller configured value is kept.
    estado.retrans = std::min(estado.retrans, TempoTentativaResolverS);
    estado.retry = std::min(estado.retry, TentativasResolver);
    unsigned char resposta[TamanhoRespostaResolver];
    const double inicio = RelogioMs();
    // Only the A query's elapsed time matters. A negative length, which res_nquery returns on
    // failure, fails the test; otherwise the reply's content is not examined.
    const int tamanho = res_nquery(&estado, nome->constData(), ns_c_in, ns_t_a, resposta, sizeof resposta);
    const double decorrido = RelogioMs() - inicio;
    // The state is closed before the result is judged, so its resources are released on both
    // paths.
    res_nclose(&estado);
    if (tamanho < 0)
        return resultado;
    resultado.Ok = true;
    resultado.TempoMs = std::max(1, static_cast<int>(decorrido));
    return resultado;
}

TResultadoTempo TSondasLinux::TestarHttp()
{
    // Delegates to the shared connectivity check.
    return ConsultarConectividade();
}
