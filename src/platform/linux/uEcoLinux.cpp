/*
 * Measures one ICMP echo or one limited-TTL hop toward an IPv4 or IPv6 address. Ecoar tries an
 * unprivileged ping socket, then a raw ICMP socket, then the system ping command. Saltar tries the
 * same two sockets, then a UDP probe read back through the error queue, then the command. AMeio
 * narrows the search to one means unless it is meAutomatico. Each socket probe opens its own
 * socket, sets the TTL, error queue and kernel timestamps, and sends once. It then polls until a
 * deadline on the monotonic clock, timing the answer from the kernel's receive stamp when one
 * arrives.
 */
#include "platform/linux/uEcoLinux.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <optional>

#include <linux/errqueue.h>
#include <netinet/in.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <QProcess>
#include <QProcessEnvironment>

#include "platform/linux/uIcmpLinux.h"
#include "platform/linux/uSocketsLinux.h"

namespace
{
// recvmsg cuts longer datagrams to this buffer size.
constexpr int TamanhoRecepcao = 1500;
// The ping command gets this much beyond its own time-out to start and report.
constexpr int FolgaComandoMs = 2000;
// Hop probes go to the ports route tracers use, which nobody is expected to listen on.
constexpr uint16_t PortaSaltoInicial = 33434;
// The hop port is PortaSaltoInicial plus Aleatorio(FaixaPortasSalto), chosen anew for each probe.
constexpr uint16_t FaixaPortasSalto = 99;

// Realtime because SCM_TIMESTAMPNS stamps are realtime. For example, a send at 1000.0 and a stamp
// of 1012.5 give 12.5 ms.
double RelogioRealMs()
{
    timespec agora{};
    clock_gettime(CLOCK_REALTIME, &agora);
    return static_cast<double>(agora.tv_sec) * 1000.0 + static_cast<double>(agora.tv_nsec) / 1e6;
}

/// What recvmsg gave: the bytes, the peer, and the kernel's receive time when it sent one.
struct TRecebido
{
    QByteArray Dados;
    sockaddr_storage Origem{};
    socklen_t TamanhoOrigem = 0;
    double RecebidoEmMs = -1; // realtime clock
    std::optional<sock_extended_err> Erro;
    sockaddr_storage Ofensor{};
};

// MSG_DONTWAIT makes the call return at once even when poll's readiness no longer holds. Any
// recvmsg error, including EAGAIN, returns false.
bool Receber(int ADescritor, int AFlags, bool AIPv6, TRecebido& ARecebido)
{
    char dados[TamanhoRecepcao];
    alignas(cmsghdr) char controle[512];
    iovec vetor{dados, sizeof dados};
    msghdr mensagem{};
    mensagem.msg_name = &ARecebido.Origem;
    mensagem.msg_namelen = sizeof ARecebido.Origem;
    mensagem.msg_iov = &vetor;
    mensagem.msg_iovlen = 1;
    mensagem.msg_control = controle;
    // Room for the timestamp plus an extended error and its reporter's address.
    mensagem.msg_controllen = sizeof controle;
    const ssize_t lidos = ::recvmsg(ADescritor, &mensagem, AFlags | MSG_DONTWAIT);
    if (lidos < 0)
        return false;
    ARecebido.Dados = QByteArray(dados, lidos);
    // The kernel rewrites msg_namelen to the length of the address it actually stored.
    ARecebido.TamanhoOrigem = mensagem.msg_namelen;
    for (cmsghdr* c = CMSG_FIRSTHDR(&mensagem); c; c = CMSG_NXTHDR(&mensagem, c))
    {
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS)
        {
            timespec instante;
            std::memcpy(&instante, CMSG_DATA(c), sizeof instante);
            ARecebido.RecebidoEmMs = static_cast<double>(instante.tv_sec) * 1000.0 + static_cast<double>(instante.tv_nsec) / 1e6;
        }
        const bool erroIPv4 = !AIPv6 && c->cmsg_level == SOL_IP && c->cmsg_type == IP_RECVERR;
        const bool erroIPv6 = AIPv6 && c->cmsg_level == SOL_IPV6 && c->cmsg_type == IPV6_RECVERR;
        if (erroIPv4 || erroIPv6)
        {
            // The extended error is followed by the address of whoever reported it.
            const size_t tamanho = c->cmsg_len - CMSG_LEN(0);
            // A truncated error record is skipped. The reporter copy is bounded by both the bytes
            // left and the size of sockaddr_storage.
            if (tamanho < sizeof(sock_extended_err))
                continue;
            sock_extended_err erro;
            std::memcpy(&erro, CMSG_DATA(c), sizeof erro);
            // When several error records arrive, the last one wins.
            ARecebido.Erro = erro;
            std::memcpy(&ARecebido.Ofensor, CMSG_DATA(c) + sizeof erro,
                        std::min(tamanho - sizeof erro, sizeof ARecebido.Ofensor));
        }
    }
    return true;
}

uint32_t StatusDoErroDeEnvio(int AErro)
{
    // Only the two "unreachable" errno values are mapped; any other send failure reports as a
    // time-out.
    switch (AErro)
    {
    case ENETUNREACH:
        return StatusRedeInalcancavel;
    case EHOSTUNREACH:
        return StatusHostInalcancavel;
    default:
        return StatusTempoEsgotado;
    }
}

// Fills the result from an answer that arrived ATempoMs after the request left.
void Preencher(TEcoMedido& AEco, TTipoRespostaIcmp ATipo, uint8_t ACodigo, bool AIPv6, const QString& AEndereco, double ATempoMs)
{
    // A negative elapsed time (the realtime clock stepped back) is clamped to 0. The whole
    // milliseconds are floored, so 12.7 becomes 12.
    AEco.TempoMs = std::max(ATempoMs, 0.0);
    AEco.Resultado.TempoMs = static_cast<uint32_t>(std::floor(AEco.TempoMs));
    AEco.Resultado.Endereco = AEndereco;
    AEco.Resultado.Ok = ATipo == riEco;
    // Any type other than an echo or TTL expiry is reported as unreachable, with the code decoded
    // by StatusInalcancavel.
    AEco.Resultado.Status = ATipo == riEco           ? StatusSucesso
                            : ATipo == riTtlExpirou ? StatusTtlExpirou
                                                    : StatusInalcancavel(AIPv6, ACodigo);
}

void Configurar(int ADescritor, bool AIPv6, uint8_t ATtl)
{
    // setsockopt results are not checked. Without a timestamp, decorrido falls back to the
    // monotonic clock.
    const int ttl = ATtl;
    const int sim = 1;
    if (AIPv6)
    {
        ::setsockopt(ADescritor, IPPROTO_IPV6, IPV6_UNICAST_HOPS, &ttl, sizeof ttl);
        ::setsockopt(ADescritor, IPPROTO_IPV6, IPV6_RECVERR, &sim, sizeof sim);
    }
    else
    {
        ::setsockopt(ADescritor, IPPROTO_IP, IP_TTL, &ttl, sizeof ttl);
        ::setsockopt(ADescritor, IPPROTO_IP, IP_RECVERR, &sim, sizeof sim);
    }
    ::setsockopt(ADescritor, SOL_SOCKET, SO_TIMESTAMPNS, &sim, sizeof sim);
}

// One echo over a ping socket or a raw socket; the socket is this probe's alone, so an
// error queued for an earlier request can never be taken for this one's.
TEcoMedido EcoPorSocket(int ADescritor, bool ABruto, const sockaddr* ADestino, socklen_t ATamanho, uint32_t ATempoLimite,
                        uint8_t ATtl)
{
    TEcoMedido eco;
    const bool ipv6 = ADestino->sa_family == AF_INET6;
    Configurar(ADescritor, ipv6, ATtl);
    // Random identifier and sequence, against which LerRespostaIcmp reads each reply.
    const uint16_t identificador = Aleatorio(0xFFFF);
    const uint16_t sequencia = Aleatorio(0xFFFF);
    const QByteArray pedido = MontarEcoIcmp(ipv6, identificador, sequencia);

    // The deadline is monotonic. The send time is taken on both clocks: the realtime one to pair
    // with kernel stamps, the monotonic one as a fallback.
    const double prazo = RelogioMs() + ATempoLimite;
    const double enviadoEm = RelogioRealMs();
    const double enviadoMonotonico = RelogioMs();
    if (::sendto(ADescritor, pedido.constData(), static_cast<size_t>(pedido.size()), 0, ADestino, ATamanho) < 0)
    {
        eco.Resultado.Status = StatusDoErroDeEnvio(errno);
        return eco;
    }
    const auto decorrido = [&](const TRecebido& ARecebido) {
        return ARecebido.RecebidoEmMs >= 0 ? ARecebido.RecebidoEmMs - enviadoEm : RelogioMs() - enviadoMonotonico;
    };

    for (;;)
    {
        const double restante = prazo - RelogioMs();
        // At the deadline the result is returned as built, with no answer filled in.
        if (restante <= 0)
            return eco;
        pollfd espera{ADescritor, POLLIN, 0};
        // ceil keeps a remainder under 1 ms from becoming a zero-wait poll that would spin.
        const int prontos = ::poll(&espera, 1, static_cast<int>(std::ceil(restante)));
        if (prontos < 0 && errno == EINTR)
            continue;
        if (prontos <= 0)
            return eco;

        if (espera.revents & POLLERR)
        {
            TRecebido recebido;
            // The queue returns the request that failed: it must be this one.
            if (Receber(ADescritor, MSG_ERRQUEUE, ipv6, recebido) && recebido.Erro
                && (recebido.Erro->ee_origin == SO_EE_ORIGIN_ICMP || recebido.Erro->ee_origin == SO_EE_ORIGIN_ICMP6)
                && recebido.Dados.size() >= 8 && recebido.Dados.mid(6, 2) == pedido.mid(6, 2))
            {
                const TTipoRespostaIcmp tipo = TipoDoErroIcmp(ipv6, recebido.Erro->ee_type);
                // An error type TipoDoErroIcmp does not recognize falls through to the POLLIN
                // check, and the wait goes on.
                if (tipo != riAlheia)
                {
                    // The error record carries no address length, so the length follows the
                    // family.
                    const socklen_t tamanho = ipv6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
                    Preencher(eco, tipo, recebido.Erro->ee_code, ipv6,
                              TextoDoEndereco(reinterpret_cast<const sockaddr*>(&recebido.Ofensor), tamanho), decorrido(recebido));
                    return eco;
                }
            }
        }
        if (espera.revents & POLLIN)
        {
            TRecebido recebido;
            // A failed receive only reports an error that the queue describes: keep waiting.
            if (!Receber(ADescritor, 0, ipv6, recebido))
                continue;
            // Raw IPv4 sockets deliver the IP header with the ICMP message and IPv6 ones do not;
            // the third argument tells LerRespostaIcmp which case applies.
            const TRespostaIcmp resposta = LerRespostaIcmp(recebido.Dados, ipv6, ABruto && !ipv6, identificador, sequencia, ABruto);
            // Raw sockets see every ICMP message on the host. Packets for other probes come back
            // as riAlheia and are skipped.
            if (resposta.Tipo != riAlheia)
            {
                Preencher(eco, resposta.Tipo, resposta.Codigo, ipv6,
                          TextoDoEndereco(reinterpret_cast<const sockaddr*>(&recebido.Origem), recebido.TamanhoOrigem),
                          decorrido(recebido));
                return eco;
            }
        }
    }
}

QString ComandoPing()
{
    // Fixed paths, not PATH; the first executable one wins.
    for (const char* caminho : {"/usr/bin/ping", "/bin/ping", "/usr/sbin/ping", "/sbin/ping"})
        if (::access(caminho, X_OK) == 0)
            return QString::fromLatin1(caminho);
    return {};
}

// The last resort when no ICMP socket is allowed: the system's ping, which holds the
// capability. Arguments only, never a shell; bounded by the time-out.
TEcoMedido EcoPeloComando(const sockaddr* ADestino, socklen_t ATamanho, uint32_t ATempoLimite, uint8_t ATtl)
{
    TEcoMedido eco;
    const QString programa = ComandoPing();
    const QString alvo = TextoDoEndereco(ADestino, ATamanho);
    if (programa.isEmpty() || alvo.isEmpty())
        return eco;
    const bool ipv6 = ADestino->sa_family == AF_INET6;
    QProcess ping;
    // The environment is empty except LC_ALL=C, so LerSaidaPing always reads C-locale output.
    QProcessEnvironment ambiente;
    ambiente.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    ping.setProcessEnvironment(ambiente);
    ping.setProcessChannelMode(QProcess::SeparateChannels);
    ping.setProgram(programa);
    // -W takes seconds with three decimals, so 1500 ms becomes "1.500". The TTL is raised to at
    // least 1, -s sets the payload size and -p a fixed fill pattern.
    ping.setArguments({ipv6 ? QStringLiteral("-6") : QStringLiteral("-4"), QStringLiteral("-n"), QStringLiteral("-c"),
                       QStringLiteral("1"), QStringLiteral("-W"), QString::number(std::max(ATempoLimite, 1u) / 1000.0, 'f', 3),
                       QStringLiteral("-t"), QString::number(std::max<int>(ATtl, 1)), QStringLiteral("-s"),
                       QString::number(TamanhoCargaEco), QStringLiteral("-p"), QStringLiteral("61"), alvo});
    ping.start();
    // The wait is the limit, capped at 600000 ms to keep the int conversion in range, plus 2000
    // ms. For example, a 1000 ms limit waits 3000 ms.
    if (!ping.waitForFinished(static_cast<int>(std::min<uint32_t>(ATempoLimite, 600000)) + FolgaComandoMs))
    {
        // After a kill, the short wait gives the process time to exit before QProcess is
        // destroyed.
        ping.kill();
        ping.waitForFinished(FolgaComandoMs);
        return eco;
    }
    const TLinhaPing linha = LerSaidaPing(ping.readAllStandardOutput());
    // Unrecognized output leaves the default result, with Meio not set.
    if (linha.Tipo == riAlheia)
        return eco;
    // Only an echo reply carries ping's own time; the command's run time would say nothing
    // of a router's answer.
    eco.Meio = meComandoPing;
    eco.TempoMs = linha.TempoMs.value_or(-1);
    eco.Resultado.TempoConhecido = linha.TempoMs.has_value();
    eco.Resultado.TempoMs = eco.Resultado.TempoConhecido ? static_cast<uint32_t>(std::floor(eco.TempoMs)) : 0;
    eco.Resultado.Endereco = linha.Endereco;
    eco.Resultado.Ok = linha.Tipo == riEco;
    eco.Resultado.Status = linha.Tipo == riEco ? StatusSucesso : linha.Status;
    return eco;
}

int AbrirSocket(bool AIPv6, int ATipo)
{
    const int protocolo = AIPv6 ? static_cast<int>(IPPROTO_ICMPV6) : static_cast<int>(IPPROTO_ICMP);
    // SOCK_DGRAM with the ICMP protocol is Linux's ping socket, which opens only for groups the
    // ping_group_range setting allows; SOCK_RAW needs CAP_NET_RAW.
    return ::socket(AIPv6 ? AF_INET6 : AF_INET, ATipo | SOCK_CLOEXEC, protocolo);
}

// One echo over the ICMP socket of AMeio (ping or raw); none when this process may not open it.
std::optional<TEcoMedido> EcoIcmp(TMeioEco AMeio, const sockaddr* ADestino, socklen_t ATamanho, uint32_t ATempoLimite,
                                  uint8_t ATtl)
{
    const bool bruto = AMeio == meSocketBruto;
    TDescritor icmp(AbrirSocket(ADestino->sa_family == AF_INET6, bruto ? SOCK_RAW : SOCK_DGRAM));
    // Only a failure to open moves on to the next means. A socket that opens but gets no answer
    // still ends the search with its result.
    if (!icmp.Valido())
        return std::nullopt;
    TEcoMedido eco = EcoPorSocket(*icmp, bruto, ADestino, ATamanho, ATempoLimite, ATtl);
    eco.Meio = AMeio;
    return eco;
}

bool Aceita(TMeioEco APedido, TMeioEco AMeio)
{
    return APedido == meAutomatico || APedido == AMeio;
}

bool DestinoValido(const sockaddr* ADestino, socklen_t ATamanho)
{
    if (!ADestino || (ADestino->sa_family != AF_INET && ADestino->sa_family != AF_INET6))
        return false;
    // The length must cover the whole address structure of the family.
    return ATamanho >= (ADestino->sa_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in));
}

bool MesmoEndereco(const sockaddr_storage& AEndereco, const sockaddr* ADestino)
{
    // Only the addresses are compared; ports and IPv6 scope are ignored.
    if (AEndereco.ss_family != ADestino->sa_family)
        return false;
    if (ADestino->sa_family == AF_INET6)
        return std::memcmp(&reinterpret_cast<const sockaddr_in6&>(AEndereco).sin6_addr,
                           &reinterpret_cast<const sockaddr_in6*>(ADestino)->sin6_addr, sizeof(in6_addr)) == 0;
    return reinterpret_cast<const sockaddr_in&>(AEndereco).sin_addr.s_addr
           == reinterpret_cast<const sockaddr_in*>(ADestino)->sin_addr.s_addr;
}

// A UDP datagram to a port in the range nobody listens on, its TTL limited: the router where
// the TTL runs out reports "time exceeded", the target itself "port unreachable". Both come
// back through this socket's error queue with the reporter's address and the kernel's
// receive time, without any privilege. The socket is this probe's alone, and the error
// must quote this datagram's own bytes.
TEcoMedido SaltoPorUdp(const sockaddr* ADestino, socklen_t ATamanho, uint32_t ATempoLimite, uint8_t ATtl)
{
    TEcoMedido eco;
    const bool ipv6 = ADestino->sa_family == AF_INET6;
    TDescritor udp(::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (!udp.Valido())
        return eco;
    eco.Meio = meDatagramaUdp;
    Configurar(*udp, ipv6, ATtl);
    sockaddr_storage destino{};
    // The copy is clamped to the storage size, and the send below still passes the caller's
    // length.
    std::memcpy(&destino, ADestino, std::min<size_t>(ATamanho, sizeof destino));
    const uint16_t porta = htons(static_cast<uint16_t>(PortaSaltoInicial + Aleatorio(FaixaPortasSalto)));
    if (ipv6)
        reinterpret_cast<sockaddr_in6&>(destino).sin6_port = porta;
    else
        reinterpret_cast<sockaddr_in&>(destino).sin_port = porta;
    // Apart from the first four random bytes, the payload is filled with ByteCargaEco. The random
    // bytes make the full-byte comparison with the quoted datagram below specific to this probe.
    QByteArray carga(TamanhoCargaEco, ByteCargaEco);
    for (int i = 0; i < 4; ++i)
        carga[i] = static_cast<char>(Aleatorio(0xFF));

    const double prazo = RelogioMs() + ATempoLimite;
    const double enviadoEm = RelogioRealMs();
    const double enviadoMonotonico = RelogioMs();
    if (::sendto(*udp, carga.constData(), static_cast<size_t>(carga.size()), 0, reinterpret_cast<const sockaddr*>(&destino),
                 ATamanho) < 0)
    {
        eco.Resultado.Status = StatusDoErroDeEnvio(errno);
        return eco;
    }
    for (;;)
    {
        const double restante = prazo - RelogioMs();
        if (restante <= 0)
            return eco;
        pollfd espera{*udp, POLLIN, 0};
        const int prontos = ::poll(&espera, 1, static_cast<int>(std::ceil(restante)));
        if (prontos < 0 && errno == EINTR)
            continue;
        if (prontos <= 0)
            return eco;
        TRecebido recebido;
        // Readable data without an error is drained and ignored, and the wait goes on.
        if (!(espera.revents & POLLERR))
        {
            // A datagram from someone who does listen on the port says nothing of the hop.
            Receber(*udp, 0, ipv6, recebido);
            continue;
        }
        // The error must quote exactly this payload and come from ICMP of the socket's own family.
        if (!Receber(*udp, MSG_ERRQUEUE, ipv6, recebido) || !recebido.Erro || recebido.Dados != carga
            || recebido.Erro->ee_origin != (ipv6 ? SO_EE_ORIGIN_ICMP6 : SO_EE_ORIGIN_ICMP))
            continue;
        TTipoRespostaIcmp tipo = TipoDoErroUdp(ipv6, recebido.Erro->ee_type, recebido.Erro->ee_code);
        // Only the target itself can say that nobody listens on its port.
        if (tipo == riEco && !MesmoEndereco(recebido.Ofensor, ADestino))
            tipo = riInalcancavel;
        if (tipo == riAlheia)
            continue;
        const socklen_t tamanho = ipv6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
        // Same timing rule as decorrido in EcoPorSocket: the kernel stamp when present, otherwise
        // the monotonic time since sending.
        const double decorrido = recebido.RecebidoEmMs >= 0 ? recebido.RecebidoEmMs - enviadoEm : RelogioMs() - enviadoMonotonico;
        Preencher(eco, tipo, recebido.Erro->ee_code, ipv6,
                  TextoDoEndereco(reinterpret_cast<const sockaddr*>(&recebido.Ofensor), tamanho), decorrido);
        return eco;
    }
}
} // namespace

TEcoMedido Ecoar(const sockaddr* ADestino, socklen_t ATamanho, uint32_t ATempoLimite, uint8_t ATtl, TMeioEco AMeio)
{
    // An invalid destination or a zero time-out returns a default-built result without any probe.
    if (!DestinoValido(ADestino, ATamanho) || ATempoLimite == 0)
        return {};
    // The ping socket is tried before the raw socket, and the first that opens ends the search.
    for (const TMeioEco meio : {meSocketPing, meSocketBruto})
        if (Aceita(AMeio, meio))
            if (auto eco = EcoIcmp(meio, ADestino, ATamanho, ATempoLimite, ATtl))
                return *eco;
    if (Aceita(AMeio, meComandoPing))
        return EcoPeloComando(ADestino, ATamanho, ATempoLimite, ATtl);
    return {};
}

TEcoMedido Saltar(const sockaddr* ADestino, socklen_t ATamanho, uint32_t ATempoLimite, uint8_t ATtl, TMeioEco AMeio)
{
    if (!DestinoValido(ADestino, ATamanho) || ATempoLimite == 0)
        return {};
    for (const TMeioEco meio : {meSocketPing, meSocketBruto})
        if (Aceita(AMeio, meio))
            if (auto eco = EcoIcmp(meio, ADestino, ATamanho, ATempoLimite, ATtl))
                return *eco;
    if (Aceita(AMeio, meDatagramaUdp))
    {
        const TEcoMedido eco = SaltoPorUdp(ADestino, ATamanho, ATempoLimite, ATtl);
        // SaltoPorUdp sets Meio only once its socket opened. Under meAutomatico, a UDP socket that
        // failed to open falls through to the ping command; when UDP was asked for, its result is
        // returned either way.
        if (eco.Meio == meDatagramaUdp || AMeio == meDatagramaUdp)
            return eco;
    }
    if (Aceita(AMeio, meComandoPing))
        return EcoPeloComando(ADestino, ATamanho, ATempoLimite, ATtl);
    return {};
}
