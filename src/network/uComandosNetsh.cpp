/*
 * Builds the netsh lines that apply a TConfigIP to one adapter, and checks a received line against
 * a fixed list of allowed shapes. InterpretarComandoNetsh splits a line at single spaces and tries
 * each shape through FormaConfere. FormaConfere matches literal words exactly and passes each
 * keyword=value word to ValorValido for its placeholder. After all words match, the address and
 * mask are checked together as a host of their network. The interface index named by the matching
 * line is handed back to the caller.
 */
#include "network/uComandosNetsh.h"

#include <map>
#include <vector>

namespace
{
constexpr qsizetype TamanhoMaximoLinha = 512;

// Placeholders of the shapes below, written after a keyword and "="; every other word is literal.
const QString Indice = QStringLiteral("{if}");
const QString Endereco = QStringLiteral("{ip}");
const QString Mascara = QStringLiteral("{mascara}");
const QString Gateway = QStringLiteral("{gw}");
const QString Dns = QStringLiteral("{dns}");

// Every netsh command the elevated copy may run, word by word.
const std::vector<QStringList>& FormasPermitidas()
{
    static const std::vector<QStringList> formas = {
        {"netsh", "interface", "ipv4", "set", "address", "name={if}", "source=dhcp"},
        {"netsh", "interface", "ipv4", "set", "address", "name={if}", "source=static", "address={ip}",
         "mask={mascara}", "gateway={gw}", "gwmetric=1"},
        {"netsh", "interface", "ipv4", "set", "address", "name={if}", "source=static", "address={ip}",
         "mask={mascara}", "gateway=none"},
        {"netsh", "interface", "ipv4", "set", "dnsservers", "name={if}", "source=dhcp"},
        {"netsh", "interface", "ipv4", "set", "dnsservers", "name={if}", "source=static", "address={dns}",
         "register=primary", "validate=no"},
        {"netsh", "interface", "ipv4", "add", "dnsservers", "name={if}", "address={dns}", "index=2", "validate=no"},
    };
    return formas;
}

// A contiguous mask in canonical form.
bool MascaraCanonica(const QString& ATexto)
{
    // MascaraParaPrefixo trims and accepts any contiguous mask, so rebuilding the text from the
    // prefix and comparing refuses other spellings, such as one with a leading space. Prefixes 0
    // and 32 still pass here; RedeDeHost refuses them later.
    const int32_t prefixo = MascaraParaPrefixo(ATexto);
    return prefixo >= 0 && PrefixoParaMascara(prefixo) == ATexto;
}

bool ValorValido(const QString& APlaceholder, const QString& AValor)
{
    if (APlaceholder == Indice)
        return IndiceInterfaceValido(AValor);
    if (APlaceholder == Endereco || APlaceholder == Gateway)
        return EnderecoDeHost(AValor);
    if (APlaceholder == Mascara)
        return MascaraCanonica(AValor);
    if (APlaceholder == Dns)
        return ServidorDnsValido(AValor);
    // A placeholder not named above never validates, so a shape with an unknown placeholder
    // matches no line.
    return false;
}

// The values of the shape's placeholders, or none when a word does not match.
std::optional<std::map<QString, QString>> FormaConfere(const QStringList& AForma, const QStringList& APalavras)
{
    // A line is compared only with shapes of its own word count.
    if (AForma.size() != APalavras.size())
        return std::nullopt;
    std::map<QString, QString> valores;
    for (qsizetype i = 0; i < AForma.size(); ++i)
    {
        // A shape word containing "{" is a keyword plus a placeholder. For "name={if}", inicio is
        // 5, chave is "name=" and placeholder is "{if}", so the line word "name=12" gives the
        // value "12".
        const qsizetype inicio = AForma[i].indexOf(QLatin1Char('{'));
        if (inicio < 0)
        {
            if (AForma[i] != APalavras[i])
                return std::nullopt;
            continue;
        }
        const QString chave = AForma[i].left(inicio);
        const QString placeholder = AForma[i].mid(inicio);
        const QString valor = APalavras[i].mid(chave.size());
        // The prefix check keeps a word like "mask=..." from standing for "name=...": mid alone
        // cuts the same number of characters whatever they are.
        if (!APalavras[i].startsWith(chave) || !ValorValido(placeholder, valor))
            return std::nullopt;
        valores[placeholder] = valor;
    }
    // The address must be a host of the network the mask makes, neither its network nor
    // its broadcast address, and the mask one of 1 to 30 bits.
    const auto endereco = valores.find(Endereco);
    if (endereco != valores.end()
        && !RedeDeHost(endereco->second + QLatin1Char('/') + QString::number(MascaraParaPrefixo(valores[Mascara]))))
        return std::nullopt;
    return valores;
}

QString Inicio(const QString& AComando, const TSistemaRede& ASistema)
{
    // ASistema.Interface is inserted unchecked; a value that is not an interface index yields a
    // line InterpretarComandoNetsh refuses.
    return QStringLiteral("netsh interface ipv4 %1 name=%2").arg(AComando, ASistema.Interface);
}
} // namespace

QStringList MontarComandosNetsh(const TSistemaRede& ASistema, const TConfigIP& ANova, bool AApenasDns)
{
    const QString endereco = Inicio(QStringLiteral("set address"), ASistema);
    const QString dns = Inicio(QStringLiteral("set dnsservers"), ASistema);
    QStringList linhas;
    if (!AApenasDns)
    {
        // The switch to DHCP is marked "?", so its failure does not fail the change. An empty
        // gateway selects the shape with gateway=none.
        if (ANova.Modo == miAutomatico)
            linhas << QLatin1Char('?') + endereco + QStringLiteral(" source=dhcp");
        else if (ANova.Gateway.isEmpty())
            linhas << QStringLiteral("%1 source=static address=%2 mask=%3 gateway=none")
                          .arg(endereco, ANova.IP, ANova.Mascara);
        else
            linhas << QStringLiteral("%1 source=static address=%2 mask=%3 gateway=%4 gwmetric=1")
                          .arg(endereco, ANova.IP, ANova.Mascara, ANova.Gateway);
    }
    // Automatic DNS, or a missing primary server, resets DNS to DHCP and ends the script, so a
    // secondary server without a primary is dropped.
    if (ANova.DnsAutomatico || ANova.Dns1.isEmpty())
        return linhas << QLatin1Char('?') + dns + QStringLiteral(" source=dhcp");
    linhas << QStringLiteral("%1 source=static address=%2 register=primary validate=no").arg(dns, ANova.Dns1);
    // The static set has already replaced the server list with the primary, so the secondary is
    // added at position 2.
    if (!ANova.Dns2.isEmpty())
        linhas << QStringLiteral("%1 address=%2 index=2 validate=no")
                      .arg(Inicio(QStringLiteral("add dnsservers"), ASistema), ANova.Dns2);
    return linhas;
}

std::optional<QStringList> InterpretarComandoNetsh(const QString& ALinha, QString* AInterface)
{
    if (ALinha.isEmpty() || ALinha.size() > TamanhoMaximoLinha)
        return std::nullopt;
    // Doubled or trailing spaces become empty words, which match no literal and no value, so such
    // lines are refused.
    const QStringList palavras = ALinha.split(QLatin1Char(' '));
    for (const QStringList& forma : FormasPermitidas())
        if (const auto valores = FormaConfere(forma, palavras))
        {
            if (AInterface)
                *AInterface = valores->at(Indice);
            return palavras;
        }
    return std::nullopt;
}

bool IndiceInterfaceValido(const QString& ATexto)
{
    // The ten-digit limit keeps toULongLong within range before the final comparison. The
    // leading-zero test also refuses "0" itself.
    if (ATexto.isEmpty() || ATexto.size() > 10 || ATexto.startsWith(QLatin1Char('0')))
        return false;
    for (const QChar c : ATexto)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return ATexto.toULongLong() <= 0xFFFFFFFFull;
}
