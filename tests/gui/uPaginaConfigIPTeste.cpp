/*
 * Tests TPaginaConfigIP, the page that edits an adapter's address, mask, router and DNS, with
 * every network probe sent to the scripted TRoteiroRede and the validation debounce replaced by
 * the hand-moved TEsperaManual. The fixture wires the fake probes' ObterMAC, EcoIPv4 and
 * ConsultarDns to the script and builds a context over a temporary config file and a fake main
 * window. Each test picks adapters with Placas, opens the page with Abrir, acts with Manual,
 * Digitar and EscolherDns, then moves the clock with Pausa. Concluir waits for the global thread
 * pool and then delivers posted events, which is how worker results reach the page. TRoteiroRede
 * records every request under one mutex and can hold a probe, so a test can order a late answer
 * against a newer edit.
 */
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QComboBox>
#include <QHash>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include "kit/uUIKit.h"
#include "pages/uPaginaConfigIP.h"
#include "uImpressaoQt.h"
#include "uJanelaFalsa.h"
#include "uSondasFalsas.h"

using ::testing::_;
using ::testing::Invoke;
using ::testing::NiceMock;

// The configure-IP page against scripted probe answers and a debounce driven by hand:
// nothing is sent and nothing sleeps.

namespace
{

// MacEste is the adapters' own address in upper case and MacOutro another device's in lower case;
// tests rely on the page comparing them without regard to case.
const QString MacEste = QStringLiteral("A4:BB:6D:21:7F:30");
const QString MacOutro = QStringLiteral("3c:84:6a:12:9e:01");

/// @brief The debounce as a clock the test moves: the action runs once the delay has
/// passed since the last restart.
class TEsperaManual final : public IEsperaValidacao
{
public:
    // The page hands over the action it wants run when the delay elapses; Avancar calls it.
    void DefinirAcao(std::function<void()> AAcao) override { FAcao = std::move(AAcao); }
    // Each keystroke restarts the delay from the current clock.
    void Reiniciar() override
    {
        FAtiva = true;
        FInicio = FAgora;
    }
    void Parar() override { FAtiva = false; }
    bool Ativa() const override { return FAtiva; }

    // The action fires at most once per restart, once AtrasoValidacao ms have passed since the
    // last Reiniciar. With delay D, Avancar(D - 1) between keystrokes never fires, while a final
    // Avancar(D) does.
    void Avancar(int AMs)
    {
        FAgora += AMs;
        if (FAtiva && FAgora - FInicio >= AtrasoValidacao)
        {
            // Cleared before the call, so the action may restart the debounce itself.
            FAtiva = false;
            FAcao();
        }
    }

private:
    std::function<void()> FAcao;
    bool FAtiva = false;
    int FAgora = 0;
    int FInicio = 0;
};

// One echo request as the page made it: target, timeout and TTL.
struct TEco
{
    QString IP;
    uint32_t TempoLimite;
    uint8_t Ttl;
};

/// @brief What the made-up network answers, and what was asked of it. Probes run on
/// workers; one probe can be held until the test lets it go.
class TRoteiroRede
{
public:
    void DefinirMac(const QString& AIP, const QString& AMac)
    {
        std::lock_guard trava(FTrava);
        // Addresses without an entry answer with an empty MAC, which the page treats as free.
        FMacs[AIP] = AMac;
    }
    /// The echo answers of AIP in order; the last one repeats.
    void DefinirEcos(const QString& AIP, std::vector<bool> ARespostas)
    {
        std::lock_guard trava(FTrava);
        // An empty list, or no entry at all, means every echo is answered.
        FEcos[AIP] = std::move(ARespostas);
    }
    /// -1: the server does not answer.
    void DefinirDns(const QString& AServidor, int ATempo)
    {
        std::lock_guard trava(FTrava);
        // Servers without an entry answer in 12 ms.
        FDns[AServidor] = ATempo;
    }

    /// The next probe of AChave ("arp 1.2.3.4", "dns 8.8.8.8") waits for Soltar.
    void Segurar(const QString& AChave)
    {
        std::lock_guard trava(FTrava);
        // Resets FSegurando, so only a probe arriving after this call can be held.
        FSegurar = AChave;
        FSegurando = false;
    }
    bool Segurando() const
    {
        std::lock_guard trava(FTrava);
        return FSegurando;
    }
    void Soltar()
    {
        std::lock_guard trava(FTrava);
        // Clearing the key releases the held probe; notify_all wakes it to recheck its predicate.
        FSegurar.clear();
        FCondicao.notify_all();
    }

    QStringList Arps() const
    {
        std::lock_guard trava(FTrava);
        return FArps;
    }
    std::vector<TEco> Ecos() const
    {
        std::lock_guard trava(FTrava);
        return FEcosFeitos;
    }
    int ConsultasDns(const QString& AServidor) const
    {
        std::lock_guard trava(FTrava);
        return FConsultasDns.value(AServidor);
    }

    QString ObterMAC(const QString& AIP)
    {
        std::unique_lock trava(FTrava);
        // Recorded before any hold, so a held request still counts; the MAC is read after the
        // release, so a MAC set while the probe waits is what it returns.
        FArps << AIP;
        Esperar(trava, QStringLiteral("arp ") + AIP);
        return FMacs.value(AIP);
    }
    TResultadoPing EcoIPv4(const QString& AIP, uint32_t ATempoLimite, uint8_t ATtl)
    {
        std::lock_guard trava(FTrava);
        FEcosFeitos.push_back({AIP, ATempoLimite, ATtl});
        // Answers are used from the front until one is left, which then repeats; e.g. {false,
        // true} gives a timeout, then answers from then on.
        std::vector<bool>& respostas = FEcos[AIP];
        bool respondeu = true;
        if (!respostas.empty())
        {
            respondeu = respostas.front();
            if (respostas.size() > 1)
                respostas.erase(respostas.begin());
        }
        // A failed echo comes back with 0 and StatusTempoEsgotado.
        return respondeu ? Eco(AIP, 2) : Eco(AIP, 0, StatusTempoEsgotado);
    }
    TResultadoTempo ConsultarDns(const QString& AServidor, const QString&, int)
    {
        std::unique_lock trava(FTrava);
        // Counted before any hold, like the ARP log.
        ++FConsultasDns[AServidor];
        Esperar(trava, QStringLiteral("dns ") + AServidor);
        const int tempo = FDns.value(AServidor, 12);
        // A negative time gives a default TResultadoTempo, the failed case.
        return tempo < 0 ? TResultadoTempo{} : TResultadoTempo{true, tempo};
    }

private:
    void Esperar(std::unique_lock<std::mutex>& ATrava, const QString& AChave)
    {
        // Only the first probe of the key is held; the ones after it pass.
        if (FSegurar != AChave || FSegurando)
            return;
        // Lets the test poll Segurando until the worker is parked; wait releases the mutex
        // meanwhile, so the test and other probes can still call in.
        FSegurando = true;
        FCondicao.wait(ATrava, [&] { return FSegurar != AChave; });
        FSegurando = false;
    }

    // Mutable so the const readers can lock it.
    mutable std::mutex FTrava;
    std::condition_variable FCondicao;
    QHash<QString, QString> FMacs;
    QHash<QString, std::vector<bool>> FEcos;
    QHash<QString, int> FDns;
    QString FSegurar;
    bool FSegurando = false;
    QStringList FArps;
    std::vector<TEco> FEcosFeitos;
    QHash<QString, int> FConsultasDns;
};

/// Cabo: an address from the router, 192.168.0.20/24, router and DNS 192.168.0.1.
TAdaptador Cabo()
{
    // Matches the fixture's healthy case: DHCP address, router and DNS on the same /24.
    TAdaptador placa;
    placa.Nome = QStringLiteral("Cabo");
    placa.Conectado = true;
    placa.DhcpHabilitado = true;
    placa.MAC = MacEste;
    placa.IPs = {QStringLiteral("192.168.0.20")};
    placa.Prefixo = 24;
    placa.Gateway = QStringLiteral("192.168.0.1");
    placa.Dns = {QStringLiteral("192.168.0.1")};
    return placa;
}

/// Escritório: a fixed address 10.1.2.30/24, router 10.1.2.1, fixed DNS 9.9.9.9 and 8.8.8.8.
TAdaptador Escritorio()
{
    TAdaptador placa;
    placa.Nome = QStringLiteral("Escritório");
    placa.Conectado = true;
    placa.MAC = MacEste;
    placa.IPs = {QStringLiteral("10.1.2.30")};
    placa.Prefixo = 24;
    placa.Gateway = QStringLiteral("10.1.2.1");
    placa.Dns = {QStringLiteral("9.9.9.9"), QStringLiteral("8.8.8.8")};
    // A fixed DNS pair, so the page opens with a provider choice rather than the router's DNS.
    placa.DnsManual = true;
    return placa;
}

class PaginaConfigIP : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FPasta.isValid());
        // Invoke forwards every call to FRede, which may run on a worker thread.
        ON_CALL(*FSondas, ObterMAC(_)).WillByDefault(Invoke(&FRede, &TRoteiroRede::ObterMAC));
        ON_CALL(*FSondas, EcoIPv4(_, _, _)).WillByDefault(Invoke(&FRede, &TRoteiroRede::EcoIPv4));
        ON_CALL(*FSondas, ConsultarDns(_, _, _)).WillByDefault(Invoke(&FRede, &TRoteiroRede::ConsultarDns));
        FContexto = NovoContexto();
        // The fake main window serves the context; without it the page hides btnSugerirIP.
        FContexto->DefinirJanela(FJanela);
        // 1000 px wide, enough for the mode options to sit side by side.
        FArea.resize(1000, 700);
        FArea.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&FArea));
    }

    void TearDown() override
    {
        // Releases any held probe first; otherwise waitForDone in Concluir would wait on that
        // worker forever.
        FRede.Soltar();
        // The page goes before the last results are delivered, so they reach no page.
        FPagina.reset();
        Concluir();
    }

    std::unique_ptr<TContexto> NovoContexto() const
    {
        return std::make_unique<TContexto>(FPasta.filePath(QStringLiteral("talvane.ini")));
    }

    void Placas(TListaAdaptadores ALista, const QString& ASelecionada = {})
    {
        FContexto->DefinirAdaptadores(std::move(ALista), ASelecionada);
    }

    /// The page on screen for the selected adapter; background work settled.
    void Abrir()
    {
        // A new clock per page; the page owns it and FEspera stays valid only while FPagina lives,
        // so calling Abrir again replaces both.
        auto espera = std::make_unique<TEsperaManual>();
        FEspera = espera.get();
        FPagina = std::make_unique<TPaginaConfigIP>(*FContexto, std::move(espera));
        FPagina->Montar(&FArea);
        FPagina->AoMostrar();
        Concluir();
    }

    /// Every probe started so far has finished and its result reached the page.
    static void Concluir()
    {
        // Workers first, then their queued results; the reverse order could leave a result posted
        // but not yet delivered.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents();
    }

    /// The debounce delay passes, then the probes it started finish.
    void Pausa()
    {
        FEspera->Avancar(AtrasoValidacao);
        Concluir();
    }

    template <typename T>
    T* Achar(const char* ANome) const
    {
        // Records a failure naming the missing control and still returns it.
        T* controle = FPagina->findChild<T*>(QLatin1String(ANome));
        EXPECT_NE(controle, nullptr) << ANome;
        return controle;
    }

    TUIEdit* Edit(const char* ANome) const { return Achar<TUIEdit>(ANome); }
    QString Linha(const char* ANome) const { return Achar<TUIRotulo>(ANome)->Texto(); }
    QComboBox* Lista(const char* ANome) const { return Achar<QComboBox>(ANome); }
    TUIBotao* Aplicar() const { return Achar<TUIBotao>("btnAplicar"); }
    // Visible relative to the page, whatever the window's own state.
    bool Visivel(const char* ANome) const { return Achar<QWidget>(ANome)->isVisibleTo(FPagina.get()); }

    void Manual() const { QTest::mouseClick(Achar<TUIOpcao>("opcManual"), Qt::LeftButton); }
    /// Replaces a field's text as the user would: select all, then type.
    void Digitar(const char* ANome, const QString& ATexto) const
    {
        TUIEdit* campo = Edit(ANome);
        campo->selectAll();
        // keyClicks with an empty text types nothing, so Delete clears the selection instead.
        if (ATexto.isEmpty())
            QTest::keyClick(campo, Qt::Key_Delete);
        else
            QTest::keyClicks(campo, ATexto);
    }
    void EscolherDns(const QString& ATexto) const
    {
        QComboBox* dns = Lista("cbbDns");
        // findText gives -1 for a name not in the list.
        dns->setCurrentIndex(dns->findText(ATexto));
    }
    // The first cell of each summary row, prefixed with "* " when the row is highlighted as
    // changed.
    QStringList Resumo() const
    {
        QStringList celulas;
        const TUITabela* tabela = Achar<TUITabela>("tabelaResumo");
        for (int i = 0; i < tabela->Count(); ++i)
            celulas << (tabela->Linha(i)->Destaque ? QStringLiteral("* ") : QString()) + tabela->Linha(i)->Celulas.at(0);
        return celulas;
    }

    // Declared first, so the fake probes are removed only after the page, context and script are
    // gone.
    TSondasInstaladas<NiceMock<TSondasFalsas>> FSondas;
    TRoteiroRede FRede;
    QTemporaryDir FPasta;
    TJanelaFalsa FJanela;
    std::unique_ptr<TContexto> FContexto;
    TUIPainel FArea;
    std::unique_ptr<TPaginaConfigIP> FPagina;
    TEsperaManual* FEspera = nullptr;
};

TEST_F(PaginaConfigIP, PlacaAutomaticaMostraNadaAPreencherENadaASalvar)
{
    Placas({Cabo()});
    Abrir();
    EXPECT_TRUE(Achar<TUIOpcao>("opcAuto")->Marcado());
    EXPECT_FALSE(Visivel("cardManual"));
    EXPECT_TRUE(Visivel("cardAuto"));
    // Index 0 is the DNS the router hands out.
    EXPECT_EQ(Lista("cbbDns")->currentIndex(), 0);
    EXPECT_EQ(Linha("lblDnsPrimario"), QStringLiteral("Usa o DNS que o roteador informar (192.168.0.1)"));
    // 12 ms is the script's default answer for the router's DNS.
    EXPECT_EQ(Linha("lblDnsResposta"), QStringLiteral("Resposta:  12 ms"));
    EXPECT_EQ(Resumo(), (QStringList{QStringLiteral("Modo\nAutomático (igual)"),
                                     QStringLiteral("Endereço IP\npelo roteador (igual)"),
                                     QStringLiteral("DNS\nDo roteador (igual)")}));
    // An automatic adapter with nothing changed leaves nothing to apply.
    EXPECT_FALSE(Aplicar()->isEnabled()) << "nothing would change";
    EXPECT_TRUE(FRede.Arps().isEmpty());
    EXPECT_TRUE(FRede.Ecos().empty()) << "automatic mode probes nothing";
}

TEST_F(PaginaConfigIP, PlacaFixaPreencheOFormularioEVerificaNaHora)
{
    Placas({Escritorio()});
    Abrir();
    EXPECT_TRUE(Achar<TUIOpcao>("opcManual")->Marcado());
    EXPECT_TRUE(Visivel("cardManual"));
    EXPECT_EQ(Edit("edtIP")->text(), QStringLiteral("10.1.2.30"));
    EXPECT_EQ(Edit("edtGateway")->text(), QStringLiteral("10.1.2.1"));
    EXPECT_EQ(Edit("edtMascara")->text(), QStringLiteral("255.255.255.0"));
    // 9.9.9.9 is a catalogue provider's primary; the custom fields keep the adapter's pair.
    EXPECT_EQ(Lista("cbbDns")->currentText(), QStringLiteral("QUAD9"));
    EXPECT_EQ(Linha("lblDnsPrimario"), QStringLiteral("Primário:  9.9.9.9"));
    EXPECT_EQ(Linha("lblDnsSecundario"), QStringLiteral("Secundário:  149.112.112.112"));
    EXPECT_EQ(Edit("edtDns1")->text(), QStringLiteral("9.9.9.9"));
    EXPECT_EQ(Edit("edtDns2")->text(), QStringLiteral("8.8.8.8"));

    // The checks ran at once, without the debounce: its own address is not asked for.
    EXPECT_TRUE(FRede.Arps().isEmpty());
    EXPECT_EQ(Linha("lblIPStatus"), QStringLiteral("✓  É o IP que este computador já usa."));
    EXPECT_EQ(Linha("lblGatewayStatus"), QStringLiteral("✓  Respondeu e está na mesma rede do IP."));
    // Only the router is pinged; the address check was already settled as the adapter's own.
    ASSERT_EQ(FRede.Ecos().size(), 1u) << "building and showing the page probe the router once";
    EXPECT_EQ(FRede.Ecos().front().IP, QStringLiteral("10.1.2.1"));
}

TEST_F(PaginaConfigIP, DnsFixoForaDoCatalogoViraPersonalizado)
{
    TAdaptador placa = Escritorio();
    placa.Dns = {QStringLiteral("10.1.2.53")};
    Placas({placa});
    Abrir();
    // A DNS outside the catalogue selects the custom entry and shows its fields.
    EXPECT_EQ(Lista("cbbDns")->currentText(), QStringLiteral("Personalizado…"));
    EXPECT_TRUE(Visivel("painelDnsCustom"));
    EXPECT_FALSE(Visivel("painelDnsDetalhes"));
    EXPECT_EQ(Edit("edtDns1")->text(), QStringLiteral("10.1.2.53"));
    EXPECT_FALSE(Visivel("lblDnsStatus"));
}

TEST_F(PaginaConfigIP, PrefixoForaDe8A30MostraO24)
{
    // Values just outside 8..30 on both sides, plus 0 and 32, all fall back to /24.
    for (const int prefixo : {0, 32, 31, 7})
    {
        TAdaptador placa = Escritorio();
        placa.Prefixo = prefixo;
        Placas({placa});
        Abrir();
        EXPECT_EQ(Lista("cbbPrefixo")->currentText(), QStringLiteral("/24")) << prefixo;
        EXPECT_EQ(Edit("edtMascara")->text(), QStringLiteral("255.255.255.0")) << prefixo;
    }
}

TEST_F(PaginaConfigIP, DigitarSoConsultaAredeDepoisDaPausa)
{
    Placas({Cabo()});
    Abrir();
    Manual();
    // Switching to manual with the adapter's own address must send no ARP.
    Concluir();
    EXPECT_TRUE(FRede.Arps().isEmpty()) << "the address shown is this computer's own";

    TUIEdit* ip = Edit("edtIP");
    ip->selectAll();
    // Each keystroke restarts the debounce and only AtrasoValidacao - 1 ms pass before the next,
    // so the delay never elapses while typing.
    for (const QChar letra : QStringLiteral("192.168.0.77"))
    {
        QTest::keyClicks(ip, QString(letra));
        FEspera->Avancar(AtrasoValidacao - 1);
        Concluir();
    }
    EXPECT_TRUE(FRede.Arps().isEmpty()) << "no ARP while typing";
    EXPECT_EQ(Linha("lblIPStatus"), QStringLiteral("Verificando se o IP está livre…"));

    // One pause, one ARP, for the final text only.
    Pausa();
    EXPECT_EQ(FRede.Arps(), QStringList{QStringLiteral("192.168.0.77")});
    EXPECT_EQ(Linha("lblIPStatus"), QStringLiteral("✓  Livre: nenhum aparelho da rede usa este IP."));
    EXPECT_FALSE(FEspera->Ativa());
}

TEST_F(PaginaConfigIP, EnderecoDeOutroAparelhoBloqueiaAplicar)
{
    FRede.DefinirMac(QStringLiteral("192.168.0.77"), MacOutro);
    // The adapter's own MAC in lower case, to show the comparison ignores case.
    FRede.DefinirMac(QStringLiteral("192.168.0.78"), MacEste.toLower());
    Placas({Cabo()});
    Abrir();
    Manual();
    Digitar("edtIP", QStringLiteral("192.168.0.77"));
    Pausa();
    // The other device's MAC is shown in upper case.
    EXPECT_EQ(Linha("lblIPStatus"), QStringLiteral("✕  Em uso por outro aparelho (MAC 3C:84:6A:12:9E:01). Escolha "
                                                   "outro ou clique em Sugerir IP livre."));
    EXPECT_FALSE(Aplicar()->isEnabled());
    EXPECT_EQ(Aplicar()->toolTip(), QStringLiteral("Corrija o endereço IP antes de aplicar."));

    // Edits of other fields leave the address blocked.
    Digitar("edtPerfil", QStringLiteral("Casa"));
    EXPECT_FALSE(Aplicar()->isEnabled());
    EXPECT_TRUE(Linha("lblIPStatus").startsWith(QStringLiteral("✕  Em uso")));

    // An answer with this adapter's own hardware address is no other device.
    Digitar("edtIP", QStringLiteral("192.168.0.78"));
    Pausa();
    EXPECT_EQ(Linha("lblIPStatus"), QStringLiteral("✓  Livre: nenhum aparelho da rede usa este IP."));
    EXPECT_TRUE(Aplicar()->isEnabled());
    EXPECT_TRUE(Aplicar()->toolTip().isEmpty());
}

TEST_F(PaginaConfigIP, EnderecosReservadosNaoVaoParaARede)
{
    Placas({Cabo()});
    Abrir();
    Manual();
    // In a /24, .0 and .255 are the network's first and last addresses.
    for (const QString& reservado : {QStringLiteral("192.168.1.0"), QStringLiteral("192.168.1.255")})
    {
        Digitar("edtIP", reservado);
        // A router in the same /24, so only the address is at fault.
        Digitar("edtGateway", QStringLiteral("192.168.1.1"));
        EXPECT_EQ(Linha("lblIPStatus"),
                  QStringLiteral("✕  Este endereço é reservado da rede (o primeiro ou o último). Escolha outro."));
        // Even after the delay no ARP goes out for a reserved address.
        Pausa();
    }
    EXPECT_TRUE(FRede.Arps().isEmpty());

    // The same .255 in a /16 is an ordinary address, probed on the network.
    Lista("cbbPrefixo")->setCurrentText(QStringLiteral("/16"));
    EXPECT_EQ(Linha("lblIPStatus"), QStringLiteral("Verificando se o IP está livre…"));
    Pausa();
    EXPECT_EQ(FRede.Arps(), QStringList{QStringLiteral("192.168.1.255")});
}

TEST_F(PaginaConfigIP, ResultadoDeUmPedidoAntigoEDescartado)
{
    const QString ip = QStringLiteral("192.168.0.77");
    Placas({Cabo()});
    Abrir();
    Manual();
    Digitar("edtIP", ip);

    // Request 1 is held on the network and will say "in use"...
    FRede.Segurar(QStringLiteral("arp ") + ip);
    // The delay elapses and request 1 blocks inside ObterMAC.
    FEspera->Avancar(AtrasoValidacao);
    // Waits until the worker is parked before changing the script.
    ASSERT_TRUE(QTest::qWaitFor([&] { return FRede.Segurando(); }));
    // Read after the release, so request 1 will report another device.
    FRede.DefinirMac(ip, MacOutro);

    // ...while a new network size starts request 2, which finds the address free.
    Lista("cbbPrefixo")->setCurrentText(QStringLiteral("/23"));
    // Request 2 is not held and finds no MAC, so it reports the address free.
    FRede.DefinirMac(ip, {});
    FEspera->Avancar(AtrasoValidacao);
    // Waits for request 2's verdict to reach the page.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Linha("lblIPStatus").startsWith(QStringLiteral("✓")); }));
    // Set again so that request 1, still waiting, reads another device's MAC when released.
    FRede.DefinirMac(ip, MacOutro);

    FRede.Soltar();
    Concluir();
    // Both requests reached the network, but only the newer verdict stands.
    EXPECT_EQ(FRede.Arps().size(), 2);
    EXPECT_EQ(Linha("lblIPStatus"), QStringLiteral("✓  Livre: nenhum aparelho da rede usa este IP."))
        << "the late answer of request 1 was shown";
    EXPECT_TRUE(Aplicar()->isEnabled());
}

TEST_F(PaginaConfigIP, ResultadoDeUmTextoQueMudouEDescartado)
{
    Placas({Cabo()});
    Abrir();
    Manual();
    Digitar("edtIP", QStringLiteral("192.168.0.77"));
    // The held request will report the address in use.
    FRede.DefinirMac(QStringLiteral("192.168.0.77"), MacOutro);
    FRede.Segurar(QStringLiteral("arp 192.168.0.77"));
    FEspera->Avancar(AtrasoValidacao);
    ASSERT_TRUE(QTest::qWaitFor([&] { return FRede.Segurando(); }));

    // The answer comes back for an address that is no longer in the field.
    Digitar("edtIP", QStringLiteral("192.168.0.79"));
    FRede.Soltar();
    Concluir();
    // The old answer is dropped, and the new text's check has not run yet because the clock was
    // not moved.
    EXPECT_EQ(Linha("lblIPStatus"), QStringLiteral("Verificando se o IP está livre…"));
    EXPECT_TRUE(Aplicar()->isEnabled()) << "a check still running does not block";
}

TEST_F(PaginaConfigIP, RoteadorForaDaRedeNaoRecebeEco)
{
    Placas({Cabo()});
    Abrir();
    Manual();
    Concluir();
    // Baseline, since opening the page already pinged the router.
    const size_t ecos = FRede.Ecos().size();
    Digitar("edtIP", QStringLiteral("192.168.0.10"));
    Digitar("edtGateway", QStringLiteral("10.0.0.1"));
    EXPECT_EQ(Linha("lblGatewayStatus"), QStringLiteral("✕  Fora da rede do IP. Confira o IP ou a máscara."));
    Pausa();
    // A router outside the network is never pinged.
    EXPECT_EQ(FRede.Ecos().size(), ecos);
    EXPECT_FALSE(Aplicar()->isEnabled());
    EXPECT_EQ(Aplicar()->toolTip(), QStringLiteral("Corrija o roteador (gateway) antes de aplicar."));

    Digitar("edtGateway", QStringLiteral("192.168.0.10"));
    EXPECT_EQ(Linha("lblGatewayStatus"), QStringLiteral("✕  O IP não pode ser igual ao do roteador."));
}

TEST_F(PaginaConfigIP, RoteadorQueSoRespondeNaSegundaTentativa)
{
    // The first echo times out; every echo after it answers.
    FRede.DefinirEcos(QStringLiteral("192.168.0.254"), {false, true});
    Placas({Cabo()});
    Abrir();
    Manual();
    Concluir();
    const size_t antes = FRede.Ecos().size();
    Digitar("edtGateway", QStringLiteral("192.168.0.254"));
    Pausa();
    EXPECT_EQ(Linha("lblGatewayStatus"), QStringLiteral("✓  Respondeu e está na mesma rede do IP."));
    const std::vector<TEco> ecos = FRede.Ecos();
    // Two echoes: the first with a 1000 ms timeout, the retry with 1500 ms and TTL 128.
    ASSERT_EQ(ecos.size(), antes + 2);
    EXPECT_EQ(ecos.at(antes).TempoLimite, 1000u);
    EXPECT_EQ(ecos.at(antes + 1).TempoLimite, 1500u);
    EXPECT_EQ(ecos.at(antes + 1).Ttl, 128);
}

TEST_F(PaginaConfigIP, RoteadorVazioAvisaSemBloquear)
{
    Placas({Cabo()});
    Abrir();
    Manual();
    Digitar("edtIP", QStringLiteral("192.168.0.50"));
    Digitar("edtGateway", {});
    Pausa();
    // An empty router gives a warning only; Apply stays enabled.
    EXPECT_EQ(Linha("lblGatewayStatus"), QStringLiteral("!  Sem roteador, o computador não acessa a internet."));
    EXPECT_TRUE(Aplicar()->isEnabled());
}

TEST_F(PaginaConfigIP, PrefixoNovoRefazSoOTesteDoRoteador)
{
    Placas({Cabo()});
    Abrir();
    Manual();
    Digitar("edtIP", QStringLiteral("192.168.0.50"));
    Pausa();
    ASSERT_EQ(Linha("lblIPStatus"), QStringLiteral("✓  Livre: nenhum aparelho da rede usa este IP."));
    const int arps = FRede.Arps().size();
    const size_t ecos = FRede.Ecos().size();

    // A new prefix changes the mask and re-tests the router but keeps the address verdict.
    Lista("cbbPrefixo")->setCurrentText(QStringLiteral("/16"));
    EXPECT_EQ(Edit("edtMascara")->text(), QStringLiteral("255.255.0.0"));
    // 2^16 - 2 = 65,534 usable addresses in a /16.
    EXPECT_EQ(Linha("lblMascaraDica"), QStringLiteral("Pelo /16: até 65,534 aparelhos."));
    EXPECT_EQ(Linha("lblIPStatus"), QStringLiteral("✓  Livre: nenhum aparelho da rede usa este IP."));
    EXPECT_EQ(Linha("lblGatewayStatus"), QStringLiteral("Testando o roteador…"));
    EXPECT_TRUE(FEspera->Ativa());
    Pausa();
    EXPECT_EQ(FRede.Arps().size(), arps) << "the address verdict stays";
    EXPECT_EQ(FRede.Ecos().size(), ecos + 1);
    EXPECT_EQ(Linha("lblGatewayStatus"), QStringLiteral("✓  Respondeu e está na mesma rede do IP."));
}

TEST_F(PaginaConfigIP, RoteadorCaladoEtestadoDeNovoDepoisDeOutraEdicao)
{
    // A single false repeats, so the router never answers.
    FRede.DefinirEcos(QStringLiteral("192.168.0.1"), {false});
    Placas({Cabo()});
    Abrir();
    Manual();
    Concluir();
    EXPECT_EQ(Linha("lblGatewayStatus"), QStringLiteral("!  Não respondeu agora. Confira se é o endereço do roteador."));
    const size_t ecos = FRede.Ecos().size();

    // Even an unrelated edit restarts the router test after a silent router.
    Digitar("edtPerfil", QStringLiteral("C"));
    EXPECT_EQ(Linha("lblGatewayStatus"), QStringLiteral("Testando o roteador…"));
    EXPECT_TRUE(FEspera->Ativa());
    // One millisecond short of the delay sends nothing; the last millisecond sends the echo and
    // its retry.
    FEspera->Avancar(AtrasoValidacao - 1);
    Concluir();
    EXPECT_EQ(FRede.Ecos().size(), ecos);
    FEspera->Avancar(1);
    Concluir();
    EXPECT_EQ(FRede.Ecos().size(), ecos + 2) << "one echo and its longer retry";
}

TEST_F(PaginaConfigIP, DnsPersonalizadoInvalidoBloqueiaTambemNoAutomatico)
{
    Placas({Cabo()});
    Abrir();
    // An empty custom DNS blocks Apply even with the address left automatic.
    EscolherDns(QStringLiteral("Personalizado…"));
    EXPECT_TRUE(Visivel("lblDnsStatus"));
    EXPECT_EQ(Linha("lblDnsStatus"), QStringLiteral("Informe um DNS primário válido."));
    EXPECT_FALSE(Aplicar()->isEnabled());
    EXPECT_EQ(Aplicar()->toolTip(), QStringLiteral("Informe um DNS primário válido."));

    Digitar("edtDns1", QStringLiteral("9.9.9.9"));
    // A partial secondary is rejected; an empty one is accepted.
    Digitar("edtDns2", QStringLiteral("149.112"));
    EXPECT_EQ(Linha("lblDnsStatus"), QStringLiteral("O DNS secundário é inválido."));
    Digitar("edtDns2", {});
    EXPECT_FALSE(Visivel("lblDnsStatus"));
    EXPECT_TRUE(Aplicar()->isEnabled());
}

TEST_F(PaginaConfigIP, FormularioIgualSoAplicaParaSalvarUmPerfilComNome)
{
    Placas({Cabo()});
    Abrir();
    EXPECT_FALSE(Aplicar()->isEnabled());
    // Ticking save-as-profile with an unchanged form still needs a profile name.
    QTest::mouseClick(Achar<TUICaixa>("chkPerfil"), Qt::LeftButton);
    EXPECT_FALSE(Aplicar()->isEnabled());
    EXPECT_EQ(Aplicar()->toolTip(),
              QStringLiteral("Dê um nome ao perfil ou desmarque \"Salvar também como perfil\"."));

    // The name is trimmed to Casa when applied.
    Digitar("edtPerfil", QStringLiteral("  Casa "));
    ASSERT_TRUE(Aplicar()->isEnabled());
    QTest::mouseClick(Aplicar(), Qt::LeftButton);
    ASSERT_EQ(FJanela.Aplicacoes.size(), 1u);
    // The configuration sent equals the adapter's, since only a profile is being saved.
    EXPECT_TRUE(FJanela.Aplicacoes.at(0).Config.Igual(Cabo().Config()));
    EXPECT_EQ(FJanela.Aplicacoes.at(0).NomePerfil, QStringLiteral("Casa"));
    EXPECT_FALSE(FJanela.Aplicacoes.at(0).ApenasDns);
}

TEST_F(PaginaConfigIP, AplicarEntregaAConfiguracaoDoFormulario)
{
    Placas({Cabo()});
    Abrir();
    Manual();
    // The address is sent trimmed, while the field keeps the spaces.
    Digitar("edtIP", QStringLiteral(" 192.168.0.50 "));
    Pausa();
    // A fixed address with the DNS "from the router" uses the router as its DNS server.
    EXPECT_EQ(Resumo(), (QStringList{QStringLiteral("* Modo\nAutomático  →  Manual"),
                                     QStringLiteral("* Endereço IP\n192.168.0.20  →  192.168.0.50"),
                                     QStringLiteral("Máscara\n255.255.255.0 (igual)"),
                                     QStringLiteral("Roteador\n192.168.0.1 (igual)"),
                                     QStringLiteral("* DNS\nDo roteador  →  Roteador")}));

    QTest::mouseClick(Aplicar(), Qt::LeftButton);
    ASSERT_EQ(FJanela.Aplicacoes.size(), 1u);
    const TConfigIP& config = FJanela.Aplicacoes.at(0).Config;
    EXPECT_EQ(config.Modo, miManual);
    EXPECT_EQ(config.IP, QStringLiteral("192.168.0.50"));
    EXPECT_EQ(config.Mascara, QStringLiteral("255.255.255.0"));
    EXPECT_EQ(config.Gateway, QStringLiteral("192.168.0.1"));
    EXPECT_FALSE(config.DnsAutomatico);
    EXPECT_EQ(config.Dns1, QStringLiteral("192.168.0.1"));
    EXPECT_TRUE(config.Dns2.isEmpty());
    EXPECT_TRUE(FJanela.Aplicacoes.at(0).NomePerfil.isEmpty()) << "the box is not ticked";
    EXPECT_FALSE(FJanela.Aplicacoes.at(0).ApenasDns);
    // Nothing was applied: the edits stay for another try.
    EXPECT_EQ(Edit("edtIP")->text(), QStringLiteral(" 192.168.0.50 "));

    // Applied: the main window has read the adapters again; the form follows the adapter.
    FJanela.Aplicou = true;
    FJanela.AoAplicar = [this] {
        TAdaptador fixo = Cabo();
        fixo.DhcpHabilitado = false;
        fixo.IPs = {QStringLiteral("192.168.0.50")};
        fixo.DnsManual = true;
        Placas({fixo});
    };
    EscolherDns(QStringLiteral("Google"));
    QTest::mouseClick(Aplicar(), Qt::LeftButton);
    ASSERT_EQ(FJanela.Aplicacoes.size(), 2u);
    EXPECT_EQ(FJanela.Aplicacoes.at(1).Config.Dns1, QStringLiteral("8.8.8.8"));
    EXPECT_EQ(FJanela.Aplicacoes.at(1).Config.Dns2, QStringLiteral("8.8.4.4"));
    // Lets the page pick up the re-read adapter before the form is checked.
    Concluir();
    EXPECT_EQ(Edit("edtIP")->text(), QStringLiteral("192.168.0.50"));
    EXPECT_EQ(Lista("cbbDns")->currentText(), QStringLiteral("Personalizado…")) << "the adapter's DNS now";
    EXPECT_FALSE(Aplicar()->isEnabled()) << "the form equals the adapter";
    EXPECT_EQ(Linha("lblIPStatus"), QStringLiteral("✓  É o IP que este computador já usa."));
}

TEST_F(PaginaConfigIP, OutraPlacaComFormularioEditadoMantemOQueFoiDigitado)
{
    Placas({Cabo(), Escritorio()}, QStringLiteral("Cabo"));
    Abrir();
    Manual();
    Digitar("edtIP", QStringLiteral("192.168.0.50"));
    // Changing adapters with an edited form keeps the edits, and the summary is redrawn against
    // the new adapter.
    FContexto->Selecionar(QStringLiteral("Escritório"));
    FPagina->AoMudarAdaptador();
    FPagina->AoMostrar();
    EXPECT_EQ(Edit("edtIP")->text(), QStringLiteral("192.168.0.50"));
    EXPECT_TRUE(Achar<TUIOpcao>("opcManual")->Marcado());
    EXPECT_EQ(Resumo().at(0), QStringLiteral("Modo\nManual (igual)")) << "compared with the new adapter";
    EXPECT_EQ(Resumo().at(1), QStringLiteral("* Endereço IP\n10.1.2.30  →  192.168.0.50"));
}

TEST_F(PaginaConfigIP, SemPlacaNadaPodeSerAplicadoNemVerificado)
{
    Abrir();
    EXPECT_EQ(Achar<TUIRotulo>("lblDescricao")->Texto(), QStringLiteral("Nenhuma placa de rede ativa foi encontrada."));
    EXPECT_TRUE(Achar<TUIOpcao>("opcAuto")->Marcado());
    EXPECT_EQ(Lista("cbbPrefixo")->currentText(), QStringLiteral("/24"));
    EXPECT_EQ(Achar<TUITabela>("tabelaResumo")->Count(), 0);
    EXPECT_FALSE(Aplicar()->isEnabled());
    EXPECT_EQ(Aplicar()->toolTip(), QStringLiteral("Selecione a placa de rede desejada!"));

    Manual();
    Digitar("edtIP", QStringLiteral("192.168.0.50"));
    Digitar("edtGateway", QStringLiteral("192.168.0.1"));
    // Without an adapter no probe is sent, even after the delay.
    Pausa();
    EXPECT_TRUE(FRede.Arps().isEmpty());
    EXPECT_TRUE(FRede.Ecos().empty());
    EXPECT_FALSE(Aplicar()->isEnabled());
}

TEST_F(PaginaConfigIP, SugerirIPLivreSoComOLocalizador)
{
    // First over a context that no main window serves.
    FContexto = NovoContexto();
    Placas({Cabo()});
    Abrir();
    EXPECT_FALSE(Visivel("btnSugerirIP")) << "without the finder the button would do nothing";

    // Once a window serves the context, the next AoMostrar shows the button.
    FContexto->DefinirJanela(FJanela);
    FPagina->AoMostrar();
    Manual();
    ASSERT_TRUE(Visivel("btnSugerirIP"));
    Digitar("edtGateway", {});

    TUIBotao* sugerir = Achar<TUIBotao>("btnSugerirIP");
    // The fake window's empty default suggestion is counted but changes no field.
    sugerir->Clicar();
    EXPECT_EQ(FJanela.Sugestoes, 1);
    EXPECT_EQ(Edit("edtIP")->text(), QStringLiteral("192.168.0.20")) << "an empty answer changes nothing";
    EXPECT_TRUE(Edit("edtGateway")->text().isEmpty());

    FJanela.Sugestao = QStringLiteral("192.168.0.201");
    sugerir->Clicar();
    EXPECT_EQ(Edit("edtIP")->text(), FJanela.Sugestao);
    EXPECT_EQ(Edit("edtGateway")->text(), QStringLiteral("192.168.0.1")) << "the empty router is filled in";
    EXPECT_EQ(Linha("lblIPStatus"), QStringLiteral("Verificando se o IP está livre…"));
    Pausa();
    EXPECT_EQ(FRede.Arps().last(), FJanela.Sugestao);
}

TEST_F(PaginaConfigIP, EnderecoSugeridoTrocaAMensagemDoEnderecoEmUso)
{
    FRede.DefinirMac(QStringLiteral("192.168.0.77"), MacOutro);
    Placas({Cabo()});
    Abrir();
    FJanela.Sugestao = QStringLiteral("192.168.0.201");
    FPagina->AoMostrar();
    Manual();
    Digitar("edtIP", QStringLiteral("192.168.0.77"));
    Pausa();
    ASSERT_TRUE(Linha("lblIPStatus").startsWith(QStringLiteral("✕  Em uso")));
    ASSERT_FALSE(Aplicar()->isEnabled());

    // A suggestion replaces the blocked address and starts a new check.
    Achar<TUIBotao>("btnSugerirIP")->Clicar();
    EXPECT_EQ(Edit("edtIP")->text(), QStringLiteral("192.168.0.201"));
    EXPECT_EQ(Linha("lblIPStatus"), QStringLiteral("Verificando se o IP está livre…"));
    Pausa();
    EXPECT_EQ(FRede.Arps().last(), QStringLiteral("192.168.0.201"));
    EXPECT_EQ(Linha("lblIPStatus"), QStringLiteral("✓  Livre: nenhum aparelho da rede usa este IP."));
    EXPECT_TRUE(Aplicar()->isEnabled());
}

TEST_F(PaginaConfigIP, TempoDoDnsMedidoUmaVezPorServidor)
{
    FRede.DefinirDns(QStringLiteral("8.8.8.8"), 140);
    FRede.DefinirDns(QStringLiteral("208.67.222.222"), -1);
    Placas({Cabo()});
    Abrir();

    // Holds the Google measurement so another choice can be made while it runs.
    FRede.Segurar(QStringLiteral("dns 8.8.8.8"));
    EscolherDns(QStringLiteral("Google"));
    EXPECT_EQ(Linha("lblDnsResposta"), QStringLiteral("Resposta:  medindo…"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return FRede.Segurando(); }));

    // The measurement ends after another choice: it only fills the cache.
    EscolherDns(QStringLiteral("OpenDNS"));
    FRede.Soltar();
    Concluir();
    // OpenDNS gives no answer, shown in the error colour.
    EXPECT_EQ(Linha("lblDnsResposta"), QStringLiteral("Resposta:  não respondeu nesta rede"));
    EXPECT_EQ(Achar<TUIRotulo>("lblDnsResposta")->CorDoTexto(), TCor(CorErro));

    // Google's time was stored when its measurement ended, so it shows at once.
    EscolherDns(QStringLiteral("Google"));
    EXPECT_EQ(Linha("lblDnsResposta"), QStringLiteral("Resposta:  140 ms"));
    EscolherDns(QStringLiteral("OpenDNS"));
    Concluir();
    // Each server was measured once only: two queries each, with no second measurement.
    EXPECT_EQ(FRede.ConsultasDns(QStringLiteral("8.8.8.8")), 2) << "one measurement is two queries";
    EXPECT_EQ(FRede.ConsultasDns(QStringLiteral("208.67.222.222")), 2) << "no answer is cached too";
}

TEST_F(PaginaConfigIP, BotoesQueLevamAOutrosLugares)
{
    Placas({Cabo()});
    Abrir();
    Manual();
    Digitar("edtIP", QStringLiteral("192.168.0.50"));
    Digitar("edtGateway", QStringLiteral("192.168.0.9"));
    // Restores the adapter's router into the field.
    Achar<TUIBotao>("btnUsarAtual")->Clicar();
    EXPECT_EQ(Edit("edtGateway")->text(), QStringLiteral("192.168.0.1"));

    Achar<TUIBotao>("btnCompararDns")->Clicar();
    Achar<TUIBotao>("btnDescartar")->Clicar();
    // Compare DNS goes to the DNS page and Discard to the start page, in that order.
    EXPECT_EQ(FJanela.Navegacoes, (std::vector<TPaginaId>{pgDns, pgInicio}));
    EXPECT_TRUE(Achar<TUIOpcao>("opcAuto")->Marcado()) << "discarded: back to the adapter";
    EXPECT_EQ(Edit("edtIP")->text(), QStringLiteral("192.168.0.20"));
}

TEST_F(PaginaConfigIP, OpcoesDeModoNuncaCortamOTitulo)
{
    Placas({Cabo()});
    Abrir();
    auto* automatico = Achar<TUIOpcao>("opcAuto");
    auto* manual = Achar<TUIOpcao>("opcManual");
    // A title fits when the option's width is at least the bold 14-point title width plus 54 px.
    const auto cabe = [](const TUIOpcao* AOpcao) {
        return AOpcao->width() >= LarguraTexto(FonteTexto(14), efNegrito, AOpcao->Titulo()) + 54;
    };
    // Wide: side by side, halves of the row. Narrow: one above the other.
    for (const auto& [largura, ladoALado] : {std::pair{1000, true}, std::pair{720, false}, std::pair{1000, true}})
    {
        FArea.resize(largura, 700);
        // A copy: a lambda may not name a structured binding before C++20 as clang 14 reads it.
        EXPECT_TRUE(QTest::qWaitFor([&, esperaLadoALado = ladoALado] {
            return cabe(automatico) && cabe(manual) && (automatico->y() == manual->y()) == esperaLadoALado;
        })) << largura;
    }
}

} // namespace
