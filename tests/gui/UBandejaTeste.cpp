/*
 * Tests the tray menu built by TBandeja from a TContexto that holds a temporary settings file, a
 * temporary profile database and a list of fake adapters. Each test sets the adapter with Placa,
 * may save profiles with SalvarPerfil, then calls Entradas, which rebuilds the menu and flattens
 * its actions into comparable TEntrada values. Profile and command entries are then triggered and
 * checked against a fake main window and three counters bumped by the tray's callbacks.
 * DefinirJanela must come before a profile can be applied or the check command appears.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <QAction>
#include <QTemporaryDir>

#include "app/uContexto.h"
#include "shell/UBandeja.h"
#include "shell/USplash.h"
#include "uAdaptadoresFalsos.h"
#include "uImpressaoQt.h"
#include "uJanelaFalsa.h"

namespace
{

/// One menu entry as the tests compare it: role, text, check and enabled state.
struct TEntrada
{
    int Papel;
    QString Texto;
    bool Marcado;
    bool Habilitado;

    bool operator==(const TEntrada&) const = default;
};

// Lets gtest print a TEntrada in failure messages, showing the role, quoted text and the two flags
// as words.
void PrintTo(const TEntrada& AEntrada, std::ostream* ASaida)
{
    *ASaida << "{" << AEntrada.Papel << ", \"" << AEntrada.Texto.toStdString() << "\", "
            << (AEntrada.Marcado ? "marcado" : "-") << ", " << (AEntrada.Habilitado ? "habilitado" : "desabilitado")
            << "}";
}

// Role given to separators in Entradas, since a separator carries no data of its own; separators
// are also recorded as enabled and unchecked.
constexpr int Separador = -102;

class BandejaTeste : public ::testing::Test
{
protected:
    // The context, store and tray all live inside FPasta, so every test starts with an empty
    // database and no adapters. The three lambdas count calls to show the window, to exit and to
    // report changed profiles.
    void SetUp() override
    {
        ASSERT_TRUE(FPasta.isValid());
        FContexto = std::make_unique<TContexto>(FPasta.filePath(QStringLiteral("talvane.ini")));
        FContexto->Perfis = std::make_unique<TRepositorioPerfis>(FPasta.filePath(QStringLiteral("db.sdb")));
        FBandeja = std::make_unique<TBandeja>(
            *FContexto,
            TAcoesBandeja{[this] { ++FMostrada; }, [this] { ++FSaidas; }, [this] { ++FPerfisAlterados; }}, IconeDoAplicativo());
    }

    // Replaces the context's adapter list with this single adapter and an empty second list.
    void Placa(TAdaptador AAdaptador)
    {
        TListaAdaptadores lista;
        lista.push_back(std::move(AAdaptador));
        FContexto->DefinirAdaptadores(std::move(lista), {});
    }

    void SalvarPerfil(const QString& ANome, const TConfigIP& AConfig)
    {
        TPerfil perfil;
        perfil.Nome = ANome;
        perfil.Config = AConfig;
        FContexto->Perfis->Salvar(perfil);
    }

    // Calls MontarMenu first so the snapshot reflects the current adapters, profiles and window,
    // then maps each action to its role (data), text, checked and enabled state.
    std::vector<TEntrada> Entradas()
    {
        FBandeja->MontarMenu();
        std::vector<TEntrada> entradas;
        for (const QAction* acao : FBandeja->Menu()->actions())
            entradas.push_back(acao->isSeparator()
                                   ? TEntrada{Separador, {}, false, true}
                                   : TEntrada{acao->data().toInt(), acao->text(), acao->isChecked(), acao->isEnabled()});
        return entradas;
    }

    // Searches the menu as last built, without rebuilding it; returns nullptr when no action has
    // that text, which tests use to check that an entry is absent.
    QAction* Acao(const QString& ATexto) const
    {
        for (QAction* acao : FBandeja->Menu()->actions())
            if (acao->text() == ATexto)
                return acao;
        return nullptr;
    }

    static TConfigIP Fixa(const QString& AIP, const QString& ADns1 = {})
    {
        TConfigIP config;
        config.Modo = miManual;
        config.IP = AIP;
        config.Mascara = QStringLiteral("255.255.255.0");
        config.Gateway = AIP.section(u'.', 0, 2) + QStringLiteral(".1");
        config.DnsAutomatico = ADns1.isEmpty();
        config.Dns1 = ADns1;
        return config;
    }

    QTemporaryDir FPasta;
    TJanelaFalsa FJanela;
    std::unique_ptr<TContexto> FContexto;
    std::unique_ptr<TBandeja> FBandeja;
    int FMostrada = 0;
    int FSaidas = 0;
    int FPerfisAlterados = 0;
};

// With no saved profiles the section header is followed directly by the automatic entry; since the
// adapter uses DHCP, that entry is the checked one. Without a main window, the check command is
// missing from the eight entries.
TEST_F(BandejaTeste, SemPerfisASecaoVemDiretoAntesDoAutomatico)
{
    Placa(AdaptadorFalso(QStringLiteral("Wi-Fi"), 3, QStringLiteral("192.168.0.10")));
    const std::vector<TEntrada> esperadas{
        {imCabecalho, QStringLiteral("Talvane"), false, false},
        {Separador, {}, false, true},
        {imSecao, QStringLiteral("Aplicar perfil salvo"), false, false},
        {imAutomatico, QStringLiteral("Automático (DHCP)"), true, false},
        {Separador, {}, false, true},
        {imComando, QStringLiteral("Abrir Talvane"), false, true},
        {Separador, {}, false, true},
        {imComando, QStringLiteral("Sair"), false, true},
    };
    EXPECT_EQ(Entradas(), esperadas);
    EXPECT_EQ(FBandeja->Menu()->actions().front()->property("dica").toString(),
              QStringLiteral("Wi-Fi · 192.168.0.10 · Automático"));
    EXPECT_EQ(FBandeja->Menu()->EstadoCabecalho(), ueOk);
}

// The header's tooltip joins name, IP and mode with " · ", and its state follows the adapter. A
// 169.254 address gives a warning, and a disconnected adapter gives a failure with an empty IP
// between the separators. An empty adapter list gives "Nenhuma placa" and a failure.
TEST_F(BandejaTeste, CabecalhoDizOEstadoDaPlaca)
{
    struct TCaso
    {
        const char* Descricao;
        std::optional<TAdaptador> Adaptador;
        QString Dica;
        TUIEstado Estado;
    };
    const std::vector<TCaso> casos{
        {"fixo e conectado", AdaptadorFalso(QStringLiteral("Cabo"), 2, QStringLiteral("10.0.0.7"), true, false),
         QStringLiteral("Cabo · 10.0.0.7 · Manual"), ueOk},
        {"sem IP válido", AdaptadorFalso(QStringLiteral("Cabo"), 2, QStringLiteral("169.254.9.9")),
         QStringLiteral("Cabo · 169.254.9.9 · Automático"), ueAviso},
        {"desconectado", AdaptadorFalso(QStringLiteral("Cabo"), 2, {}, false), QStringLiteral("Cabo ·  · Automático"),
         ueFalha},
        {"nenhuma placa", std::nullopt, QStringLiteral("Nenhuma placa"), ueFalha},
    };
    for (const TCaso& caso : casos)
    {
        // Each case replaces the adapter list entirely, so cases do not leak into one another.
        if (caso.Adaptador)
            Placa(*caso.Adaptador);
        else
            FContexto->DefinirAdaptadores({}, {});
        Entradas();
        EXPECT_EQ(FBandeja->Menu()->actions().front()->property("dica").toString(), caso.Dica) << caso.Descricao;
        EXPECT_EQ(FBandeja->Menu()->EstadoCabecalho(), caso.Estado) << caso.Descricao;
    }
}

// The menu's width hint must not change when a very long adapter name and a maximum-length profile
// name are added.
TEST_F(BandejaTeste, NomeLongoNaoAlargaOMenu)
{
    Placa(AdaptadorFalso(QStringLiteral("Cabo"), 2, QStringLiteral("192.168.0.20")));
    Entradas();
    const int largura = FBandeja->Menu()->sizeHint().width();
    Placa(AdaptadorFalso(QStringLiteral("Conexão cabeada da placa-mãe do escritório dos fundos"), 2,
                         QStringLiteral("192.168.0.20")));
    // As long as a profile's name may be (50 characters).
    SalvarPerfil(QStringLiteral("Perfil de nome longo que nunca caberia no menu tod"), TConfigIP::Automatica());
    Entradas();
    EXPECT_EQ(FBandeja->Menu()->sizeHint().width(), largura);
}

// Eleven entries: header, separator, section, three profiles, automatic, separator, open,
// separator, exit. Profile roles are their list indices 0, 1 and 2. They are disabled because no
// main window is set yet.
TEST_F(BandejaTeste, PerfisComDicaEOPerfilEmUsoMarcado)
{
    Placa(AdaptadorFalso(QStringLiteral("Cabo"), 2, QStringLiteral("192.168.0.20"), true, false));
    SalvarPerfil(QStringLiteral("Casa"), TConfigIP::Automatica());
    SalvarPerfil(QStringLiteral("Escritório"), FContexto->Atual()->Config());
    // Equal to the adapter too, but later in the list: only the first one is checked.
    SalvarPerfil(QStringLiteral("Escritório 2"), FContexto->Atual()->Config());

    const std::vector<TEntrada> entradas = Entradas();
    ASSERT_EQ(entradas.size(), 11u);
    EXPECT_EQ(entradas[3], (TEntrada{0, QStringLiteral("Casa"), false, false}));
    EXPECT_EQ(entradas[4], (TEntrada{1, QStringLiteral("Escritório"), true, false}));
    EXPECT_EQ(entradas[5], (TEntrada{2, QStringLiteral("Escritório 2"), false, false}));
    EXPECT_EQ(entradas[6], (TEntrada{imAutomatico, QStringLiteral("Automático (DHCP)"), false, false}));
    EXPECT_EQ(Acao(QStringLiteral("Casa"))->property("dica").toString(), QStringLiteral("automático"));
    EXPECT_EQ(Acao(QStringLiteral("Escritório"))->property("dica").toString(), QStringLiteral("192.168.0.20"));
}

// With DHCP but a hand-set DNS, neither a plain automatic profile nor the automatic entry is
// checked; only a profile whose primary DNS matches the adapter is checked.
TEST_F(BandejaTeste, DnsFixadoAMaoNaoMarcaOAutomatico)
{
    TAdaptador adaptador = AdaptadorFalso(QStringLiteral("Wi-Fi"), 3, QStringLiteral("192.168.0.10"));
    adaptador.Dns = {QStringLiteral("9.9.9.9")};
    adaptador.DnsManual = true;
    Placa(adaptador);
    SalvarPerfil(QStringLiteral("Casa"), TConfigIP::Automatica());
    Entradas();
    EXPECT_FALSE(Acao(QStringLiteral("Casa"))->isChecked());
    EXPECT_FALSE(Acao(QStringLiteral("Automático (DHCP)"))->isChecked());

    TConfigIP comDns = TConfigIP::Automatica();
    comDns.DnsAutomatico = false;
    comDns.Dns1 = QStringLiteral("9.9.9.9");
    SalvarPerfil(QStringLiteral("Quad9"), comDns);
    Entradas();
    EXPECT_TRUE(Acao(QStringLiteral("Quad9"))->isChecked());
    EXPECT_FALSE(Acao(QStringLiteral("Automático (DHCP)"))->isChecked());
}

// Triggering a profile always hands its configuration to the window and shows it. UltimoUso is
// stamped and the window is told about profiles only when the window reports success through
// Aplicou; FPerfisAlterados is only checked to stay zero after the failed apply.
TEST_F(BandejaTeste, AplicarUmPerfilMarcaOUsoSoQuandoDeuCerto)
{
    Placa(AdaptadorFalso(QStringLiteral("Cabo"), 2, QStringLiteral("192.168.0.20")));
    SalvarPerfil(QStringLiteral("Escritório"), Fixa(QStringLiteral("192.168.0.50")));
    Entradas();
    EXPECT_FALSE(Acao(QStringLiteral("Escritório"))->isEnabled()) << "without the main window nothing applies";
    FContexto->DefinirJanela(FJanela);

    Entradas();
    QAction* escritorio = Acao(QStringLiteral("Escritório"));
    ASSERT_TRUE(escritorio->isEnabled());
    escritorio->trigger();
    ASSERT_EQ(FJanela.Aplicacoes.size(), 1u);
    EXPECT_TRUE(FJanela.Aplicacoes.back().Config.Igual(Fixa(QStringLiteral("192.168.0.50"))));
    EXPECT_EQ(FMostrada, 1);
    EXPECT_FALSE(FContexto->Perfis->Listar().front().UltimoUso.isValid());
    EXPECT_EQ(FJanela.AvisosDePerfis, 0);
    EXPECT_EQ(FPerfisAlterados, 0);

    FJanela.Aplicou = true;
    Entradas();
    // Reuses the menu built just above; the automatic entry below is also triggered from that same
    // menu.
    Acao(QStringLiteral("Escritório"))->trigger();
    EXPECT_TRUE(FContexto->Perfis->Listar().front().UltimoUso.isValid());
    EXPECT_EQ(FJanela.AvisosDePerfis, 1) << "the main window hears of it, as from the profiles page";

    Acao(QStringLiteral("Automático (DHCP)"))->trigger();
    ASSERT_EQ(FJanela.Aplicacoes.size(), 3u);
    EXPECT_TRUE(FJanela.Aplicacoes.back().Config.Igual(TConfigIP::Automatica()));
    // Every apply from the tray, including the first failed one, passes no profile name and
    // applies the whole configuration, not just DNS.
    for (const TJanelaFalsa::TAplicacao& aplicacao : FJanela.Aplicacoes)
    {
        EXPECT_TRUE(aplicacao.NomePerfil.isEmpty());
        EXPECT_FALSE(aplicacao.ApenasDns);
    }
}

// The check command appears only once a window is set; it shows the window and starts its
// diagnostics. Open only shows the window, and exit calls the exit callback.
TEST_F(BandejaTeste, ComandosVerificarAbrirESair)
{
    Placa(AdaptadorFalso(QStringLiteral("Cabo"), 2, QStringLiteral("192.168.0.20")));
    Entradas();
    EXPECT_EQ(Acao(QStringLiteral("Verificar conexão")), nullptr) << "without the main window nothing to open";
    FContexto->DefinirJanela(FJanela);
    Entradas();
    QAction* verificar = Acao(QStringLiteral("Verificar conexão"));
    ASSERT_NE(verificar, nullptr);
    verificar->trigger();
    EXPECT_EQ(FMostrada, 1);
    EXPECT_EQ(FJanela.Diagnosticos, 1);
    Acao(QStringLiteral("Abrir Talvane"))->trigger();
    EXPECT_EQ(FMostrada, 2);
    Acao(QStringLiteral("Sair"))->trigger();
    EXPECT_EQ(FSaidas, 1);
}

TEST_F(BandejaTeste, IconeSegueOAjusteEDicaNomeiaAPlaca)
{
    // With no adapter the tooltip is only the application name; with one, a second line adds the
    // adapter's name and IP.
    EXPECT_EQ(FBandeja->Dica(), QStringLiteral("Talvane"));
    Placa(AdaptadorFalso(QStringLiteral("Cabo"), 2, QStringLiteral("192.168.0.20")));
    EXPECT_EQ(FBandeja->Dica(), QStringLiteral("Talvane\nCabo · 192.168.0.20"));

    // Without a tray (offscreen) the icon is never reported visible, whatever the setting.
    FContexto->Config.DefinirMostrarNaBandeja(true);
    FBandeja->Atualizar();
    EXPECT_FALSE(FBandeja->Visivel());
}

// An exported menu puts each tooltip into the entry text after " — ". Entries without a tooltip,
// such as the automatic one, keep their plain text.
TEST_F(BandejaTeste, MenuExportadoLevaADicaNoTexto)
{
    Placa(AdaptadorFalso(QStringLiteral("Cabo"), 2, QStringLiteral("192.168.0.20"), true, false));
    SalvarPerfil(QStringLiteral("Escritório"), FContexto->Atual()->Config());
    FBandeja->Menu()->DefinirExportado(true);
    const std::vector<TEntrada> entradas = Entradas();
    EXPECT_EQ(entradas[0].Texto, QStringLiteral("Talvane — Cabo · 192.168.0.20 · Manual"));
    EXPECT_EQ(entradas[3], (TEntrada{0, QStringLiteral("Escritório — 192.168.0.20"), true, false}));
    EXPECT_EQ(entradas[4].Texto, QStringLiteral("Automático (DHCP)"));
}

} // namespace
