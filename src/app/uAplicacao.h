#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QString>

#include "app/uElevacao.h"
#include "base/uEstado.h"
#include "base/uTarefas.h"
#include "network/uRede.h"
#include "probes/uVerificacao.h"

class TContexto;

// The apply wizard's rules, apart from its widgets: what the review shows, when the
// adapter has taken the new configuration, which checks run afterwards and how each
// outcome is worded.

/// The wizard's phases, in order.
enum TFaseAplicar
{
    faRevisar,
    faAplicando,
    faVerificando,
    faConcluido,
    faErro
};

/// One row of the review: what changes, as it is now and as it will be.
struct TLinhaRevisao
{
    QString Item;
    QString Agora;
    QString Depois;
    /// The two values differ (letter case aside).
    bool Destaque = false;
};

/// The review rows for changing AAdaptador from AAntes to ANova: mode, address, mask and
/// router unless AApenasDns, then the DNS and, when ANova names one, the secondary DNS.
std::vector<TLinhaRevisao> LinhasDaRevisao(const TConfigIP& AAntes, const TConfigIP& ANova, bool AApenasDns,
                                           const TAdaptador& AAdaptador, const TContexto& AContexto);

/// Whether AAdaptador (none: gone) already carries ANova: for a DNS-only change it only has
/// to be there; a fixed address must be its first address; an automatic one needs DHCP on
/// and a usable address.
bool AdaptadorPronto(const std::optional<TAdaptador>& AAdaptador, const TConfigIP& ANova, bool AApenasDns);

/// @brief How long and how often the wait for the adapter reads it again (on the
/// program's clock).
struct TEsperaAdaptador
{
    int IntervaloMs = 700;
    int LimiteMs = 15000;
};

/// Reads the adapter named ANome every interval until it carries ANova or the limit has
/// passed (tested after each round), or AToken is cancelled. AConfere, when given, must
/// accept the adapter as well: some of a change shows a moment after the address (a DHCP
/// client writes the resolver file after it). Blocks: run it on a worker. True when the
/// adapter became ready.
bool AguardarAdaptador(const QString& ANome, const TConfigIP& ANova, bool AApenasDns, const TEsperaAdaptador& AEspera,
                       const TToken& AToken, const std::function<bool(const TAdaptador&)>& AConfere = {});

/// The checks after a change: router, primary DNS, internet and names, plus the
/// secondary DNS when the adapter has two servers.
TEtapas EtapasDoAssistente(const TAdaptador& AAdaptador);


/// @brief One line of the wizard's result list.
struct TItemVerificacao
{
    TUIEstado Estado = ueNenhum;
    QString Titulo;
    QString Detalhe;
    QString Valor;
};

/// The result lines of AEtapas in the list's order, in the user's words.
std::vector<TItemVerificacao> ItensDaVerificacao(const TResultadosEtapas& AResultados, TEtapas AEtapas,
                                                 const TContexto& AContexto);

/// Whether AAdaptador, as read back from the system, uses ANova's DNS: a server list of
/// exactly ANova's primary and (when it names one) secondary; for automatic DNS, DNS not
/// fixed by hand and other servers than ADnsAntes, the ones in use before the change.
bool UsaOsServidoresDns(const TAdaptador& AAdaptador, const TConfigIP& ANova, const QStringList& ADnsAntes);

/// The DNS line of the check after a change: whether the system now uses ANova's servers,
/// naming the ones it uses. Resolving names alone would not tell: the old servers resolve too.
TItemVerificacao ItemServidoresDns(const TAdaptador& AAdaptador, const TConfigIP& ANova, const QStringList& ADnsAntes);

/// What AAdaptador, read back from the system after a change from AAnterior to APedida,
/// shows against what was asked. Unless AApenasDns: the address asked with its mask and
/// router (or one from the DHCP server) and a former fixed address gone. Then, when the
/// servers were part of the change, the DNS servers in use (ADnsAntes: those in use before
/// it). Each thing not as asked is a failed line saying what the system does instead; each
/// part found as asked is one passed line.
std::vector<TItemVerificacao> ConferirConfiguracao(const TAdaptador& AAdaptador, const TConfigIP& APedida,
                                                   const TConfigIP& AAnterior, bool AApenasDns,
                                                   const QStringList& ADnsAntes);

/// No line of AItens failed.
bool TudoComoPedido(const std::vector<TItemVerificacao>& AItens);

/// A warning line when the DNS servers of APedida, set by hand on the DHCP adapter
/// AAdaptador, will not last: on ASistema the DHCP client alone writes the resolver file,
/// and puts the lease's servers back at the next renewal.
std::optional<TItemVerificacao> AvisoDnsPassageiro(const TSistemaRede& ASistema, const TAdaptador& AAdaptador,
                                                   const TConfigIP& APedida);

/// @brief What the outcome says and offers.
struct TConclusaoAplicar
{
    QString Titulo;
    QString Subtitulo;
    bool OferecerDesfazer = false;
    bool OferecerTrocaDns2 = false;
    /// The check found a problem (or could not run): the last step is not shown as passed.
    bool Problema = false;
};

/// The outcome for the adapter ANomeAdaptador, which now has the address AIP; AEncontrado
/// false means it could not be found after the change, so nothing was verified;
/// AComoPedido false means the system does not show what was just applied.
TConclusaoAplicar DescreverConclusao(const TResultadosEtapas& AResultados, TEtapas AEtapas, bool ADesfazendo,
                                     const QString& ANomeAdaptador, bool AEncontrado, const QString& AIP,
                                     bool AComoPedido = true);

/// @brief What is said of the administrator permission: under the configure-IP form, under
/// the wizard's review and while it applies.
struct TTextosPermissao
{
    QString Formulario;
    QString Revisao;
    QString Aplicando;
};

/// A program already running as administrator is asked for nothing, so its texts promise
/// no password prompt.
TTextosPermissao TextosPermissao(bool AElevado);

/// @brief A refused or failed apply as the wizard reports it.
struct TFalhaAplicar
{
    QString Titulo;
    TUIEstado Estado = ueFalha;
    QString TituloAviso;
    QString TextoAviso;
};

TFalhaAplicar DescreverFalha(const TResultadoAplicar& AResultado);
/// The user stopped waiting for the system's answer: the elevated copy may still finish
/// within its deadline.
TFalhaAplicar DescreverEsperaInterrompida();

/// The apply operation as the wizard calls it (AplicarConfiguracao by default; fakes in tests).
using TOperacaoAplicar = std::function<TResultadoAplicar(const QString& ANome, const TConfigIP& ANova, bool AApenasDns)>;
TOperacaoAplicar OperacaoAplicarPadrao();
