/*
 * Drives the IP configuration form's validation, verdict, summary and formatting helpers through
 * gtest cases, many of them table-driven rows whose name is streamed on failure so the broken row
 * shows in the output. The address and router judges take the field text, the mask and the state
 * of the previous verdict, and return either a new verdict or std::nullopt, which the rows use to
 * mean the earlier verdict stands. Other tests build a TSituacaoAplicar step by step or feed
 * network answers and request counters. Most checks compare exact user-facing Portuguese strings,
 * so a wording change in the app has to be repeated here. One test changes the process-wide
 * default QLocale and restores it before it returns.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include <QLocale>

#include "app/uValidacaoConfig.h"
#include "uImpressaoQt.h"

// The rules of the configure-IP form: local verdicts, network verdicts and their freshness,
// the reasons that block applying, the form read into a configuration and the summary.

namespace
{

const QString Mascara24 = QStringLiteral("255.255.255.0");
const QString Mascara16 = QStringLiteral("255.255.0.0");

struct TCasoEndereco
{
    const char* Nome;
    QString IP;
    QString Mascara;
    // State left by the previous check of the field, which decides whether a valid address is
    // checked again or keeps its verdict.
    TEstadoValidacao Antes;
    // Empty means JulgarEndereco must leave the earlier verdict in place rather than replace it.
    std::optional<TVeredito> Esperado;
};

// Builds an expected verdict from a UTF-8 literal so the accented messages compare equal to the
// app's QString; ARearmar stays false except in rows that restart a check after an earlier error
// or warning.
TVeredito V(TEstadoValidacao AEstado, const char* ATexto, bool ARearmar = false)
{
    return {AEstado, QString::fromUtf8(ATexto), ARearmar};
}

TEST(ValidacaoConfig, EnderecoJulgadoSemRede)
{
    const char* reservado = "Este endereço é reservado da rede (o primeiro ou o último). Escolha outro.";
    const char* verificando = "Verificando se o IP está livre…";
    // Rejections come before the freshness rules: a reserved or malformed address gives evErro
    // even over an evOk left from before, while a valid address keeps evOk, evAviso or
    // evVerificando and only restarts after evErro.
    const std::vector<TCasoEndereco> casos{
        {"vazio", {}, Mascara24, evVazio, V(evErro, "Informe o endereço IP.")},
        {"mal formado", QStringLiteral("192.168.0"), Mascara24, evVazio,
         V(evErro, "Endereço inválido. Use o formato 192.168.0.10.")},
        {"octeto grande", QStringLiteral("192.168.0.256"), Mascara24, evOk,
         V(evErro, "Endereço inválido. Use o formato 192.168.0.10.")},
        {"endereço da rede /24", QStringLiteral("192.168.1.0"), Mascara24, evVazio, V(evErro, reservado)},
        {"difusão /24", QStringLiteral("192.168.1.255"), Mascara24, evVazio, V(evErro, reservado)},
        {"difusão /24 com veredito antigo", QStringLiteral("192.168.1.255"), Mascara24, evOk, V(evErro, reservado)},
        {".255 numa /16 é um aparelho", QStringLiteral("192.168.1.255"), Mascara16, evVazio, V(evVerificando, verificando)},
        {"difusão /16", QStringLiteral("192.168.255.255"), Mascara16, evVazio, V(evErro, reservado)},
        {"novo: a verificar", QStringLiteral("192.168.0.10"), Mascara24, evVazio, V(evVerificando, verificando)},
        {"depois de um erro: verificar de novo", QStringLiteral("192.168.0.10"), Mascara24, evErro,
         V(evVerificando, verificando, true)},
        {"veredito bom sobrevive", QStringLiteral("192.168.0.10"), Mascara24, evOk, std::nullopt},
        {"aviso sobrevive", QStringLiteral("192.168.0.10"), Mascara24, evAviso, std::nullopt},
        {"verificação em curso continua", QStringLiteral("192.168.0.10"), Mascara24, evVerificando, std::nullopt},
    };
    for (const TCasoEndereco& caso : casos)
        EXPECT_EQ(JulgarEndereco(caso.IP, caso.Mascara, caso.Antes), caso.Esperado) << caso.Nome;
}

struct TCasoRoteador
{
    const char* Nome;
    QString Gateway;
    QString IP;
    QString Mascara;
    TEstadoValidacao Antes;
    // Empty means JulgarRoteador keeps the earlier verdict.
    std::optional<TVeredito> Esperado;
};

TEST(ValidacaoConfig, RoteadorJulgadoSemRede)
{
    const QString ip = QStringLiteral("192.168.0.10");
    const QString gw = QStringLiteral("192.168.0.1");
    const char* testando = "Testando o roteador…";
    // The gateway is checked against the IP's network only when the IP parses, so with "abc" as IP
    // the router still goes to the network test. An empty gateway yields only a warning. Equality
    // with the IP is an error even over an old evOk. Both evAviso and evErro restart the test with
    // the rearm flag set.
    const std::vector<TCasoRoteador> casos{
        {"vazio avisa e não bloqueia", {}, ip, Mascara24, evVazio,
         V(evAviso, "Sem roteador, o computador não acessa a internet.")},
        {"mal formado", QStringLiteral("192.168.0."), ip, Mascara24, evOk, V(evErro, "Endereço inválido.")},
        {"fora da rede do IP", QStringLiteral("10.0.0.1"), ip, Mascara24, evVazio,
         V(evErro, "Fora da rede do IP. Confira o IP ou a máscara.")},
        {"dentro da /16", QStringLiteral("192.168.5.1"), ip, Mascara16, evVazio, V(evVerificando, testando)},
        {"IP inválido: só o roteador é julgado", gw, QStringLiteral("abc"), Mascara24, evVazio,
         V(evVerificando, testando)},
        {"igual ao IP", ip, ip, Mascara24, evVazio, V(evErro, "O IP não pode ser igual ao do roteador.")},
        {"igual ao IP com veredito antigo", ip, ip, Mascara24, evOk,
         V(evErro, "O IP não pode ser igual ao do roteador.")},
        {"novo: a testar", gw, ip, Mascara24, evVazio, V(evVerificando, testando)},
        {"depois de um aviso: testar de novo", gw, ip, Mascara24, evAviso, V(evVerificando, testando, true)},
        {"depois de um erro: testar de novo", gw, ip, Mascara24, evErro, V(evVerificando, testando, true)},
        {"resposta boa sobrevive", gw, ip, Mascara24, evOk, std::nullopt},
        {"teste em curso continua", gw, ip, Mascara24, evVerificando, std::nullopt},
    };
    for (const TCasoRoteador& caso : casos)
        EXPECT_EQ(JulgarRoteador(caso.Gateway, caso.IP, caso.Mascara, caso.Antes), caso.Esperado) << caso.Nome;
}

TEST(ValidacaoConfig, DnsPersonalizado)
{
    const QString primario = QStringLiteral("Informe um DNS primário válido.");
    const QString secundario = QStringLiteral("O DNS secundário é inválido.");
    // An empty QString means the pair is accepted. The primary is required and checked first, so a
    // bad primary hides a bad secondary, while an empty secondary passes.
    EXPECT_EQ(JulgarDnsPersonalizado({}, {}), primario);
    EXPECT_EQ(JulgarDnsPersonalizado(QStringLiteral("9.9.9"), QStringLiteral("x")), primario);
    EXPECT_EQ(JulgarDnsPersonalizado(QStringLiteral("9.9.9.9"), QStringLiteral("149.112")), secundario);
    EXPECT_EQ(JulgarDnsPersonalizado(QStringLiteral("9.9.9.9"), {}), QString());
    EXPECT_EQ(JulgarDnsPersonalizado(QStringLiteral("9.9.9.9"), QStringLiteral("149.112.112.112")), QString());
}

TEST(ValidacaoConfig, MarcasDosEstados)
{
    // Only settled states get a mark, each followed by two spaces before the message;
    // evVerificando and evVazio give an empty prefix.
    EXPECT_EQ(MarcaDoEstado(evOk), QStringLiteral("\u2713  "));
    EXPECT_EQ(MarcaDoEstado(evAviso), QStringLiteral("!  "));
    EXPECT_EQ(MarcaDoEstado(evErro), QStringLiteral("\u2715  "));
    EXPECT_EQ(MarcaDoEstado(evVerificando), QString());
    EXPECT_EQ(MarcaDoEstado(evVazio), QString());
}

TEST(ValidacaoConfig, VereditosDaRede)
{
    const QString ip = QStringLiteral("192.168.0.50");
    const QString atual = QStringLiteral("192.168.0.20");
    const QString proprio = QStringLiteral("A4:BB:6D:21:7F:30");
    const QString livre = QStringLiteral("Livre: nenhum aparelho da rede usa este IP.");

    // Arguments are the candidate, the address the adapter already has, whether any device
    // answered, the answering MAC and this adapter's own MAC. A reply carrying the adapter's own
    // MAC, compared without regard to case, still reads as free. A foreign MAC is shown
    // upper-cased in the error.
    EXPECT_EQ(VereditoEndereco(ip, atual, false, {}, proprio), (TVeredito{evOk, livre, false}));
    EXPECT_EQ(VereditoEndereco(ip, atual, true, proprio.toLower(), proprio), (TVeredito{evOk, livre, false}))
        << "the answer carried this adapter's own hardware address";
    EXPECT_EQ(VereditoEndereco(ip, atual, true, QStringLiteral("3c:84:6a:12:9e:01"), proprio),
              (TVeredito{evErro,
                         QStringLiteral("Em uso por outro aparelho (MAC 3C:84:6A:12:9E:01). Escolha outro ou clique "
                                        "em Sugerir IP livre."),
                         false}));
    EXPECT_EQ(VereditoEndereco(atual, atual, false, {}, proprio),
              (TVeredito{evOk, QStringLiteral("É o IP que este computador já usa."), false}));

    EXPECT_EQ(VereditoRoteador(true).Estado, evOk);
    EXPECT_EQ(VereditoRoteador(true).Texto, QStringLiteral("Respondeu e está na mesma rede do IP."));
    EXPECT_EQ(VereditoRoteador(false).Estado, evAviso);
    EXPECT_EQ(VereditoRoteador(false).Texto, QStringLiteral("Não respondeu agora. Confira se é o endereço do roteador."));
}

TEST(ValidacaoConfig, ResultadoSoValeParaOPedidoMaisRecenteEOMesmoTexto)
{
    const QString ip = QStringLiteral("192.168.0.50");
    // The first two numbers must match for the answer to count, so request 2 against latest 3 is
    // stale. The texts are compared after trimming, so surrounding spaces do not discard an
    // answer, but any other edit does.
    EXPECT_TRUE(ResultadoAtual(3, 3, ip, ip));
    EXPECT_TRUE(ResultadoAtual(3, 3, QStringLiteral("  192.168.0.50 "), ip));
    EXPECT_FALSE(ResultadoAtual(2, 3, ip, ip)) << "an older request";
    EXPECT_FALSE(ResultadoAtual(3, 3, QStringLiteral("192.168.0.5"), ip)) << "the field changed since";
}

TEST(ValidacaoConfig, MotivosQueBloqueiamNaOrdem)
{
    // Every blocking reason is present at the start, so each assignment below exposes exactly the
    // next one in MotivoBloqueio's order.
    TSituacaoAplicar s;
    s.TemAdaptador = false;
    s.Manual = true;
    s.EstadoIP = evErro;
    s.EstadoGateway = evErro;
    s.ErroDns = QStringLiteral("Informe um DNS primário válido.");
    s.SalvarPerfil = true;
    s.NomePerfil = QStringLiteral("   ");

    // Each step removes the first reason and uncovers the next one.
    EXPECT_EQ(MotivoBloqueio(s), QStringLiteral("Selecione a placa de rede desejada!"));
    s.TemAdaptador = true;
    EXPECT_EQ(MotivoBloqueio(s), QStringLiteral("Corrija o endereço IP antes de aplicar."));
    // evVerificando on the IP no longer blocks; only evErro does here.
    s.EstadoIP = evVerificando;
    EXPECT_EQ(MotivoBloqueio(s), QStringLiteral("Corrija o roteador (gateway) antes de aplicar."));
    // A gateway warning, such as no router given, does not block applying.
    s.EstadoGateway = evAviso;
    EXPECT_EQ(MotivoBloqueio(s), QStringLiteral("Informe um DNS primário válido."));
    s.ErroDns.clear();
    EXPECT_EQ(MotivoBloqueio(s), QStringLiteral("Dê um nome ao perfil ou desmarque \"Salvar também como perfil\"."));
    // The name that will be stored follows the profile rules before anything is applied.
    s.NomePerfil = QString(51, QLatin1Char('x'));
    // 51 characters is one over the limit named in the message.
    EXPECT_EQ(MotivoBloqueio(s), QStringLiteral("O nome do perfil pode ter no máximo 50 caracteres."));
    // Surrounding spaces are trimmed before the profile checks, so " Casa " passes like "Casa".
    s.NomePerfil = QStringLiteral(" Casa ");
    EXPECT_EQ(MotivoBloqueio(s), QString());
    s.NomePerfil = QStringLiteral("Casa");
    EXPECT_EQ(MotivoBloqueio(s), QString());

    // Address errors do not matter in automatic mode.
    s.Manual = false;
    s.EstadoIP = evErro;
    s.EstadoGateway = evErro;
    EXPECT_EQ(MotivoBloqueio(s), QString());
}

TEST(ValidacaoConfig, AplicarPrecisaDeMudancaOuDePerfilComNome)
{
    // The default TConfigIP stands for the current settings; outra differs only in its DNS, which
    // is already enough to count as a change.
    TConfigIP atual;
    TConfigIP outra;
    outra.DnsAutomatico = false;
    outra.Dns1 = QStringLiteral("9.9.9.9");
    TSituacaoAplicar s;
    s.TemAdaptador = true;

    EXPECT_FALSE(AplicarHabilitado(s, atual, atual)) << "nothing changes";
    EXPECT_TRUE(AplicarHabilitado(s, atual, outra));
    s.SalvarPerfil = true;
    EXPECT_FALSE(AplicarHabilitado(s, atual, outra)) << "ticked without a name blocks even a change";
    s.NomePerfil = QStringLiteral("Casa");
    EXPECT_TRUE(AplicarHabilitado(s, atual, atual)) << "the unchanged configuration saved as a profile";
    s.TemAdaptador = false;
    EXPECT_FALSE(AplicarHabilitado(s, atual, outra));
}

TEST(ValidacaoConfig, FormularioLidoComoConfiguracao)
{
    // With Manual left at its default, the typed address fields are dropped, and under the default
    // DNS choice Dns1 is dropped too.
    TFormularioIP f;
    f.IP = QStringLiteral("192.168.0.50");
    f.Mascara = Mascara24;
    f.Gateway = QStringLiteral("192.168.0.1");
    f.Dns1 = QStringLiteral("1.1.1.1");

    TConfigIP c = ConfigDoFormulario(f);
    EXPECT_EQ(c.Modo, miAutomatico);
    EXPECT_TRUE(c.IP.isEmpty() && c.Mascara.isEmpty() && c.Gateway.isEmpty()) << "automatic: no address fields";
    EXPECT_TRUE(c.DnsAutomatico);
    EXPECT_TRUE(c.Dns1.isEmpty());

    // In manual mode the IP and gateway are trimmed, spaces and tab alike. Under the default DNS
    // choice the gateway becomes the only DNS server; once the gateway is cleared, DNS falls back
    // to automatic.
    f.Manual = true;
    f.IP = QStringLiteral(" 192.168.0.50 ");
    f.Gateway = QStringLiteral("192.168.0.1\t");
    c = ConfigDoFormulario(f);
    EXPECT_EQ(c.Modo, miManual);
    EXPECT_EQ(c.IP, QStringLiteral("192.168.0.50"));
    EXPECT_EQ(c.Mascara, Mascara24);
    EXPECT_EQ(c.Gateway, QStringLiteral("192.168.0.1"));
    EXPECT_FALSE(c.DnsAutomatico) << "a fixed address gets no DNS from the router: the router is the DNS";
    EXPECT_EQ(c.Dns1, QStringLiteral("192.168.0.1"));
    EXPECT_TRUE(c.Dns2.isEmpty());

    f.Gateway.clear();
    c = ConfigDoFormulario(f);
    EXPECT_TRUE(c.DnsAutomatico) << "without a router there is nothing to use instead";

    // edCatalogo takes Dns1 and Dns2 as given and turns off automatic DNS.
    f.Dns = edCatalogo;
    f.Dns1 = QStringLiteral("9.9.9.9");
    f.Dns2 = QStringLiteral("149.112.112.112");
    c = ConfigDoFormulario(f);
    EXPECT_FALSE(c.DnsAutomatico);
    EXPECT_EQ(c.Dns1, QStringLiteral("9.9.9.9"));
    EXPECT_EQ(c.Dns2, QStringLiteral("149.112.112.112"));

    f.Manual = false;
    // edPersonalizado holds even with automatic addressing; the values are trimmed, so a secondary
    // of only spaces ends up empty.
    f.Dns = edPersonalizado;
    f.Dns1 = QStringLiteral(" 1.1.1.1");
    f.Dns2 = QStringLiteral(" ");
    c = ConfigDoFormulario(f);
    EXPECT_EQ(c.Modo, miAutomatico);
    EXPECT_FALSE(c.DnsAutomatico);
    EXPECT_EQ(c.Dns1, QStringLiteral("1.1.1.1"));
    EXPECT_TRUE(c.Dns2.isEmpty());
}

TEST(ValidacaoConfig, ProvedorPeloPrimario)
{
    const TDnsList lista;
    EXPECT_EQ(lista.List().at(IndiceProvedor(lista, QStringLiteral("9.9.9.9"))).Name, QStringLiteral("QUAD9"));
    EXPECT_EQ(IndiceProvedor(lista, QStringLiteral("1.1.1.1")), 0);
    EXPECT_EQ(IndiceProvedor(lista, QStringLiteral("149.112.112.112")), -1) << "a secondary address is not enough";
    EXPECT_EQ(IndiceProvedor(lista, QStringLiteral("192.168.0.1")), -1);
    EXPECT_EQ(IndiceProvedor(lista, {}), -1);
}

TAdaptador Placa(bool ADhcp)
{
    TAdaptador placa;
    placa.Nome = QStringLiteral("Cabo");
    placa.DhcpHabilitado = ADhcp;
    placa.IPs = {QStringLiteral("192.168.0.20")};
    placa.Prefixo = 24;
    placa.Gateway = QStringLiteral("192.168.0.1");
    placa.Dns = {QStringLiteral("192.168.0.1")};
    return placa;
}

// Flattens rows into one string each, with "* " before rows flagged Mudou, so a test checks change
// flags and text in one comparison.
QStringList Celulas(const std::vector<TLinhaResumo>& ALinhas)
{
    QStringList celulas;
    for (const TLinhaResumo& linha : ALinhas)
        celulas << (linha.Mudou ? QStringLiteral("* ") : QString()) + TextoLinhaResumo(linha);
    return celulas;
}

TEST(ValidacaoConfig, ResumoDoQueVaiMudar)
{
    // MontarResumo's last two arguments are the current and the new DNS descriptions, passed as
    // ready text.
    const QString doRoteador = QStringLiteral("Do roteador");

    // Both automatic: one address row that reads "(igual)".
    EXPECT_EQ(Celulas(MontarResumo(Placa(true), TConfigIP{}, doRoteador, doRoteador)),
              (QStringList{QStringLiteral("Modo\nAutomático (igual)"),
                           QStringLiteral("Endereço IP\npelo roteador (igual)"),
                           QStringLiteral("DNS\nDo roteador (igual)")}));

    // Automatic to fixed, gateway unchanged, router as DNS.
    TConfigIP fixo;
    // With a manual target the mask and gateway rows appear even when equal, shown with "(igual)"
    // and no star.
    fixo.Modo = miManual;
    fixo.IP = QStringLiteral("192.168.0.50");
    fixo.Mascara = Mascara24;
    fixo.Gateway = QStringLiteral("192.168.0.1");
    EXPECT_EQ(Celulas(MontarResumo(Placa(true), fixo, doRoteador, QStringLiteral("Roteador"))),
              (QStringList{QStringLiteral("* Modo\nAutomático  →  Manual"),
                           QStringLiteral("* Endereço IP\n192.168.0.20  →  192.168.0.50"),
                           QStringLiteral("Máscara\n255.255.255.0 (igual)"),
                           QStringLiteral("Roteador\n192.168.0.1 (igual)"),
                           QStringLiteral("* DNS\nDo roteador  →  Roteador")}));

    // Fixed to automatic: every address value comes from the router.
    EXPECT_EQ(Celulas(MontarResumo(Placa(false), TConfigIP{}, QStringLiteral("Roteador"), doRoteador)),
              (QStringList{QStringLiteral("* Modo\nManual  →  Automático"),
                           QStringLiteral("* Endereço IP\n192.168.0.20  →  pelo roteador"),
                           QStringLiteral("* Máscara\n255.255.255.0  →  pelo roteador"),
                           QStringLiteral("* Roteador\n192.168.0.1  →  pelo roteador"),
                           QStringLiteral("* DNS\nRoteador  →  Do roteador")}));

    // Empty values read as a dash; letter case alone is no change.
    TAdaptador semRoteador = Placa(false);
    // With a manual target the rows run mode, IP, mask, gateway, DNS, which is why index 3 is the
    // gateway row and index 4 the DNS row.
    semRoteador.Gateway.clear();
    TConfigIP semGateway = fixo;
    semGateway.Gateway.clear();
    const std::vector<TLinhaResumo> linhas =
        MontarResumo(semRoteador, semGateway, QStringLiteral("cloudflare"), QStringLiteral("CloudFlare"));
    EXPECT_EQ(TextoLinhaResumo(linhas.at(3)), QStringLiteral("Roteador\n— (igual)"));
    EXPECT_FALSE(linhas.at(4).Mudou);
}

TEST(ValidacaoConfig, PrefixosDaListaEDicaDaMascara)
{
    // An item index maps to a prefix: item 0 is /8 and item 22 is /30, so item i is /(8+i), and -1
    // (no selection) falls back to /24. ItemDoPrefixo inverts this and sends prefixes outside
    // 8..30 to item 16, which is /24 again.
    EXPECT_EQ(PrefixoDoItem(-1), 24);
    EXPECT_EQ(PrefixoDoItem(0), 8);
    EXPECT_EQ(PrefixoDoItem(22), 30);
    for (const int fora : {0, 7, 31, 32, -5})
        EXPECT_EQ(ItemDoPrefixo(fora), 16) << fora;
    EXPECT_EQ(ItemDoPrefixo(8), 0);
    EXPECT_EQ(ItemDoPrefixo(30), 22);

    // The default locale is process-wide, so it is saved here and restored at the end to keep
    // later tests' number formatting unchanged.
    const QLocale antes;
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    // The count is 2^(32−p) minus the network and broadcast addresses: /24 gives 256−2 = 254 and
    // /30 gives 4−2 = 2, grouped with the default locale's separator.
    EXPECT_EQ(DicaMascara(24), QStringLiteral("Pelo /24: até 254 aparelhos."));
    EXPECT_EQ(DicaMascara(16), QStringLiteral("Pelo /16: até 65.534 aparelhos."));
    EXPECT_EQ(DicaMascara(8), QStringLiteral("Pelo /8: até 16.777.214 aparelhos."));
    EXPECT_EQ(DicaMascara(30), QStringLiteral("Pelo /30: até 2 aparelhos."));
    QLocale::setDefault(QLocale::c());
    // Even under the C locale, which does not group digits by default, the hint shows 65,534
    // grouped.
    EXPECT_EQ(DicaMascara(16), QStringLiteral("Pelo /16: até 65,534 aparelhos.")) << "grouped also where C omits it";
    QLocale::setDefault(antes);
}

TEST(ValidacaoConfig, TempoDeRespostaDoDns)
{
    const struct
    {
        // std::nullopt means not yet measured and −1 means no reply; otherwise the milliseconds
        // pick the band, with rows at 29/30 and 99/100 pinning the edges of fast, medium and slow.
        std::optional<int> Tempo;
        TNivelResposta Nivel;
        QString Texto;
    } casos[] = {
        {std::nullopt, nrMedindo, QStringLiteral("Resposta:  medindo…")},
        {-1, nrSemResposta, QStringLiteral("Resposta:  não respondeu nesta rede")},
        {0, nrRapida, QStringLiteral("Resposta:  0 ms")},
        {29, nrRapida, QStringLiteral("Resposta:  29 ms")},
        {30, nrMedia, QStringLiteral("Resposta:  30 ms")},
        {99, nrMedia, QStringLiteral("Resposta:  99 ms")},
        {100, nrLenta, QStringLiteral("Resposta:  100 ms")},
    };
    for (const auto& caso : casos)
    {
        // value_or(-99) only labels a failing row, giving the nullopt row a printable value
        // distinct from −1.
        EXPECT_EQ(NivelResposta(caso.Tempo), caso.Nivel) << caso.Tempo.value_or(-99);
        EXPECT_EQ(TextoResposta(caso.Tempo), caso.Texto);
    }
}

} // namespace
