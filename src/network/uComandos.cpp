/*
 * Turns a wanted IPv4 address and DNS setup into command lines, and decides whether a given line
 * is one the elevated copy may run. MontarComandos picks the family: netsh on Windows, nmcli lines
 * when the system has a NetworkManager connection, otherwise ip with a DHCP client and resolvectl
 * or the resolver file. InterpretarComando splits a line with DividirLinha and tries each shape of
 * FormasPermitidas: placeholders go to the address, UUID and DNS validators, and literals holding
 * "{if}" must yield one valid interface name across the line. MudancaImpossivel tells beforehand
 * what a system cannot change.
 */
#include "network/uComandos.h"

#include <array>
#include <vector>

#include "base/uTraducao.h"
#include "network/uComandosNetsh.h"

namespace
{
// The dialect of the system built for: the one place that tells the two apart.
#ifdef Q_OS_WIN
constexpr bool DialetoNetsh = true;
#else
constexpr bool DialetoNetsh = false;
#endif

// An empty word is written as two double quotes, since an empty piece between spaces is refused by
// DividirLinha; "ipv4.addresses """ clears a field this way.
const QString PalavraVazia = QStringLiteral("\"\"");
// Longer lines are refused before they are split.
constexpr qsizetype TamanhoMaximoLinha = 512;

// Placeholders of the shapes below; every other word is literal, and "{if}" inside a
// literal stands for the interface name of the same line.
const QString Interface = QStringLiteral("{if}");
const QString Uuid = QStringLiteral("{uuid}");
const QString Rede = QStringLiteral("{ip/p}");
const QString Gateway = QStringLiteral("{gw}");
// Accepts the empty word too: a manual address with no gateway writes "" in that place, through
// Palavra.
const QString GatewayOuVazio = QStringLiteral("{gw?}");
const QString Dns = QStringLiteral("{dns}");

// Every command the elevated copy may run, word by word.
const std::vector<QStringList>& FormasPermitidas()
{
    // A line must match one shape word for word with the same word count, so one and two DNS
    // servers need shapes of their own. The empty literals match only the empty word DividirLinha
    // makes from two double quotes. The first matching shape wins.
    static const std::vector<QStringList> formas = {
        {"nmcli", "connection", "modify", Uuid, "ipv4.method", "manual", "ipv4.addresses", Rede, "ipv4.gateway",
         GatewayOuVazio},
        {"nmcli", "connection", "modify", Uuid, "ipv4.method", "auto", "ipv4.addresses", "", "ipv4.gateway", ""},
        {"nmcli", "connection", "modify", Uuid, "ipv4.dns", Dns, "ipv4.ignore-auto-dns", "yes"},
        {"nmcli", "connection", "modify", Uuid, "ipv4.dns", "", "ipv4.ignore-auto-dns", "no"},
        {"nmcli", "connection", "modify", Uuid, "+ipv4.dns", Dns},
        {"nmcli", "--wait", EsperaNmcli, "connection", "up", Uuid},
        {"ip", "-4", "addr", "flush", "dev", Interface},
        {"ip", "addr", "add", Rede, "dev", Interface},
        {"ip", "route", "replace", "default", "via", Gateway, "dev", Interface},
        {"ip", "route", "del", "default", "dev", Interface},
        {OperacaoPararDhcp, Interface},
        {"dhclient", "-4", "-nw", "-pf", "/run/dhclient.{if}.pid", "-lf", "/var/lib/dhcp/dhclient.{if}.leases",
         Interface},
        {"busybox", "udhcpc", "-i", Interface, "-b", "-t", "3", "-T", "2", "-p", "/run/udhcpc.{if}.pid", "-s",
         ScriptUdhcpc},
        {"resolvectl", "dns", Interface, Dns},
        {"resolvectl", "dns", Interface, Dns, Dns},
        {"resolvectl", "revert", Interface},
        {OperacaoResolvConf, Dns},
        {OperacaoResolvConf, Dns, Dns},
    };
    return formas;
}

// Only ASCII letters, digits and _ . : / @ + -; a quote, space, '?', '$', ';' or non-ASCII letter
// can never be part of a word.
bool CaractereDePalavra(QChar AC)
{
    const char16_t c = AC.unicode();
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))
        return true;
    return c == u'_' || c == u'.' || c == u':' || c == u'/' || c == u'@' || c == u'+' || c == u'-';
}

bool SoDigitos(const QString& ATexto)
{
    if (ATexto.isEmpty())
        return false;
    for (const QChar c : ATexto)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// A dotted address in canonical form (no white space, no leading zeros).
bool Canonico(const QString& ATexto, uint32_t& AValor)
{
    // The character test keeps out signs, spaces and hex letters before IPValido is asked.
    for (const QChar c : ATexto)
        if (c != QLatin1Char('.') && (c < QLatin1Char('0') || c > QLatin1Char('9')))
            return false;
    if (!IPValido(ATexto))
        return false;
    AValor = IPParaInteiro(ATexto);
    return true;
}

// Neither "this network" (0/8) nor multicast, reserved or broadcast (224/3).
bool Unicast(uint32_t AValor)
{
    const uint32_t primeiro = AValor >> 24;
    return primeiro != 0 && primeiro < 224;
}

bool PlaceholderValido(const QString& AForma, const QString& APalavra)
{
    if (AForma == Uuid)
        return UuidValido(APalavra);
    if (AForma == Rede)
        return RedeDeHost(APalavra);
    if (AForma == Gateway)
        return EnderecoDeHost(APalavra);
    if (AForma == GatewayOuVazio)
        return APalavra.isEmpty() || EnderecoDeHost(APalavra);
    if (AForma == Dns)
        return ServidorDnsValido(APalavra);
    return false;
}

// "{if}" is not among these: it goes through LiteralConfere, which also finds it inside longer
// words.
bool EhPlaceholder(const QString& AForma)
{
    return AForma == Uuid || AForma == Rede || AForma == Gateway || AForma == GatewayOuVazio || AForma == Dns;
}

// Matches one word against a literal that may hold "{if}"; the interface found must be
// the same in every word of the line.
bool LiteralConfere(const QString& AForma, const QString& APalavra, QString& AInterface)
{
    // Example: shape /run/dhclient.{if}.pid against /run/dhclient.eth0.pid gives antes
    // /run/dhclient., depois .pid and the name eth0; the size test keeps the name from being
    // empty, and a whole-word "{if}" takes the entire word. A null AInterface means no name seen
    // yet on this line.
    const qsizetype posicao = AForma.indexOf(Interface);
    if (posicao < 0)
        return AForma == APalavra;
    const QString antes = AForma.left(posicao);
    const QString depois = AForma.mid(posicao + Interface.size());
    if (APalavra.size() <= antes.size() + depois.size() || !APalavra.startsWith(antes) || !APalavra.endsWith(depois))
        return false;
    const QString nome = APalavra.mid(antes.size(), APalavra.size() - antes.size() - depois.size());
    if (!NomeInterfaceValido(nome) || (!AInterface.isNull() && nome != AInterface))
        return false;
    AInterface = nome;
    return true;
}

// Both outputs are reset on every try, so a failed shape leaves nothing behind for the next;
// AConexao takes the word in the "{uuid}" place.
bool FormaConfere(const QStringList& AForma, const QStringList& APalavras, QString& AInterface, QString& AConexao)
{
    if (AForma.size() != APalavras.size())
        return false;
    AInterface = QString();
    AConexao = QString();
    for (qsizetype i = 0; i < AForma.size(); ++i)
    {
        const bool confere = EhPlaceholder(AForma[i]) ? PlaceholderValido(AForma[i], APalavras[i])
                                                      : LiteralConfere(AForma[i], APalavras[i], AInterface);
        if (!confere)
            return false;
        if (AForma[i] == Uuid)
            AConexao = APalavras[i];
    }
    return true;
}

QString Palavra(const QString& ATexto)
{
    return ATexto.isEmpty() ? PalavraVazia : ATexto;
}

QStringList ComandosNetworkManager(const TSistemaRede& ASistema, const TConfigIP& ANova, bool AApenasDns)
{
    const QString modificar = QStringLiteral("nmcli connection modify ") + ASistema.ConexaoNM;
    QStringList linhas;
    if (!AApenasDns)
    {
        if (ANova.Modo == miAutomatico)
            linhas << modificar + QStringLiteral(" ipv4.method auto ipv4.addresses \"\" ipv4.gateway \"\"");
        else
            linhas << QStringLiteral("%1 ipv4.method manual ipv4.addresses %2/%3 ipv4.gateway %4")
                          .arg(modificar, ANova.IP)
                          .arg(MascaraParaPrefixo(ANova.Mascara))
                          .arg(Palavra(ANova.Gateway));
    }
    // An empty Dns1 counts as automatic even when DnsAutomatico is false.
    if (ANova.DnsAutomatico || ANova.Dns1.isEmpty())
        linhas << modificar + QStringLiteral(" ipv4.dns \"\" ipv4.ignore-auto-dns no");
    else
    {
        linhas << QStringLiteral("%1 ipv4.dns %2 ipv4.ignore-auto-dns yes").arg(modificar, ANova.Dns1);
        // "+ipv4.dns" appends the second server to the list the line before replaced.
        if (!ANova.Dns2.isEmpty())
            linhas << QStringLiteral("%1 +ipv4.dns %2").arg(modificar, ANova.Dns2);
    }
    // Activation comes last, so one "up" applies every modify above.
    linhas << QStringLiteral("nmcli --wait %1 connection up %2").arg(QLatin1String(EsperaNmcli), ASistema.ConexaoNM);
    return linhas;
}

// Whichever DHCP client runs for the interface, started by anyone with any pid file.
QString PararDhcp(const QString& AInterface)
{
    return QLatin1String(OperacaoPararDhcp) + QLatin1Char(' ') + AInterface;
}

// Starting a DHCP client first stops every one already running for the interface, so
// exactly one runs afterwards.
QStringList ComandosDhcp(const QString& AInterface, const TSistemaRede& ASistema)
{
    // dhclient wins when both clients exist. Order: stop any client, drop the IPv4 addresses, then
    // start one client.
    if (ASistema.TemDhclient)
        return {PararDhcp(AInterface), QStringLiteral("ip -4 addr flush dev %1").arg(AInterface),
                QStringLiteral("dhclient -4 -nw -pf /run/dhclient.%1.pid -lf /var/lib/dhcp/dhclient.%1.leases %1")
                    .arg(AInterface)};
    if (ASistema.TemUdhcpc)
        return {PararDhcp(AInterface), QStringLiteral("ip -4 addr flush dev %1").arg(AInterface),
                QStringLiteral("busybox udhcpc -i %1 -b -t 3 -T 2 -p /run/udhcpc.%1.pid -s %2")
                    .arg(AInterface, QLatin1String(ScriptUdhcpc))};
    // Without a DHCP client the address is left alone rather than removed.
    return {};
}

// A DHCP client still running would put its lease back over a fixed address.
QStringList ComandosEnderecoFixo(const QString& AInterface, const TConfigIP& ANova)
{
    QStringList linhas;
    linhas << PararDhcp(AInterface) << QStringLiteral("ip -4 addr flush dev %1").arg(AInterface)
           << QStringLiteral("ip addr add %1/%2 dev %3").arg(ANova.IP).arg(MascaraParaPrefixo(ANova.Mascara)).arg(AInterface);
    // The "?" mark lets the deletion fail, as it does when no default route exists, without
    // failing the change; DividirLinha refuses '?', so the line passes InterpretarComando only
    // without that mark.
    if (ANova.Gateway.isEmpty())
        linhas << QStringLiteral("?ip route del default dev %1").arg(AInterface);
    else
        linhas << QStringLiteral("ip route replace default via %1 dev %2").arg(ANova.Gateway, AInterface);
    return linhas;
}

// Both servers joined by a space become two words, matching the two-server shapes; an automatic
// DNS with resolved is a "?" revert whose failure does not fail the change.
QStringList ComandosResolvedor(const QString& AInterface, const TSistemaRede& ASistema, const TConfigIP& ANova)
{
    const bool automatico = ANova.DnsAutomatico || ANova.Dns1.isEmpty();
    QString servidores = ANova.Dns1;
    if (!ANova.Dns2.isEmpty())
        servidores += QLatin1Char(' ') + ANova.Dns2;
    if (ASistema.ResolvedAtivo)
        return {automatico ? QStringLiteral("?resolvectl revert %1").arg(AInterface)
                           : QStringLiteral("resolvectl dns %1 %2").arg(AInterface, servidores)};
    // A plain resolver file has no per-adapter automatic state: the DHCP client rewrites it.
    if (ASistema.ResolvConfArquivo && !automatico)
        return {QLatin1String(OperacaoResolvConf) + QLatin1Char(' ') + servidores};
    return {};
}

// A plain resolver file keeps no automatic state of its own: the DHCP client writes the
// router's servers into it when it takes a lease.
bool DnsVoltaPeloDhcp(const TSistemaRede& ASistema, const TConfigIP& ANova, bool AApenasDns)
{
    // True only for a DNS-only change back to automatic with neither NetworkManager nor resolved
    // but a plain resolver file: ComandosIp then restarts the DHCP client instead.
    return AApenasDns && (ANova.DnsAutomatico || ANova.Dns1.isEmpty()) && ASistema.ConexaoNM.isEmpty()
           && !ASistema.ResolvedAtivo && ASistema.ResolvConfArquivo;
}

QStringList ComandosIp(const TSistemaRede& ASistema, const TConfigIP& ANova, bool AApenasDns)
{
    if (DnsVoltaPeloDhcp(ASistema, ANova, AApenasDns))
        return ComandosDhcp(ASistema.Interface, ASistema);
    QStringList linhas;
    if (!AApenasDns)
        linhas << (ANova.Modo == miAutomatico ? ComandosDhcp(ASistema.Interface, ASistema)
                                              : ComandosEnderecoFixo(ASistema.Interface, ANova));
    linhas << ComandosResolvedor(ASistema.Interface, ASistema, ANova);
    return linhas;
}

} // namespace

// Also refuses 127/8, which ServidorDnsValido accepts.
bool EnderecoDeHost(const QString& ATexto)
{
    uint32_t valor = 0;
    return Canonico(ATexto, valor) && Unicast(valor) && (valor >> 24) != 127;
}

bool RedeDeHost(const QString& ATexto)
{
    const QStringList partes = ATexto.split(QLatin1Char('/'));
    if (partes.size() != 2 || !EnderecoDeHost(partes[0]) || !SoDigitos(partes[1]) || partes[1].size() > 2
        || partes[1].startsWith(QLatin1Char('0')))
        return false;
    const int prefixo = partes[1].toInt();
    if (prefixo < 1 || prefixo > 30)
        return false;
    const uint32_t hospedeiro = IPParaInteiro(partes[0]) & (0xFFFFFFFFu >> prefixo);
    return hospedeiro != 0 && hospedeiro != (0xFFFFFFFFu >> prefixo);
}

QStringList MontarComandos(const TSistemaRede& ASistema, const TConfigIP& ANova, bool AApenasDns)
{
    // On Windows the netsh builder alone answers; the code below is not reached.
    if constexpr (DialetoNetsh)
        return MontarComandosNetsh(ASistema, ANova, AApenasDns);
    if (!ASistema.ConexaoNM.isEmpty())
        return ComandosNetworkManager(ASistema, ANova, AApenasDns);
    return ComandosIp(ASistema, ANova, AApenasDns);
}

// Words are split at single spaces: a doubled, leading or trailing space makes an empty piece and
// fails, and each word holds only CaractereDePalavra characters.
std::optional<QStringList> DividirLinha(const QString& ALinha)
{
    if (ALinha.isEmpty() || ALinha.size() > TamanhoMaximoLinha)
        return std::nullopt;
    QStringList palavras;
    for (const QString& parte : ALinha.split(QLatin1Char(' ')))
    {
        if (parte == PalavraVazia)
        {
            palavras << QString(QLatin1String(""));
            continue;
        }
        if (parte.isEmpty())
            return std::nullopt;
        for (const QChar c : parte)
            if (!CaractereDePalavra(c))
                return std::nullopt;
        palavras << parte;
    }
    return palavras;
}

// Returns the words of the first matching shape; on failure the outputs are left as they were.
// Under netsh AConexao is always cleared.
std::optional<QStringList> InterpretarComando(const QString& ALinha, QString* AInterface, QString* AConexao)
{
    if constexpr (DialetoNetsh)
    {
        // netsh names no connection of its own.
        if (AConexao)
            AConexao->clear();
        return InterpretarComandoNetsh(ALinha, AInterface);
    }
    const auto palavras = DividirLinha(ALinha);
    if (!palavras)
        return std::nullopt;
    QString interface;
    QString conexao;
    for (const QStringList& forma : FormasPermitidas())
        if (FormaConfere(forma, *palavras, interface, conexao))
        {
            if (AInterface)
                *AInterface = interface;
            if (AConexao)
                *AConexao = conexao;
            return palavras;
        }
    return std::nullopt;
}

// Under netsh the interface word is the decimal IfIndex; elsewhere it is the Guid field.
QString InterfaceDoAdaptador(const TAdaptador& AAdaptador)
{
    if constexpr (DialetoNetsh)
        return QString::number(AAdaptador.IfIndex);
    return AAdaptador.Guid;
}

bool ComandoPermitido(const QString& ALinha)
{
    return InterpretarComando(ALinha).has_value();
}

// At most 15 characters among ASCII letters, digits, _ . and -; a leading '-' is refused, and so
// are . and .., which would pass the character test.
bool NomeInterfaceValido(const QString& ANome)
{
    if (ANome.isEmpty() || ANome.size() > 15 || ANome.startsWith(QLatin1Char('-')) || ANome == QLatin1String(".")
        || ANome == QLatin1String(".."))
        return false;
    for (const QChar c : ANome)
    {
        const char16_t u = c.unicode();
        const bool valido = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9')
                            || u == u'_' || u == u'.' || u == u'-';
        if (!valido)
            return false;
    }
    return true;
}

bool ServidorDnsValido(const QString& ATexto)
{
    uint32_t valor = 0;
    return Canonico(ATexto, valor) && Unicast(valor);
}

// Five hex groups of 8, 4, 4, 4 and 12 digits in any letter case, e.g.
// 123e4567-e89b-12d3-a456-426614174000.
bool UuidValido(const QString& ATexto)
{
    static constexpr std::array<int, 5> grupos = {8, 4, 4, 4, 12};
    const QStringList partes = ATexto.split(QLatin1Char('-'));
    if (partes.size() != static_cast<qsizetype>(grupos.size()))
        return false;
    for (size_t i = 0; i < grupos.size(); ++i)
    {
        if (partes[static_cast<qsizetype>(i)].size() != grupos[i])
            return false;
        for (const QChar c : partes[static_cast<qsizetype>(i)])
        {
            const char16_t u = c.unicode();
            if (!((u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F')))
                return false;
        }
    }
    return true;
}

// Empty means the change can be made; otherwise the first reason found, in this order: another
// manager owns the adapter, automatic DNS that only DHCP could bring while the adapter is not on
// DHCP, no DHCP client where one must run, fixed DNS with neither resolved nor a resolver file. A
// NetworkManager connection allows every change.
QString MudancaImpossivel(const TSistemaRede& ASistema, const TConfigIP& ANova, bool AApenasDns)
{
    // netsh sets addresses and DNS servers itself, with its DHCP client always at hand.
    if constexpr (DialetoNetsh)
        return {};
    if (!ASistema.ConexaoNM.isEmpty())
        return {};
    if (!ASistema.OutroGerente.isEmpty())
        return Preencher(Traduzir(QStringLiteral("Esta placa de rede é configurada pelo %s, que desfaria a mudança. "
                                                 "Faça a alteração pelo %s.")),
                         {ASistema.OutroGerente, ASistema.OutroGerente});
    const bool dnsDoDhcp = DnsVoltaPeloDhcp(ASistema, ANova, AApenasDns);
    if (dnsDoDhcp && !ASistema.EmDhcp)
        return Traduzir(QStringLiteral("Com IP fixo, o DNS automático não tem de onde vir: ele chega do roteador junto "
                                       "com o IP. Escolha um servidor DNS ou passe a placa para automático."));
    if (((!AApenasDns && ANova.Modo == miAutomatico) || dnsDoDhcp) && !ASistema.TemDhclient && !ASistema.TemUdhcpc)
        return Traduzir(
            QStringLiteral("Este sistema não tem um cliente DHCP (dhclient ou udhcpc) para pedir o endereço ao roteador."));
    const bool dnsFixo = !ANova.DnsAutomatico && !ANova.Dns1.isEmpty();
    if (dnsFixo && !ASistema.ResolvedAtivo && !ASistema.ResolvConfArquivo)
        return Traduzir(QStringLiteral(
            "Este sistema não deixa trocar os servidores DNS: o arquivo /etc/resolv.conf é mantido por outro programa."));
    return {};
}
