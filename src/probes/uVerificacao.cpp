/*
 * Runs the connection check as a chain of probes on a background worker. VerificarConexao clones
 * the adapter, wraps the callback in a shared pointer and hands a shared TCadeia to
 * EmSegundoPlano. TCadeia::Executar visits the steps in TEtapa order. Each requested step gets a
 * result seeded with its target, is probed only while no earlier failure has broken the chain, and
 * is queued to the screen through NaTela. The provider and internet steps share one internet
 * probe, run before the provider step and kept in FInternet, while ResultadosIniciais builds the
 * blank row per step that the screen starts from.
 */
#include "probes/uVerificacao.h"

#include <memory>
#include <utility>

#include "base/uTraducao.h"
#include "probes/uEnderecos.h"
#include "probes/uNetTools.h"

namespace
{
// The router's first echo gets this shorter wait; a miss is retried once with TempoEco before ARP
// decides.
constexpr uint32_t TempoPrimeiroEcoRoteador = 1000;
constexpr uint32_t TempoEco = 1500;
// Passed to SondarSaltoIPv4 as the hop the provider step reports.
constexpr int SaltoProvedor = 2;

/// @brief One run of the chain, on a worker, over its own copy of the adapter.
class TCadeia
{
public:
    // The adapter is the caller's clone, so the worker reads its own copy. The callback is shared
    // so that each queued report keeps it alive even after the chain itself is gone.
    TCadeia(TToken AToken, TAdaptador AAdaptador, TEtapas AEtapas, std::shared_ptr<const TAoConcluirEtapa> AAoConcluir)
        : FToken(std::move(AToken)),
          FAdaptador(std::move(AAdaptador)),
          FEtapas(AEtapas),
          FAoConcluir(std::move(AAoConcluir))
    {
    }

    void Executar()
    {
        Etapa(etPlaca, &TCadeia::Placa);
        Etapa(etRoteador, &TCadeia::Roteador);
        // Runs before the provider step because Provedor falls back on FInternet when its hop
        // stays silent. Skipped when the chain is already broken, since then neither step would
        // probe.
        if (!FQuebrada && !Cancelado() && (FEtapas.Contem(etInternet) || FEtapas.Contem(etProvedor)))
            SondarInternet();
        Etapa(etProvedor, &TCadeia::Provedor);
        Etapa(etDns1, &TCadeia::Dns1);
        Etapa(etDns2, &TCadeia::Dns2);
        Etapa(etInternet, &TCadeia::Internet);
        Etapa(etNomes, &TCadeia::Nomes);
    }

private:
    using TSonda = void (TCadeia::*)(TResultadoEtapa&);

    // An empty token means the run cannot be cancelled.
    bool Cancelado() const { return FToken && FToken->Cancelado(); }

    // Nothing queued after a cancellation would reach the screen, so probing stops too.
    void Etapa(TEtapa AEtapa, TSonda ASonda)
    {
        // Steps that were not requested send nothing, and after a cancellation no step sends
        // anything at all.
        if (!FEtapas.Contem(AEtapa) || Cancelado())
            return;
        TResultadoEtapa resultado;
        resultado.Etapa = AEtapa;
        resultado.Alvo = AlvoInicial(AEtapa);
        // After a breaking failure the result still goes out, with its initial target and the
        // default ueNenhum, so the screen shows the step as not tested.
        if (!FQuebrada)
            (this->*ASonda)(resultado);
        EnviarResultado(resultado);
    }

    // Dns.value(i) yields an empty string when the adapter has fewer servers. The provider's
    // target stays empty here because Provedor sets it from the hop's address.
    QString AlvoInicial(TEtapa AEtapa) const
    {
        switch (AEtapa)
        {
        case etPlaca:
            return FAdaptador.IP();
        case etRoteador:
            return FAdaptador.Gateway;
        case etProvedor:
            return {};
        case etDns1:
            return FAdaptador.Dns.value(0);
        case etDns2:
            return FAdaptador.Dns.value(1);
        case etInternet:
            return QString::fromLatin1(IPInternetPrimario);
        case etNomes:
            return QString::fromLatin1(DominioTeste);
        }
        return {};
    }

    // The callback travels by its shared pointer into the queued call and is checked there, on the
    // UI thread, because TAoConcluirEtapa may be an empty std::function.
    void EnviarResultado(const TResultadoEtapa& AResultado)
    {
        NaTela(FToken, [AoConcluir = FAoConcluir, AResultado] {
            if (*AoConcluir)
                (*AoConcluir)(AResultado);
        });
    }

    // AQuebra marks a failure that later steps depend on. Once FQuebrada is set it stays set for
    // the rest of the run; a non-breaking failure never clears it.
    void Falhar(TResultadoEtapa& AResultado, const QString& ADetalhe, bool AQuebra)
    {
        AResultado.Estado = ueFalha;
        AResultado.Detalhe = ADetalhe;
        FQuebrada = FQuebrada || AQuebra;
    }

    void Placa(TResultadoEtapa& AResultado)
    {
        if (!FAdaptador.Conectado)
            Falhar(AResultado, Traduzir(QStringLiteral("A placa está desconectada")), true);
        else if (FAdaptador.TemIPValido())
            AResultado.Estado = ueOk;
        else
            Falhar(AResultado, Traduzir(QStringLiteral("A placa não recebeu um IP válido")), true);
    }

    void Roteador(TResultadoEtapa& AResultado)
    {
        const QString gateway = FAdaptador.Gateway;
        if (gateway.isEmpty())
        {
            Falhar(AResultado, Traduzir(QStringLiteral("Nenhum roteador (gateway) configurado")), true);
            return;
        }
        // The first echo waits TempoPrimeiroEcoRoteador ms and the retry TempoEco ms.
        TResultadoPing eco = Pingar(gateway, TempoPrimeiroEcoRoteador, TtlPadrao);
        if (!eco.Ok)
            eco = Pingar(gateway, TempoEco, TtlPadrao);
        if (!eco.Ok)
        {
            // Many routers drop echo yet forward; an answer to ARP shows this one is there.
            QString mac;
            if (ObterMAC(gateway, mac))
            {
                // A router that answers ARP only gives a warning and does not break the chain.
                AResultado.Estado = ueAviso;
                AResultado.Detalhe =
                    Preencher(Traduzir(QStringLiteral("%s responde, mas não responde a ping")), {gateway});
            }
            else
                Falhar(AResultado, Preencher(Traduzir(QStringLiteral("%s não respondeu")), {gateway}), true);
            return;
        }
        AResultado.Estado = ueOk;
        AResultado.TempoMs = static_cast<int>(eco.TempoMs);
        AResultado.Detalhe = Preencher(Traduzir(QStringLiteral("%s respondeu")), {gateway});
    }

    // Serves the provider and internet steps; ICMP may be filtered, so HTTP has the last word.
    void SondarInternet()
    {
        // Tries the primary address, then the secondary, and the first echo wins with its round
        // trip. Only when both are silent does TestarHttp decide, and its time becomes the
        // internet step's time.
        for (const char* ip : {IPInternetPrimario, IPInternetSecundario})
        {
            const TResultadoPing eco = Pingar(QString::fromLatin1(ip), TempoEco, TtlPadrao);
            if (eco.Ok)
            {
                FInternet = {true, static_cast<int>(eco.TempoMs)};
                return;
            }
        }
        FInternet = TestarHttp();
    }

    void Provedor(TResultadoEtapa& AResultado)
    {
        // The target is replaced by the hop's address, which is empty when the hop is silent. A
        // silent hop still passes when FInternet is ok; the chain breaks only when both are
        // silent.
        const TSalto salto = SondarSaltoIPv4(QString::fromLatin1(IPInternetPrimario), SaltoProvedor);
        AResultado.Alvo = salto.Endereco;
        if (!salto.Endereco.isEmpty())
        {
            AResultado.Estado = ueOk;
            AResultado.TempoMs = salto.TempoMs;
        }
        else if (FInternet.Ok)
        {
            AResultado.Estado = ueOk;
            AResultado.Detalhe = Traduzir(QStringLiteral("não responde a ping (normal)"));
        }
        else
            Falhar(AResultado, Traduzir(QStringLiteral("O provedor não respondeu")), true);
    }

    void Dns1(TResultadoEtapa& AResultado)
    {
        if (FAdaptador.Dns.isEmpty())
        {
            // A missing DNS server fails without breaking the chain, so the internet and name
            // steps are still probed.
            Falhar(AResultado, Traduzir(QStringLiteral("Nenhum servidor DNS configurado")), false);
            return;
        }
        const TResultadoTempo teste = TestarServidorDns(FAdaptador.Dns.at(0));
        AResultado.Estado = teste.Ok ? ueOk : ueFalha;
        AResultado.TempoMs = teste.TempoMs;
    }

    void Dns2(TResultadoEtapa& AResultado)
    {
        // Starts as a warning: a missing or failing second server never yields ueFalha.
        AResultado.Estado = ueAviso;
        if (FAdaptador.Dns.size() < 2)
        {
            AResultado.Detalhe =
                Traduzir(QStringLiteral("Sem DNS secundário: se o principal falhar, os sites param de abrir."));
            return;
        }
        const TResultadoTempo teste = TestarServidorDns(FAdaptador.Dns.at(1));
        if (teste.Ok)
        {
            AResultado.Estado = ueOk;
            AResultado.TempoMs = teste.TempoMs;
        }
        else
            AResultado.Detalhe =
                Traduzir(QStringLiteral("Não atrapalha agora, mas se o principal falhar os sites param de abrir."));
    }

    void Internet(TResultadoEtapa& AResultado)
    {
        // Reads only what SondarInternet stored; it does not probe by itself.
        if (!FInternet.Ok)
        {
            Falhar(AResultado, Traduzir(QStringLiteral("Nenhum servidor da internet respondeu")), true);
            return;
        }
        AResultado.Estado = ueOk;
        AResultado.TempoMs = FInternet.TempoMs;
    }

    void Nomes(TResultadoEtapa& AResultado)
    {
        const QString dominio = QString::fromLatin1(DominioTeste);
        // Resolves HostTeste but reports DominioTeste, the name shown as the step's target.
        const TResultadoTempo resolucao = ResolverNome(QString::fromLatin1(HostTeste));
        if (!resolucao.Ok)
        {
            Falhar(AResultado,
                   Traduzir(QStringLiteral("O nome ")) + dominio + Traduzir(QStringLiteral(" não foi encontrado")),
                   false);
            return;
        }
        AResultado.Estado = ueOk;
        AResultado.TempoMs = resolucao.TempoMs;
        AResultado.Detalhe = dominio + Traduzir(QStringLiteral(" encontrado"));
    }

    TToken FToken;
    TAdaptador FAdaptador;
    TEtapas FEtapas;
    std::shared_ptr<const TAoConcluirEtapa> FAoConcluir;
    bool FQuebrada = false;
    TResultadoTempo FInternet;
};
} // namespace

void VerificarConexao(TToken AToken, const TAdaptador& AAdaptador, TEtapas AEtapas, TProc AAoTerminar,
                      TAoConcluirEtapa AAoConcluir)
{
    // The shared TCadeia is owned by the worker lambda for the whole run. The token goes both to
    // the chain, so probing stops, and to EmSegundoPlano.
    auto cadeia = std::make_shared<TCadeia>(AToken, AAdaptador.Clonar(), AEtapas,
                                            std::make_shared<const TAoConcluirEtapa>(std::move(AAoConcluir)));
    EmSegundoPlano(std::move(AToken), [cadeia] { cadeia->Executar(); }, std::move(AAoTerminar));
}

TResultadosEtapas ResultadosIniciais(TUIEstado AEstado)
{
    TResultadosEtapas resultados;
    // Indices follow the TEtapa values, so resultados[etDns1] is the first DNS step. Targets and
    // details stay empty.
    for (std::size_t i = 0; i < resultados.size(); ++i)
    {
        resultados[i].Etapa = static_cast<TEtapa>(i);
        resultados[i].Estado = AEstado;
    }
    return resultados;
}
