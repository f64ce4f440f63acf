/*
 * Turns an IP configuration change into what the user sees: a review table of before and after,
 * the wait for the adapter to take the new settings, the check of what the system shows against
 * what was asked, the outcome of the connectivity steps, and the texts for permission, failure and
 * an interrupted wait. ConferirConfiguracao joins ConferirEndereco and ItemServidoresDns into
 * check items, TudoComoPedido reduces those to one flag, and DescreverConclusao folds that flag
 * and the step results into a title and a subtitle. DescreverFalha maps the elevated copy's result
 * codes to messages. Addresses and names are compared ignoring letter case throughout.
 */
#include "app/uAplicacao.h"

#include <algorithm>

#include "app/uContexto.h"
#include "base/uRelogio.h"
#include "base/uTraducao.h"
#include "probes/uEnderecos.h"
#include "probes/uNetTools.h"

namespace
{

// The em dash shown for an empty value and in the value column of every mismatch line.
const QString Travessao = QStringLiteral("\u2014");

// Keeps an empty field visible in the review table.
QString OuTravessao(const QString& ATexto)
{
    return ATexto.isEmpty() ? Travessao : ATexto;
}

// Letter case alone never counts as a change or a mismatch anywhere in this file.
bool Iguais(const QString& A, const QString& B)
{
    return A.compare(B, Qt::CaseInsensitive) == 0;
}

void AdicionarLinha(std::vector<TLinhaRevisao>& ALinhas, const QString& AItem, const QString& AAgora,
                    const QString& ADepois)
{
    // The last value marks the row as changed when the two texts differ beyond letter case.
    ALinhas.push_back({AItem, AAgora, ADepois, !Iguais(AAgora, ADepois)});
}

QString Modo(const TConfigIP& AConfig)
{
    return AConfig.Modo == miManual ? Traduzir(QStringLiteral("Manual (IP fixo)"))
                                    : Traduzir(QStringLiteral("Automático"));
}

// A server by its catalogue or router name with its address, or by its address alone.
QString ServidorDns(const TConfigIP& AConfig, const TContexto& AContexto)
{
    // Automatic DNS and a manual DNS with no first server both read as the router's.
    if (AConfig.DnsAutomatico || AConfig.Dns1.isEmpty())
        return Traduzir(QStringLiteral("Do roteador"));
    const QString nome = AContexto.NomeDoServidorDns(AConfig.Dns1);
    // When the context's name for the server is just its address, the address alone is shown;
    // otherwise "name (address)".
    return Iguais(nome, AConfig.Dns1) ? AConfig.Dns1 : QStringLiteral("%1 (%2)").arg(nome, AConfig.Dns1);
}

struct TTitulosEtapa
{
    QString Normal;
    QString Falha;
};

// Only the five steps of the check list have titles; etPlaca and etProvedor get empty ones.
TTitulosEtapa Titulos(TEtapa AEtapa)
{
    switch (AEtapa)
    {
    case etRoteador:
        return {Traduzir(QStringLiteral("O computador alcança o roteador")),
                Traduzir(QStringLiteral("O computador não alcança o roteador"))};
    case etDns1:
        return {Traduzir(QStringLiteral("O DNS principal responde")),
                Traduzir(QStringLiteral("O DNS principal não respondeu"))};
    case etDns2:
        return {Traduzir(QStringLiteral("O DNS secundário responde")),
                Traduzir(QStringLiteral("O DNS secundário não respondeu"))};
    case etInternet:
        return {Traduzir(QStringLiteral("A internet está acessível")),
                Traduzir(QStringLiteral("A internet não respondeu"))};
    case etNomes:
        return {Traduzir(QStringLiteral("Os sites abrem pelo nome")),
                Traduzir(QStringLiteral("Os sites não abrem pelo nome"))};
    case etPlaca:
    case etProvedor:
        break;
    }
    return {};
}

QString DetalheDeSucesso(const TResultadoEtapa& AResultado, const TContexto& AContexto)
{
    switch (AResultado.Etapa)
    {
    case etRoteador:
        return Preencher(Traduzir(QStringLiteral("%s respondeu")), {AResultado.Alvo});
    case etDns1:
    {
        if (AResultado.Alvo.isEmpty())
            return {};
        const QString nome = AContexto.NomeDoServidorDns(AResultado.Alvo);
        // The name and the address joined by a space; trimmed so that an empty name leaves the
        // address alone.
        return Iguais(nome, AResultado.Alvo) ? AResultado.Alvo : (nome + u' ' + AResultado.Alvo).trimmed();
    }
    case etDns2:
        return AResultado.Alvo;
    case etInternet:
        return QStringLiteral("ping ") + QLatin1String(IPInternetPrimario);
    case etNomes:
        return QLatin1String(DominioTeste) + Traduzir(QStringLiteral(" encontrado"));
    case etPlaca:
    case etProvedor:
        break;
    }
    return {};
}

TItemVerificacao Item(const TResultadoEtapa& AResultado, const TContexto& AContexto)
{
    const TTitulosEtapa titulos = Titulos(AResultado.Etapa);
    // Starts with the plain title and an empty detail and value; the switch fills them by the
    // step's state.
    TItemVerificacao item{AResultado.Estado, titulos.Normal, {}, {}};
    switch (AResultado.Estado)
    {
    case ueNenhum:
        item.Detalhe = Traduzir(QStringLiteral("não testado"));
        break;
    case ueOk:
        item.Detalhe = DetalheDeSucesso(AResultado, AContexto);
        item.Valor = FormatarMs(AResultado.TempoMs);
        break;
    case ueAviso:
    case ueFalha:
        // A router that only ignores echo is still reached: its warning keeps the plain title.
        if (AResultado.Etapa != etRoteador || AResultado.Estado == ueFalha)
            item.Titulo = titulos.Falha;
        item.Detalhe = AResultado.Detalhe;
        item.Valor = Travessao;
        break;
    // Any state not listed above reads as still being tested.
    default:
        item.Detalhe = Traduzir(QStringLiteral("testando…"));
        break;
    }
    // A state that left the detail empty, such as a warning or failure without a message of its
    // own, falls back to the step's target.
    if (item.Detalhe.isEmpty())
        item.Detalhe = AResultado.Alvo;
    return item;
}

// What was asked for, either "Dns1 · Dns2" or Dns1 alone, used in the "Pedido:" lines.
QString ServidoresPedidos(const TConfigIP& AConfig)
{
    if (AConfig.DnsAutomatico || AConfig.Dns1.isEmpty())
        return Traduzir(QStringLiteral("o DNS do roteador"));
    return AConfig.Dns2.isEmpty() ? AConfig.Dns1 : AConfig.Dns1 + QStringLiteral(" \u00B7 ") + AConfig.Dns2;
}

// Every mismatch line is a failure with a dash as its value.
TItemVerificacao Divergencia(const QString& ATitulo, const QString& ADetalhe)
{
    return {ueFalha, ATitulo, ADetalhe, Travessao};
}

QString EnderecosEmUso(const TAdaptador& AAdaptador)
{
    return Preencher(Traduzir(QStringLiteral("Em uso agora: %s")),
                     {AAdaptador.IPs.isEmpty() ? Travessao : AAdaptador.IPs.join(QStringLiteral(" \u00B7 "))});
}

// The address part of a change as the system shows it: the address asked with its mask
// and router, or one from the DHCP server; a former fixed address must be gone either way.
std::vector<TItemVerificacao> ConferirEndereco(const TAdaptador& AAdaptador, const TConfigIP& APedida,
                                               const TConfigIP& AAnterior)
{
    std::vector<TItemVerificacao> itens;
    const bool manual = APedida.Modo == miManual;
    // Only in manual mode: whether the requested address is anywhere in the adapter's list, not
    // just first.
    const bool temOPedido =
        manual && std::any_of(AAdaptador.IPs.cbegin(), AAdaptador.IPs.cend(),
                              [&APedida](const QString& AIP) { return Iguais(AIP, APedida.IP); });
    if (manual && !temOPedido)
        itens.push_back(Divergencia(Preencher(Traduzir(QStringLiteral("A placa não tem o IP %s")), {APedida.IP}),
                                    EnderecosEmUso(AAdaptador)));
    // The mask read back belongs to the first address.
    if (temOPedido && Iguais(AAdaptador.IP(), APedida.IP) &&
        AAdaptador.Prefixo != MascaraParaPrefixo(APedida.Mascara))
        itens.push_back(Divergencia(Preencher(Traduzir(QStringLiteral("A placa usa a máscara %s")), {AAdaptador.Mascara()}),
                                    Preencher(Traduzir(QStringLiteral("Pedido: %s")), {APedida.Mascara})));
    // In automatic mode the adapter must have DHCP on and a valid address; otherwise the addresses
    // in use are listed.
    if (!manual && !(AAdaptador.DhcpHabilitado && AAdaptador.TemIPValido()))
        itens.push_back(Divergencia(Traduzir(QStringLiteral("A placa não recebeu um IP do roteador")),
                                    EnderecosEmUso(AAdaptador)));

    // A DHCP server may hand out the former fixed address: then it is the only one left.
    const bool antigoFica = AAnterior.Modo == miManual && !AAnterior.IP.isEmpty() &&
                            !(manual && Iguais(AAnterior.IP, APedida.IP)) &&
                            AAdaptador.IPs.contains(AAnterior.IP, Qt::CaseInsensitive) &&
                            (manual || AAdaptador.IPs.size() > 1);
    if (antigoFica)
        itens.push_back(Divergencia(Preencher(Traduzir(QStringLiteral("A placa ainda tem o IP antigo %s")), {AAnterior.IP}),
                                    EnderecosEmUso(AAdaptador)));

    // A manual change also checks the router: none at all gets its own message, a different one
    // shows what is used against what was asked, with a dash when nothing was asked.
    if (manual && !Iguais(AAdaptador.Gateway, APedida.Gateway))
        itens.push_back(AAdaptador.Gateway.isEmpty()
                            ? Divergencia(Traduzir(QStringLiteral("A placa está sem roteador")),
                                          Preencher(Traduzir(QStringLiteral("Pedido: %s")), {APedida.Gateway}))
                            : Divergencia(Preencher(TraduzirDoSistema(
                                                        QStringLiteral("O sistema ainda usa o roteador %s"),
                                                        QStringLiteral("O Windows ainda usa o roteador %s")),
                                                    {AAdaptador.Gateway}),
                                          Preencher(Traduzir(QStringLiteral("Pedido: %s")),
                                                    {OuTravessao(APedida.Gateway)})));
    // Any mismatch returns the mismatches only, with no success line.
    if (!itens.empty())
        return itens;

    if (manual)
        return {{ueOk, Traduzir(QStringLiteral("A placa está com o IP pedido")),
                 QStringLiteral("%1/%2").arg(AAdaptador.IP()).arg(AAdaptador.Prefixo) +
                     (AAdaptador.Gateway.isEmpty() ? QString() : QStringLiteral(" \u00B7 ") + AAdaptador.Gateway),
                 {}}};
    return {{ueOk, Traduzir(QStringLiteral("A placa recebeu um IP do roteador")),
             QStringLiteral("%1/%2").arg(AAdaptador.IP()).arg(AAdaptador.Prefixo), {}}};
}

} // namespace

// With AApenasDns only the DNS rows appear; otherwise mode, address, mask and router come first.
std::vector<TLinhaRevisao> LinhasDaRevisao(const TConfigIP& AAntes, const TConfigIP& ANova, bool AApenasDns,
                                           const TAdaptador& AAdaptador, const TContexto& AContexto)
{
    std::vector<TLinhaRevisao> linhas;
    if (!AApenasDns)
    {
        const bool antesManual = AAntes.Modo == miManual;
        // Current values come from the former configuration when it was manual, and from what the
        // adapter shows otherwise.
        const QString agora[] = {antesManual ? AAntes.IP : AAdaptador.IP(),
                                 antesManual ? AAntes.Mascara : AAdaptador.Mascara(),
                                 antesManual ? AAntes.Gateway : AAdaptador.Gateway};
        const QString depois[] = {ANova.IP, ANova.Mascara, ANova.Gateway};
        const QString itens[] = {Traduzir(QStringLiteral("Endereço IP")), Traduzir(QStringLiteral("Máscara")),
                                 Traduzir(QStringLiteral("Roteador"))};
        AdicionarLinha(linhas, Traduzir(QStringLiteral("Modo")), Modo(AAntes), Modo(ANova));
        for (int i = 0; i < 3; ++i)
            AdicionarLinha(linhas, itens[i], OuTravessao(agora[i]),
                           ANova.Modo == miManual ? OuTravessao(depois[i]) : Traduzir(QStringLiteral("pelo roteador")));
    }
    AdicionarLinha(linhas, Traduzir(QStringLiteral("DNS")), ServidorDns(AAntes, AContexto), ServidorDns(ANova, AContexto));
    // The secondary row appears only for a manual secondary server; a former automatic DNS shows a
    // dash as its current value.
    if (!ANova.DnsAutomatico && !ANova.Dns2.isEmpty())
        AdicionarLinha(linhas, Traduzir(QStringLiteral("DNS secundário")),
                       AAntes.DnsAutomatico ? Travessao : OuTravessao(AAntes.Dns2), ANova.Dns2);
    return linhas;
}

// A manual change is ready only when the adapter's first address is the requested one, while
// ConferirEndereco accepts it anywhere in the list; a missing adapter is never ready.
bool AdaptadorPronto(const std::optional<TAdaptador>& AAdaptador, const TConfigIP& ANova, bool AApenasDns)
{
    if (!AAdaptador)
        return false;
    if (AApenasDns)
        return true;
    if (ANova.Modo == miManual)
        return Iguais(AAdaptador->IP(), ANova.IP);
    return AAdaptador->DhcpHabilitado && AAdaptador->TemIPValido();
}

// The sleep comes before the first lookup, so even a ready adapter costs one interval; the limit
// is checked after each try, so IntervaloMs 500 and LimiteMs 2000 give lookups near 500, 1000,
// 1500, 2000 and 2500 ms.
bool AguardarAdaptador(const QString& ANome, const TConfigIP& ANova, bool AApenasDns, const TEsperaAdaptador& AEspera,
                       const TToken& AToken, const std::function<bool(const TAdaptador&)>& AConfere)
{
    const auto relogio = Relogio();
    const int64_t inicio = relogio->Monotonico();
    do
    {
        relogio->Dormir(AEspera.IntervaloMs);
        // Cancellation is checked after each sleep and before the lookup; a null token never
        // cancels.
        if (AToken && AToken->Cancelado())
            return false;
        const std::optional<TAdaptador> adaptador = BuscarAdaptador(ANome);
        if (AdaptadorPronto(adaptador, ANova, AApenasDns) && (!AConfere || AConfere(*adaptador)))
            return true;
    } while (relogio->Monotonico() - inicio <= AEspera.LimiteMs);
    return false;
}

// etDns2 joins the steps only when the adapter lists at least two DNS servers.
TEtapas EtapasDoAssistente(const TAdaptador& AAdaptador)
{
    TEtapas etapas{etRoteador, etDns1, etInternet, etNomes};
    if (AAdaptador.Dns.size() >= 2)
        etapas.Incluir(etDns2);
    return etapas;
}

std::vector<TItemVerificacao> ItensDaVerificacao(const TResultadosEtapas& AResultados, TEtapas AEtapas,
                                                 const TContexto& AContexto)
{
    std::vector<TItemVerificacao> itens;
    // The fixed list gives the items the same order whatever AEtapas holds; etPlaca and etProvedor
    // are never shown.
    for (const TEtapa etapa : {etRoteador, etDns1, etDns2, etInternet, etNomes})
        if (AEtapas.Contem(etapa))
            itens.push_back(Item(AResultados[etapa], AContexto));
    return itens;
}

bool UsaOsServidoresDns(const TAdaptador& AAdaptador, const TConfigIP& ANova, const QStringList& ADnsAntes)
{
    // Order counts: {a, b} against {b, a} is not a match.
    const auto mesmos = [&AAdaptador](const QStringList& AServidores) {
        if (AAdaptador.Dns.size() != AServidores.size())
            return false;
        for (int i = 0; i < AServidores.size(); ++i)
            if (!Iguais(AAdaptador.Dns.at(i), AServidores.at(i)))
                return false;
        return true;
    };
    // Whether the system can tell who set the servers depends on what it knows of the DHCP
    // lease: the list itself has to show the change.
    // No server at all did not come from the router either. With the lease known, the
    // system tells who set the servers; without it, the list itself has to show the change.
    if (ANova.DnsAutomatico)
        return !AAdaptador.Dns.isEmpty() && !AAdaptador.DnsManual &&
               (!AAdaptador.ServidorDhcp.isEmpty() || ADnsAntes.isEmpty() || !mesmos(ADnsAntes));
    // A manual DNS needs the adapter's list to be exactly Dns1, then Dns2 when given; a server
    // left over makes it fail.
    QStringList novos{ANova.Dns1};
    if (!ANova.Dns2.isEmpty())
        novos << ANova.Dns2;
    return mesmos(novos);
}

TItemVerificacao ItemServidoresDns(const TAdaptador& AAdaptador, const TConfigIP& ANova, const QStringList& ADnsAntes)
{
    // The same em dash as Travessao.
    const QString emUso = AAdaptador.Dns.isEmpty() ? QStringLiteral("—") : AAdaptador.DnsTexto();
    if (UsaOsServidoresDns(AAdaptador, ANova, ADnsAntes))
        return {ueOk,
                TraduzirDoSistema(QStringLiteral("O sistema usa os novos servidores DNS"),
                                  QStringLiteral("O Windows usa os novos servidores DNS")),
                emUso, {}};
    // An empty list and a wrong list get different titles; both show what was asked.
    if (AAdaptador.Dns.isEmpty())
        return {ueFalha,
                TraduzirDoSistema(QStringLiteral("O sistema não usa nenhum DNS nesta placa"),
                                  QStringLiteral("O Windows não usa nenhum DNS nesta placa")),
                Preencher(Traduzir(QStringLiteral("Pedido: %s")), {ServidoresPedidos(ANova)}), Travessao};
    return {ueFalha,
            Preencher(TraduzirDoSistema(QStringLiteral("O sistema ainda usa o DNS %s"),
                                        QStringLiteral("O Windows ainda usa o DNS %s")),
                      {emUso}),
            Preencher(Traduzir(QStringLiteral("Pedido: %s")), {ServidoresPedidos(ANova)}), Travessao};
}

std::vector<TItemVerificacao> ConferirConfiguracao(const TAdaptador& AAdaptador, const TConfigIP& APedida,
                                                   const TConfigIP& AAnterior, bool AApenasDns,
                                                   const QStringList& ADnsAntes)
{
    std::vector<TItemVerificacao> itens;
    if (!AApenasDns)
        itens = ConferirEndereco(AAdaptador, APedida, AAnterior);
    // A change of the address alone leaves the servers as the system had them.
    const bool dnsMuda = AApenasDns || !APedida.DnsAutomatico || !AAnterior.DnsAutomatico;
    // The DNS line is skipped only when the old and new DNS are both automatic and the change is
    // not DNS-only.
    if (dnsMuda)
        itens.push_back(ItemServidoresDns(AAdaptador, APedida, ADnsAntes));
    // All as asked: one line says so, leaving the outcome room for the checks.
    if (itens.size() == 2 && itens[0].Estado == ueOk && itens[1].Estado == ueOk)
    {
        // Two success lines become one: the address detail, then " · DNS " and the servers in use;
        // a mismatch on either side keeps them apart.
        itens[0].Detalhe += QStringLiteral(" \u00B7 DNS ") + itens[1].Detalhe;
        itens.pop_back();
    }
    return itens;
}

// Warnings do not count against the result, and an empty list counts as everything as asked.
bool TudoComoPedido(const std::vector<TItemVerificacao>& AItens)
{
    return std::none_of(AItens.cbegin(), AItens.cend(),
                        [](const TItemVerificacao& AItem) { return AItem.Estado == ueFalha; });
}

std::optional<TItemVerificacao> AvisoDnsPassageiro(const TSistemaRede& ASistema, const TAdaptador& AAdaptador,
                                                   const TConfigIP& APedida)
{
    // NetworkManager and systemd-resolved keep servers set by hand per adapter; a DHCP
    // client on its own writes the lease's servers into the resolver file at each renewal.
    const bool clienteReescreve = ASistema.ConexaoNM.isEmpty() && !ASistema.ResolvedAtivo &&
                                  ASistema.ResolvConfArquivo && (ASistema.TemDhclient || ASistema.TemUdhcpc);
    // The warning only concerns a manual DNS on an adapter that takes its address by DHCP, under a
    // setup whose client rewrites the resolver file.
    if (APedida.DnsAutomatico || APedida.Dns1.isEmpty() || !AAdaptador.DhcpHabilitado || !clienteReescreve)
        return std::nullopt;
    return TItemVerificacao{ueAviso, Traduzir(QStringLiteral("O DNS volta a ser o do roteador na renovação do IP")),
                            Traduzir(QStringLiteral("Para manter este DNS, use um IP fixo.")),
                            Travessao};
}

TConclusaoAplicar DescreverConclusao(const TResultadosEtapas& AResultados, TEtapas AEtapas, bool ADesfazendo,
                                     const QString& ANomeAdaptador, bool AEncontrado, const QString& AIP,
                                     bool AComoPedido)
{
    // A missing adapter, a configuration not as asked, or a failure in a selected step marks a
    // problem; failures of steps not in AEtapas are ignored.
    bool falhou = !AEncontrado || !AComoPedido;
    for (const TResultadoEtapa& resultado : AResultados)
        falhou = falhou || (AEtapas.Contem(resultado.Etapa) && resultado.Estado == ueFalha);

    TConclusaoAplicar conclusao;
    // While undoing, the title speaks only of whether the former configuration came back, not of
    // the step results.
    if (ADesfazendo && !AComoPedido)
        conclusao.Titulo = Traduzir(QStringLiteral("A configuração anterior não voltou por inteiro"));
    else if (ADesfazendo)
        conclusao.Titulo = Traduzir(QStringLiteral("A configuração anterior foi restaurada"));
    else if (falhou)
        conclusao.Titulo = Traduzir(QStringLiteral("Configuração aplicada, mas há um problema"));
    else
        conclusao.Titulo = Traduzir(QStringLiteral("Pronto! A internet está funcionando"));

    // The subtitle names the missing adapter or its new address when one is known; the undo hint
    // is added only for a problem outside an undo.
    if (!AEncontrado)
        conclusao.Subtitulo =
            Preencher(Traduzir(QStringLiteral("A placa %s não foi encontrada depois da alteração.")), {ANomeAdaptador});
    else if (!AIP.isEmpty())
        conclusao.Subtitulo = Preencher(Traduzir(QStringLiteral("A placa %s agora usa o IP %s.")), {ANomeAdaptador, AIP});
    if (falhou && !ADesfazendo)
        conclusao.Subtitulo = (conclusao.Subtitulo + u' ' +
                               Traduzir(QStringLiteral("Se a internet não voltar, clique em Desfazer alteração.")))
                                  .trimmed();

    conclusao.Problema = falhou;
    conclusao.OferecerDesfazer = !ADesfazendo;
    // Swapping the secondary DNS is offered only when that step was run and ended in a warning.
    conclusao.OferecerTrocaDns2 = !ADesfazendo && AEtapas.Contem(etDns2) && AResultados[etDns2].Estado == ueAviso;
    return conclusao;
}

// The three texts depend only on whether the program is already elevated; the elevated ones never
// mention a password.
TTextosPermissao TextosPermissao(bool AElevado)
{
    if (AElevado)
        return {Traduzir(QStringLiteral("Depois dá para desfazer com um clique.")),
                Traduzir(QStringLiteral("O programa já tem permissão de administrador: nenhuma senha será pedida.")),
                Traduzir(QStringLiteral("Aplicando a nova configuração. A conexão pode cair por alguns segundos."))};
    return {TraduzirDoSistema(QStringLiteral("O sistema vai pedir permissão de administrador. Depois dá para desfazer "
                                             "com um clique."),
                              QStringLiteral("O Windows vai pedir permissão de administrador. Depois dá para desfazer "
                                             "com um clique.")),
            TraduzirDoSistema(
                QStringLiteral("O sistema vai pedir a senha de administrador. Digite-a na janela que aparecer."),
                QStringLiteral("O Windows vai pedir permissão de administrador. Clique em Sim na janela que "
                               "aparecer.")),
            TraduzirDoSistema(QStringLiteral("Digite a senha de administrador quando o sistema pedir. A conexão pode "
                                             "cair por alguns segundos."),
                              QStringLiteral("Aceite o pedido de permissão do Windows. A conexão pode cair por alguns "
                                             "segundos."))};
}

TFalhaAplicar DescreverFalha(const TResultadoAplicar& AResultado)
{
    // A refused permission is a warning rather than a failure, since nothing was changed.
    if (AResultado.Cancelado)
        return {Traduzir(QStringLiteral("Nada foi alterado")), ueAviso,
                Traduzir(QStringLiteral("A permissão de administrador não foi concedida.")),
                TraduzirDoSistema(QStringLiteral("Para mudar o IP o sistema precisa da sua autorização. Clique em "
                                                 "Tentar de novo e digite a senha de administrador."),
                                  QStringLiteral("Para mudar o IP o Windows precisa da sua autorização. Clique em "
                                                 "Tentar de novo e escolha Sim."))};
    // The texts below say 2 minutes; the assertion stops the build if the deadline changes without
    // them.
    static_assert(PrazoDoRoteiroMs == 2 * 60 * 1000, "the texts say 2 minutes");
    // The elevated copy's own outcomes, each with what it means for the adapter.
    const auto comDetalhe = [&AResultado](const QString& ATexto) {
        return AResultado.Mensagem.isEmpty() ? ATexto : ATexto + QLatin1Char('\n') + AResultado.Mensagem;
    };
    switch (AResultado.Codigo)
    {
    case CodigoRoteiroAusente:
        return {Traduzir(QStringLiteral("Nada foi alterado")), ueFalha,
                TraduzirDoSistema(QStringLiteral("O pedido de mudança não chegou ao sistema."),
                                  QStringLiteral("O pedido de mudança não chegou ao Windows.")),
                Traduzir(QStringLiteral("Nenhum comando foi executado. Tente de novo."))};
    case CodigoRoteiroRecusado:
        return {Traduzir(QStringLiteral("Nada foi alterado")), ueFalha,
                TraduzirDoSistema(QStringLiteral("O sistema recusou o pedido inteiro."),
                                  QStringLiteral("O Windows recusou o pedido inteiro.")),
                comDetalhe(Traduzir(QStringLiteral("O pedido chegou incompleto ou com um comando que o app não faz, "
                                                   "então nenhum comando foi executado. Tente de novo.")))};
    case CodigoPrazoEsgotado:
        return {Traduzir(QStringLiteral("Não foi possível aplicar")), ueFalha,
                Traduzir(QStringLiteral("A mudança passou do tempo limite.")),
                comDetalhe(TraduzirDoSistema(
                    QStringLiteral("O sistema parou a mudança depois de 2 minutos e parte dela pode ter sido feita. "
                                   "Confira a placa de rede e tente de novo."),
                    QStringLiteral("O Windows parou a mudança depois de 2 minutos e parte dela pode ter sido feita. "
                                   "Confira a placa de rede e tente de novo.")))};
    case CodigoResultadoPerdido:
        return {Traduzir(QStringLiteral("Não foi possível aplicar")), ueFalha,
                Traduzir(QStringLiteral("Não deu para saber se a mudança foi feita.")),
                TraduzirDoSistema(QStringLiteral("O sistema não devolveu o resultado da mudança. Confira a placa de "
                                                 "rede e tente de novo."),
                                  QStringLiteral("O Windows não devolveu o resultado da mudança. Confira a placa de "
                                                 "rede e tente de novo."))};
    default:
        break;
    }
    // Any other code falls back to the generic update error, with the copy's message replacing the
    // default advice when there is one.
    return {Traduzir(QStringLiteral("Não foi possível aplicar")), ueFalha, Textos().ErroAoAtualizarIP,
            AResultado.Mensagem.isEmpty()
                ? TraduzirDoSistema(
                      QStringLiteral("O sistema recusou a configuração. Confira os endereços e tente de novo."),
                      QStringLiteral("O Windows recusou a configuração. Confira os endereços e tente de novo."))
                : AResultado.Mensagem};
}

TFalhaAplicar DescreverEsperaInterrompida()
{
    // Holds the wait text to the same 2-minute deadline as DescreverFalha.
    static_assert(PrazoDoRoteiroMs == 2 * 60 * 1000, "the texts say 2 minutes");
    return {Traduzir(QStringLiteral("O app parou de esperar")), ueAviso,
            TraduzirDoSistema(QStringLiteral("O sistema ainda não respondeu."),
                              QStringLiteral("O Windows ainda não respondeu.")),
            TraduzirDoSistema(
                QStringLiteral("Se a senha já foi digitada, o sistema ainda pode fazer a mudança em até 2 minutos, mas "
                               "ela volta atrás sozinha, porque o app não vai mais confirmá-la. Confira a placa de "
                               "rede antes de tentar de novo."),
                QStringLiteral("Se o pedido de permissão já foi aceito, o Windows ainda pode fazer a mudança em até 2 "
                               "minutos, mas ela volta atrás sozinha, porque o app não vai mais confirmá-la. Confira a "
                               "placa de rede antes de tentar de novo."))};
}

TOperacaoAplicar OperacaoAplicarPadrao()
{
    // Each call runs AplicarConfiguracao and returns the result it filled in; the lambda captures
    // nothing.
    return [](const QString& ANome, const TConfigIP& ANova, bool AApenasDns) {
        TResultadoAplicar resultado;
        AplicarConfiguracao(ANome, ANova, resultado, AApenasDns);
        return resultado;
    };
}
