/*
 * Builds the DNS comparison rows for one adapter, finds the fastest one and derives the
 * configuration a row would apply. MontarLinhasDns puts the automatic row before the catalogue's
 * providers and tags the rows in use. After MedirServidoresDns reports times, MarcarMaisRapido
 * moves the fastest tag, relying on "Em uso" being a row's first tag.
 */
#include "app/uRankingDns.h"

#include <algorithm>

#include <QThreadPool>

#include "base/uTraducao.h"

namespace
{

QString EmUso()
{
    return Traduzir(QStringLiteral("Em uso"));
}

QString MaisRapido()
{
    return Traduzir(QStringLiteral("Mais rápido"));
}

TLinhaDns LinhaAutomatica(const TAdaptador* AAdaptador)
{
    TLinhaDns linha;
    linha.Nome = Traduzir(QStringLiteral("Do roteador (automático)"));
    // With a manual DNS the adapter's list holds the manual servers, so the automatic row falls
    // back to the gateway, as it also does when no DNS is reported.
    if (AAdaptador)
        linha.Ip1 = !AAdaptador->DnsManual && !AAdaptador->Dns.isEmpty() ? AAdaptador->Dns.first()
                                                                         : AAdaptador->Gateway;
    linha.IPs = linha.Ip1;
    linha.Tags = QStringList{
        TraduzirDoSistema(QStringLiteral("Padrão do sistema"), QStringLiteral("Padrão do Windows"))};
    linha.Descricao = TraduzirDoSistema(
        QStringLiteral("Usa o DNS que o roteador ou o provedor de internet fornece. É o que o sistema usa se você não "
                       "mudar nada."),
        QStringLiteral("Usa o DNS que o roteador ou o provedor de internet fornece. É o que o Windows usa se você não "
                       "mudar nada."));
    linha.EmUso = AAdaptador && !AAdaptador->DnsManual;
    return linha;
}

TLinhaDns LinhaDoProvedor(const TDns& AProvedor, const TAdaptador* AAdaptador)
{
    TLinhaDns linha;
    linha.Dns = &AProvedor;
    linha.Nome = AProvedor.Name;
    linha.Ip1 = AProvedor.Ip1;
    linha.IPs = AProvedor.Ip1 + QStringLiteral(" · ") + AProvedor.Ip2;
    for (const QString& tag : AProvedor.Tags)
        linha.Tags << Traduzir(tag);
    linha.Descricao = Traduzir(AProvedor.Description);
    // Only the first manual server is compared, against Ip1 through MesmoNome, so providers that
    // share Ip1 are all marked.
    linha.EmUso = AAdaptador && AAdaptador->DnsManual && !AAdaptador->Dns.isEmpty() &&
                  MesmoNome(AAdaptador->Dns.first(), AProvedor.Ip1);
    return linha;
}

} // namespace

std::vector<TLinhaDns> MontarLinhasDns(const TAdaptador* AAdaptador, const TDnsList& ACatalogo)
{
    std::vector<TLinhaDns> linhas;
    linhas.reserve(ACatalogo.List().size() + 1);
    linhas.push_back(LinhaAutomatica(AAdaptador));
    for (const TDns& provedor : ACatalogo.List())
        linhas.push_back(LinhaDoProvedor(provedor, AAdaptador));
    for (TLinhaDns& linha : linhas)
        if (linha.EmUso)
            linha.Tags.prepend(EmUso());
    return linhas;
}

int SelecaoInicialDns(const std::vector<TLinhaDns>& ALinhas, int ALembrada)
{
    const int total = static_cast<int>(ALinhas.size());
    if (ALembrada >= 0 && ALembrada < total)
        return ALembrada;
    // Row 0 is never tested here: the last provider in use wins, and the automatic row is reached
    // only through the final return.
    for (int i = total - 1; i >= 1; --i)
        if (ALinhas[static_cast<size_t>(i)].EmUso)
            return i;
    return 0;
}

int LinhaMaisRapida(const std::vector<TLinhaDns>& ALinhas)
{
    int melhor = -1;
    for (int i = 0; i < static_cast<int>(ALinhas.size()); ++i)
    {
        const int ms = ALinhas[static_cast<size_t>(i)].Ms;
        // Negative times (measuring, no answer) never count; strict less-than keeps the earlier
        // row, so times 40, 25, 25 give 1.
        if (ms >= 0 && (melhor < 0 || ms < ALinhas[static_cast<size_t>(melhor)].Ms))
            melhor = i;
    }
    return melhor;
}

void MarcarMaisRapido(std::vector<TLinhaDns>& ALinhas)
{
    const QString maisRapido = MaisRapido();
    // Clearing every row first leaves at most one carrier as the call repeats while times arrive.
    for (TLinhaDns& linha : ALinhas)
        linha.Tags.removeAll(maisRapido);
    const int melhor = LinhaMaisRapida(ALinhas);
    if (melhor < 0)
        return;
    QStringList& tags = ALinhas[static_cast<size_t>(melhor)].Tags;
    tags.insert(!tags.isEmpty() && tags.first() == EmUso() ? 1 : 0, maisRapido);
}

TConfigIP ConfigDnsDaLinha(const TAdaptador& AAdaptador, const TLinhaDns& ALinha)
{
    TConfigIP config = AAdaptador.Config();
    if (ALinha.Dns)
    {
        config.DnsAutomatico = false;
        config.Dns1 = ALinha.Dns->Ip1;
        config.Dns2 = ALinha.Dns->Ip2;
    }
    else if (config.Modo == miManual && !config.Gateway.isEmpty())
    {
        config.DnsAutomatico = false;
        config.Dns1 = config.Gateway;
        config.Dns2.clear();
    }
    else
    {
        // Both addresses are cleared so no earlier manual server stays behind once DNS is
        // automatic.
        config.DnsAutomatico = true;
        config.Dns1.clear();
        config.Dns2.clear();
    }
    return config;
}

void MedirServidoresDns(const QStringList& AServidores,
                        const std::function<void(int AIndice, const TResultadoTempo& AResultado)>& AoMedir)
{
    // The pool is local and waitForDone blocks, so the tasks' references to AServidores and
    // AoMedir stay valid; the minimum of one thread keeps the count valid for an empty list.
    QThreadPool pool;
    pool.setMaxThreadCount(std::max<int>(1, static_cast<int>(AServidores.size())));
    for (int i = 0; i < AServidores.size(); ++i)
        pool.start([&AServidores, &AoMedir, i] { AoMedir(i, TestarServidorDns(AServidores.at(i))); });
    pool.waitForDone();
}
