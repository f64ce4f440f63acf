/*
 * Speaks rtnetlink to the kernel and turns its answers into plain records. TSocketNetlink sends
 * each request with a fresh sequence number and gathers the replies that carry that number and its
 * own port into one buffer. A dump ends at NLMSG_DONE; a single request ends at its first answer.
 * LerPendentes drains group notifications without waiting. PercorrerMensagens splits such a buffer
 * into message bodies, and each Ler* parser reads a body's fixed kernel header, then its
 * attributes through LerAtributos. AnexarAtributo builds request bodies in the same attribute
 * layout that LerAtributos reads.
 */
#include "platform/linux/uNetlink.h"

#include <cerrno>
#include <cstring>
#include <map>

#include <linux/if_addr.h>
#include <linux/if_link.h>
#include <linux/neighbour.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
// The kernel answers a request at once; this only guards against a lost answer.
constexpr int EsperaMaximaMs = 1000;
// Each recv reads at most this many bytes of one datagram into a buffer allocated once per call.
constexpr int TamanhoRecepcao = 64 * 1024;

/// The attributes that follow a fixed header, by type (the last one of a type wins).
using TAtributos = std::map<uint16_t, QByteArray>;

// Walks the rtattr entries from the aligned AInicio to the end of ACorpo. It stops quietly at the
// first entry whose length is smaller than its own header or runs past the end, so a damaged tail
// only yields fewer attributes. Example: with a 16-byte fixed header and an entry of rta_len 5 at
// offset 16, the value is the 1 byte at offset 20 and the next entry starts at 16 + RTA_ALIGN(5) =
// 24.
TAtributos LerAtributos(const QByteArray& ACorpo, size_t AInicio)
{
    TAtributos atributos;
    size_t posicao = NLMSG_ALIGN(AInicio);
    const size_t total = static_cast<size_t>(ACorpo.size());
    while (posicao + sizeof(rtattr) <= total)
    {
        rtattr atributo;
        // The header is copied out because the bytes in the buffer need not be aligned for rtattr.
        std::memcpy(&atributo, ACorpo.constData() + posicao, sizeof atributo);
        if (atributo.rta_len < sizeof(rtattr) || posicao + atributo.rta_len > total)
            break;
        const size_t tamanho = atributo.rta_len - sizeof(rtattr);
        // Masking off the flag bits lets a nested attribute such as IFLA_LINKINFO be found under
        // its plain type.
        atributos[atributo.rta_type & NLA_TYPE_MASK] = ACorpo.mid(static_cast<qsizetype>(posicao + sizeof(rtattr)), static_cast<qsizetype>(tamanho));
        posicao += RTA_ALIGN(atributo.rta_len);
    }
    return atributos;
}

// Copies only the first sizeof(T) bytes, so a longer value is accepted and its extra bytes are
// ignored. A shorter value returns false and leaves AValor untouched.
template <typename T>
bool LerFixo(const QByteArray& ABytes, T& AValor)
{
    if (static_cast<size_t>(ABytes.size()) < sizeof(T))
        return false;
    std::memcpy(&AValor, ABytes.constData(), sizeof(T));
    return true;
}

// Returns APadrao when the attribute is missing or too short for T. Callers use this to fall back
// to a narrower header field, as with IFA_FLAGS and RTA_TABLE.
template <typename T>
T Numero(const TAtributos& AAtributos, uint16_t ATipo, T APadrao = 0)
{
    const auto it = AAtributos.find(ATipo);
    T valor = APadrao;
    if (it != AAtributos.end())
        LerFixo(it->second, valor);
    return valor;
}

// An absent attribute and a present attribute of zero length both give an empty array here.
QByteArray Bytes(const TAtributos& AAtributos, uint16_t ATipo)
{
    const auto it = AAtributos.find(ATipo);
    return it == AAtributos.end() ? QByteArray() : it->second;
}

// A NUL-terminated string attribute.
QString Texto(const TAtributos& AAtributos, uint16_t ATipo)
{
    QByteArray valor = Bytes(AAtributos, ATipo);
    // A value with no NUL is used whole.
    const qsizetype fim = valor.indexOf('\0');
    if (fim >= 0)
        valor.truncate(fim);
    return QString::fromUtf8(valor);
}

// The neighbour table's ages are in the clock ticks the kernel shows to programs (USER_HZ).
double TicksPorSegundo()
{
    // Asked of the system once per process; 100 is used when sysconf reports no value.
    static const long ticks = ::sysconf(_SC_CLK_TCK);
    return ticks > 0 ? static_cast<double>(ticks) : 100.0;
}

// Keeps only messages of type ATipo whose parser returns a record. Every other message, NLMSG_DONE
// and NLMSG_ERROR included, is skipped without notice.
template <typename TLista, typename TLeitor>
TLista LerTodos(const QByteArray& ABuffer, uint16_t ATipo, TLeitor ALeitor)
{
    TLista lista;
    PercorrerMensagens(ABuffer, [&](uint16_t tipo, const QByteArray& corpo) {
        if (tipo == ATipo)
            if (auto item = ALeitor(corpo))
                lista.push_back(std::move(*item));
    });
    return lista;
}
} // namespace

// Each body is handed to AoLer without the netlink header, and the walk advances by the aligned
// length. Example: nlmsg_len 42 moves to offset 44. The walk returns at the first header whose
// length is impossible, so the messages before it have already been delivered.
void PercorrerMensagens(const QByteArray& ABuffer, const std::function<void(uint16_t, const QByteArray&)>& AoLer)
{
    size_t posicao = 0;
    const size_t total = static_cast<size_t>(ABuffer.size());
    while (posicao + sizeof(nlmsghdr) <= total)
    {
        nlmsghdr cabecalho;
        std::memcpy(&cabecalho, ABuffer.constData() + posicao, sizeof cabecalho);
        if (cabecalho.nlmsg_len < sizeof(nlmsghdr) || posicao + cabecalho.nlmsg_len > total)
            return;
        AoLer(cabecalho.nlmsg_type, ABuffer.mid(static_cast<qsizetype>(posicao + NLMSG_HDRLEN),
                                                static_cast<qsizetype>(cabecalho.nlmsg_len - NLMSG_HDRLEN)));
        posicao += NLMSG_ALIGN(cabecalho.nlmsg_len);
    }
}

// Fails only when the body is shorter than ifinfomsg. Every attribute is optional, and a missing
// one leaves its field at the record's default.
std::optional<TLinkNetlink> LerLink(const QByteArray& ACorpo)
{
    ifinfomsg info;
    if (!LerFixo(ACorpo, info))
        return std::nullopt;
    const TAtributos atributos = LerAtributos(ACorpo, sizeof info);
    TLinkNetlink link;
    link.Indice = info.ifi_index;
    link.TipoHardware = info.ifi_type;
    link.Flags = info.ifi_flags;
    link.Nome = Texto(atributos, IFLA_IFNAME);
    link.Endereco = Bytes(atributos, IFLA_ADDRESS);
    link.Mtu = Numero<uint32_t>(atributos, IFLA_MTU);
    link.EstadoOperacional = Numero<uint8_t>(atributos, IFLA_OPERSTATE);
    // IFLA_LINKINFO holds attributes directly, so parsing starts at offset 0. When the attribute
    // is absent, the empty array leaves Tipo empty.
    const TAtributos informacao = LerAtributos(Bytes(atributos, IFLA_LINKINFO), 0);
    link.Tipo = Texto(informacao, IFLA_INFO_KIND);
    link.Dispositivo = Texto(atributos, IFLA_PARENT_DEV_NAME);
    rtnl_link_stats64 estatisticas;
    // Statistics count only when IFLA_STATS64 is at least as large as rtnl_link_stats64; otherwise
    // TemEstatisticas stays false and the counters stay zero.
    if (LerFixo(Bytes(atributos, IFLA_STATS64), estatisticas))
    {
        link.TemEstatisticas = true;
        link.BytesRecebidos = estatisticas.rx_bytes;
        link.BytesEnviados = estatisticas.tx_bytes;
        link.Erros = estatisticas.rx_errors + estatisticas.tx_errors;
    }
    return link;
}

// Rejects any address whose byte count does not fit its family: 4 for AF_INET and 16 for AF_INET6.
// Any other family is always rejected, because -1 never equals a size.
std::optional<TEnderecoNetlink> LerEndereco(const QByteArray& ACorpo)
{
    ifaddrmsg info;
    if (!LerFixo(ACorpo, info))
        return std::nullopt;
    const TAtributos atributos = LerAtributos(ACorpo, sizeof info);
    TEnderecoNetlink endereco;
    endereco.Indice = static_cast<int>(info.ifa_index);
    endereco.Familia = info.ifa_family;
    endereco.Prefixo = info.ifa_prefixlen;
    endereco.Escopo = info.ifa_scope;
    // IFA_FLAGS carries the full 32-bit set; the header holds only the low 8 bits.
    endereco.Flags = Numero<uint32_t>(atributos, IFA_FLAGS, info.ifa_flags);
    // On point-to-point links IFA_LOCAL is the own address and IFA_ADDRESS the peer.
    endereco.Bytes = Bytes(atributos, IFA_LOCAL);
    // Used when the message carries no IFA_LOCAL.
    if (endereco.Bytes.isEmpty())
        endereco.Bytes = Bytes(atributos, IFA_ADDRESS);
    const int esperado = info.ifa_family == AF_INET ? 4 : info.ifa_family == AF_INET6 ? 16 : -1;
    if (endereco.Bytes.size() != esperado)
        return std::nullopt;
    return endereco;
}

// Fails only when the body is shorter than rtmsg. Destino and Gateway stay empty when their
// attributes are absent, and Saida and Metrica stay zero.
std::optional<TRotaNetlink> LerRota(const QByteArray& ACorpo)
{
    rtmsg info;
    if (!LerFixo(ACorpo, info))
        return std::nullopt;
    const TAtributos atributos = LerAtributos(ACorpo, sizeof info);
    TRotaNetlink rota;
    rota.Familia = info.rtm_family;
    rota.PrefixoDestino = info.rtm_dst_len;
    rota.Protocolo = info.rtm_protocol;
    rota.Tipo = info.rtm_type;
    // RTA_TABLE wins over the 8-bit header field when both are present.
    rota.Tabela = Numero<uint32_t>(atributos, RTA_TABLE, info.rtm_table);
    rota.Destino = Bytes(atributos, RTA_DST);
    rota.Gateway = Bytes(atributos, RTA_GATEWAY);
    rota.Saida = Numero<int32_t>(atributos, RTA_OIF);
    rota.Metrica = Numero<uint32_t>(atributos, RTA_PRIORITY);
    // A multipath route names its first hop's interface and gateway inside RTA_MULTIPATH.
    const QByteArray caminhos = Bytes(atributos, RTA_MULTIPATH);
    rtnexthop salto;
    // The first hop is read only when no RTA_OIF was given, and only when its rtnexthop header is
    // whole and its rtnh_len fits inside RTA_MULTIPATH. Hops after the first are never read.
    if (rota.Saida == 0 && LerFixo(caminhos, salto) && salto.rtnh_len >= sizeof salto
        && salto.rtnh_len <= static_cast<size_t>(caminhos.size()))
    {
        rota.Saida = salto.rtnh_ifindex;
        // Cutting at rtnh_len keeps the walk inside the first hop, so a gateway from the next hop
        // is never taken.
        const TAtributos doSalto = LerAtributos(caminhos.left(salto.rtnh_len), sizeof salto);
        if (rota.Gateway.isEmpty())
            rota.Gateway = Bytes(doSalto, RTA_GATEWAY);
    }
    return rota;
}

// Messages without NDA_DST are dropped, and Removido marks an RTM_DELNEIGH. Example: ndm_confirmed
// of 250 ticks at 100 ticks per second gives 250 * 1000 / 100 = 2500 ms.
std::optional<TVizinhoNetlink> LerVizinho(uint16_t ATipo, const QByteArray& ACorpo)
{
    ndmsg info;
    if (!LerFixo(ACorpo, info))
        return std::nullopt;
    const TAtributos atributos = LerAtributos(ACorpo, sizeof info);
    TVizinhoNetlink vizinho;
    vizinho.Indice = info.ndm_ifindex;
    vizinho.Familia = info.ndm_family;
    vizinho.Estado = info.ndm_state;
    vizinho.Destino = Bytes(atributos, NDA_DST);
    vizinho.MAC = Bytes(atributos, NDA_LLADDR);
    vizinho.Removido = ATipo == RTM_DELNEIGH;
    nda_cacheinfo cache;
    if (LerFixo(Bytes(atributos, NDA_CACHEINFO), cache))
        vizinho.ConfirmadoHaMs = static_cast<double>(cache.ndm_confirmed) * 1000.0 / TicksPorSegundo();
    if (vizinho.Destino.isEmpty())
        return std::nullopt;
    return vizinho;
}

std::vector<TLinkNetlink> LerLinks(const QByteArray& ABuffer)
{
    return LerTodos<std::vector<TLinkNetlink>>(ABuffer, RTM_NEWLINK, LerLink);
}

std::vector<TEnderecoNetlink> LerEnderecos(const QByteArray& ABuffer)
{
    return LerTodos<std::vector<TEnderecoNetlink>>(ABuffer, RTM_NEWADDR, LerEndereco);
}

std::vector<TRotaNetlink> LerRotas(const QByteArray& ABuffer)
{
    return LerTodos<std::vector<TRotaNetlink>>(ABuffer, RTM_NEWROUTE, LerRota);
}

// Written out rather than through LerTodos because it takes two message types and passes the type
// on to LerVizinho.
std::vector<TVizinhoNetlink> LerVizinhos(const QByteArray& ABuffer)
{
    std::vector<TVizinhoNetlink> lista;
    PercorrerMensagens(ABuffer, [&](uint16_t tipo, const QByteArray& corpo) {
        if (tipo == RTM_NEWNEIGH || tipo == RTM_DELNEIGH)
            if (auto vizinho = LerVizinho(tipo, corpo))
                lista.push_back(std::move(*vizinho));
    });
    return lista;
}

// The body is first padded to 4-byte alignment so the attribute starts aligned after a fixed
// header of any size. rta_len counts header and value but not the trailing pad. Example: a 5-byte
// value gives rta_len 9, followed by 3 zero bytes.
void AnexarAtributo(QByteArray& ACorpo, uint16_t ATipo, const QByteArray& AValor)
{
    ACorpo.append(QByteArray(static_cast<qsizetype>(NLMSG_ALIGN(ACorpo.size()) - ACorpo.size()), '\0'));
    rtattr atributo{};
    atributo.rta_len = static_cast<unsigned short>(RTA_LENGTH(AValor.size()));
    atributo.rta_type = ATipo;
    ACorpo.append(reinterpret_cast<const char*>(&atributo), sizeof atributo);
    ACorpo.append(AValor);
    ACorpo.append(QByteArray(static_cast<qsizetype>(RTA_ALIGN(atributo.rta_len) - atributo.rta_len), '\0'));
}

// Binding with nl_pid 0 lets the kernel pick the port id, which getsockname reads back into FPorta
// so Receber can match answers to it. Any failure leaves FDescritor at -1, so Aberto is false and
// every request fails.
TSocketNetlink::TSocketNetlink(uint32_t AGrupos)
{
    FDescritor = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (FDescritor < 0)
        return;
    sockaddr_nl local{};
    local.nl_family = AF_NETLINK;
    local.nl_groups = AGrupos;
    socklen_t tamanho = sizeof local;
    if (::bind(FDescritor, reinterpret_cast<sockaddr*>(&local), sizeof local) < 0
        || ::getsockname(FDescritor, reinterpret_cast<sockaddr*>(&local), &tamanho) < 0)
    {
        ::close(FDescritor);
        FDescritor = -1;
        return;
    }
    FPorta = local.nl_pid;
}

TSocketNetlink::~TSocketNetlink()
{
    if (FDescritor >= 0)
        ::close(FDescritor);
}

std::optional<QByteArray> TSocketNetlink::Despejar(uint16_t ATipo, const QByteArray& ACorpo)
{
    if (!Enviar(ATipo, NLM_F_REQUEST | NLM_F_DUMP, ACorpo))
        return std::nullopt;
    return Receber(true);
}

// Without NLM_F_ACK, the first answer that matches this request, whether data or error, ends the
// wait.
std::optional<QByteArray> TSocketNetlink::Pedir(uint16_t ATipo, const QByteArray& ACorpo)
{
    if (!Enviar(ATipo, NLM_F_REQUEST, ACorpo))
        return std::nullopt;
    return Receber(false);
}

// Reads datagrams until recv reports nothing waiting or fails, and appends them back to back for
// PercorrerMensagens. Returns empty on a closed socket.
QByteArray TSocketNetlink::LerPendentes()
{
    QByteArray tudo;
    QByteArray buffer(TamanhoRecepcao, Qt::Uninitialized);
    while (Aberto())
    {
        const ssize_t lidos = ::recv(FDescritor, buffer.data(), static_cast<size_t>(buffer.size()), MSG_DONTWAIT);
        if (lidos <= 0)
            break;
        tudo.append(buffer.constData(), lidos);
    }
    return tudo;
}

// FSequencia is raised before each send, so Receber accepts only answers to this request. nl_pid 0
// in the destination addresses the kernel. The result is true only when the whole message was
// sent.
bool TSocketNetlink::Enviar(uint16_t ATipo, uint16_t AFlags, const QByteArray& ACorpo)
{
    if (!Aberto())
        return false;
    nlmsghdr cabecalho{};
    cabecalho.nlmsg_len = static_cast<uint32_t>(NLMSG_LENGTH(ACorpo.size()));
    cabecalho.nlmsg_type = ATipo;
    cabecalho.nlmsg_flags = AFlags;
    cabecalho.nlmsg_seq = ++FSequencia;
    cabecalho.nlmsg_pid = FPorta;
    QByteArray mensagem(reinterpret_cast<const char*>(&cabecalho), sizeof cabecalho);
    mensagem.append(ACorpo);
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    return ::sendto(FDescritor, mensagem.constData(), static_cast<size_t>(mensagem.size()), 0,
                    reinterpret_cast<sockaddr*>(&kernel), sizeof kernel)
           == mensagem.size();
}

// Loops over datagrams, and each poll waits at most EsperaMaximaMs. A time-out, a poll error or a
// failed recv gives none, while EINTR and EAGAIN are retried. Messages with another sequence or
// port are skipped. An NLMSG_ERROR with code 0 ends the reply with whatever was gathered.
std::optional<QByteArray> TSocketNetlink::Receber(bool ADespejo)
{
    QByteArray resposta;
    QByteArray buffer(TamanhoRecepcao, Qt::Uninitialized);
    for (;;)
    {
        pollfd espera{FDescritor, POLLIN, 0};
        if (::poll(&espera, 1, EsperaMaximaMs) <= 0)
            return std::nullopt;
        const ssize_t lidos = ::recv(FDescritor, buffer.data(), static_cast<size_t>(buffer.size()), 0);
        if (lidos < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (lidos <= 0)
            return std::nullopt;
        bool terminou = false;
        bool falhou = false;
        size_t posicao = 0;
        while (posicao + sizeof(nlmsghdr) <= static_cast<size_t>(lidos))
        {
            nlmsghdr cabecalho;
            std::memcpy(&cabecalho, buffer.constData() + posicao, sizeof cabecalho);
            if (cabecalho.nlmsg_len < sizeof(nlmsghdr) || posicao + cabecalho.nlmsg_len > static_cast<size_t>(lidos))
                break;
            // Group notifications on a listening socket are not answers to this request.
            if (cabecalho.nlmsg_seq == FSequencia && cabecalho.nlmsg_pid == FPorta)
            {
                if (cabecalho.nlmsg_type == NLMSG_DONE)
                    terminou = true;
                else if (cabecalho.nlmsg_type == NLMSG_ERROR)
                {
                    nlmsgerr erro{};
                    // Copies no more bytes than the message holds; the zeroed remainder keeps the
                    // read inside the message.
                    std::memcpy(&erro, buffer.constData() + posicao + NLMSG_HDRLEN,
                                std::min(sizeof erro, static_cast<size_t>(cabecalho.nlmsg_len - NLMSG_HDRLEN)));
                    falhou = erro.error != 0;
                    terminou = true;
                }
                else
                {
                    resposta.append(buffer.constData() + posicao, cabecalho.nlmsg_len);
                    if (!ADespejo)
                        terminou = true;
                }
            }
            posicao += NLMSG_ALIGN(cabecalho.nlmsg_len);
        }
        // Checked before terminou, so an error in the same datagram as data throws the gathered
        // data away.
        if (falhou)
            return std::nullopt;
        if (terminou)
            return resposta;
    }
}
