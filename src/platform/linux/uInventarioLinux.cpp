/*
 * Lists the network adapters of a Linux host and answers route and traffic-counter queries over
 * rtnetlink. Ler dumps links, addresses and IPv4 routes, classifies each link with a profile from
 * sysfs, udev and ethtool cached per namespace and index, builds each listed adapter from its
 * addresses and default route, and adds the link speed. Completar then fills in the DNS servers,
 * the DHCP server and whether DNS was set by hand, taken from the system bus services, resolv.conf
 * and DHCP lease files. The profile cache and the dhclient file list are shared under FTrava.
 */
#include "platform/linux/uInventarioLinux.h"

#include <algorithm>
#include <cstring>
#include <set>

// glibc's net/if.h must come before the kernel's headers, which then leave out its definitions.
#include <net/if.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/ethtool.h>
#include <linux/if.h>
#include <linux/if_addr.h>
#include <linux/if_arp.h>
#include <linux/rtnetlink.h>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "platform/linux/uServicosRedeLinux.h"

namespace
{
// How long the first reading (or one after the links changed) may wait for the system
// bus services; a slow service then shows its data on the next reading instead.
constexpr int EsperaServicosMs = 150;
// Running DHCP clients are looked for again after this long, or for an address not seen before.
constexpr int64_t IntervaloProcuraDhclientMs = 60000;
// ARPHRD_RAWIP: raw-IP mobile broadband modems.
constexpr uint16_t HardwareIPBruto = 519;

int64_t AgoraMs()
{
    timespec agora{};
    clock_gettime(CLOCK_MONOTONIC, &agora);
    return static_cast<int64_t>(agora.tv_sec) * 1000 + agora.tv_nsec / 1000000;
}

// A small file (sysfs, /proc, udev) in one read; empty when it cannot be read.
QByteArray LerPequeno(const QByteArray& ACaminho)
{
    // One read of at most 4096 bytes, so a longer file gives only its start. An open or read
    // failure, or an empty file, gives an empty array.
    const int descritor = ::open(ACaminho.constData(), O_RDONLY | O_CLOEXEC);
    if (descritor < 0)
        return {};
    char buffer[4096];
    const ssize_t lidos = ::read(descritor, buffer, sizeof buffer);
    ::close(descritor);
    return lidos > 0 ? QByteArray(buffer, lidos) : QByteArray();
}

bool Existe(const QByteArray& ACaminho)
{
    return ::access(ACaminho.constData(), F_OK) == 0;
}

// The value of "AChave=" in a list of KEY=VALUE lines (uevent, udev database).
QByteArray ValorDe(const QByteArray& ATexto, const QByteArray& AChave)
{
    // The key includes its '=': for the line 'DEVTYPE=wlan', the key "DEVTYPE=" gives 'wlan'. The
    // first matching line wins, and no match gives an empty array.
    for (const QByteArray& linha : ATexto.split('\n'))
        if (linha.startsWith(AChave))
            return linha.mid(AChave.size()).trimmed();
    return {};
}

QString TextoIPv4(const QByteArray& ABytes)
{
    char texto[INET_ADDRSTRLEN] = {};
    // Empty unless the bytes are exactly one address long (4 here, 16 for IPv6) and inet_ntop
    // succeeds.
    return ABytes.size() == 4 && inet_ntop(AF_INET, ABytes.constData(), texto, sizeof texto) ? QString::fromLatin1(texto)
                                                                                           : QString();
}

QString TextoIPv6(const QByteArray& ABytes)
{
    char texto[INET6_ADDRSTRLEN] = {};
    return ABytes.size() == 16 && inet_ntop(AF_INET6, ABytes.constData(), texto, sizeof texto) ? QString::fromLatin1(texto)
                                                                                             : QString();
}

/// A datagram socket used only for ethtool requests (nothing is ever sent on it).
class TSocketConsulta
{
public:
    // A failed socket leaves -1, which makes every Ethtool call return false without issuing the
    // ioctl.
    TSocketConsulta() : FDescritor(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {}
    ~TSocketConsulta()
    {
        if (FDescritor >= 0)
            ::close(FDescritor);
    }
    TSocketConsulta(const TSocketConsulta&) = delete;
    TSocketConsulta& operator=(const TSocketConsulta&) = delete;

    bool Ethtool(const QString& AInterface, void* APedido)
    {
        const QByteArray nome = AInterface.toLocal8Bit();
        // The name plus its terminating NUL must fit in ifr_name. The zeroed request supplies that
        // NUL after the copy.
        if (FDescritor < 0 || nome.size() >= IFNAMSIZ)
            return false;
        ifreq pedido{};
        std::memcpy(pedido.ifr_name, nome.constData(), static_cast<size_t>(nome.size()));
        pedido.ifr_data = static_cast<char*>(APedido);
        return ::ioctl(FDescritor, SIOCETHTOOL, &pedido) == 0;
    }

private:
    int FDescritor;
};

// The link speed in bits per second; 0 when the driver does not know it.
uint64_t Velocidade(TSocketConsulta& ASocket, const QString& AInterface)
{
    ethtool_cmd pedido{};
    pedido.cmd = ETHTOOL_GSET;
    if (!ASocket.Ethtool(AInterface, &pedido))
        return 0;
    // ethtool_cmd_speed joins the two halves of the speed field. 1000 Mbit/s becomes 1,000,000,000
    // bit/s.
    const uint32_t mbps = ethtool_cmd_speed(&pedido);
    if (mbps == 0 || mbps == static_cast<uint32_t>(SPEED_UNKNOWN))
        return 0;
    return static_cast<uint64_t>(mbps) * 1000000;
}

QString Driver(const QString& AInterface)
{
    TSocketConsulta socket;
    ethtool_drvinfo pedido{};
    pedido.cmd = ETHTOOL_GDRVINFO;
    if (!socket.Ethtool(AInterface, &pedido))
        return {};
    return QString::fromUtf8(pedido.driver, static_cast<qsizetype>(strnlen(pedido.driver, sizeof pedido.driver)));
}

// The udev database's model name ("vendor model") of an interface.
QString ModeloUdev(int AIndice)
{
    const QByteArray dados = LerPequeno("/run/udev/data/n" + QByteArray::number(AIndice));
    const QByteArray modelo = ValorDe(dados, "E:ID_MODEL_FROM_DATABASE=");
    const QByteArray fabricante = ValorDe(dados, "E:ID_VENDOR_FROM_DATABASE=");
    if (modelo.isEmpty())
        return {};
    // The model is required: a vendor without a model gives an empty text, and a model without a
    // vendor is used alone.
    return QString::fromUtf8(fabricante.isEmpty() ? modelo : fabricante + ' ' + modelo);
}

// Interface indexes repeat between network namespaces; the namespace tells them apart.
uint64_t NamespaceDeRede()
{
    struct stat estado;
    // The inode of this thread's network namespace link identifies the namespace. It is 0 when
    // stat fails, so all such readings share one cache slot per index.
    return ::stat("/proc/thread-self/ns/net", &estado) == 0 ? estado.st_ino : 0;
}

bool MesmoConjunto(const QStringList& A, const QStringList& B)
{
    // Order and repeats are ignored: [a, b, a] and [b, a] are the same set.
    return std::set<QString>(A.cbegin(), A.cend()) == std::set<QString>(B.cbegin(), B.cend());
}

// What the services reading depends on: a change here is worth waiting for.
QString ChaveDosLinks(const TListaAdaptadores& AAdaptadores)
{
    QString chave;
    for (const TAdaptador& adaptador : AAdaptadores)
        chave += QStringLiteral("%1|%2|%3|%4|%5|%6;")
                     .arg(adaptador.IfIndex)
                     .arg(adaptador.Guid, adaptador.IPs.join(QLatin1Char(',')), adaptador.Gateway)
                     .arg(adaptador.Conectado)
                     .arg(adaptador.DhcpHabilitado);
    return chave;
}
// NetworkManager knows the adapter's connection: its name, method and servers.
void AplicarNetworkManager(TAdaptador& AAdaptador, const TDispositivoNM& ADispositivo)
{
    // The connection name replaces the interface name. The DHCP flag changes only when
    // NetworkManager reports a method, and the DHCP server is copied only when DHCP is then on.
    AAdaptador.Nome = ADispositivo.Conexao;
    if (ADispositivo.Automatico)
        AAdaptador.DhcpHabilitado = *ADispositivo.Automatico;
    AAdaptador.Dns = ADispositivo.Dns;
    AAdaptador.DnsManual = ADispositivo.DnsManual;
    if (AAdaptador.DhcpHabilitado)
        AAdaptador.ServidorDhcp = ADispositivo.ServidorDhcp;
}
} // namespace

std::optional<uint32_t> TipoDoAdaptador(const TLinkNetlink& ALink, const TPerfilInterface& APerfil, bool AVirtualAceito)
{
    // Wi-Fi is tested before mobile broadband, so a link marked as both is Wi-Fi. For example, a
    // virtual Ethernet link without a default route, on a host that has a physical adapter, gives
    // none. Any hardware type not listed, loopback included, gives none.
    switch (ALink.TipoHardware)
    {
    case ARPHRD_PPP:
        return TipoPPP;
    case ARPHRD_ETHER:
        if (APerfil.SemFio)
            return TipoWiFi;
        if (APerfil.BandaLarga)
            return TipoBandaLarga;
        if (APerfil.Fisica || AVirtualAceito)
            return TipoEthernet;
        return std::nullopt;
    case ARPHRD_NONE:
    case HardwareIPBruto:
        if (APerfil.BandaLarga)
            return TipoBandaLarga;
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

std::map<int, TRotaPadrao> RotasPadrao(const std::vector<TRotaNetlink>& ARotas)
{
    std::map<int, TRotaPadrao> rotas;
    for (const TRotaNetlink& rota : ARotas)
    {
        // Only unicast routes to prefix length 0 in the main IPv4 table, with a real output
        // interface, count as default routes.
        if (rota.Familia != AF_INET || rota.PrefixoDestino != 0 || rota.Tabela != RT_TABLE_MAIN
            || rota.Tipo != RTN_UNICAST || rota.Saida <= 0)
            continue;
        const auto existente = rotas.find(rota.Saida);
        // Keeps the lowest metric per interface, and on a tie the first route seen stays. Metrics
        // 600 then 100 on one interface leave 100.
        if (existente != rotas.end() && existente->second.Metrica <= rota.Metrica)
            continue;
        rotas[rota.Saida] = TRotaPadrao{TextoIPv4(rota.Gateway), rota.Protocolo, rota.Metrica};
    }
    return rotas;
}

TAdaptador MontarAdaptador(const TLinkNetlink& ALink, uint32_t ATipo, const TPerfilInterface& APerfil,
                           const std::vector<TEnderecoNetlink>& AEnderecos, const TRotaPadrao* ARota)
{
    TAdaptador adaptador;
    adaptador.Nome = ALink.Nome;
    // The interface name doubles as the Guid: Completar looks NetworkManager devices up by it, and
    // the dhclient lease paths are built from it.
    adaptador.Guid = ALink.Nome;
    adaptador.Descricao = APerfil.Descricao;
    adaptador.IfIndex = static_cast<uint32_t>(ALink.Indice);
    adaptador.Tipo = ATipo;
    // Some drivers (PPP, tun) never report an operational state: then the carrier decides.
    adaptador.Conectado = ALink.EstadoOperacional == IF_OPER_UP
                          || (ALink.EstadoOperacional == IF_OPER_UNKNOWN && (ALink.Flags & IFF_UP) && (ALink.Flags & IFF_LOWER_UP));
    // An empty or all-zero link address leaves MAC empty.
    if (!ALink.Endereco.isEmpty() && ALink.Endereco.count('\0') != ALink.Endereco.size())
        adaptador.MAC = FormatarMAC(ALink.Endereco);
    adaptador.Mtu = ALink.Mtu;

    // Only the first IPv4 address decides the DHCP flag: it counts as dynamic when the kernel does
    // not mark it permanent.
    bool primeiroDinamico = false;
    QString ipv6LinkLocal;
    for (const TEnderecoNetlink& endereco : AEnderecos)
    {
        // Addresses of other interfaces, and those that failed duplicate address detection, are
        // skipped.
        if (endereco.Indice != ALink.Indice || (endereco.Flags & IFA_F_DADFAILED))
            continue;
        if (endereco.Familia == AF_INET)
        {
            if (adaptador.IPs.isEmpty())
                primeiroDinamico = !(endereco.Flags & IFA_F_PERMANENT);
            adaptador.IPs.append(TextoIPv4(endereco.Bytes));
            // The prefix length is the first IPv4 address's; later addresses are listed without
            // theirs.
            if (adaptador.Prefixo == 0)
                adaptador.Prefixo = endereco.Prefixo;
        }
        else if (endereco.Familia == AF_INET6)
        {
            // A global address says more than the link-local one every interface has.
            if (endereco.Escopo == RT_SCOPE_LINK)
            {
                if (ipv6LinkLocal.isEmpty())
                    ipv6LinkLocal = TextoIPv6(endereco.Bytes);
            }
            else if (adaptador.IPv6.isEmpty())
                adaptador.IPv6 = TextoIPv6(endereco.Bytes);
        }
    }
    if (adaptador.IPv6.isEmpty())
        adaptador.IPv6 = ipv6LinkLocal;
    if (ARota)
        adaptador.Gateway = ARota->Gateway;
    // A permanent address still counts as DHCP when the default route carries the DHCP protocol
    // tag.
    adaptador.DhcpHabilitado = primeiroDinamico || (ARota && ARota->Protocolo == RTPROT_DHCP);
    return adaptador;
}

TInventarioLinux::TInventarioLinux() : FServicos(TServicosRedeLinux::Criar()) {}

TInventarioLinux::~TInventarioLinux() = default;

TListaAdaptadores TInventarioLinux::Ler()
{
    TSocketNetlink netlink;
    const auto links = netlink.Despejar(RTM_GETLINK, QByteArray(sizeof(ifinfomsg), '\0'));
    const auto enderecos = netlink.Despejar(RTM_GETADDR, QByteArray(sizeof(ifaddrmsg), '\0'));
    rtmsg pedidoRotas{};
    pedidoRotas.rtm_family = AF_INET;
    const auto rotas = netlink.Despejar(RTM_GETROUTE, QByteArray(reinterpret_cast<const char*>(&pedidoRotas), sizeof pedidoRotas));
    // If any of the three dumps fails, the result is an empty list, never a partial one.
    if (!links || !enderecos || !rotas)
        return {};

    const std::vector<TEnderecoNetlink> listaEnderecos = LerEnderecos(*enderecos);
    const std::map<int, TRotaPadrao> padrao = RotasPadrao(LerRotas(*rotas));
    TSocketConsulta consulta;
    const uint64_t namespaceRede = NamespaceDeRede();
    std::vector<std::pair<TLinkNetlink, TPerfilInterface>> perfis;
    // Every profile is read before any link is filtered, because semFisica depends on all of them.
    for (TLinkNetlink& link : LerLinks(*links))
    {
        TPerfilInterface perfil = Perfil(namespaceRede, link);
        perfis.emplace_back(std::move(link), std::move(perfil));
    }
    // In a container or the test network every link is virtual: there the virtual adapter is
    // the one the user works with, and it must not vanish when its default route goes.
    const bool semFisica = std::none_of(perfis.cbegin(), perfis.cend(), [](const auto& A) { return A.second.Fisica; });
    TListaAdaptadores adaptadores;
    for (const auto& [link, perfil] : perfis)
    {
        const auto rota = padrao.find(link.Indice);
        // A virtual link is accepted when it carries an IPv4 default route, or when no link at all
        // is physical.
        const auto tipo = TipoDoAdaptador(link, perfil, semFisica || rota != padrao.end());
        if (!tipo)
            continue;
        TAdaptador adaptador = MontarAdaptador(link, *tipo, perfil, listaEnderecos, rota != padrao.end() ? &rota->second : nullptr);
        adaptador.VelocidadeBps = Velocidade(consulta, link.Nome);
        adaptadores.push_back(std::move(adaptador));
    }

    std::optional<TInformacaoServicos> servicos;
    // Without a services object, Completar receives null and relies only on resolv.conf and the
    // lease files.
    if (FServicos)
        servicos = FServicos->Informacao(ChaveDosLinks(adaptadores), EsperaServicosMs);
    Completar(adaptadores, servicos ? &*servicos : nullptr);
    return adaptadores;
}

// For each adapter, a NetworkManager match supplies name, DHCP and DNS and ends that adapter's
// work. Otherwise systemd-resolved's servers by index apply first, then the system list, and
// finally the DHCP lease decides DnsManual and the DHCP server.
void TInventarioLinux::Completar(TListaAdaptadores& AAdaptadores, const TInformacaoServicos* AServicos)
{
    // resolv.conf is one list for the whole system: it belongs to the adapters that carry a
    // default route, or to every connected one with an address when none does.
    const bool algumComRota = std::any_of(AAdaptadores.cbegin(), AAdaptadores.cend(),
                                          [](const TAdaptador& A) { return !A.Gateway.isEmpty(); });
    std::optional<QStringList> doSistema;
    for (TAdaptador& adaptador : AAdaptadores)
    {
        if (AServicos)
        {
            const auto nm = AServicos->NetworkManager.find(adaptador.Guid);
            if (nm != AServicos->NetworkManager.end())
            {
                AplicarNetworkManager(adaptador, nm->second);
                continue;
            }
            const auto resolved = AServicos->Resolved.find(static_cast<int>(adaptador.IfIndex));
            if (resolved != AServicos->Resolved.end())
                adaptador.Dns = resolved->second;
        }
        // When any adapter has a gateway, only adapters with a gateway inherit the system list.
        // Otherwise connected adapters with an IPv4 address do.
        if (adaptador.Dns.isEmpty() && (algumComRota ? !adaptador.Gateway.isEmpty() : adaptador.Conectado && !adaptador.IPs.isEmpty()))
        {
            // resolv.conf is read at most once per Completar call and shared by every adapter that
            // needs it.
            if (!doSistema)
                doSistema = DnsDoSistema();
            adaptador.Dns = *doSistema;
        }
        // Without DHCP the servers can only have been written by hand. With DHCP they are
        // taken as the lease's unless the lease says otherwise.
        if (!adaptador.DhcpHabilitado)
        {
            adaptador.DnsManual = !adaptador.Dns.isEmpty();
            continue;
        }
        if (const auto concessao = Concessao(adaptador))
        {
            adaptador.ServidorDhcp = concessao->Servidor;
            adaptador.DnsManual = !adaptador.Dns.isEmpty() && !concessao->Dns.isEmpty() && !MesmoConjunto(adaptador.Dns, concessao->Dns);
        }
    }
}

QStringList TInventarioLinux::DnsDoSistema()
{
    // A missing resolv.conf is read as an empty array.
    const QStringList servidores = ServidoresDoResolvConf(FArquivos.Ler(QStringLiteral("/etc/resolv.conf")).value_or(QByteArray()));
    // systemd-resolved's stub hides the real servers; its own file lists them.
    if (servidores.contains(QLatin1String("127.0.0.53")))
        if (const auto real = FArquivos.Ler(QStringLiteral("/run/systemd/resolve/resolv.conf")))
            return ServidoresDoResolvConf(*real);
    return servidores;
}

std::optional<TConcessaoDhcp> TInventarioLinux::Concessao(const TAdaptador& AAdaptador)
{
    // Without an address no lease can match, since every source is compared against it.
    const QString ip = AAdaptador.IP();
    if (ip.isEmpty())
        return std::nullopt;
    // systemd-networkd keeps one record per interface index.
    if (const auto dados = FArquivos.Ler(QStringLiteral("/run/systemd/netif/leases/%1").arg(AAdaptador.IfIndex)))
        if (auto concessao = LerConcessaoChaveValor(*dados); concessao && concessao->Endereco == ip)
            return concessao;
    // The files of running dhclient processes come first, then the per-interface and shared paths.
    // The lookup key is name and address, such as eth0=10.0.0.5.
    QStringList arquivos = ArquivosDoDhclient(AAdaptador.Guid + QLatin1Char('=') + ip);
    arquivos << QStringLiteral("/var/lib/dhcp/dhclient.%1.leases").arg(AAdaptador.Guid) << QStringLiteral("/var/lib/dhcp/dhclient.leases");
    for (const QString& arquivo : arquivos)
    {
        const auto dados = FArquivos.Ler(arquivo);
        if (!dados)
            continue;
        // Entries are scanned from the end, and an entry without an interface name matches any
        // adapter.
        const std::vector<TConcessaoDhcp> concessoes = LerConcessoesDhclient(*dados);
        // The newest lease of this interface for the address it holds now.
        for (auto it = concessoes.rbegin(); it != concessoes.rend(); ++it)
            if (it->Endereco == ip && (it->Interface.isEmpty() || it->Interface == AAdaptador.Guid))
                return *it;
    }
    return std::nullopt;
}

QStringList TInventarioLinux::ArquivosDoDhclient(const QString& AEndereco)
{
    // Holding FTrava makes the check, the cache and the address list one step for concurrent
    // callers. For example: a new address asked at 0 s triggers a scan; the same address at 30 s
    // gets the cached list; a new one at 30 s triggers a scan; any address at 61 s triggers a
    // scan.
    std::lock_guard trava(FTrava);
    const int64_t agora = AgoraMs();
    const bool novo = !FEnderecosProcurados.contains(AEndereco);
    if (!novo && agora - FProcurouDhclientEm < IntervaloProcuraDhclientMs)
        return FArquivosDhclient;
    FProcurouDhclientEm = agora;
    if (novo)
    {
        // Only a handful of addresses come and go; the list must not grow without end.
        if (FEnderecosProcurados.size() >= 64)
            FEnderecosProcurados.clear();
        FEnderecosProcurados.append(AEndereco);
    }
    // The /proc scan replaces the cached list, which every caller then gets until the next scan.
    FArquivosDhclient = ArquivosDeConcessaoConfiaveis(QStringLiteral("/proc"));
    return FArquivosDhclient;
}

TPerfilInterface TInventarioLinux::Perfil(uint64_t ANamespace, const TLinkNetlink& ALink)
{
    {
        std::lock_guard trava(FTrava);
        // A cached profile is reused only while the index still carries the same name; a renamed
        // or replaced link is read again.
        const auto existente = FPerfis.find({ANamespace, ALink.Indice});
        if (existente != FPerfis.end() && existente->second.first == ALink.Nome)
            return existente->second.second;
    }
    // The lock is released while sysfs, udev and ethtool are read, and taken again only to store
    // the result.
    TPerfilInterface perfil;
    // A link whose netlink data names a parent device starts out as physical.
    perfil.Fisica = !ALink.Dispositivo.isEmpty();
    // sysfs shows the network namespace it was mounted in, which need not be this
    // process's: only trust it when it describes this very link.
    const QByteArray pasta = "/sys/class/net/" + ALink.Nome.toLocal8Bit();
    // Both the ifindex and the hardware address in sysfs must match the netlink link, compared
    // with FormatarMAC's text in lower case. Otherwise only the driver name and the link type can
    // describe it.
    const bool sysfsDesteLink = LerPequeno(pasta + "/ifindex").trimmed().toInt() == ALink.Indice
                                && LerPequeno(pasta + "/address").trimmed() == FormatarMAC(ALink.Endereco).toLower().toLatin1();
    if (sysfsDesteLink)
    {
        const QByteArray tipoDispositivo = ValorDe(LerPequeno(pasta + "/uevent"), "DEVTYPE=");
        perfil.SemFio = tipoDispositivo == "wlan" || Existe(pasta + "/phy80211") || Existe(pasta + "/wireless");
        perfil.BandaLarga = tipoDispositivo == "wwan";
        perfil.Fisica = perfil.Fisica || Existe(pasta + "/device");
        perfil.Descricao = ModeloUdev(ALink.Indice);
    }
    // The description falls back from the udev model to the ethtool driver name, then to the link
    // type text.
    if (perfil.Descricao.isEmpty())
        perfil.Descricao = Driver(ALink.Nome);
    if (perfil.Descricao.isEmpty())
        perfil.Descricao = ALink.Tipo;
    std::lock_guard trava(FTrava);
    FPerfis[{ANamespace, ALink.Indice}] = {ALink.Nome, perfil};
    return perfil;
}

std::optional<uint32_t> TInventarioLinux::InterfaceDaRota(const QString& ADestino)
{
    rtmsg pedido{};
    QByteArray endereco(16, '\0');
    const QByteArray texto = ADestino.toLatin1();
    if (inet_pton(AF_INET, texto.constData(), endereco.data()) == 1)
    {
        pedido.rtm_family = AF_INET;
        pedido.rtm_dst_len = 32;
        endereco.truncate(4);
    }
    else if (inet_pton(AF_INET6, texto.constData(), endereco.data()) == 1)
    {
        pedido.rtm_family = AF_INET6;
        pedido.rtm_dst_len = 128;
    }
    else
        return std::nullopt;
    QByteArray corpo(reinterpret_cast<const char*>(&pedido), sizeof pedido);
    AnexarAtributo(corpo, RTA_DST, endereco);
    TSocketNetlink netlink;
    // A single route lookup, not a dump. The first route's output interface is the answer, and a
    // missing or non-positive one gives none.
    const auto resposta = netlink.Pedir(RTM_GETROUTE, corpo);
    if (!resposta)
        return std::nullopt;
    const std::vector<TRotaNetlink> rotas = LerRotas(*resposta);
    if (rotas.empty() || rotas.front().Saida <= 0)
        return std::nullopt;
    return static_cast<uint32_t>(rotas.front().Saida);
}

TEstatisticasPlaca TInventarioLinux::Estatisticas(uint32_t AIfIndex)
{
    TEstatisticasPlaca estatisticas;
    // ifi_index is a signed int, so indexes above INT32_MAX are refused, and index 0 names no
    // interface. For example, 0x80000000 returns the statistics as constructed.
    if (AIfIndex == 0 || AIfIndex > static_cast<uint32_t>(INT32_MAX))
        return estatisticas;
    ifinfomsg pedido{};
    pedido.ifi_index = static_cast<int>(AIfIndex);
    TSocketNetlink netlink;
    const auto resposta = netlink.Pedir(RTM_GETLINK, QByteArray(reinterpret_cast<const char*>(&pedido), sizeof pedido));
    if (!resposta)
        return estatisticas;
    const std::vector<TLinkNetlink> links = LerLinks(*resposta);
    // A link reply without a statistics attribute also leaves Valido unset.
    if (links.empty() || !links.front().TemEstatisticas)
        return estatisticas;
    estatisticas.BytesRecebidos = links.front().BytesRecebidos;
    estatisticas.BytesEnviados = links.front().BytesEnviados;
    estatisticas.Erros = links.front().Erros;
    estatisticas.Valido = true;
    return estatisticas;
}
