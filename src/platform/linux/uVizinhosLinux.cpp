#include "platform/linux/uVizinhosLinux.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include <arpa/inet.h>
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

constexpr uint16_t EstadosRespondidos = NUD_REACHABLE | NUD_STALE | NUD_DELAY | NUD_PROBE | NUD_PERMANENT;

/// One address asked for, and where the kernel will resolve it.
struct TAlvo
{
    QString Texto;
    QByteArray Bytes;
    int Interface = 0;
    bool Resolvido = false;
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

// The kernel gives up on an address after its solicitations, one per retransmission time.
int TempoDeResolucao(int AInterface)
{
    char nome[IF_NAMESIZE] = {};
    if (!if_indextoname(static_cast<unsigned>(AInterface), nome))
        return TempoResolucaoPadraoMs;
    const QString pasta = QStringLiteral("/proc/sys/net/ipv4/neigh/%1/").arg(QString::fromLocal8Bit(nome));
    const int solicitacoes = LerInteiro(pasta + QLatin1String("mcast_solicit"), 3) + LerInteiro(pasta + QLatin1String("app_solicit"), 0);
    const int intervalo = LerInteiro(pasta + QLatin1String("retrans_time_ms"), 1000);
    return std::clamp(solicitacoes * intervalo, IntervaloEsperaMs, TempoResolucaoMaximoMs);
}

/// @brief One sweep: the addresses asked for, the sockets that watch and ask the kernel.
class TVarredura
{
public:
    TVarredura(const std::function<void(const QString&, const QString&)>& AoResponder) : FAoResponder(AoResponder) {}

    void Executar(const QStringList& AIPs, const std::function<bool()>& ACancelado);

private:
    void Preparar(const QString& AIP);
    void Aplicar(const TVizinhoNetlink& AVizinho, bool ADepoisDoPedido);
    void RelerTabela(bool ADepoisDoPedido);
    void Responder(TAlvo& AAlvo, const QString& AMAC);
    QString MACLocal(const QByteArray& AEndereco);
    bool Cancelado(const std::function<bool()>& ACancelado) const { return ACancelado && ACancelado(); }

    const std::function<void(const QString&, const QString&)>& FAoResponder;
    TSocketNetlink FEscuta{RTMGRP_NEIGH};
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

void TVarredura::Aplicar(const TVizinhoNetlink& AVizinho, bool ADepoisDoPedido)
{
    if (AVizinho.Familia != AF_INET || AVizinho.Removido)
        return;
    const auto [inicio, fim] = FPorEndereco.equal_range(AVizinho.Destino);
    for (auto it = inicio; it != fim; ++it)
    {
        TAlvo& alvo = FAlvos[it->second];
        if (alvo.Resolvido || AVizinho.Indice != alvo.Interface)
            continue;
        const bool temMAC = !AVizinho.MAC.isEmpty() && AVizinho.MAC.count('\0') != AVizinho.MAC.size();
        if ((AVizinho.Estado & EstadosRespondidos) && temMAC)
            Responder(alvo, FormatarMAC(AVizinho.MAC));
        // A failure found before asking is an old one: the request below tries again.
        else if (ADepoisDoPedido && (AVizinho.Estado & NUD_FAILED))
            Responder(alvo, QString());
    }
}

void TVarredura::RelerTabela(bool ADepoisDoPedido)
{
    ndmsg pedido{};
    pedido.ndm_family = AF_INET;
    if (const auto tabela = FPedidos.Despejar(RTM_GETNEIGH, QByteArray(reinterpret_cast<const char*>(&pedido), sizeof pedido)))
        for (const TVizinhoNetlink& vizinho : LerVizinhos(*tabela))
            Aplicar(vizinho, ADepoisDoPedido);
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

    int tempoResolucao = 0;
    TDescritor udp(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    std::map<int, int> temposPorInterface;
    for (const TAlvo& alvo : FAlvos)
    {
        if (alvo.Resolvido)
            continue;
        sockaddr_in destino{};
        destino.sin_family = AF_INET;
        destino.sin_port = htons(PortaDescarte);
        std::memcpy(&destino.sin_addr, alvo.Bytes.constData(), 4);
        if (udp.Valido())
            ::sendto(*udp, nullptr, 0, MSG_DONTWAIT, reinterpret_cast<const sockaddr*>(&destino), sizeof destino);
        if (!temposPorInterface.count(alvo.Interface))
            temposPorInterface[alvo.Interface] = TempoDeResolucao(alvo.Interface);
        tempoResolucao = std::max(tempoResolucao, temposPorInterface[alvo.Interface]);
    }

    const double prazo = RelogioMs() + tempoResolucao + FolgaResolucaoMs;
    double releituraEm = RelogioMs() + IntervaloReleituraMs;
    while (FPendentes > 0)
    {
        if (Cancelado(ACancelado))
            return;
        const double agora = RelogioMs();
        if (agora >= prazo)
            break;
        pollfd espera{FEscuta.Descritor(), POLLIN, 0};
        ::poll(&espera, 1, static_cast<int>(std::min<double>(IntervaloEsperaMs, prazo - agora)) + 1);
        for (const TVizinhoNetlink& vizinho : LerVizinhos(FEscuta.LerPendentes()))
            Aplicar(vizinho, true);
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

void ResolverVizinhos(const QStringList& AIPs, const std::function<void(const QString&, const QString&)>& AoResponder,
                      const std::function<bool()>& ACancelado)
{
    TVarredura varredura(AoResponder);
    varredura.Executar(AIPs, ACancelado);
}
