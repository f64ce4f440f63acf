#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

// Adapters, the configuration record and IPv4 address helpers.

enum TModoIP
{
    miAutomatico = 0,
    miManual = 1
};

/// The configuration that is shown, compared, stored in profiles and applied.
struct TConfigIP
{
    TModoIP Modo = miAutomatico;
    QString IP;
    QString Mascara;
    QString Gateway;
    bool DnsAutomatico = true;
    QString Dns1;
    QString Dns2;

    static TConfigIP Automatica();
    bool MesmoEndereco(const TConfigIP& B) const;
    bool MesmoDns(const TConfigIP& B) const;
    bool Igual(const TConfigIP& B) const;
};

// Interface type numbers kept by enumeration.
inline constexpr uint32_t TipoEthernet = 6;
inline constexpr uint32_t TipoPPP = 23;
inline constexpr uint32_t TipoWiFi = 71;
inline constexpr uint32_t TipoBandaLarga = 243;

/// One adapter as last read from the system: a snapshot, never changed afterwards.
class TAdaptador
{
public:
    QString Nome;
    QString Descricao;
    QString Guid;
    uint32_t IfIndex = 0;
    uint32_t Tipo = 0;
    bool Conectado = false;
    QString MAC;
    uint64_t VelocidadeBps = 0;
    uint32_t Mtu = 0;
    bool DhcpHabilitado = false;
    QString ServidorDhcp;
    QStringList IPs;
    int32_t Prefixo = 0;
    QString Gateway;
    QStringList Dns;
    bool DnsManual = false;
    QString IPv6;

    QString IP() const;
    QString Mascara() const;
    TConfigIP Config() const;
    bool EhWiFi() const;
    bool TemIPValido() const;
    QString DnsTexto() const;
    TAdaptador Clonar() const;
};

/// Owning, sorted list of adapters: connected first, then those with a gateway, then by name.
using TListaAdaptadores = std::vector<TAdaptador>;

bool AdaptadorAntes(const TAdaptador& A, const TAdaptador& B);
void OrdenarAdaptadores(TListaAdaptadores& ALista);
bool MesmoNome(const QString& A, const QString& B);
// Hardware address bytes as upper-case hexadecimal pairs separated by ":".
QString FormatarMAC(const QByteArray& ABytes);

/// Traffic counters of one interface; Valido is false when they could not be read.
struct TEstatisticasPlaca
{
    uint64_t BytesRecebidos = 0;
    uint64_t BytesEnviados = 0;
    uint64_t Erros = 0;
    bool Valido = false;
};

/// @brief The system's view of the adapters. The platform layer implements it; tests install fakes.
/// Reading must never wait on the network: the main window asks every 5 seconds.
class IInventarioAdaptadores
{
public:
    virtual ~IInventarioAdaptadores() = default;
    /// Every kept adapter, in the order the system reports them.
    virtual TListaAdaptadores Ler() = 0;
    /// The interface index of the route towards ADestino, without sending anything.
    virtual std::optional<uint32_t> InterfaceDaRota(const QString& ADestino) = 0;
    virtual TEstatisticasPlaca Estatisticas(uint32_t AIfIndex) = 0;
};

/// A new sorted list; empty when the system cannot be asked.
TListaAdaptadores ListarAdaptadores();
/// The adapter named ANome (any letter case), read afresh; none when absent.
std::optional<TAdaptador> BuscarAdaptador(const QString& ANome);
/// The name of the adapter that carries the route to the internet, else the first one's.
QString AdaptadorPreferido(const TListaAdaptadores& ALista);
TEstatisticasPlaca LerEstatisticas(uint32_t AIfIndex);

/// Trims leading and trailing white space and control characters (codes 0 to 32).
QString ApararTexto(const QString& ATexto);

/// True for a character that must not reach a one-line text: a control character, a line or
/// paragraph separator (U+2028, U+2029), or a bidirectional embedding, override or isolate
/// (U+202A to U+202E, U+2066 to U+2069), which would turn the text around it.
bool CaractereInvisivelPerigoso(QChar ACaractere);

/// ATexto without the characters CaractereInvisivelPerigoso names: for texts that come from
/// outside and are shown as they are.
QString SemCaracteresPerigosos(QString ATexto);

// IPv4 helpers on dotted texts.
bool IPValido(const QString& ATexto);
uint32_t IPParaInteiro(const QString& ATexto);
QString InteiroParaIP(uint32_t AValor);
QString PrefixoParaMascara(int32_t APrefixo);
int32_t MascaraParaPrefixo(const QString& ATexto);
bool MascaraValida(const QString& ATexto);
bool MesmaRede(const QString& AIP1, const QString& AIP2, const QString& AMascara);

// Sizes and link speeds with the user's decimal separator.
QString FormatarBytes(uint64_t AValor);
QString FormatarVelocidade(uint64_t ABps);
