/*
 * Unit tests for the Linux rtnetlink parsers and the adapter inventory built from them. Helpers
 * lay out nlmsghdr, each family's fixed structure and rtattr attributes with the kernel's
 * alignment macros, then concatenate several messages into one buffer as a dump reply arrives.
 * LerLinks, LerEnderecos, LerRotas and LerVizinhos read these buffers back into structs. Later
 * tests skip the bytes and feed structs straight to RotasPadrao, TipoDoAdaptador and
 * MontarAdaptador, which pick default routes, classify adapters and assemble the adapter record.
 * The malformed-input tests check that reading stops at bad lengths instead of running past the
 * buffer.
 */
#include <net/if.h>

#include <arpa/inet.h>
#include <linux/if.h>
#include <linux/if_addr.h>
#include <linux/if_arp.h>
#include <linux/if_link.h>
#include <linux/neighbour.h>
#include <linux/rtnetlink.h>

#include <cstring>
#include <initializer_list>
#include <utility>

#include <gtest/gtest.h>

#include "platform/linux/uInventarioLinux.h"
#include "platform/linux/uNetlink.h"

// Kernel messages built byte by byte with the kernel's own structures, then read back.

namespace
{
// Copies the object's bytes in host order, which is the order netlink uses for integer attributes
// and fixed headers.
template <typename T>
QByteArray Bytes(const T& AValor)
{
    return QByteArray(reinterpret_cast<const char*>(&AValor), sizeof AValor);
}

// Includes the terminating NUL as kernel string attributes do, so "eth0" yields 5 bytes.
QByteArray Texto(const char* ATexto)
{
    return QByteArray(ATexto, static_cast<qsizetype>(std::strlen(ATexto) + 1));
}

// Returns the 4 address bytes in network order, as IFA_ and RTA_ address attributes carry them.
QByteArray IPv4(const char* ATexto)
{
    QByteArray bytes(4, '\0');
    inet_pton(AF_INET, ATexto, bytes.data());
    return bytes;
}

QByteArray IPv6(const char* ATexto)
{
    QByteArray bytes(16, '\0');
    inet_pton(AF_INET6, ATexto, bytes.data());
    return bytes;
}

// One attribute with its header and padding, as RTA_* lays it out.
QByteArray Atributo(uint16_t ATipo, const QByteArray& AValor)
{
    // RTA_SPACE rounds the header plus value up to 4 bytes, while RTA_LENGTH records the unpadded
    // length. For "eth0" plus its NUL, the header says 9 but the attribute occupies 12 bytes, with
    // zero padding.
    QByteArray atributo(static_cast<qsizetype>(RTA_SPACE(AValor.size())), '\0');
    rtattr cabecalho{static_cast<unsigned short>(RTA_LENGTH(AValor.size())), ATipo};
    std::memcpy(atributo.data(), &cabecalho, sizeof cabecalho);
    // The value starts after the aligned attribute header, RTA_LENGTH(0) bytes in.
    std::memcpy(atributo.data() + RTA_LENGTH(0), AValor.constData(), static_cast<size_t>(AValor.size()));
    return atributo;
}

// One netlink message: header, fixed part (padded), attributes.
template <typename T>
QByteArray Mensagem(uint16_t ATipo, const T& AFixo, std::initializer_list<std::pair<uint16_t, QByteArray>> AAtributos)
{
    QByteArray corpo = Bytes(AFixo);
    // Pads the fixed structure to NLMSG_ALIGN so the first attribute starts aligned, adding
    // nothing when its size is already a multiple of 4.
    corpo.append(QByteArray(static_cast<qsizetype>(NLMSG_ALIGN(corpo.size()) - corpo.size()), '\0'));
    for (const auto& [tipo, valor] : AAtributos)
        corpo.append(Atributo(tipo, valor));
    // Flags, sequence and port id stay zero; the readers tested here are given no use for them.
    nlmsghdr cabecalho{};
    // NLMSG_LENGTH adds the 16-byte netlink header to the body. The next message in a concatenated
    // buffer starts at this length, aligned.
    cabecalho.nlmsg_len = static_cast<uint32_t>(NLMSG_LENGTH(corpo.size()));
    cabecalho.nlmsg_type = ATipo;
    return Bytes(cabecalho) + corpo;
}

ifinfomsg InfoLink(int AIndice, uint16_t ATipo, unsigned AFlags)
{
    ifinfomsg info{};
    info.ifi_index = AIndice;
    info.ifi_type = ATipo;
    info.ifi_flags = AFlags;
    return info;
}

ifaddrmsg InfoEndereco(int AIndice, int AFamilia, int APrefixo, unsigned AFlags, int AEscopo = RT_SCOPE_UNIVERSE)
{
    ifaddrmsg info{};
    info.ifa_index = static_cast<uint32_t>(AIndice);
    info.ifa_family = static_cast<uint8_t>(AFamilia);
    info.ifa_prefixlen = static_cast<uint8_t>(APrefixo);
    info.ifa_flags = static_cast<uint8_t>(AFlags);
    info.ifa_scope = static_cast<uint8_t>(AEscopo);
    return info;
}

rtmsg InfoRota(int AFamilia, int APrefixo, uint8_t AProtocolo, uint8_t ATabela = RT_TABLE_MAIN, uint8_t ATipo = RTN_UNICAST)
{
    rtmsg info{};
    info.rtm_family = static_cast<uint8_t>(AFamilia);
    info.rtm_dst_len = static_cast<uint8_t>(APrefixo);
    info.rtm_protocol = AProtocolo;
    info.rtm_table = ATabela;
    info.rtm_type = ATipo;
    return info;
}

const QByteArray MAC = QByteArray::fromHex("0a1b2c3d4e5f");
} // namespace

// The first link carries every attribute the reader handles; the loopback link carries only a
// name.
TEST(Netlink, LinkComTodosOsAtributos)
{
    rtnl_link_stats64 estatisticas{};
    // 5000000000 exceeds 32 bits, so this checks that the 64-bit counter is kept whole.
    estatisticas.rx_bytes = 5000000000ULL;
    estatisticas.tx_bytes = 123;
    estatisticas.rx_errors = 2;
    estatisticas.tx_errors = 3;
    // IFLA_LINKINFO is nested: its value is itself an encoded IFLA_INFO_KIND attribute built with
    // Atributo.
    const QByteArray buffer = Mensagem(RTM_NEWLINK, InfoLink(7, ARPHRD_ETHER, static_cast<unsigned>(IFF_UP) | IFF_LOWER_UP),
                                       {{IFLA_IFNAME, Texto("eth0")},
                                        {IFLA_ADDRESS, MAC},
                                        {IFLA_MTU, Bytes(uint32_t{1492})},
                                        {IFLA_OPERSTATE, Bytes(uint8_t{IF_OPER_UP})},
                                        {IFLA_LINKINFO, Atributo(IFLA_INFO_KIND, Texto("veth"))},
                                        {IFLA_PARENT_DEV_NAME, Texto("0000:00:1f.6")},
                                        {IFLA_STATS64, Bytes(estatisticas)}})
                               + Mensagem(RTM_NEWLINK, InfoLink(1, ARPHRD_LOOPBACK, IFF_UP), {{IFLA_IFNAME, Texto("lo")}});

    const std::vector<TLinkNetlink> links = LerLinks(buffer);

    ASSERT_EQ(links.size(), 2u);
    const TLinkNetlink& eth = links[0];
    EXPECT_EQ(eth.Indice, 7);
    EXPECT_EQ(eth.TipoHardware, ARPHRD_ETHER);
    EXPECT_EQ(eth.Nome, "eth0");
    EXPECT_EQ(eth.Endereco, MAC);
    EXPECT_EQ(eth.Mtu, 1492u);
    EXPECT_EQ(eth.EstadoOperacional, IF_OPER_UP);
    EXPECT_EQ(eth.Tipo, "veth");
    EXPECT_EQ(eth.Dispositivo, "0000:00:1f.6");
    EXPECT_TRUE(eth.TemEstatisticas);
    EXPECT_EQ(eth.BytesRecebidos, 5000000000ULL);
    EXPECT_EQ(eth.BytesEnviados, 123u);
    // Erros is the sum of receive and transmit errors: 2 + 3 = 5.
    EXPECT_EQ(eth.Erros, 5u);
    EXPECT_EQ(links[1].Nome, "lo");
    // Without IFLA_STATS64 or IFLA_LINKINFO, TemEstatisticas stays false and Tipo empty.
    EXPECT_FALSE(links[1].TemEstatisticas);
    EXPECT_TRUE(links[1].Tipo.isEmpty());
}

TEST(Netlink, MensagensTruncadasOuMalformadasNaoSaoLidas)
{
    // The second copy is missing its last 4 bytes, so only the complete first message is read.
    const QByteArray inteira = Mensagem(RTM_NEWLINK, InfoLink(2, ARPHRD_ETHER, 0), {{IFLA_IFNAME, Texto("eth0")}});
    // A message cut short, and one whose length is smaller than its own header.
    EXPECT_EQ(LerLinks(inteira + inteira.left(inteira.size() - 4)).size(), 1u);
    QByteArray curta = inteira;
    const uint32_t tamanhoInvalido = 4;
    // nlmsg_len is the header's first field. Setting it to 4, below the header size, stops the
    // reading at the first message, so the valid message after it is not read either.
    std::memcpy(curta.data(), &tamanhoInvalido, sizeof tamanhoInvalido);
    EXPECT_TRUE(LerLinks(curta + inteira).empty());
    // An attribute claiming more bytes than there are ends the attributes, not the program.
    QByteArray atributoLongo = inteira;
    const unsigned short longo = 0x7FFF;
    // Overwrites rta_len of the first attribute, which sits right after the netlink header and the
    // aligned ifinfomsg.
    std::memcpy(atributoLongo.data() + NLMSG_HDRLEN + NLMSG_ALIGN(sizeof(ifinfomsg)), &longo, sizeof longo);
    const auto links = LerLinks(atributoLongo);
    ASSERT_EQ(links.size(), 1u);
    // The link is still returned, but attribute parsing stopped before IFLA_IFNAME, so the name
    // stays empty.
    EXPECT_TRUE(links[0].Nome.isEmpty());
    // A body shorter than the fixed header.
    EXPECT_FALSE(LerLink(QByteArray(4, '\0')).has_value());
}

TEST(Netlink, EnderecoLocalFlagsCompletosETamanhoConferido)
{
    const QByteArray buffer =
        // Point-to-point: IFA_ADDRESS is the peer, IFA_LOCAL the own address.
        Mensagem(RTM_NEWADDR, InfoEndereco(3, AF_INET, 32, 0),
                 {{IFA_ADDRESS, IPv4("10.0.0.1")}, {IFA_LOCAL, IPv4("10.0.0.2")}, {IFA_FLAGS, Bytes(uint32_t{IFA_F_PERMANENT | IFA_F_NOPREFIXROUTE})}})
        + Mensagem(RTM_NEWADDR, InfoEndereco(3, AF_INET6, 64, IFA_F_PERMANENT, RT_SCOPE_LINK), {{IFA_ADDRESS, IPv6("fe80::1")}})
        // An IPv4 address of the wrong length is dropped.
        + Mensagem(RTM_NEWADDR, InfoEndereco(3, AF_INET, 24, 0), {{IFA_ADDRESS, IPv6("fe80::2")}});

    const std::vector<TEnderecoNetlink> enderecos = LerEnderecos(buffer);

    ASSERT_EQ(enderecos.size(), 2u);
    // When both are present, IFA_LOCAL is taken over IFA_ADDRESS.
    EXPECT_EQ(enderecos[0].Bytes, IPv4("10.0.0.2"));
    // The 32-bit IFA_FLAGS attribute is taken even though the 8-bit ifa_flags in the header is 0.
    EXPECT_EQ(enderecos[0].Flags, static_cast<uint32_t>(IFA_F_PERMANENT | IFA_F_NOPREFIXROUTE));
    EXPECT_EQ(enderecos[1].Familia, AF_INET6);
    EXPECT_EQ(enderecos[1].Prefixo, 64);
    // Without IFA_FLAGS, the flags come from the header field.
    EXPECT_EQ(enderecos[1].Flags, static_cast<uint32_t>(IFA_F_PERMANENT));
    EXPECT_EQ(enderecos[1].Escopo, RT_SCOPE_LINK);
}

TEST(Netlink, RotasSimplesEComVariosCaminhos)
{
    // A multipath entry is an rtnexthop followed by its own attributes. rtnh_len covers both, so
    // the header is written last, once the size is known.
    QByteArray salto(sizeof(rtnexthop), '\0');
    salto.append(Atributo(RTA_GATEWAY, IPv4("192.168.0.254")));
    rtnexthop cabecalhoSalto{};
    cabecalhoSalto.rtnh_len = static_cast<unsigned short>(salto.size());
    cabecalhoSalto.rtnh_ifindex = 4;
    std::memcpy(salto.data(), &cabecalhoSalto, sizeof cabecalhoSalto);

    // Three routes: a plain default route, a multipath default route, and a /24 whose header table
    // is overridden by RTA_TABLE.
    const QByteArray buffer =
        Mensagem(RTM_NEWROUTE, InfoRota(AF_INET, 0, RTPROT_DHCP),
                 {{RTA_GATEWAY, IPv4("192.168.0.1")}, {RTA_OIF, Bytes(int32_t{2})}, {RTA_PRIORITY, Bytes(uint32_t{100})}})
        + Mensagem(RTM_NEWROUTE, InfoRota(AF_INET, 0, RTPROT_STATIC), {{RTA_MULTIPATH, salto}})
        + Mensagem(RTM_NEWROUTE, InfoRota(AF_INET, 24, RTPROT_KERNEL, RT_TABLE_COMPAT),
                   {{RTA_DST, IPv4("192.168.0.0")}, {RTA_TABLE, Bytes(uint32_t{1000})}, {RTA_OIF, Bytes(int32_t{2})}});

    const std::vector<TRotaNetlink> rotas = LerRotas(buffer);

    ASSERT_EQ(rotas.size(), 3u);
    EXPECT_EQ(rotas[0].Gateway, IPv4("192.168.0.1"));
    EXPECT_EQ(rotas[0].Saida, 2);
    EXPECT_EQ(rotas[0].Metrica, 100u);
    EXPECT_EQ(rotas[0].Protocolo, RTPROT_DHCP);
    // With no RTA_TABLE, the table comes from the rtmsg header.
    EXPECT_EQ(rotas[0].Tabela, static_cast<uint32_t>(RT_TABLE_MAIN));
    // For a multipath route, the output interface and gateway come from the nexthop entry.
    EXPECT_EQ(rotas[1].Saida, 4);
    EXPECT_EQ(rotas[1].Gateway, IPv4("192.168.0.254"));
    // The 32-bit table attribute wins over the 8-bit header field.
    EXPECT_EQ(rotas[2].Tabela, 1000u);
    EXPECT_EQ(rotas[2].Destino, IPv4("192.168.0.0"));
}

TEST(Netlink, VizinhosNovosERemovidos)
{
    ndmsg info{};
    info.ndm_family = AF_INET;
    info.ndm_ifindex = 2;
    info.ndm_state = NUD_REACHABLE;
    ndmsg falhou = info;
    falhou.ndm_state = NUD_FAILED;
    const QByteArray buffer = Mensagem(RTM_NEWNEIGH, info, {{NDA_DST, IPv4("192.168.0.10")}, {NDA_LLADDR, MAC}})
                              + Mensagem(RTM_NEWNEIGH, falhou, {{NDA_DST, IPv4("192.168.0.11")}})
                              + Mensagem(RTM_DELNEIGH, info, {{NDA_DST, IPv4("192.168.0.12")}})
                              // Without a destination the entry says nothing.
                              + Mensagem(RTM_NEWNEIGH, info, {{NDA_LLADDR, MAC}});

    const std::vector<TVizinhoNetlink> vizinhos = LerVizinhos(buffer);

    // The fourth message has no NDA_DST and is dropped, leaving 3 of the 4.
    ASSERT_EQ(vizinhos.size(), 3u);
    EXPECT_EQ(vizinhos[0].Destino, IPv4("192.168.0.10"));
    EXPECT_EQ(vizinhos[0].MAC, MAC);
    EXPECT_EQ(vizinhos[0].Estado, NUD_REACHABLE);
    EXPECT_EQ(vizinhos[1].Estado, NUD_FAILED);
    EXPECT_TRUE(vizinhos[1].MAC.isEmpty());
    // Removido is set from the message type RTM_DELNEIGH, not from the neighbour state.
    EXPECT_TRUE(vizinhos[2].Removido);
    EXPECT_FALSE(vizinhos[0].Removido);
}

TEST(Netlink, VizinhoDizHaQuantoTempoFoiConfirmado)
{
    ndmsg info{};
    info.ndm_family = AF_INET;
    info.ndm_state = NUD_STALE;
    nda_cacheinfo cache{};
    cache.ndm_confirmed = 250; // clock ticks of 10 ms
    cache.ndm_used = 7;
    const QByteArray buffer = Mensagem(RTM_NEWNEIGH, info, {{NDA_DST, IPv4("192.168.0.10")}, {NDA_CACHEINFO, Bytes(cache)}})
                              + Mensagem(RTM_NEWNEIGH, info, {{NDA_DST, IPv4("192.168.0.11")}})
                              // A truncated cache record says nothing.
                              + Mensagem(RTM_NEWNEIGH, info, {{NDA_DST, IPv4("192.168.0.12")}, {NDA_CACHEINFO, Bytes(cache).left(8)}});

    const std::vector<TVizinhoNetlink> vizinhos = LerVizinhos(buffer);

    ASSERT_EQ(vizinhos.size(), 3u);
    ASSERT_TRUE(vizinhos[0].ConfirmadoHaMs);
    // 250 ticks times 10 ms gives 2500 ms.
    EXPECT_DOUBLE_EQ(*vizinhos[0].ConfirmadoHaMs, 2500.0);
    EXPECT_FALSE(vizinhos[1].ConfirmadoHaMs);
    // A cache record cut to 8 bytes is ignored rather than partly read.
    EXPECT_FALSE(vizinhos[2].ConfirmadoHaMs);
}

// Round trip: attributes added with AnexarAtributo must be readable by LerRotas, so both sides
// agree on alignment.
TEST(Netlink, AtributoAnexadoEhLidoDeVolta)
{
    rtmsg pedido = InfoRota(AF_INET, 32, 0);
    QByteArray corpo = Bytes(pedido);
    AnexarAtributo(corpo, RTA_DST, IPv4("8.8.8.8"));
    AnexarAtributo(corpo, RTA_OIF, Bytes(int32_t{9}));
    nlmsghdr cabecalho{};
    cabecalho.nlmsg_len = static_cast<uint32_t>(NLMSG_LENGTH(corpo.size()));
    cabecalho.nlmsg_type = RTM_NEWROUTE;

    const auto rotas = LerRotas(Bytes(cabecalho) + corpo);

    ASSERT_EQ(rotas.size(), 1u);
    EXPECT_EQ(rotas[0].Destino, IPv4("8.8.8.8"));
    EXPECT_EQ(rotas[0].Saida, 9);
}

// Per output interface, RotasPadrao keeps the lowest-metric route among IPv4 unicast default
// routes in the main table. Interface 2 has metrics 600 and 100, and 100 wins. Interface 3 is
// excluded because its routes are in table 200 or have a /24 prefix. Interface 4's route is
// unreachable, and interface 5's route is IPv6, so neither is in the result.
TEST(Netlink, RotaPadraoDeMenorMetricaPorInterface)
{
    auto rota = [](int AFamilia, int APrefixo, int ASaida, const char* AGateway, uint32_t AMetrica, uint32_t ATabela = RT_TABLE_MAIN,
                   uint8_t ATipo = RTN_UNICAST) {
        TRotaNetlink r;
        r.Familia = AFamilia;
        r.PrefixoDestino = APrefixo;
        r.Saida = ASaida;
        r.Gateway = IPv4(AGateway);
        r.Metrica = AMetrica;
        r.Tabela = ATabela;
        r.Tipo = ATipo;
        // The protocol is derived from the metric, so the winning route can be identified by its
        // protocol.
        r.Protocolo = static_cast<uint8_t>(AMetrica == 100 ? RTPROT_DHCP : RTPROT_STATIC);
        return r;
    };
    const std::vector<TRotaNetlink> rotas{
        rota(AF_INET, 0, 2, "10.0.0.2", 600),
        rota(AF_INET, 0, 2, "10.0.0.1", 100),
        rota(AF_INET, 0, 3, "10.1.0.1", 50, 200),             // another table
        rota(AF_INET, 24, 3, "10.1.0.1", 10),                 // not a default route
        rota(AF_INET, 0, 4, "0.0.0.0", 10, RT_TABLE_MAIN, RTN_UNREACHABLE),
        rota(AF_INET6, 0, 5, "0.0.0.0", 10)};

    const std::map<int, TRotaPadrao> padrao = RotasPadrao(rotas);

    ASSERT_EQ(padrao.size(), 1u);
    EXPECT_EQ(padrao.at(2).Gateway, "10.0.0.1");
    EXPECT_EQ(padrao.at(2).Protocolo, RTPROT_DHCP);
}

// The profiles fisica, semFio and modem differ only in their boolean fields; virtual_ has them all
// false. A virtual Ethernet counts as Ethernet only when it carries the default route. Loopback
// and ARPHRD_NONE yield no type even with the route. Hardware type 519 with the modem profile
// counts as broadband.
TEST(Netlink, TiposDeAdaptadorListados)
{
    struct TCaso
    {
        const char* Descricao;
        uint16_t Hardware;
        TPerfilInterface Perfil;
        bool RotaPadrao;
        std::optional<uint32_t> Esperado;
    };
    const TPerfilInterface fisica{false, false, true, {}};
    const TPerfilInterface virtual_{false, false, false, {}};
    const TPerfilInterface semFio{true, false, true, {}};
    const TPerfilInterface modem{false, true, true, {}};
    const TCaso casos[] = {
        {"placa com fio, desligada", ARPHRD_ETHER, fisica, false, TipoEthernet},
        {"Wi-Fi", ARPHRD_ETHER, semFio, false, TipoWiFi},
        {"modem Ethernet", ARPHRD_ETHER, modem, false, TipoBandaLarga},
        {"modem IP bruto", 519, modem, false, TipoBandaLarga},
        {"PPP", ARPHRD_PPP, virtual_, false, TipoPPP},
        {"veth ou ponte sem a rota", ARPHRD_ETHER, virtual_, false, std::nullopt},
        {"veth com a rota (contêiner)", ARPHRD_ETHER, virtual_, true, TipoEthernet},
        {"loopback", ARPHRD_LOOPBACK, virtual_, true, std::nullopt},
        {"túnel com a rota", ARPHRD_NONE, virtual_, true, std::nullopt},
        {"túnel IPIP", ARPHRD_TUNNEL, virtual_, false, std::nullopt},
    };
    for (const TCaso& caso : casos)
    {
        TLinkNetlink link;
        link.TipoHardware = caso.Hardware;
        EXPECT_EQ(TipoDoAdaptador(link, caso.Perfil, caso.RotaPadrao), caso.Esperado) << caso.Descricao;
    }
}

namespace
{
// Index 2 matches the index Endereco assigns, so these addresses belong to this link.
TLinkNetlink LinkEthernet()
{
    TLinkNetlink link;
    link.Indice = 2;
    link.TipoHardware = ARPHRD_ETHER;
    link.Nome = QStringLiteral("enp3s0");
    link.Endereco = MAC;
    link.Mtu = 1500;
    link.EstadoOperacional = IF_OPER_UP;
    return link;
}

TEnderecoNetlink Endereco(int AFamilia, const QByteArray& ABytes, int APrefixo, uint32_t AFlags, uint8_t AEscopo = RT_SCOPE_UNIVERSE)
{
    TEnderecoNetlink endereco;
    endereco.Indice = 2;
    endereco.Familia = AFamilia;
    endereco.Bytes = ABytes;
    endereco.Prefixo = APrefixo;
    endereco.Flags = AFlags;
    endereco.Escopo = AEscopo;
    return endereco;
}
} // namespace

// The address on index 9 must be left out. The IPv4 addresses of index 2 are listed in order,
// including the secondary one.
TEST(Netlink, AdaptadorMontadoDoLinkEnderecosERota)
{
    const TPerfilInterface perfil{false, false, true, QStringLiteral("Intel Corporation Ethernet Connection I219-V")};
    TEnderecoNetlink deOutraPlaca = Endereco(AF_INET, IPv4("172.16.0.9"), 16, IFA_F_PERMANENT);
    deOutraPlaca.Indice = 9;
    const std::vector<TEnderecoNetlink> enderecos{
        Endereco(AF_INET6, IPv6("fe80::81b:2cff:fe3d:4e5f"), 64, IFA_F_PERMANENT, RT_SCOPE_LINK),
        Endereco(AF_INET, IPv4("192.168.1.20"), 24, 0),
        deOutraPlaca,
        Endereco(AF_INET, IPv4("192.168.1.21"), 24, IFA_F_PERMANENT | IFA_F_SECONDARY),
        Endereco(AF_INET6, IPv6("2001:db8::20"), 64, 0),
    };
    const TRotaPadrao rota{QStringLiteral("192.168.1.1"), RTPROT_STATIC, 100};

    const TAdaptador adaptador = MontarAdaptador(LinkEthernet(), TipoEthernet, perfil, enderecos, &rota);

    EXPECT_EQ(adaptador.Nome, "enp3s0");
    // Guid is filled with the interface name.
    EXPECT_EQ(adaptador.Guid, "enp3s0");
    EXPECT_EQ(adaptador.Descricao, perfil.Descricao);
    EXPECT_EQ(adaptador.IfIndex, 2u);
    EXPECT_TRUE(adaptador.Conectado);
    // The MAC is formatted as uppercase hex pairs separated by colons.
    EXPECT_EQ(adaptador.MAC, "0A:1B:2C:3D:4E:5F");
    EXPECT_EQ(adaptador.Mtu, 1500u);
    EXPECT_EQ(adaptador.IPs, QStringList({"192.168.1.20", "192.168.1.21"}));
    // The prefix comes from the first IPv4 address.
    EXPECT_EQ(adaptador.Prefixo, 24);
    EXPECT_EQ(adaptador.Gateway, "192.168.1.1");
    // The first address has a finite lifetime: it came from a DHCP server.
    EXPECT_TRUE(adaptador.DhcpHabilitado);
    // The link-local fe80 address is skipped and the global IPv6 address is reported.
    EXPECT_EQ(adaptador.IPv6, "2001:db8::20");
}

// DHCP is reported when the first IPv4 address lacks IFA_F_PERMANENT or the default route's
// protocol is DHCP. With a permanent address and a static route or no route, or with no addresses
// at all, it is false.
TEST(Netlink, DhcpPeloTempoDeVidaOuPelaRota)
{
    const TPerfilInterface perfil{false, false, true, {}};
    const std::vector<TEnderecoNetlink> fixo{Endereco(AF_INET, IPv4("192.168.1.20"), 24, IFA_F_PERMANENT)};
    const TRotaPadrao manual{QStringLiteral("192.168.1.1"), RTPROT_STATIC, 0};
    const TRotaPadrao doDhcp{QStringLiteral("192.168.1.1"), RTPROT_DHCP, 0};

    EXPECT_FALSE(MontarAdaptador(LinkEthernet(), TipoEthernet, perfil, fixo, &manual).DhcpHabilitado);
    EXPECT_FALSE(MontarAdaptador(LinkEthernet(), TipoEthernet, perfil, fixo, nullptr).DhcpHabilitado);
    EXPECT_TRUE(MontarAdaptador(LinkEthernet(), TipoEthernet, perfil, fixo, &doDhcp).DhcpHabilitado);
    EXPECT_FALSE(MontarAdaptador(LinkEthernet(), TipoEthernet, perfil, {}, nullptr).DhcpHabilitado);
}

TEST(Netlink, EstadoLigadoMACVazioEPrefixoDoPrimeiroNaoNulo)
{
    const TPerfilInterface perfil{};
    TLinkNetlink ppp = LinkEthernet();
    ppp.TipoHardware = ARPHRD_PPP;
    ppp.Endereco = QByteArray();
    ppp.EstadoOperacional = IF_OPER_UNKNOWN;
    ppp.Flags = static_cast<unsigned>(IFF_UP) | IFF_LOWER_UP;
    const std::vector<TEnderecoNetlink> enderecos{Endereco(AF_INET, IPv4("100.64.1.2"), 0, IFA_F_PERMANENT),
                                                  Endereco(AF_INET, IPv4("100.64.1.3"), 30, IFA_F_PERMANENT)};

    const TAdaptador adaptador = MontarAdaptador(ppp, TipoPPP, perfil, enderecos, nullptr);

    // With IF_OPER_UNKNOWN, the link counts as connected because the flags have both IFF_UP and
    // IFF_LOWER_UP.
    EXPECT_TRUE(adaptador.Conectado);
    EXPECT_TRUE(adaptador.MAC.isEmpty());
    // The zero prefix of the first address is skipped and 30 is taken from the second, while IP()
    // still returns the first address.
    EXPECT_EQ(adaptador.Prefixo, 30);
    EXPECT_EQ(adaptador.IP(), "100.64.1.2");

    TLinkNetlink desligada = LinkEthernet();
    desligada.EstadoOperacional = IF_OPER_DOWN;
    desligada.Flags = IFF_UP;
    desligada.Endereco = QByteArray(6, '\0');
    const TAdaptador semCabo = MontarAdaptador(desligada, TipoEthernet, perfil, {}, nullptr);
    // IF_OPER_DOWN yields not connected even though IFF_UP is set.
    EXPECT_FALSE(semCabo.Conectado);
    // An all-zero 6-byte hardware address is reported as an empty MAC, as is a missing one.
    EXPECT_TRUE(semCabo.MAC.isEmpty());
    EXPECT_TRUE(semCabo.IPs.isEmpty());
    EXPECT_TRUE(semCabo.IPv6.isEmpty());
}
