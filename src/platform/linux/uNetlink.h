#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>

// Raw rtnetlink: one socket, requests and dumps, and the parsing of the kernel's
// link, address, route and neighbour messages into plain records.

/// One network interface as the kernel describes it (RTM_NEWLINK).
struct TLinkNetlink
{
    int Indice = 0;
    uint16_t TipoHardware = 0; // ARPHRD_*
    uint32_t Flags = 0;        // IFF_*
    QString Nome;
    QByteArray Endereco;       // hardware address
    uint32_t Mtu = 0;
    uint8_t EstadoOperacional = 0; // IF_OPER_*
    QString Tipo;                  // link kind (veth, bridge, ...); empty for hardware
    QString Dispositivo;           // the hardware device behind it; empty for virtual links
    bool TemEstatisticas = false;
    uint64_t BytesRecebidos = 0;
    uint64_t BytesEnviados = 0;
    uint64_t Erros = 0;
};

/// One interface address (RTM_NEWADDR).
struct TEnderecoNetlink
{
    int Indice = 0;
    int Familia = 0;
    int Prefixo = 0;
    uint32_t Flags = 0; // IFA_F_*
    uint8_t Escopo = 0;
    QByteArray Bytes;   // 4 or 16 bytes, network order
};

/// One route (RTM_NEWROUTE).
struct TRotaNetlink
{
    int Familia = 0;
    int PrefixoDestino = 0;
    QByteArray Destino;
    QByteArray Gateway;
    int Saida = 0; // output interface index
    uint32_t Metrica = 0;
    uint8_t Protocolo = 0; // RTPROT_*
    uint8_t Tipo = 0;      // RTN_*
    uint32_t Tabela = 0;
};

/// One neighbour table entry (RTM_NEWNEIGH / RTM_DELNEIGH).
struct TVizinhoNetlink
{
    int Indice = 0;
    int Familia = 0;
    uint16_t Estado = 0; // NUD_*
    QByteArray Destino;
    QByteArray MAC;
    bool Removido = false;
    /// How long before the kernel wrote the message it last confirmed the neighbour (an
    /// answer to its resolution, or traffic that proved the path), in ms truncated to the
    /// kernel's clock tick; none when the message does not say.
    std::optional<double> ConfirmadoHaMs;
};

// Walks the netlink messages of a buffer, stopping at a truncated one.
void PercorrerMensagens(const QByteArray& ABuffer, const std::function<void(uint16_t ATipo, const QByteArray& ACorpo)>& AoLer);

// Each parser reads one message body (without the netlink header); none when it is malformed.
std::optional<TLinkNetlink> LerLink(const QByteArray& ACorpo);
std::optional<TEnderecoNetlink> LerEndereco(const QByteArray& ACorpo);
std::optional<TRotaNetlink> LerRota(const QByteArray& ACorpo);
std::optional<TVizinhoNetlink> LerVizinho(uint16_t ATipo, const QByteArray& ACorpo);

std::vector<TLinkNetlink> LerLinks(const QByteArray& ABuffer);
std::vector<TEnderecoNetlink> LerEnderecos(const QByteArray& ABuffer);
std::vector<TRotaNetlink> LerRotas(const QByteArray& ABuffer);
std::vector<TVizinhoNetlink> LerVizinhos(const QByteArray& ABuffer);

// Appends one attribute (type, length, value, padding) to a request body.
void AnexarAtributo(QByteArray& ACorpo, uint16_t ATipo, const QByteArray& AValor);

/// @brief A NETLINK_ROUTE socket that asks the kernel and gathers its answers.
/// Never waits long: the kernel answers at once, and every receive is bounded.
class TSocketNetlink
{
public:
    // AGrupos: multicast groups to listen to (RTMGRP_*), 0 for requests only.
    explicit TSocketNetlink(uint32_t AGrupos = 0);
    ~TSocketNetlink();
    TSocketNetlink(const TSocketNetlink&) = delete;
    TSocketNetlink& operator=(const TSocketNetlink&) = delete;

    bool Aberto() const { return FDescritor >= 0; }
    int Descritor() const { return FDescritor; }

    // A dump (NLM_F_DUMP) of every object of ATipo: all messages up to NLMSG_DONE.
    std::optional<QByteArray> Despejar(uint16_t ATipo, const QByteArray& ACorpo);
    // A single request: the kernel's one answer message.
    std::optional<QByteArray> Pedir(uint16_t ATipo, const QByteArray& ACorpo);
    // Messages waiting on the socket (group notifications), without blocking.
    QByteArray LerPendentes();

private:
    bool Enviar(uint16_t ATipo, uint16_t AFlags, const QByteArray& ACorpo);
    std::optional<QByteArray> Receber(bool ADespejo);

    int FDescritor = -1;
    uint32_t FSequencia = 0;
    uint32_t FPorta = 0;
};
