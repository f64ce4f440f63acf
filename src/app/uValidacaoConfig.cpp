/*
 * Holds the configure-IP form's rules as plain functions over strings and small structs, so they
 * run without widgets. The field checks return either a verdict or nothing. An evVerificando
 * verdict calls for a network check, whose outcome VereditoEndereco or VereditoRoteador reports;
 * that outcome is shown only while ResultadoAtual holds. MotivoBloqueio and AplicarHabilitado
 * decide whether applying is allowed. ConfigDoFormulario turns the form into a TConfigIP,
 * MontarResumo and TextoLinhaResumo build the change summary, and the prefix helpers map between
 * list items and mask lengths.
 */
#include "app/uValidacaoConfig.h"

#include <cstdint>

#include <QLocale>

#include "base/uTraducao.h"
#include "storage/uPerfis.h"

namespace
{

const QString Travessao = QStringLiteral("\u2014");

/// Empty values are shown as a dash.
QString OuTravessao(const QString& ATexto)
{
    return ATexto.isEmpty() ? Travessao : ATexto;
}

TLinhaResumo Linha(const QString& ARotulo, const QString& AAtual, const QString& ANovo)
{
    TLinhaResumo linha;
    linha.Rotulo = ARotulo;
    linha.Atual = OuTravessao(AAtual);
    linha.Novo = OuTravessao(ANovo);
    // Both sides are compared after empty values became dashes, so empty on both sides counts as
    // unchanged.
    linha.Mudou = !MesmoNome(linha.Atual, linha.Novo);
    return linha;
}

QString NomeDoModo(TModoIP AModo)
{
    return AModo == miManual ? Traduzir(QStringLiteral("Manual")) : Traduzir(QStringLiteral("Automático"));
}

} // namespace

QString MarcaDoEstado(TEstadoValidacao AEstado)
{
    switch (AEstado)
    {
    case evOk:
        return QStringLiteral("\u2713  ");
    case evAviso:
        return QStringLiteral("!  ");
    case evErro:
        return QStringLiteral("\u2715  ");
    case evVazio:
    case evVerificando:
        break;
    }
    return {};
}

std::optional<TVeredito> JulgarEndereco(const QString& AIP, const QString& AMascara, TEstadoValidacao AEstado)
{
    if (AIP.isEmpty())
        return TVeredito{evErro, Traduzir(QStringLiteral("Informe o endereço IP.")), false};
    if (!IPValido(AIP))
        return TVeredito{evErro, Traduzir(QStringLiteral("Endereço inválido. Use o formato 192.168.0.10.")), false};
    const uint32_t endereco = IPParaInteiro(AIP);
    const uint32_t mascara = IPParaInteiro(AMascara);
    if ((endereco & mascara) == endereco || ((endereco & mascara) | ~mascara) == endereco)
        return TVeredito{
            evErro,
            Traduzir(QStringLiteral("Este endereço é reservado da rede (o primeiro ou o último). Escolha outro.")),
            false};
    // Only a field just edited (evVazio) or one that was wrong asks for a new network check. An
    // evOk, evAviso or evVerificando state is kept, so editing the mask alone keeps an earlier ARP
    // result.
    if (AEstado != evVazio && AEstado != evErro)
        return std::nullopt;
    // Rearmar is set only when leaving an error state.
    return TVeredito{evVerificando, Traduzir(QStringLiteral("Verificando se o IP está livre…")), AEstado == evErro};
}

std::optional<TVeredito> JulgarRoteador(const QString& AGateway, const QString& AIP, const QString& AMascara,
                                        TEstadoValidacao AEstado)
{
    // A missing router is only a warning, so a form without a gateway can still be applied.
    if (AGateway.isEmpty())
        return TVeredito{evAviso, Traduzir(QStringLiteral("Sem roteador, o computador não acessa a internet.")), false};
    if (!IPValido(AGateway))
        return TVeredito{evErro, Traduzir(QStringLiteral("Endereço inválido.")), false};
    // The subnet test is skipped while the address itself is invalid, so a bad address does not
    // also mark the router wrong.
    if (IPValido(AIP) && !MesmaRede(AIP, AGateway, AMascara))
        return TVeredito{evErro, Traduzir(QStringLiteral("Fora da rede do IP. Confira o IP ou a máscara.")), false};
    if (MesmoNome(AGateway, AIP))
        return TVeredito{evErro, Traduzir(QStringLiteral("O IP não pode ser igual ao do roteador.")), false};
    // Unlike the address, an evAviso state here goes back to checking. Rearmar is set when the
    // previous state was evAviso or evErro.
    if (AEstado == evOk || AEstado == evVerificando)
        return std::nullopt;
    return TVeredito{evVerificando, Traduzir(QStringLiteral("Testando o roteador…")),
                     AEstado == evAviso || AEstado == evErro};
}

QString JulgarDnsPersonalizado(const QString& ADns1, const QString& ADns2)
{
    if (!IPValido(ADns1))
        return Traduzir(QStringLiteral("Informe um DNS primário válido."));
    // The secondary server is optional; it must be valid only when it is filled in.
    if (!ADns2.isEmpty() && !IPValido(ADns2))
        return Traduzir(QStringLiteral("O DNS secundário é inválido."));
    return {};
}

TVeredito VereditoEndereco(const QString& AIP, const QString& AIPAtual, bool ARespondeu, const QString& AMac,
                           const QString& AMacProprio)
{
    // The computer's own address is reported as good even if something answered.
    if (MesmoNome(AIP, AIPAtual))
        return {evOk, Traduzir(QStringLiteral("É o IP que este computador já usa.")), false};
    // An answer carrying this computer's own MAC is not a conflict; only a different MAC makes the
    // error.
    if (ARespondeu && !MesmoNome(AMac, AMacProprio))
        return {evErro,
                Preencher(Traduzir(QStringLiteral(
                              "Em uso por outro aparelho (MAC %s). Escolha outro ou clique em Sugerir IP livre.")),
                          {AMac.toUpper()}),
                false};
    return {evOk, Traduzir(QStringLiteral("Livre: nenhum aparelho da rede usa este IP.")), false};
}

TVeredito VereditoRoteador(bool ARespondeu)
{
    if (ARespondeu)
        return {evOk, Traduzir(QStringLiteral("Respondeu e está na mesma rede do IP.")), false};
    return {evAviso, Traduzir(QStringLiteral("Não respondeu agora. Confira se é o endereço do roteador.")), false};
}

bool ResultadoAtual(int APedido, int AUltimoPedido, const QString& ACampo, const QString& AProvado)
{
    // Either a newer request or an edited field makes a late result stale. For example, the result
    // of request 3 arriving after request 4 was issued is dropped.
    return APedido == AUltimoPedido && MesmoNome(ApararTexto(ACampo), AProvado);
}

QString MotivoBloqueio(const TSituacaoAplicar& ASituacao)
{
    if (!ASituacao.TemAdaptador)
        return Traduzir(QStringLiteral("Selecione a placa de rede desejada!"));
    // The address and router states block applying only in manual mode, since ConfigDoFormulario
    // ignores those fields otherwise.
    if (ASituacao.Manual && ASituacao.EstadoIP == evErro)
        return Traduzir(QStringLiteral("Corrija o endereço IP antes de aplicar."));
    if (ASituacao.Manual && ASituacao.EstadoGateway == evErro)
        return Traduzir(QStringLiteral("Corrija o roteador (gateway) antes de aplicar."));
    if (!ASituacao.ErroDns.isEmpty())
        return ASituacao.ErroDns;
    // A name that is blank after trimming gets its own message before ProblemaDoNomeDePerfil is
    // asked.
    if (ASituacao.SalvarPerfil && ApararTexto(ASituacao.NomePerfil).isEmpty())
        return Traduzir(QStringLiteral("Dê um nome ao perfil ou desmarque \"Salvar também como perfil\"."));
    if (ASituacao.SalvarPerfil)
        return ProblemaDoNomeDePerfil(ASituacao.NomePerfil);
    return {};
}

bool AplicarHabilitado(const TSituacaoAplicar& ASituacao, const TConfigIP& AAtual, const TConfigIP& ANova)
{
    if (!MotivoBloqueio(ASituacao).isEmpty())
        return false;
    // Saving a named profile enables applying even when the configuration is unchanged.
    return !AAtual.Igual(ANova) || (ASituacao.SalvarPerfil && !ApararTexto(ASituacao.NomePerfil).isEmpty());
}

TConfigIP ConfigDoFormulario(const TFormularioIP& AFormulario)
{
    TConfigIP config;
    // In automatic mode the mode and the address fields stay at TConfigIP's defaults, whatever the
    // form holds.
    if (AFormulario.Manual)
    {
        config.Modo = miManual;
        config.IP = ApararTexto(AFormulario.IP);
        config.Mascara = AFormulario.Mascara;
        config.Gateway = ApararTexto(AFormulario.Gateway);
    }
    switch (AFormulario.Dns)
    {
    case edCatalogo:
        // Catalogue addresses are taken as given, while custom ones are trimmed.
        config.DnsAutomatico = false;
        config.Dns1 = AFormulario.Dns1;
        config.Dns2 = AFormulario.Dns2;
        break;
    case edPersonalizado:
        config.DnsAutomatico = false;
        config.Dns1 = ApararTexto(AFormulario.Dns1);
        config.Dns2 = ApararTexto(AFormulario.Dns2);
        break;
    case edRoteador:
        config.DnsAutomatico = true;
        break;
    }
    if (config.Modo == miManual && config.DnsAutomatico && !config.Gateway.isEmpty())
    {
        config.DnsAutomatico = false;
        config.Dns1 = config.Gateway;
        config.Dns2.clear();
    }
    return config;
}

int IndiceProvedor(const TDnsList& ALista, const QString& ADns1)
{
    // An empty address matches no provider, even one whose primary address is empty.
    if (ADns1.isEmpty())
        return -1;
    const std::vector<TDns>& provedores = ALista.List();
    for (size_t i = 0; i < provedores.size(); ++i)
        if (MesmoNome(provedores[i].Ip1, ADns1))
            return static_cast<int>(i);
    return -1;
}

std::vector<TLinhaResumo> MontarResumo(const TAdaptador& AAdaptador, const TConfigIP& ANova, const QString& ADnsAtual,
                                       const QString& ADnsNovo)
{
    const TConfigIP atual = AAdaptador.Config();
    std::vector<TLinhaResumo> linhas;
    linhas.push_back(Linha(Traduzir(QStringLiteral("Modo")), NomeDoModo(atual.Modo), NomeDoModo(ANova.Modo)));

    const QString peloRoteador = Traduzir(QStringLiteral("pelo roteador"));
    // The address, mask and router rows appear only when either side is manual. Automatic to
    // automatic gives a single unchanged row saying both come from the router.
    if (atual.Modo == miManual || ANova.Modo == miManual)
    {
        const bool novoAutomatico = ANova.Modo == miAutomatico;
        // When the new mode is automatic, its values show as "pelo roteador" whatever ANova still
        // holds.
        const auto novo = [&](const QString& AValor) { return novoAutomatico ? peloRoteador : AValor; };
        linhas.push_back(Linha(Traduzir(QStringLiteral("Endereço IP")), AAdaptador.IP(), novo(ANova.IP)));
        linhas.push_back(Linha(Traduzir(QStringLiteral("Máscara")), AAdaptador.Mascara(), novo(ANova.Mascara)));
        linhas.push_back(Linha(Traduzir(QStringLiteral("Roteador")), AAdaptador.Gateway, novo(ANova.Gateway)));
    }
    else
        linhas.push_back(Linha(Traduzir(QStringLiteral("Endereço IP")), peloRoteador, peloRoteador));

    linhas.push_back(Linha(Traduzir(QStringLiteral("DNS")), ADnsAtual, ADnsNovo));
    return linhas;
}

QString TextoLinhaResumo(const TLinhaResumo& ALinha)
{
    if (ALinha.Mudou)
        return ALinha.Rotulo + QLatin1Char('\n') + ALinha.Atual + QStringLiteral("  \u2192  ") + ALinha.Novo;
    return ALinha.Rotulo + QLatin1Char('\n') + ALinha.Novo + QLatin1Char(' ') + Traduzir(QStringLiteral("(igual)"));
}

int PrefixoDoItem(int AItem)
{
    // A negative item (no selection) means /24. Otherwise item 0 is /8, so item 16 is /24.
    return AItem < 0 ? 24 : AItem + PrefixoMinimo;
}

int ItemDoPrefixo(int APrefixo)
{
    // Out-of-range prefixes land on item 16, the /24 entry, matching PrefixoDoItem's default.
    if (APrefixo < PrefixoMinimo || APrefixo > PrefixoMaximo)
        return 24 - PrefixoMinimo;
    return APrefixo - PrefixoMinimo;
}

QString DicaMascara(int APrefixo)
{
    // Counts all addresses in the block minus the network and broadcast addresses. For example,
    // /24 gives 256 - 2 = 254, and /30 gives 4 - 2 = 2.
    const qint64 aparelhos = (qint64{1} << (32 - APrefixo)) - 2;
    QLocale local;
    // Always grouped, also where the locale would leave groups out by default.
    local.setNumberOptions(local.numberOptions() & ~QLocale::OmitGroupSeparator);
    return Preencher(Traduzir(QStringLiteral("Pelo /%d: até %s aparelhos.")),
                     {QString::number(APrefixo), local.toString(aparelhos)});
}

TNivelResposta NivelResposta(std::optional<int> ATempoMs)
{
    if (!ATempoMs)
        return nrMedindo;
    if (*ATempoMs < 0)
        return nrSemResposta;
    // 30 ms is already medium and 100 ms already slow; for example, 29 is fast and 99 is medium.
    if (*ATempoMs < 30)
        return nrRapida;
    return *ATempoMs >= 100 ? nrLenta : nrMedia;
}

QString TextoResposta(std::optional<int> ATempoMs)
{
    const QString rotulo = Traduzir(QStringLiteral("Resposta")) + QStringLiteral(":  ");
    switch (NivelResposta(ATempoMs))
    {
    case nrMedindo:
        return rotulo + Traduzir(QStringLiteral("medindo…"));
    case nrSemResposta:
        return rotulo + Traduzir(QStringLiteral("não respondeu nesta rede"));
    case nrRapida:
    case nrMedia:
    case nrLenta:
        break;
    }
    // Only the three measured levels reach here, so ATempoMs holds a value.
    return rotulo + QString::number(*ATempoMs) + QStringLiteral(" ms");
}
