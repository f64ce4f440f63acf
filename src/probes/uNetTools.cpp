#include "probes/uNetTools.h"

#include <algorithm>
#include <climits>

#include <QUrl>

#include "base/uServico.h"
#include "network/uRede.h"
#include "probes/uEnderecos.h"

namespace
{
constexpr int TamanhoMaximoNome = 253;
constexpr int TamanhoMaximoRotulo = 63;
constexpr int TamanhoMaximoNomeReverso = 1025;
// Matches the 28 bytes of TEnderecoIP::Dados, so an accepted Tamanho never runs past that array.
constexpr int TamanhoSocketAddress = 28;
constexpr int TempoConsultaServidor = 1500;
// AvaliarRespostaDns reads bytes 0 to 3 of this header, so anything shorter is dropped first.
constexpr int TamanhoCabecalhoDns = 12;

/// @brief Stands in while no implementation is installed: every probe then fails plainly.
class TSondasAusentes final : public ISondas
{
public:
    TResultadoPing EcoIPv4(const QString&, uint32_t, uint8_t) override { return {}; }
    TResultadoPing EcoIPv6(const TEnderecoIP&, uint32_t, uint8_t) override { return {}; }
    TEnderecoIP Resolver(const QString&, TFamiliaIP) override { return {}; }
    QString NomeDoEndereco(const TEnderecoIP&) override { return {}; }
    QString ObterMAC(const QString&) override { return {}; }
    void ObterMACs(const QStringList& AIPs,
                   const std::function<void(const QString&, const QString&)>& AoResponder,
                   const std::function<bool()>& ACancelado) override
    {
        // Each address is reported as free, so a caller waiting for one report per address still
        // finishes; a cancel or a missing callback ends the loop early.
        for (const QString& ip : AIPs)
        {
            if ((ACancelado && ACancelado()) || !AoResponder)
                return;
            AoResponder(ip, QString());
        }
    }
    TResultadoTempo ConsultarDns(const QString&, const QString&, int) override { return {}; }
    TResultadoTempo ResolverNome(const QString&) override { return {}; }
    TResultadoTempo TestarHttp() override { return {}; }
};


bool TemControle(const QString& ATexto)
{
    // Any character at or below U+0020 counts, the space included, so "a b" is refused as a host
    // name.
    return std::any_of(ATexto.cbegin(), ATexto.cend(),
                       [](QChar c) { return c.unicode() <= 32 || CaractereInvisivelPerigoso(c); });
}

// The ASCII form of a host name, or empty when it must not reach the system: blanks or
// control characters inside, a leading "-", an empty label, a label over 63 bytes or a
// name over 253. International names are given in their ASCII-compatible form.
QByteArray NomeAceito(const QString& AHost)
{
    if (AHost.isEmpty() || TemControle(AHost) || AHost.startsWith(QLatin1Char('-')))
        return {};
    const bool ascii = std::all_of(AHost.cbegin(), AHost.cend(), [](QChar c) { return c.unicode() < 128; });
    // An empty conversion result is refused by the size check below.
    QByteArray nome = ascii ? AHost.toLatin1() : QUrl::toAce(AHost);
    // Only one trailing dot is removed: "a.b." passes as "a.b", while "a.b.." keeps a dot and
    // fails on its empty last label.
    if (nome.endsWith('.'))
        nome.chop(1);
    if (nome.isEmpty() || nome.size() > TamanhoMaximoNome)
        return {};
    // For "a..b" the split gives "a", "" and "b", and the empty label refuses the whole name.
    for (const QByteArray& rotulo : nome.split('.'))
    {
        if (rotulo.isEmpty() || rotulo.size() > TamanhoMaximoRotulo)
            return {};
    }
    return nome;
}

QString IPCanonico(const QString& AIP)
{
    // The round trip through the integer form gives every caller one spelling of a valid address.
    return InteiroParaIP(IPParaInteiro(AIP));
}

// The DNS and name probes report a time of at least 1 ms on success and -1 otherwise.
TResultadoTempo Normalizado(TResultadoTempo AResultado)
{
    // A success timed at 0 ms reports 1, and a failure timed at 37 ms reports -1.
    AResultado.TempoMs = AResultado.Ok ? std::max(AResultado.TempoMs, 1) : -1;
    return AResultado;
}

TEnderecoIP ResolverFamilia(const QString& ANome, TFamiliaIP AFamilia)
{
    TEnderecoIP endereco = Sondas()->Resolver(ANome, AFamilia);
    // The answer must be valid, have text, fit Dados and be of the family asked for; otherwise the
    // invalid default is returned.
    const bool aceito = endereco.Valido && !endereco.Texto.isEmpty() && endereco.Tamanho > 0 &&
                        endereco.Tamanho <= TamanhoSocketAddress && endereco.IPv6 == (AFamilia == fiIPv6);
    return aceito ? endereco : TEnderecoIP{};
}

// A hop that answered without a known time keeps its address and shows no time (-1).
TSalto SaltoDoEco(const TResultadoPing& AEco, int ANumero)
{
    TSalto salto;
    salto.Numero = ANumero;
    // Success means the target itself answered; an expired TTL is a router on the way. Any other
    // status, such as a timeout, leaves the hop with no address and a time of -1.
    const bool chegou = AEco.Ok && AEco.Status == StatusSucesso;
    if ((chegou || AEco.Status == StatusTtlExpirou) && !AEco.Endereco.isEmpty())
    {
        salto.Endereco = AEco.Endereco;
        // The unsigned time is clamped before narrowing, so 4294967295 becomes 2147483647 instead
        // of a negative number.
        salto.TempoMs = AEco.TempoConhecido ? static_cast<int>(std::min<uint32_t>(AEco.TempoMs, INT_MAX)) : -1;
        salto.Chegou = chegou;
    }
    return salto;
}

bool EnderecoIPv6Aceito(const TEnderecoIP& AEndereco)
{
    return AEndereco.Valido && AEndereco.IPv6 && AEndereco.Tamanho > 0 && AEndereco.Tamanho <= TamanhoSocketAddress;
}

bool NumeroDeSaltoValido(int ANumero)
{
    // This range fits the uint8_t TTL that the hop probes are cast to.
    return ANumero >= 1 && ANumero <= 255;
}
} // namespace

// A probe holds its own reference, so an installation while it runs cannot pull the
// implementation from under it.
std::shared_ptr<ISondas> Sondas()
{
    static const auto ausentes = std::make_shared<TSondasAusentes>();
    auto instaladas = TServico<ISondas>::Atual();
    // The returned shared_ptr keeps the installed implementation alive for the rest of the
    // caller's probe.
    return instaladas ? instaladas : ausentes;
}

QString ResolverIPv4(const QString& AHost)
{
    const QString texto = ApararTexto(AHost);
    // A literal address skips resolution entirely.
    if (IPValido(texto))
        return IPCanonico(texto);
    const QByteArray nome = NomeAceito(texto);
    if (nome.isEmpty())
        return {};
    const TEnderecoIP endereco = ResolverFamilia(QString::fromLatin1(nome), fiIPv4);
    return IPValido(endereco.Texto) ? IPCanonico(endereco.Texto) : QString();
}

TResultadoPing Pingar(const QString& AHost, uint32_t ATempoLimite, uint8_t ATtl)
{
    const QString ip = ResolverIPv4(AHost);
    if (ip.isEmpty())
        return {};
    TResultadoPing resultado = Sondas()->EcoIPv4(ip, ATempoLimite, ATtl);
    // An echo answered with another status, such as an expired TTL, counts as a failure here.
    resultado.Ok = resultado.Ok && resultado.Status == StatusSucesso;
    return resultado;
}

TResultadoPing PingarIPv6(const TEnderecoIP& AEndereco, uint32_t ATempoLimite, uint8_t ATtl)
{
    if (!EnderecoIPv6Aceito(AEndereco))
        return {};
    TResultadoPing resultado = Sondas()->EcoIPv6(AEndereco, ATempoLimite, ATtl);
    resultado.Ok = resultado.Ok && resultado.Status == StatusSucesso;
    return resultado;
}

TResultadoPing PingarEndereco(const TEnderecoIP& AEndereco, uint32_t ATempoLimite, uint8_t ATtl)
{
    if (!AEndereco.Valido)
        return {};
    if (AEndereco.IPv6)
        return PingarIPv6(AEndereco, ATempoLimite, ATtl);
    // The IPv4 text is checked again by ResolverIPv4 inside Pingar.
    return Pingar(AEndereco.Texto, ATempoLimite, ATtl);
}

TResultadoPing PingarHost(const QString& AHost, TFamiliaIP AFamilia, uint32_t ATempoLimite)
{
    return PingarEndereco(ResolverEndereco(AHost, AFamilia), ATempoLimite, TtlPadrao);
}

TSalto SondarSalto(const TEnderecoIP& AEndereco, int ANumero)
{
    if (!AEndereco.Valido || !AEndereco.IPv6)
        return SondarSaltoIPv4(AEndereco.Valido ? AEndereco.Texto : QString(), ANumero);
    if (!NumeroDeSaltoValido(ANumero) || !EnderecoIPv6Aceito(AEndereco))
        return SaltoDoEco({}, ANumero);
    return SaltoDoEco(Sondas()->SaltoIPv6(AEndereco, TempoSalto, static_cast<uint8_t>(ANumero)), ANumero);
}

TSalto SondarSaltoIPv4(const QString& AHost, int ANumero)
{
    const QString ip = NumeroDeSaltoValido(ANumero) ? ResolverIPv4(AHost) : QString();
    if (ip.isEmpty())
        return SaltoDoEco({}, ANumero);
    return SaltoDoEco(Sondas()->SaltoIPv4(ip, TempoSalto, static_cast<uint8_t>(ANumero)), ANumero);
}

TEnderecoIP ResolverEndereco(const QString& AHost, TFamiliaIP AFamilia)
{
    const QByteArray ascii = NomeAceito(ApararTexto(AHost));
    if (ascii.isEmpty())
        return {};
    const QString nome = QString::fromLatin1(ascii);
    switch (AFamilia)
    {
    case fiIPv4:
    case fiIPv6:
        return ResolverFamilia(nome, AFamilia);
    case fiAutomatico:
        break;
    }
    // NomeAceito lets a colon through, so an IPv6 literal is resolved only as IPv6. Other names
    // try IPv4 first and fall back to IPv6.
    if (nome.contains(QLatin1Char(':')))
        return ResolverFamilia(nome, fiIPv6);
    const TEnderecoIP ipv4 = ResolverFamilia(nome, fiIPv4);
    return ipv4.Valido ? ipv4 : ResolverFamilia(nome, fiIPv6);
}

QString NomeReverso(const QString& AHost)
{
    const TEnderecoIP endereco = ResolverEndereco(AHost, fiAutomatico);
    if (!endereco.Valido)
        return {};
    // The name comes from whoever answers for the address: only a plain name is shown.
    const QString nome = Sondas()->NomeDoEndereco(endereco);
    // Overlong names, or names carrying control or invisible characters, are refused rather than
    // shown.
    if (nome.size() > TamanhoMaximoNomeReverso || TemControle(nome))
        return {};
    return nome;
}

bool ObterMAC(const QString& AIP, QString& AMAC)
{
    AMAC.clear();
    if (!IPValido(AIP))
        return false;
    // The implementation returns an empty string when nobody answered, and that empty string
    // becomes the false result.
    AMAC = Sondas()->ObterMAC(IPCanonico(AIP));
    return !AMAC.isEmpty();
}

TResultadoTempo ConsultarDns(const QString& AServidor, const QString& AHost, int ATempoLimite)
{
    const QByteArray nome = NomeAceito(ApararTexto(AHost));
    // A timeout of 0 or less, a server that is not a valid IPv4 address, or a refused name skips
    // the query.
    if (!IPValido(AServidor) || nome.isEmpty() || ATempoLimite <= 0)
        return {};
    return Normalizado(Sondas()->ConsultarDns(IPCanonico(AServidor), QString::fromLatin1(nome), ATempoLimite));
}

TResultadoTempo TestarServidorDns(const QString& AServidor)
{
    const QString host = QString::fromLatin1(HostTeste);
    const TResultadoTempo primeira = ConsultarDns(AServidor, host, TempoConsultaServidor);
    const TResultadoTempo segunda = ConsultarDns(AServidor, host, TempoConsultaServidor);
    if (primeira.Ok && segunda.Ok)
        return {true, std::min(primeira.TempoMs, segunda.TempoMs)};
    // With only one answered, that one is returned; with neither, the second failure is returned,
    // with a time of -1.
    return primeira.Ok ? primeira : segunda;
}

TResultadoTempo ResolverNome(const QString& AHost)
{
    const QByteArray nome = NomeAceito(ApararTexto(AHost));
    if (nome.isEmpty())
        return {};
    return Normalizado(Sondas()->ResolverNome(QString::fromLatin1(nome)));
}

TResultadoTempo TestarHttp()
{
    // A failed check may still carry the time of the answer that failed it.
    TResultadoTempo resultado = Sondas()->TestarHttp();
    if (resultado.Ok)
        resultado.TempoMs = std::max(resultado.TempoMs, 1);
    return resultado;
}

QString FormatarMs(int ATempoMs)
{
    if (ATempoMs < 0)
        return QStringLiteral("\u2014");
    // A hop or an HTTP failure can carry 0 ms, which shows here as "<1 ms".
    if (ATempoMs == 0)
        return QStringLiteral("<1 ms");
    return QStringLiteral("%1 ms").arg(ATempoMs);
}

QByteArray MontarConsultaDns(const QString& AHost, uint16_t AIdentificador)
{
    const QByteArray nome = NomeAceito(ApararTexto(AHost));
    if (nome.isEmpty())
        return {};
    QByteArray consulta;
    // The identifier is written high byte first.
    consulta.append(static_cast<char>(AIdentificador >> 8));
    consulta.append(static_cast<char>(AIdentificador & 0xFF));
    // Together with the two identifier bytes, this makes up the 12-byte header.
    consulta.append("\x01\x00\x00\x01\x00\x00\x00\x00\x00\x00", 10);
    for (const QByteArray& rotulo : nome.split('.'))
    {
        // Each label is written after its length in one byte, which always fits because labels are
        // limited to 63; "a.bc" becomes 1,'a',2,'b','c'.
        consulta.append(static_cast<char>(rotulo.size()));
        consulta.append(rotulo);
    }
    // A zero byte ends the name, and four fixed bytes follow it.
    consulta.append("\x00\x00\x01\x00\x01", 5);
    return consulta;
}

TRespostaDns AvaliarRespostaDns(const QByteArray& ADatagrama, uint16_t AIdentificador)
{
    if (ADatagrama.size() < TamanhoCabecalhoDns)
        return rdIgnorar;
    const auto byte = [&](int AIndice) { return static_cast<uint8_t>(ADatagrama.at(AIndice)); };
    const uint16_t identificador = static_cast<uint16_t>((byte(0) << 8) | byte(1));
    // A datagram with another identifier, or with the high bit of byte 2 clear (a query rather
    // than a response), is ignored.
    if (identificador != AIdentificador || (byte(2) & 0x80) == 0)
        return rdIgnorar;
    const int codigo = byte(3) & 0x0F;
    // The low four bits of byte 3 are the response code. For example, 0x83 gives 3 and is
    // accepted, while 0x82 gives 2 and is refused.
    return codigo == 0 || codigo == 3 ? rdAceita : rdRecusada;
}
