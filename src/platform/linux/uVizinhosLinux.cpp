#include "platform/linux/uVizinhosLinux.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include <arpa/inet.h>
#include <linux/errqueue.h>
#include <linux/neighbour.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <QFile>

#include "network/uRede.h"
#include "platform/linux/uNetlink.h"
#include "platform/linux/uSocketsLinux.h"

namespace
{
constexpr int IntervaloEsperaMs = 100;
// The table is read again this often, in case a burst of notifications overflowed the socket.
constexpr double IntervaloReleituraMs = 500;
// Beyond the kernel's own resolution time, for the last notification to arrive.
constexpr int FolgaResolucaoMs = 1000;
constexpr int TempoResolucaoPadraoMs = 3000;
constexpr int TempoResolucaoMaximoMs = 15000;
constexpr int BufferNotificacoes = 1 << 20;
constexpr uint16_t PortaDescarte = 9;
// The neighbour table's ages are truncated to the kernel's clock tick (10 ms).
constexpr double ToleranciaConfirmacaoMs = 10;

constexpr uint16_t EstadosComMAC = NUD_REACHABLE | NUD_STALE | NUD_DELAY | NUD_PROBE;

/// One address asked for, and where the kernel will resolve it.
struct TAlvo
{
    QString Texto;
    QByteArray Bytes;
    int Interface = 0;
    bool Resolvido = false;
    QString MAC;               // of the latest entry that had one
    bool EnderecoRespondeu = false;
    bool EmCache = false;      // had an unconfirmed entry when the lookup began
};

int LerInteiro(const QString& ACaminho, int APadrao)
{
    QFile arquivo(ACaminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        return APadrao;
    bool ok = false;
    const int valor = arquivo.readAll().trimmed().toInt(&ok);
    return ok ? valor : APadrao;
}

/// How long the kernel takes to settle an address of one interface.
struct TTemposResolucao
{
    // A new address: its broadcast solicitations, one per retransmission time.
    int Resolucao = TempoResolucaoPadraoMs;
    // A cached entry in use: the delay before the kernel probes it again, and the first
    // unicast probe's wait.
    int Reconfirmacao = TempoResolucaoPadraoMs;
};

TTemposResolucao TemposDeResolucao(int AInterface)
{
    TTemposResolucao tempos;
    char nome[IF_NAMESIZE] = {};
    if (!if_indextoname(static_cast<unsigned>(AInterface), nome))
        return tempos;
    const QString pasta = QStringLiteral("/proc/sys/net/ipv4/neigh/%1/").arg(QString::fromLocal8Bit(nome));
    const int solicitacoes = LerInteiro(pasta + QLatin1String("mcast_solicit"), 3) + LerInteiro(pasta + QLatin1String("app_solicit"), 0);
    const int intervalo = LerInteiro(pasta + QLatin1String("retrans_time_ms"), 1000);
    const int atraso = LerInteiro(pasta + QLatin1String("delay_first_probe_time"), 5) * 1000;
    tempos.Resolucao = std::clamp(solicitacoes * intervalo, IntervaloEsperaMs, TempoResolucaoMaximoMs);
    tempos.Reconfirmacao = std::clamp(atraso + intervalo, IntervaloEsperaMs, TempoResolucaoMaximoMs);
    return tempos;
}

bool TemMAC(const QByteArray& AMAC)
{
    return !AMAC.isEmpty() && AMAC.count('\0') != AMAC.size();
}

/// @brief One sweep: the addresses asked for, the sockets that watch and ask the kernel.
class TVarredura
{
public:
    TVarredura(const std::function<void(const QString&, const QString&)>& AoResponder) : FAoResponder(AoResponder) {}

    void Executar(const QStringList& AIPs, const std::function<bool()>& ACancelado);

private:
    void Preparar(const QString& AIP);
    void Aplicar(const TVizinhoNetlink& AVizinho, double ALidoEmMs, bool ADepoisDoPedido);
    void RelerTabela(bool ADepoisDoPedido);
    int Pedir();
    void LerRespostasDosEnderecos();
    void Responder(TAlvo& AAlvo, const QString& AMAC);
    QString MACLocal(const QByteArray& AEndereco);
    bool Cancelado(const std::function<bool()>& ACancelado) const { return ACancelado && ACancelado(); }

    const std::function<void(const QString&, const QString&)>& FAoResponder;
    // Taken before the watch begins: every confirmation notified after it is this lookup's.
    const double FInicio = RelogioMs();
    TSocketNetlink FEscuta{RTMGRP_NEIGH};
    TDescritor FUdp{::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)};
    TSocketNetlink FPedidos;
    std::vector<TAlvo> FAlvos;
    std::multimap<QByteArray, size_t> FPorEndereco;
    size_t FPendentes = 0;
};

void TVarredura::Responder(TAlvo& AAlvo, const QString& AMAC)
{
    if (AAlvo.Resolvido)
        return;
    AAlvo.Resolvido = true;
    --FPendentes;
    FAoResponder(AAlvo.Texto, AMAC);
}

// Settles at once what needs no resolution; keeps the rest as pending targets.
void TVarredura::Preparar(const QString& AIP)
{
    TAlvo alvo;
    alvo.Texto = AIP;
    alvo.Bytes = QByteArray(4, '\0');
    const QByteArray texto = AIP.toLatin1();
    if (!IPValido(AIP) || inet_pton(AF_INET, texto.constData(), alvo.Bytes.data()) != 1)
    {
        FAoResponder(AIP, QString());
        return;
    }
    rtmsg pedido{};
    pedido.rtm_family = AF_INET;
    pedido.rtm_dst_len = 32;
    QByteArray corpo(reinterpret_cast<const char*>(&pedido), sizeof pedido);
    AnexarAtributo(corpo, RTA_DST, alvo.Bytes);
    const auto resposta = FPedidos.Pedir(RTM_GETROUTE, corpo);
    const std::vector<TRotaNetlink> rotas = resposta ? LerRotas(*resposta) : std::vector<TRotaNetlink>{};
    if (!rotas.empty() && rotas.front().Tipo == RTN_LOCAL)
    {
        FAoResponder(AIP, MACLocal(alvo.Bytes));
        return;
    }
    // Only a directly attached network has neighbours to ask.
    if (rotas.empty() || rotas.front().Tipo != RTN_UNICAST || !rotas.front().Gateway.isEmpty() || rotas.front().Saida <= 0)
    {
        FAoResponder(AIP, QString());
        return;
    }
    alvo.Interface = rotas.front().Saida;
    FPorEndereco.emplace(alvo.Bytes, FAlvos.size());
    FAlvos.push_back(std::move(alvo));
    ++FPendentes;
}

// ALidoEmMs is no later than the kernel's writing of AVizinho: its age then counts back to a
// confirmation that is, if anything, earlier than the real one, however long the message
// waited to be read. A late reading would take an old answer for one of this lookup.
void TVarredura::Aplicar(const TVizinhoNetlink& AVizinho, double ALidoEmMs, bool ADepoisDoPedido)
{
    if (AVizinho.Familia != AF_INET || AVizinho.Removido)
        return;
    const auto [inicio, fim] = FPorEndereco.equal_range(AVizinho.Destino);
    for (auto it = inicio; it != fim; ++it)
    {
        TAlvo& alvo = FAlvos[it->second];
        if (alvo.Resolvido || AVizinho.Indice != alvo.Interface)
            continue;
        const bool comMAC = TemMAC(AVizinho.MAC) && (AVizinho.Estado & (EstadosComMAC | NUD_PERMANENT));
        if (comMAC)
            alvo.MAC = FormatarMAC(AVizinho.MAC);
        switch (AvaliarVizinho(AVizinho, FInicio, ALidoEmMs, ADepoisDoPedido, alvo.EnderecoRespondeu))
        {
        case svRespondeu:
            Responder(alvo, alvo.MAC);
            break;
        case svLivre:
            Responder(alvo, QString());
            break;
        case svPendente:
            alvo.EmCache = alvo.EmCache || (!ADepoisDoPedido && comMAC);
            break;
        }
    }
}

void TVarredura::RelerTabela(bool ADepoisDoPedido)
{
    ndmsg pedido{};
    pedido.ndm_family = AF_INET;
    const double pedidaEm = RelogioMs();
    if (const auto tabela = FPedidos.Despejar(RTM_GETNEIGH, QByteArray(reinterpret_cast<const char*>(&pedido), sizeof pedido)))
        for (const TVizinhoNetlink& vizinho : LerVizinhos(*tabela))
            Aplicar(vizinho, pedidaEm, ADepoisDoPedido);
}

QString TVarredura::MACLocal(const QByteArray& AEndereco)
{
    const auto enderecos = FPedidos.Despejar(RTM_GETADDR, QByteArray(sizeof(ifaddrmsg), '\0'));
    const auto links = FPedidos.Despejar(RTM_GETLINK, QByteArray(sizeof(ifinfomsg), '\0'));
    if (!enderecos || !links)
        return {};
    for (const TEnderecoNetlink& endereco : LerEnderecos(*enderecos))
    {
        if (endereco.Familia != AF_INET || endereco.Bytes != AEndereco)
            continue;
        for (const TLinkNetlink& link : LerLinks(*links))
            if (link.Indice == endereco.Indice && !link.Endereco.isEmpty())
                return FormatarMAC(link.Endereco);
    }
    return {};
}

// An empty datagram to the discard port of every pending address: the kernel resolves the
// new ones, and a device that is there answers "port unreachable" to its own. Returns the
// longest the kernel may take to settle them.
int TVarredura::Pedir()
{
    if (FUdp.Valido())
    {
        const int sim = 1;
        const int buffer = BufferNotificacoes;
        ::setsockopt(*FUdp, IPPROTO_IP, IP_RECVERR, &sim, sizeof sim);
        ::setsockopt(*FUdp, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    }
    int tempo = 0;
    std::map<int, TTemposResolucao> temposPorInterface;
    for (const TAlvo& alvo : FAlvos)
    {
        if (alvo.Resolvido)
            continue;
        sockaddr_in destino{};
        destino.sin_family = AF_INET;
        destino.sin_port = htons(PortaDescarte);
        std::memcpy(&destino.sin_addr, alvo.Bytes.constData(), 4);
        // An answer already queued fails the next send once, unsent: send that one again.
        for (int tentativa = 0; tentativa < 2 && FUdp.Valido(); ++tentativa)
            if (::sendto(*FUdp, nullptr, 0, MSG_DONTWAIT, reinterpret_cast<const sockaddr*>(&destino), sizeof destino) >= 0
                || errno == EAGAIN)
                break;
        if (!temposPorInterface.count(alvo.Interface))
            temposPorInterface[alvo.Interface] = TemposDeResolucao(alvo.Interface);
        const TTemposResolucao& tempos = temposPorInterface[alvo.Interface];
        tempo = std::max(tempo, alvo.EmCache ? std::max(tempos.Resolucao, tempos.Reconfirmacao) : tempos.Resolucao);
    }
    return tempo;
}

// The ICMP errors the datagrams drew: one from the address itself shows it is there now.
void TVarredura::LerRespostasDosEnderecos()
{
    if (!FUdp.Valido())
        return;
    for (;;)
    {
        char dados[64];
        alignas(cmsghdr) char controle[256];
        iovec vetor{dados, sizeof dados};
        msghdr mensagem{};
        mensagem.msg_iov = &vetor;
        mensagem.msg_iovlen = 1;
        mensagem.msg_control = controle;
        mensagem.msg_controllen = sizeof controle;
        if (::recvmsg(*FUdp, &mensagem, MSG_ERRQUEUE | MSG_DONTWAIT) < 0)
            return;
        for (cmsghdr* c = CMSG_FIRSTHDR(&mensagem); c; c = CMSG_NXTHDR(&mensagem, c))
        {
            if (c->cmsg_level != SOL_IP || c->cmsg_type != IP_RECVERR || c->cmsg_len < CMSG_LEN(sizeof(sock_extended_err) + sizeof(sockaddr_in)))
                continue;
            sock_extended_err erro;
            sockaddr_in ofensor;
            std::memcpy(&erro, CMSG_DATA(c), sizeof erro);
            std::memcpy(&ofensor, CMSG_DATA(c) + sizeof erro, sizeof ofensor);
            if (erro.ee_origin != SO_EE_ORIGIN_ICMP || ofensor.sin_family != AF_INET)
                continue;
            const QByteArray endereco(reinterpret_cast<const char*>(&ofensor.sin_addr), 4);
            const auto [inicio, fim] = FPorEndereco.equal_range(endereco);
            for (auto it = inicio; it != fim; ++it)
            {
                TAlvo& alvo = FAlvos[it->second];
                alvo.EnderecoRespondeu = true;
                if (!alvo.MAC.isEmpty())
                    Responder(alvo, alvo.MAC);
            }
        }
    }
}

void TVarredura::Executar(const QStringList& AIPs, const std::function<bool()>& ACancelado)
{
    if (!FEscuta.Aberto() || !FPedidos.Aberto())
    {
        for (const QString& ip : AIPs)
        {
            if (Cancelado(ACancelado))
                return;
            FAoResponder(ip, QString());
        }
        return;
    }
    // Watch before reading the table, so that no change falls between the two.
    const int buffer = BufferNotificacoes;
    ::setsockopt(FEscuta.Descritor(), SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    for (const QString& ip : AIPs)
    {
        if (Cancelado(ACancelado))
            return;
        Preparar(ip);
    }
    RelerTabela(false);
    const int tempoResolucao = Pedir();

    const double prazo = RelogioMs() + tempoResolucao + FolgaResolucaoMs;
    double releituraEm = RelogioMs() + IntervaloReleituraMs;
    // When the notifications now waiting were, at the earliest, sent: the start of the
    // previous read, which took every one sent before it.
    double notificadasDesde = FInicio;
    while (FPendentes > 0)
    {
        if (Cancelado(ACancelado))
            return;
        const double agora = RelogioMs();
        if (agora >= prazo)
            break;
        pollfd espera[2]{{FEscuta.Descritor(), POLLIN, 0}, {*FUdp, 0, 0}};
        ::poll(espera, FUdp.Valido() ? 2 : 1, static_cast<int>(std::min<double>(IntervaloEsperaMs, prazo - agora)) + 1);
        const double desde = std::exchange(notificadasDesde, RelogioMs());
        for (const TVizinhoNetlink& vizinho : LerVizinhos(FEscuta.LerPendentes()))
            Aplicar(vizinho, desde, true);
        LerRespostasDosEnderecos();
        if (RelogioMs() >= releituraEm)
        {
            RelerTabela(true);
            releituraEm = RelogioMs() + IntervaloReleituraMs;
        }
    }
    for (TAlvo& alvo : FAlvos)
        if (!alvo.Resolvido)
            Responder(alvo, QString());
}
} // namespace

TSituacaoVizinho AvaliarVizinho(const TVizinhoNetlink& AVizinho, double AInicioMs, double ALidoEmMs, bool ADepoisDoPedido,
                                bool AEnderecoRespondeu)
{
    if (AVizinho.Familia != AF_INET || AVizinho.Removido)
        return svPendente;
    if (TemMAC(AVizinho.MAC))
    {
        // An entry set by hand is not resolved: it stands as given.
        if (AVizinho.Estado & NUD_PERMANENT)
            return svRespondeu;
        const bool confirmadoAgora = AVizinho.ConfirmadoHaMs
                                     && ALidoEmMs - *AVizinho.ConfirmadoHaMs + ToleranciaConfirmacaoMs >= AInicioMs;
        if ((AVizinho.Estado & EstadosComMAC) && (confirmadoAgora || AEnderecoRespondeu))
            return svRespondeu;
    }
    // A failure found before asking is an old one: the request tries again.
    return ADepoisDoPedido && (AVizinho.Estado & NUD_FAILED) ? svLivre : svPendente;
}

void ResolverVizinhos(const QStringList& AIPs, const std::function<void(const QString&, const QString&)>& AoResponder,
                      const std::function<bool()>& ACancelado)
{
    TVarredura varredura(AoResponder);
    varredura.Executar(AIPs, ACancelado);
}
