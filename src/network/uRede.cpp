/*
 * Provides adapter reads through the installed IInventarioAdaptadores service, the TConfigIP and
 * TAdaptador methods, and IPv4 and display helpers. Adapter reads fetch the service on each call,
 * return empty results when no service is installed, and sort with AdaptadorAntes. Every
 * dotted-address helper goes through PartesIPv4, so all of them accept the same strict form. Masks
 * convert to prefixes and back through their 32-bit value.
 */
#include "network/uRede.h"

#include <algorithm>

#include <QLocale>

#include "base/uServico.h"

QString ApararTexto(const QString& ATexto)
{
    qsizetype inicio = 0;
    qsizetype fim = ATexto.size();
    // Every code from 0 to 32 counts as blank, so tabs, line breaks and other control characters
    // are trimmed along with spaces.
    while (inicio < fim && ATexto.at(inicio).unicode() <= 32)
        ++inicio;
    while (fim > inicio && ATexto.at(fim - 1).unicode() <= 32)
        --fim;
    return ATexto.mid(inicio, fim - inicio);
}

bool CaractereInvisivelPerigoso(QChar ACaractere)
{
    const char16_t c = ACaractere.unicode();
    return ACaractere.category() == QChar::Other_Control || c == u'\u2028' || c == u'\u2029' ||
           (c >= u'\u202A' && c <= u'\u202E') || (c >= u'\u2066' && c <= u'\u2069');
}

QString SemCaracteresPerigosos(QString ATexto)
{
    ATexto.removeIf(CaractereInvisivelPerigoso);
    return ATexto;
}

namespace
{
// A real number with at most ACasas decimals, without trailing zeros, in the user's locale.
QString FormatarDecimal(double AValor, int ACasas)
{
    QLocale local;
    local.setNumberOptions(QLocale::OmitGroupSeparator);
    // For example, 1.50 with two decimals gives "1.50" (or "1,50" in a comma locale), which is cut
    // to "1.5"; 2.00 ends as "2". Zeros are cut only when a separator exists, so "100" from zero
    // decimals stays whole.
    QString texto = local.toString(AValor, 'f', ACasas);
    const QString separador = local.decimalPoint();
    if (texto.contains(separador))
    {
        while (texto.endsWith(QLatin1Char('0')))
            texto.chop(1);
        if (texto.endsWith(separador))
            texto.chop(separador.size());
    }
    return texto;
}

bool PartesIPv4(const QString& ATexto, uint32_t& AValor)
{
    const QStringList partes = ApararTexto(ATexto).split(QLatin1Char('.'));
    if (partes.size() != 4)
        return false;
    uint32_t valor = 0;
    for (const QString& parte : partes)
    {
        if (parte.isEmpty() || parte.size() > 3)
            return false;
        if (parte.size() > 1 && parte.at(0) == QLatin1Char('0'))
            return false;
        uint32_t octeto = 0;
        for (const QChar c : parte)
        {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
            octeto = octeto * 10 + static_cast<uint32_t>(c.unicode() - '0');
        }
        if (octeto > 255)
            return false;
        valor = (valor << 8) | octeto;
    }
    AValor = valor;
    return true;
}
} // namespace

TListaAdaptadores ListarAdaptadores()
{
    const auto inventario = TServico<IInventarioAdaptadores>::Atual();
    if (!inventario)
        return {};
    TListaAdaptadores lista = inventario->Ler();
    OrdenarAdaptadores(lista);
    return lista;
}

std::optional<TAdaptador> BuscarAdaptador(const QString& ANome)
{
    TListaAdaptadores lista = ListarAdaptadores();
    for (TAdaptador& adaptador : lista)
        if (MesmoNome(adaptador.Nome, ANome))
            return std::move(adaptador);
    return std::nullopt;
}

QString AdaptadorPreferido(const TListaAdaptadores& ALista)
{
    if (ALista.empty())
        return {};
    const auto inventario = TServico<IInventarioAdaptadores>::Atual();
    // The inventory is asked which interface carries the route to a fixed outside address. If
    // there is no answer, or the index matches no listed adapter, the list's first entry is used;
    // for a list from ListarAdaptadores, that is the first in sort order.
    if (const auto indice = inventario ? inventario->InterfaceDaRota(QStringLiteral("8.8.8.8")) : std::nullopt)
        for (const TAdaptador& adaptador : ALista)
            if (adaptador.IfIndex == *indice)
                return adaptador.Nome;
    return ALista.front().Nome;
}

TEstatisticasPlaca LerEstatisticas(uint32_t AIfIndex)
{
    const auto inventario = TServico<IInventarioAdaptadores>::Atual();
    return inventario ? inventario->Estatisticas(AIfIndex) : TEstatisticasPlaca{};
}

TConfigIP TConfigIP::Automatica()
{
    return TConfigIP{};
}

bool TConfigIP::MesmoEndereco(const TConfigIP& B) const
{
    if (Modo != B.Modo)
        return false;
    // In automatic mode the address fields are ignored, so two DHCP configurations with different
    // leftover IPs compare equal. Texts compare without regard to letter case.
    if (Modo == miAutomatico)
        return true;
    return MesmoNome(IP, B.IP) && MesmoNome(Mascara, B.Mascara) && MesmoNome(Gateway, B.Gateway);
}

bool TConfigIP::MesmoDns(const TConfigIP& B) const
{
    if (DnsAutomatico != B.DnsAutomatico)
        return false;
    if (DnsAutomatico)
        return true;
    return MesmoNome(Dns1, B.Dns1) && MesmoNome(Dns2, B.Dns2);
}

bool TConfigIP::Igual(const TConfigIP& B) const
{
    return MesmoEndereco(B) && MesmoDns(B);
}

QString TAdaptador::IP() const
{
    return IPs.isEmpty() ? QString() : IPs.first();
}

QString TAdaptador::Mascara() const
{
    return Prefixo > 0 ? PrefixoParaMascara(Prefixo) : QString();
}

TConfigIP TAdaptador::Config() const
{
    TConfigIP config;
    config.Modo = DhcpHabilitado ? miAutomatico : miManual;
    config.IP = IP();
    config.Mascara = Mascara();
    config.Gateway = Gateway;
    config.DnsAutomatico = !DnsManual;
    // Dns.value gives an empty text for a missing index, so an adapter with one or no server
    // leaves Dns2, or both fields, empty.
    config.Dns1 = Dns.value(0);
    config.Dns2 = Dns.value(1);
    return config;
}

bool TAdaptador::EhWiFi() const
{
    return Tipo == TipoWiFi;
}

bool TAdaptador::TemIPValido() const
{
    const QString ip = IP();
    return IPValido(ip) && !ip.startsWith(QLatin1String("169.254.")) && ip != QLatin1String("0.0.0.0");
}

QString TAdaptador::DnsTexto() const
{
    return Dns.join(QStringLiteral(" \u00B7 "));
}

TAdaptador TAdaptador::Clonar() const
{
    // Qt's implicitly shared texts and lists copy on write with atomic counts,
    // so a plain copy is safe to hand to a worker.
    return *this;
}

bool MesmoNome(const QString& A, const QString& B)
{
    return A.compare(B, Qt::CaseInsensitive) == 0;
}

bool AdaptadorAntes(const TAdaptador& A, const TAdaptador& B)
{
    if (A.Conectado != B.Conectado)
        return A.Conectado;
    if (A.Gateway.isEmpty() != B.Gateway.isEmpty())
        return !A.Gateway.isEmpty();
    // Ties fall to a case-insensitive name order. std::stable_sort keeps the system's order for
    // names that differ only in case.
    return A.Nome.compare(B.Nome, Qt::CaseInsensitive) < 0;
}

void OrdenarAdaptadores(TListaAdaptadores& ALista)
{
    std::stable_sort(ALista.begin(), ALista.end(), AdaptadorAntes);
}

QString FormatarMAC(const QByteArray& ABytes)
{
    return QString::fromLatin1(ABytes.toHex(':').toUpper());
}

bool IPValido(const QString& ATexto)
{
    uint32_t valor = 0;
    return PartesIPv4(ATexto, valor);
}

uint32_t IPParaInteiro(const QString& ATexto)
{
    uint32_t valor = 0;
    return PartesIPv4(ATexto, valor) ? valor : 0;
}

QString InteiroParaIP(uint32_t AValor)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(AValor >> 24)
        .arg((AValor >> 16) & 255)
        .arg((AValor >> 8) & 255)
        .arg(AValor & 255);
}

QString PrefixoParaMascara(int32_t APrefixo)
{
    const int32_t prefixo = std::clamp(APrefixo, 0, 32);
    if (prefixo == 0)
        return QStringLiteral("0.0.0.0");
    return InteiroParaIP(static_cast<uint32_t>(0xFFFFFFFFull << (32 - prefixo)));
}

int32_t MascaraParaPrefixo(const QString& ATexto)
{
    uint32_t valor = 0;
    if (!PartesIPv4(ATexto, valor))
        return -1;
    int32_t uns = 0;
    while (uns < 32 && (valor & (0x80000000u >> uns)) != 0)
        ++uns;
    if (uns == 32 || (valor << uns) == 0)
        return uns;
    return -1;
}

bool MascaraValida(const QString& ATexto)
{
    const int32_t prefixo = MascaraParaPrefixo(ATexto);
    // Prefixes 0, 31 and 32 are refused, so any accepted mask leaves at least two host addresses.
    return prefixo >= 1 && prefixo <= 30;
}

bool MesmaRede(const QString& AIP1, const QString& AIP2, const QString& AMascara)
{
    uint32_t ip1 = 0;
    uint32_t ip2 = 0;
    uint32_t mascara = 0;
    // Any unparsable text gives false instead of comparing zeros.
    if (!PartesIPv4(AIP1, ip1) || !PartesIPv4(AIP2, ip2) || !PartesIPv4(AMascara, mascara))
        return false;
    return (ip1 & mascara) == (ip2 & mascara);
}

QString FormatarBytes(uint64_t AValor)
{
    static const char* const unidades[] = {"B", "KB", "MB", "GB", "TB"};
    double valor = static_cast<double>(AValor);
    int indice = 0;
    // Division stops at TB. For example, 1536 becomes 1.5 and prints "1.5 KB"; values below 1024
    // print as whole bytes.
    while (valor >= 1024 && indice < 4)
    {
        valor /= 1024;
        ++indice;
    }
    if (indice == 0)
        return QStringLiteral("%1 B").arg(AValor);
    return FormatarDecimal(valor, 2) + QLatin1Char(' ') + QLatin1String(unidades[indice]);
}

QString FormatarVelocidade(uint64_t ABps)
{
    // Zero shows an em dash. From 1 Gbps one decimal is kept (2500000000 gives "2.5 Gbps"); below
    // that, whole megabits are shown (94000000 gives "94 Mbps").
    if (ABps == 0)
        return QStringLiteral("\u2014");
    if (ABps >= 1000000000ull)
        return FormatarDecimal(static_cast<double>(ABps) / 1e9, 1) + QStringLiteral(" Gbps");
    return FormatarDecimal(static_cast<double>(ABps) / 1e6, 0) + QStringLiteral(" Mbps");
}
