#pragma once

#include <optional>
#include <vector>

#include <QString>

#include "network/uRede.h"
#include "storage/uDnsList.h"

// The rules of the configure-IP form without its widgets: how each field is judged while it
// is typed, what the network checks conclude, which reason blocks applying, how the form
// reads into a configuration and what the summary of the change says.

/// Time without typing before the address and router are checked on the network.
inline constexpr int AtrasoValidacao = 700;

/// The state of the address or the router field, in this order.
enum TEstadoValidacao
{
    /// Not judged yet (an edit of the field, a mode change or a refill).
    evVazio,
    evOk,
    /// Usable with a warning; does not block applying.
    evAviso,
    /// Wrong; blocks applying.
    evErro,
    /// Locally good, a network check is due or running; does not block applying.
    evVerificando
};

/// @brief A verdict on one field: its new state, the line shown under it (translated,
/// without the state's mark) and whether the network check must be armed again.
struct TVeredito
{
    TEstadoValidacao Estado = evVazio;
    QString Texto;
    bool Rearmar = false;

    bool operator==(const TVeredito&) const = default;
};

/// The mark put before a verdict's text: "✓  ", "!  ", "✕  " or nothing.
QString MarcaDoEstado(TEstadoValidacao AEstado);

/// Local check of the address (trimmed) under the mask. Empty when the field keeps its state
/// and line: a verdict already obtained for this address survives edits of other fields.
std::optional<TVeredito> JulgarEndereco(const QString& AIP, const QString& AMascara, TEstadoValidacao AEstado);
/// Local check of the router (trimmed) against the address and the mask; empty as above.
std::optional<TVeredito> JulgarRoteador(const QString& AGateway, const QString& AIP, const QString& AMascara,
                                        TEstadoValidacao AEstado);
/// The error of the custom DNS fields (trimmed); empty when they are fine.
QString JulgarDnsPersonalizado(const QString& ADns1, const QString& ADns2);

/// What the ARP request on the address concluded. AIP equal to AIPAtual means no request
/// was sent: it is this computer's own address.
TVeredito VereditoEndereco(const QString& AIP, const QString& AIPAtual, bool ARespondeu, const QString& AMac,
                           const QString& AMacProprio);
/// What the echo to the router concluded.
TVeredito VereditoRoteador(bool ARespondeu);
/// A network result is shown only when its request is the latest one and the field still
/// holds the text that was probed (trimmed, in any letter case).
bool ResultadoAtual(int APedido, int AUltimoPedido, const QString& ACampo, const QString& AProvado);

/// @brief What decides whether "Aplicar" may be used.
struct TSituacaoAplicar
{
    bool TemAdaptador = false;
    bool Manual = false;
    TEstadoValidacao EstadoIP = evVazio;
    TEstadoValidacao EstadoGateway = evVazio;
    /// The DNS error line; empty when there is none.
    QString ErroDns;
    bool SalvarPerfil = false;
    QString NomePerfil;
};

/// The first reason that blocks applying (translated); empty when applying is allowed.
/// A check still running and a warning never block.
QString MotivoBloqueio(const TSituacaoAplicar& ASituacao);
/// "Aplicar" is enabled when nothing blocks it and either the configuration changes or a
/// named profile is to be saved.
bool AplicarHabilitado(const TSituacaoAplicar& ASituacao, const TConfigIP& AAtual, const TConfigIP& ANova);

/// Where the DNS servers of the form come from.
enum TEscolhaDns
{
    edRoteador,
    edCatalogo,
    edPersonalizado
};

/// @brief The form's fields as typed. For a catalogue choice Dns1 and Dns2 are the
/// provider's addresses.
struct TFormularioIP
{
    bool Manual = false;
    QString IP;
    QString Mascara;
    QString Gateway;
    TEscolhaDns Dns = edRoteador;
    QString Dns1;
    QString Dns2;
};

/// The configuration the form describes. A fixed address gets no DNS from the router, so a
/// fixed address with "DNS do roteador" uses the router's address as its DNS server.
TConfigIP ConfigDoFormulario(const TFormularioIP& AFormulario);

/// Index in the catalogue of the first provider whose primary address is ADns1 (any letter
/// case); -1 when none is.
int IndiceProvedor(const TDnsList& ALista, const QString& ADns1);

/// @brief One row of the summary "O que vai mudar"; texts are ready to show.
struct TLinhaResumo
{
    QString Rotulo;
    QString Atual;
    QString Novo;
    bool Mudou = false;
};

/// The summary rows of the change from AAdaptador's configuration to ANova; ADnsAtual and
/// ADnsNovo are the display names of both DNS settings.
std::vector<TLinhaResumo> MontarResumo(const TAdaptador& AAdaptador, const TConfigIP& ANova, const QString& ADnsAtual,
                                       const QString& ADnsNovo);
/// The row's cell: label, line break, then "current  →  new" or "new (igual)".
QString TextoLinhaResumo(const TLinhaResumo& ALinha);

inline constexpr int PrefixoMinimo = 8;
inline constexpr int PrefixoMaximo = 30;
/// The prefix of an item of the network-size list; no item means 24.
int PrefixoDoItem(int AItem);
/// The list item of a prefix; a prefix outside 8 to 30 selects 24.
int ItemDoPrefixo(int APrefixo);
/// "Pelo /24: até 254 aparelhos.", the count grouped as the user's locale groups numbers.
QString DicaMascara(int APrefixo);

/// How a DNS server's response time is shown.
enum TNivelResposta
{
    /// Not measured yet.
    nrMedindo,
    nrSemResposta,
    /// Below 30 ms.
    nrRapida,
    /// 30 to 99 ms.
    nrMedia,
    /// 100 ms or more.
    nrLenta
};
/// ATempoMs: none while measuring, below 0 when the server did not answer.
TNivelResposta NivelResposta(std::optional<int> ATempoMs);
/// "Resposta:  12 ms", "Resposta:  medindo…" or "Resposta:  não respondeu nesta rede".
QString TextoResposta(std::optional<int> ATempoMs);
