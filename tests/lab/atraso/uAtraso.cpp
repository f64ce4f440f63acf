// Lab delay line: joins two interfaces at layer 2 and holds each frame for a
// time chosen by its IPv4 address, so every public address of the lab's
// "internet" answers with its own latency. The kernel here has no netem.
//
//   lab_atraso IF_A IF_B [ENDERECO=MS ...]
//
// MS is the round trip added for ENDERECO: half on the way from A to B (frames
// whose destination is ENDERECO), half on the way back (frames whose source is
// ENDERECO). Every other frame passes at once. Ends on SIGTERM or SIGINT.

#include <arpa/inet.h>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <linux/ip.h>
#include <net/if.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <queue>
#include <string>
#include <vector>

namespace
{

using TRelogio = std::chrono::steady_clock;
using TMicros = std::chrono::microseconds;

// Offloaded frames (GSO, checksum left to the device) keep their meaning only
// with the virtio header that PACKET_VNET_HDR puts before each frame: without
// it the far side would see oversized frames and unfinished checksums. The
// kernel's own header declares a field named "class", which C++ cannot include.
struct TCabecalhoVirtio
{
    uint8_t Flags;
    uint8_t TipoGso;
    uint16_t TamanhoCabecalhos;
    uint16_t TamanhoGso;
    uint16_t InicioSoma;
    uint16_t PosicaoSoma;
};
static_assert(sizeof(TCabecalhoVirtio) == 10);
constexpr uint8_t SomaJaVerificada = 2; // VIRTIO_NET_HDR_F_DATA_VALID

constexpr size_t TamanhoCabecalho = sizeof(TCabecalhoVirtio);
constexpr size_t MaiorQuadro = TamanhoCabecalho + 65536 + ETH_HLEN;
// A real queue is finite too: past this many bytes held per direction, frames are dropped.
constexpr size_t LimiteBytesRetidos = 64u << 20;
constexpr int LoteDeLeitura = 64;

volatile std::sig_atomic_t GParar = 0;

struct TQuadro
{
    TRelogio::time_point Saida;
    uint64_t Ordem = 0;
    std::vector<uint8_t> Dados;

    // Earliest departure first; equal departures keep their arrival order.
    bool operator>(const TQuadro& B) const
    {
        return Saida != B.Saida ? Saida > B.Saida : Ordem > B.Ordem;
    }
};

/// One direction of the line: frames read from Entrada wait here until their time to leave by Saida.
struct TSentido
{
    int Entrada = -1;
    int Saida = -1;
    bool PeloDestino = true;
    std::priority_queue<TQuadro, std::vector<TQuadro>, std::greater<>> Fila;
    size_t BytesRetidos = 0;
};

void AoSinal(int)
{
    GParar = 1;
}

[[noreturn]] void Falhar(const std::string& AMensagem)
{
    std::fprintf(stderr, "lab_atraso: %s: %s\n", AMensagem.c_str(), std::strerror(errno));
    std::exit(1);
}

int AbrirPorta(const char* AInterface)
{
    const unsigned indice = if_nametoindex(AInterface);
    if (indice == 0)
        Falhar(std::string("interface ") + AInterface);
    const int fd = socket(AF_PACKET, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, htons(ETH_P_ALL));
    if (fd < 0)
        Falhar("socket AF_PACKET");
    const int um = 1;
    if (setsockopt(fd, SOL_PACKET, PACKET_VNET_HDR, &um, sizeof um) < 0)
        Falhar("PACKET_VNET_HDR");
    // Our own transmissions must not come back as input, or frames would loop.
    if (setsockopt(fd, SOL_PACKET, PACKET_IGNORE_OUTGOING, &um, sizeof um) < 0)
        Falhar("PACKET_IGNORE_OUTGOING");
    const int buffer = 8 << 20;
    setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &buffer, sizeof buffer);
    setsockopt(fd, SOL_SOCKET, SO_SNDBUFFORCE, &buffer, sizeof buffer);
    sockaddr_ll endereco{};
    endereco.sll_family = AF_PACKET;
    endereco.sll_protocol = htons(ETH_P_ALL);
    endereco.sll_ifindex = static_cast<int>(indice);
    if (bind(fd, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco) < 0)
        Falhar(std::string("bind ") + AInterface);
    packet_mreq promiscuo{};
    promiscuo.mr_ifindex = static_cast<int>(indice);
    promiscuo.mr_type = PACKET_MR_PROMISC;
    if (setsockopt(fd, SOL_PACKET, PACKET_ADD_MEMBERSHIP, &promiscuo, sizeof promiscuo) < 0)
        Falhar("PACKET_MR_PROMISC");
    return fd;
}

// The IPv4 address that selects the delay: destination going out, source coming back.
bool EnderecoDoQuadro(const std::vector<uint8_t>& AQuadro, bool APeloDestino, uint32_t& AEndereco)
{
    const size_t inicioIP = TamanhoCabecalho + ETH_HLEN;
    if (AQuadro.size() < inicioIP + sizeof(iphdr))
        return false;
    const uint16_t tipo = static_cast<uint16_t>(AQuadro[TamanhoCabecalho + 12] << 8 | AQuadro[TamanhoCabecalho + 13]);
    if (tipo != ETH_P_IP)
        return false;
    iphdr cabecalho;
    std::memcpy(&cabecalho, AQuadro.data() + inicioIP, sizeof cabecalho);
    AEndereco = APeloDestino ? cabecalho.daddr : cabecalho.saddr;
    return true;
}

/// The delay table: address (network order) to the time held in each direction.
class TTabela
{
public:
    void Incluir(const std::string& AItem)
    {
        const auto igual = AItem.find('=');
        in_addr endereco{};
        if (igual == std::string::npos || inet_pton(AF_INET, AItem.substr(0, igual).c_str(), &endereco) != 1)
        {
            std::fprintf(stderr, "lab_atraso: item inválido \"%s\" (esperado ENDERECO=MS)\n", AItem.c_str());
            std::exit(2);
        }
        const long ms = std::strtol(AItem.c_str() + igual + 1, nullptr, 10);
        if (ms < 0 || ms > 10000)
        {
            std::fprintf(stderr, "lab_atraso: atraso fora de 0..10000 ms em \"%s\"\n", AItem.c_str());
            std::exit(2);
        }
        FAtrasos[endereco.s_addr] = TMicros(ms * 1000 / 2);
    }

    TMicros Atraso(const std::vector<uint8_t>& AQuadro, bool APeloDestino) const
    {
        uint32_t endereco = 0;
        if (!EnderecoDoQuadro(AQuadro, APeloDestino, endereco))
            return TMicros(0);
        const auto item = FAtrasos.find(endereco);
        return item == FAtrasos.end() ? TMicros(0) : item->second;
    }

private:
    std::map<uint32_t, TMicros> FAtrasos;
};

void Ler(TSentido& ASentido, const TTabela& ATabela, uint64_t& AOrdem)
{
    static std::vector<uint8_t> leitura(MaiorQuadro);
    for (int lidos = 0; lidos < LoteDeLeitura; ++lidos)
    {
        const ssize_t tamanho = recv(ASentido.Entrada, leitura.data(), leitura.size(), 0);
        if (tamanho < 0)
        {
            if (errno == EAGAIN || errno == EINTR || errno == ENETDOWN)
                return;
            Falhar("recv");
        }
        std::vector<uint8_t> quadro(leitura.begin(), leitura.begin() + tamanho);
        if (ASentido.BytesRetidos + quadro.size() > LimiteBytesRetidos)
            continue;
        // Checksums already verified on arrival mean nothing to the sending side.
        quadro[offsetof(TCabecalhoVirtio, Flags)] &= static_cast<uint8_t>(~SomaJaVerificada);
        const auto saida = TRelogio::now() + ATabela.Atraso(quadro, ASentido.PeloDestino);
        ASentido.BytesRetidos += quadro.size();
        ASentido.Fila.push(TQuadro{saida, AOrdem++, std::move(quadro)});
    }
}

void Liberar(TSentido& ASentido)
{
    const auto agora = TRelogio::now();
    while (!ASentido.Fila.empty() && ASentido.Fila.top().Saida <= agora)
    {
        const TQuadro& quadro = ASentido.Fila.top();
        // A full or downed link loses the frame, as a wire would.
        if (send(ASentido.Saida, quadro.Dados.data(), quadro.Dados.size(), 0) < 0 && errno != EAGAIN &&
            errno != ENOBUFS && errno != ENETDOWN && errno != ENXIO && errno != EMSGSIZE)
            Falhar("send");
        ASentido.BytesRetidos -= quadro.Dados.size();
        ASentido.Fila.pop();
    }
}

// Time until the next frame is due, for the poll; -1 waits for input only.
int EsperaEmMs(const TSentido& A, const TSentido& B)
{
    auto proxima = TRelogio::time_point::max();
    for (const TSentido* sentido : {&A, &B})
        if (!sentido->Fila.empty() && sentido->Fila.top().Saida < proxima)
            proxima = sentido->Fila.top().Saida;
    if (proxima == TRelogio::time_point::max())
        return -1;
    const auto falta = std::chrono::ceil<std::chrono::milliseconds>(proxima - TRelogio::now()).count();
    return falta < 0 ? 0 : static_cast<int>(falta);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr, "uso: lab_atraso IF_A IF_B [ENDERECO=MS ...]\n");
        return 2;
    }
    TTabela tabela;
    for (int i = 3; i < argc; ++i)
        tabela.Incluir(argv[i]);

    struct sigaction acao{};
    acao.sa_handler = AoSinal;
    sigaction(SIGTERM, &acao, nullptr);
    sigaction(SIGINT, &acao, nullptr);

    const int portaA = AbrirPorta(argv[1]);
    const int portaB = AbrirPorta(argv[2]);
    TSentido ida;
    ida.Entrada = portaA;
    ida.Saida = portaB;
    ida.PeloDestino = true;
    TSentido volta;
    volta.Entrada = portaB;
    volta.Saida = portaA;
    volta.PeloDestino = false;

    uint64_t ordem = 0;
    while (!GParar)
    {
        pollfd portas[2] = {{portaA, POLLIN, 0}, {portaB, POLLIN, 0}};
        if (poll(portas, 2, EsperaEmMs(ida, volta)) < 0 && errno != EINTR)
            Falhar("poll");
        if (portas[0].revents & POLLIN)
            Ler(ida, tabela, ordem);
        if (portas[1].revents & POLLIN)
            Ler(volta, tabela, ordem);
        Liberar(ida);
        Liberar(volta);
    }
    close(portaA);
    close(portaB);
    return 0;
}
