#pragma once

#include <optional>
#include <utility>
#include <vector>

#include <QString>

#include "base/uEstado.h"
#include "network/uRede.h"
#include "probes/uVelocidadeRede.h"
#include "probes/uVerificacao.h"
#include "storage/uVelocidades.h"

// The diagnostics page's reading of the connection test and of the speed test, without
// widgets: what the notice says, which remedies it offers and what they apply.

/// What a notice button does; the numbers are the codes the page binds to its buttons.
enum TAcaoDiagnostico
{
    adNenhuma = 0,
    adRevisar = 1,        // open the configure-IP page
    adAutomatico = 2,     // apply address and DNS from the router
    adTrocarDns = 3,      // open the DNS page
    adDnsAutomatico = 4,  // DNS back to automatic (or the router, on a fixed address)
    adCloudflare = 5,     // DNS to 1.1.1.1 and 1.0.0.1
    adTestarDeNovo = 6    // run the test again
};

/// What the notice under the chain says and the codes of its two buttons.
struct TVereditoDiagnostico
{
    TUIEstado Estado = ueInfo;
    QString Titulo;
    QString Texto;
    int Acao1 = adNenhuma;
    int Acao2 = adNenhuma;
};

/// The notice before the first test.
TVereditoDiagnostico AvisoInicialDiagnostico();
/// The notice while a test runs.
TVereditoDiagnostico AvisoTestandoDiagnostico();

/// The first broken link of a finished test decides, in chain order: the adapter (no valid
/// address on a connected adapter, or a disconnected one), the router, the provider or the
/// internet, the names; else everything works. AAdaptador may be null (none selected).
TVereditoDiagnostico VereditoDiagnostico(const TAdaptador* AAdaptador, const TResultadosEtapas& AResultados);

/// The caption of the first (ABotao 1) or second (2) notice button for ACodigo; empty when
/// that button does not offer that code, so the button is hidden.
QString LegendaAcaoDiagnostico(int ABotao, int ACodigo);

/// A configuration a notice action applies to the selected adapter.
struct TAplicacaoDiagnostico
{
    TConfigIP Config;
    bool ApenasDns = false;
};

/// What ACodigo applies to AAdaptador: automatic addressing, automatic DNS (the gateway as
/// the only DNS on a fixed address with a gateway), or Cloudflare's servers when the
/// catalogue knows them (ACatalogoTemCloudflare). None for the codes that apply nothing.
std::optional<TAplicacaoDiagnostico> AplicacaoDaAcao(int ACodigo, const TAdaptador& AAdaptador,
                                                     bool ACatalogoTemCloudflare);

/// The three "Dá para:" lines for a finished speed test, joined by line feeds.
QString LinhasDaPara(const TResultadoVelocidade& AResultado);

/// A rate as the big figures show it: one decimal, the locale's separator, no unit.
QString FormatarTaxa(double AMbps);

/// The speed tab's average line; empty when no test is saved.
QString LinhaMediaVelocidade(const TResumoVelocidade& AResumo);

/// The rows of the adapter details table (label, value; an empty value shows "—"). The
/// counters' rows come last and only when AContadores could be read.
std::vector<std::pair<QString, QString>> DetalhesDaPlaca(const TAdaptador& AAdaptador,
                                                         const TEstatisticasPlaca& AContadores);
