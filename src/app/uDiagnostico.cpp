/*
 * Turns the connection test's step results and speed figures into what the diagnosis page shows: a
 * verdict with two action codes, the captions of those actions, the configuration each applies,
 * and text for speed and adapter details. VereditoDiagnostico reports only the first failing step;
 * LegendaAcaoDiagnostico and AplicacaoDaAcao then read the codes it returned, so all three must
 * agree on which code sits on which button.
 */
#include "app/uDiagnostico.h"

#include <cmath>

#include <QLocale>

#include "app/uRankingDns.h"
#include "base/uTraducao.h"

namespace
{

// Only ueFalha counts; any other state of the step is treated as not failed.
bool Falhou(const TResultadosEtapas& AResultados, TEtapa AEtapa)
{
    return AResultados[AEtapa].Estado == ueFalha;
}

TVereditoDiagnostico Falha(const QString& ATitulo, const QString& ATexto, int AAcao1, int AAcao2)
{
    return {ueFalha, ATitulo, ATexto, AAcao1, AAcao2};
}

QString Linha(bool ABoa, const QString& AFrase)
{
    // Only the sentence is translated; the marks are the same in every language.
    return (ABoa ? QStringLiteral("✓ ") : QStringLiteral("! ")) + AFrase;
}

QString OuTraco(const QString& AValor)
{
    return AValor.isEmpty() ? QStringLiteral("—") : AValor;
}

} // namespace

TVereditoDiagnostico AvisoInicialDiagnostico()
{
    return {ueInfo, Traduzir(QStringLiteral("Clique em \"Testar minha conexão\"")),
            Traduzir(QStringLiteral(
                "O teste verifica cada ponto do caminho até a internet e diz o que fazer se algo falhar.")),
            adNenhuma, adNenhuma};
}

TVereditoDiagnostico AvisoTestandoDiagnostico()
{
    return {ueInfo, Traduzir(QStringLiteral("Testando a sua conexão…")),
            Traduzir(QStringLiteral("Isso leva alguns segundos.")), adNenhuma, adNenhuma};
}

// Steps are tested from the adapter outward, so a later failure stays hidden behind an earlier
// one: with the router unreachable, a failed internet step is not reported. A failed name lookup
// alone is only a warning.
TVereditoDiagnostico VereditoDiagnostico(const TAdaptador* AAdaptador, const TResultadosEtapas& AResultados)
{
    if (Falhou(AResultados, etPlaca))
    {
        // With AAdaptador null or connected, a failed adapter step is read as no valid address
        // received.
        if (AAdaptador && !AAdaptador->Conectado)
            return Falha(Traduzir(QStringLiteral("A placa de rede está desconectada")),
                         Traduzir(QStringLiteral("Confira o cabo de rede ou conecte-se a uma rede Wi-Fi e teste de novo.")), adTestarDeNovo,
                         adNenhuma);
        return Falha(Traduzir(QStringLiteral("A placa não recebeu um IP válido")),
                     Traduzir(QStringLiteral("O roteador não entregou um endereço. Volte para IP automático ou reinicie o roteador.")),
                     adAutomatico, adRevisar);
    }
    if (Falhou(AResultados, etRoteador))
        return Falha(Traduzir(QStringLiteral("O computador não alcança o roteador")),
                     Traduzir(QStringLiteral("Confira se o Wi-Fi ou o cabo está conectado e se o IP e o gateway estão corretos.")), adRevisar,
                     adAutomatico);
    if (Falhou(AResultados, etProvedor) || Falhou(AResultados, etInternet))
        return Falha(Traduzir(QStringLiteral("O roteador responde, mas a internet não")),
                     Traduzir(QStringLiteral("O problema parece estar no roteador ou no provedor. Reinicie o roteador; se continuar, fale com o provedor.")),
                     adTestarDeNovo, adNenhuma);
    if (Falhou(AResultados, etNomes))
        return {ueAviso, Traduzir(QStringLiteral("A internet funciona, mas os sites não abrem pelo nome")),
                Traduzir(QStringLiteral(
                    "O servidor DNS não está respondendo. Trocar de servidor DNS costuma resolver na hora.")),
                adTrocarDns, AAdaptador && AAdaptador->DnsManual ? adDnsAutomatico : adCloudflare};
    return {ueOk, Traduzir(QStringLiteral("Tudo funcionando")),
            Traduzir(QStringLiteral("Se um site específico não abre, o problema provavelmente é no próprio site.")),
            adNenhuma, adNenhuma};
}

QString LegendaAcaoDiagnostico(int ABotao, int ACodigo)
{
    // Each code has a caption only on the button where VereditoDiagnostico places it: adTrocarDns
    // and adTestarDeNovo on the first, the DNS alternatives on the second. adRevisar and
    // adAutomatico appear on either side, so both are captioned everywhere; an empty text means no
    // caption.
    const bool primeiro = ABotao == 1;
    switch (ACodigo)
    {
    case adRevisar:
        return Traduzir(QStringLiteral("Revisar configuração"));
    case adAutomatico:
        return Traduzir(QStringLiteral("Voltar para IP automático"));
    case adTrocarDns:
        return primeiro ? Traduzir(QStringLiteral("Trocar DNS")) : QString();
    case adDnsAutomatico:
        return primeiro ? QString() : Traduzir(QStringLiteral("Usar DNS automático"));
    case adCloudflare:
        return primeiro ? QString() : Traduzir(QStringLiteral("Usar Cloudflare (1.1.1.1)"));
    case adTestarDeNovo:
        return primeiro ? Traduzir(QStringLiteral("Testar de novo")) : QString();
    default:
        return {};
    }
}

std::optional<TAplicacaoDiagnostico> AplicacaoDaAcao(int ACodigo, const TAdaptador& AAdaptador,
                                                     bool ACatalogoTemCloudflare)
{
    switch (ACodigo)
    {
    case adAutomatico:
        return TAplicacaoDiagnostico{TConfigIP::Automatica(), false};
    case adDnsAutomatico:
        // The DNS page's router row: the router's DNS, asked for the way the address allows.
        return TAplicacaoDiagnostico{ConfigDnsDaLinha(AAdaptador, TLinhaDns{}), true};
    case adCloudflare:
    {
        if (!ACatalogoTemCloudflare)
            return std::nullopt;
        // Starts from the adapter's current configuration, so only the DNS fields change and the
        // address stays as it is.
        TConfigIP config = AAdaptador.Config();
        config.DnsAutomatico = false;
        config.Dns1 = QStringLiteral("1.1.1.1");
        config.Dns2 = QStringLiteral("1.0.0.1");
        return TAplicacaoDiagnostico{config, true};
    }
    default:
        return std::nullopt;
    }
}

QString LinhasDaPara(const TResultadoVelocidade& AResultado)
{
    QStringList linhas;
    // The download picks one of three lines: 30 Mbps gives the 4K line, 10 the HD line, 4 the
    // warning. Latency and upload each add one more, so the text always has three lines.
    if (AResultado.DownloadMbps >= 25)
        linhas << Linha(true, Traduzir(QStringLiteral("Vídeos em 4K e chamadas de vídeo")));
    else if (AResultado.DownloadMbps >= 5)
        linhas << Linha(true, Traduzir(QStringLiteral("Vídeos em HD e chamadas de vídeo")));
    else
        linhas << Linha(false, Traduzir(QStringLiteral("Vídeos podem travar")));
    if (AResultado.LatenciaMs < 50)
        linhas << Linha(true, Traduzir(QStringLiteral("Jogos online (latência baixa)")));
    else
        linhas << Linha(false, Traduzir(QStringLiteral("Jogos online podem ter atraso")));
    if (AResultado.UploadMbps >= 3)
        linhas << Linha(true, Traduzir(QStringLiteral("Enviar arquivos e transmitir vídeo")));
    else
        linhas << Linha(false, Traduzir(QStringLiteral("Envio de arquivos lento")));
    return linhas.join(QLatin1Char('\n'));
}

QString FormatarTaxa(double AMbps)
{
    // The user's locale sets the decimal mark; without group separators 1234.5 reads 1234,5 in a
    // comma locale rather than 1.234,5.
    QLocale local;
    local.setNumberOptions(QLocale::OmitGroupSeparator);
    return local.toString(AMbps, 'f', 1);
}

QString LinhaMediaVelocidade(const TResumoVelocidade& AResumo)
{
    // A count of zero or less gives an empty line, so no average over nothing is shown.
    if (AResumo.Quantidade <= 0)
        return {};
    // Latency is rounded with nearbyint, so under the default rounding mode 12.5 ms shows as 12
    // and 12.6 as 13; rates keep one decimal.
    return Preencher(Traduzir(QStringLiteral("Média de %d teste(s): %s de download · %s de upload · %d ms")),
                     {QString::number(AResumo.Quantidade), FormatarTaxa(AResumo.MediaDownload) + QStringLiteral(" Mbps"),
                      FormatarTaxa(AResumo.MediaUpload) + QStringLiteral(" Mbps"),
                      QString::number(static_cast<long long>(std::nearbyint(AResumo.MediaLatencia)))});
}

std::vector<std::pair<QString, QString>> DetalhesDaPlaca(const TAdaptador& AAdaptador,
                                                         const TEstatisticasPlaca& AContadores)
{
    std::vector<std::pair<QString, QString>> linhas{
        {Traduzir(QStringLiteral("Nome")), AAdaptador.Nome},
        {Traduzir(QStringLiteral("Modelo")), AAdaptador.Descricao},
        {Traduzir(QStringLiteral("Status")), AAdaptador.Conectado ? Traduzir(QStringLiteral("Conectado"))
                                                                  : Traduzir(QStringLiteral("Desconectado"))},
        {Traduzir(QStringLiteral("Velocidade do link")), FormatarVelocidade(AAdaptador.VelocidadeBps)},
        {Traduzir(QStringLiteral("Endereço MAC")), AAdaptador.MAC},
        {Traduzir(QStringLiteral("Endereço IP")), AAdaptador.IPs.join(QStringLiteral(", "))},
        {Traduzir(QStringLiteral("Máscara")), AAdaptador.Mascara()},
        {Traduzir(QStringLiteral("Roteador (gateway)")), AAdaptador.Gateway},
        {Traduzir(QStringLiteral("DNS")), AAdaptador.DnsTexto()},
        {Traduzir(QStringLiteral("Servidor DHCP")), AAdaptador.DhcpHabilitado
                                                        ? AAdaptador.ServidorDhcp
                                                        : Traduzir(QStringLiteral("desativado (IP fixo)"))},
        {Traduzir(QStringLiteral("IPv6")), AAdaptador.IPv6},
        {QStringLiteral("MTU"), QString::number(AAdaptador.Mtu)},
    };
    // Traffic counters are added only when they could be read; otherwise the list ends at MTU.
    if (AContadores.Valido)
    {
        linhas.emplace_back(Traduzir(QStringLiteral("Recebidos")), FormatarBytes(AContadores.BytesRecebidos));
        linhas.emplace_back(Traduzir(QStringLiteral("Enviados")), FormatarBytes(AContadores.BytesEnviados));
        linhas.emplace_back(Traduzir(QStringLiteral("Erros")), QString::number(AContadores.Erros));
    }
    // Every empty value becomes a dash, so a missing gateway or DHCP server still shows a row.
    for (auto& linha : linhas)
        linha.second = OuTraco(linha.second);
    return linhas;
}
