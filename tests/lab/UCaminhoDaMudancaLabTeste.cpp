#include <sys/mount.h>
#include <unistd.h>

#include <cstdlib>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDBusConnection>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include "app/uElevacao.h"
#include "app/uModoElevado.h"
#include "app/uRankingDns.h"
#include "app/uSistema.h"
#include "dialogs/UAplicar.h"
#include "dialogs/USugerirIP.h"
#include "kit/uUIKit.h"
#include "pages/UPerfilEditor.h"
#include "platform/linux/uElevacaoLinux.h"
#include "platform/linux/uPlataformaLinux.h"
#include "shell/UBandeja.h"
#include "shell/UPrincipal.h"
#include "shell/uPagina.h"
#include "uImpressaoQt.h"
#include "uJanelaModal.h"
#include "uLaboratorio.h"
#include "uTelas.h"

// The change path as a user walks it, in the lab's client: the main window's configure-IP
// page, the apply wizard with the real change (this process is root, so the commands run
// here) and its connection check, the undo; and the free-address finder sweeping the lab.

namespace
{

QString QVar(const char* ANome)
{
    return QString::fromStdString(Laboratorio().Variavel(ANome));
}

// The address AHost of the lab's /24.
QString NaRede(int AHost)
{
    return InteiroParaIP((IPParaInteiro(QVar("LAN_ROTEADOR")) & 0xFFFFFF00u) | static_cast<uint32_t>(AHost));
}

int Host(const QString& AIP)
{
    return static_cast<int>(IPParaInteiro(AIP) & 0xFF);
}


// The hardware address of an interface of one of ALab's namespaces, as the system shows it.
QString MACEm(const TLaboratorio& ALab, const std::string& APapel, const std::string& AInterface)
{
    const TSaidaComando saida = ALab.ExecutarEm(APapel, {"cat", "/sys/class/net/" + AInterface + "/address"});
    EXPECT_EQ(saida.Codigo, 0) << saida.Saida;
    return QString::fromStdString(saida.Saida).trimmed().toUpper();
}

template <typename T>
T* Controle(const QWidget* ARaiz, const char* ANome)
{
    T* controle = ARaiz->findChild<T*>(QLatin1String(ANome));
    EXPECT_NE(controle, nullptr) << ANome;
    return controle;
}

QString Texto(const QWidget* ARaiz, const char* ANome)
{
    const TUIRotulo* rotulo = Controle<TUIRotulo>(ARaiz, ANome);
    return rotulo ? rotulo->Texto() : QString();
}

void Clicar(const QWidget* ARaiz, const char* ANome)
{
    QTest::mouseClick(Controle<QWidget>(ARaiz, ANome), Qt::LeftButton);
}

// Replaces a field's text as the user does: select all, then type.
void Digitar(const QWidget* ARaiz, const char* ANome, const QString& ATexto)
{
    TUIEdit* campo = Controle<TUIEdit>(ARaiz, ANome);
    campo->selectAll();
    QTest::keyClicks(campo, ATexto);
}

// What a lease of the lab's router gives: an address of its range, the router as gateway and DNS.
bool DoDhcp(const std::optional<TAdaptador>& APlaca)
{
    const QString roteador = QVar("LAN_ROTEADOR");
    const uint32_t ip = APlaca ? IPParaInteiro(APlaca->IP()) : 0;
    return APlaca && APlaca->DhcpHabilitado && APlaca->IPs.size() == 1 && ip >= IPParaInteiro(QVar("LAN_DHCP_INICIO"))
           && ip <= IPParaInteiro(QVar("LAN_DHCP_FIM")) && APlaca->Prefixo == 24 && APlaca->Gateway == roteador
           && APlaca->Dns == QStringList{roteador} && !APlaca->DnsManual;
}

// The IPv4 addresses of a line such as nmcli prints, in order.
QStringList Enderecos(const QString& ALinha)
{
    static const QRegularExpression separador(QStringLiteral("[^0-9.]+"));
    return ALinha.split(separador, Qt::SkipEmptyParts);
}

std::string Descrever(const std::optional<TAdaptador>& APlaca)
{
    if (!APlaca)
        return "(placa não encontrada)";
    return QStringLiteral("%1: %2/%3 gw %4 dns %5%6%7%8")
        .arg(APlaca->Nome, APlaca->IPs.join(u','))
        .arg(APlaca->Prefixo)
        .arg(APlaca->Gateway, APlaca->Dns.join(u','), APlaca->DhcpHabilitado ? QStringLiteral(" dhcp") : QString(),
             APlaca->DnsManual ? QStringLiteral(" dns-manual") : QString(),
             APlaca->ServidorDhcp.isEmpty() ? QString() : QStringLiteral(" concessão de ") + APlaca->ServidorDhcp)
        .toStdString();
}

// The wizard's check list as "state title: value" lines, for failure messages.
std::string Verificacao(const TFAplicar* AAssistente)
{
    std::string linhas;
    const TUIListaResultados* lista = Controle<TUIListaResultados>(AAssistente, "listaResultados");
    for (int i = 0; lista && i < lista->Count(); ++i)
        linhas += std::to_string(lista->Item(i)->Estado) + " " + lista->Item(i)->Titulo.toStdString() + ": "
                  + lista->Item(i)->Valor.toStdString() + "\n";
    return linhas;
}

/// @brief The main window inside the lab's client, on the configure-IP page, with the Linux
/// inventory, probes and elevation.
class CaminhoDaMudanca : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "os testes do laboratório precisam de root";
        ASSERT_TRUE(FDados.isValid());
        if (FComNetworkManager)
        {
            ASSERT_NO_FATAL_FAILURE(SubirLabComNetworkManager());
        }
        // Read from outside: the devices live in namespaces of their own.
        FAparelhos[QVar("LAN_ROTEADOR")] = MACEm(Lab(), "roteador", "lan0");
        int numero = 0;
        for (const std::string& aparelho : Lista(Lab().Variavel("LAN_APARELHOS")))
            FAparelhos[QString::fromStdString(aparelho)] = MACEm(Lab(), "aparelho" + std::to_string(++numero), "eth0");

        // The tray asks the session bus for the desktop's tray, and Qt's bus thread then lives
        // as long as the process: it starts out here, or this thread could not leave.
        QDBusConnection::sessionBus();
        // Every worker (the global pool's, the finder's) is born from this thread after it
        // entered the client; none exists yet in this process.
        FTarefas = Tarefas();
        ASSERT_NO_THROW(FCliente.emplace(Lab()));
        // NetworkManager starts no DHCP client of the program's, and its bus lives under /run.
        if (!FComNetworkManager)
        {
            ASSERT_NO_FATAL_FAILURE(IsolarArquivosDoDhcp());
        }
        InstalarSistema(NovoSistemaLinux());
        OnElevateProc = TratadorDoRoteiro();

        TOpcoesPrincipal opcoes;
        opcoes.CaminhoBanco = FDados.filePath(QStringLiteral("db.sdb"));
        opcoes.CaminhoConfig = FDados.filePath(QStringLiteral("talvane.ini"));
        opcoes.PastasIdiomas = {QStringLiteral(TALVANE_FONTES "/LANGS")};
        opcoes.Telas = std::make_shared<TTelasDoPrograma>();
        FJanela = std::make_unique<TFPrincipal>(opcoes);
        FJanela->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(FJanela.get()));
        Clicar(FJanela.get(), "navConfigIP");
        ASSERT_EQ(FJanela->PaginaAtiva(), pgConfigIP);
        ASSERT_NE(FJanela->Contexto().Atual(), nullptr) << "nenhuma placa no cliente";
        FNome = FJanela->Contexto().Atual()->Nome;
    }

    void TearDown() override
    {
        FJanela.reset();
        if (!FCliente)
            return;
        // A thread can leave the client's mount namespace only alone: the workers born
        // inside go first (bounded waits).
        delete qApp->findChild<QThreadPool*>(QStringLiteral("poolDoLocalizador"));
        EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(60000));
        // The system's inventory keeps a thread on the system bus where there is one.
        InstalarSistema({});
        EsperarTarefas(FTarefas);
        FCliente.reset();
    }

    // The DHCP client that a change back to automatic starts writes its pid and lease files
    // under /run and /var/lib/dhcp: in this thread's mount namespace, which the process's
    // workers and commands share, those are empty folders of their own that go with it.
    static void IsolarArquivosDoDhcp()
    {
        for (const char* pasta : {"/run", "/var/lib/dhcp"})
            ASSERT_EQ(::mount("tlv-cliente", pasta, "tmpfs", MS_NOSUID | MS_NODEV, "mode=0755"), 0) << pasta;
    }

    static void TearDownTestSuite()
    {
        if (FLabComNetworkManager)
            FLabComNetworkManager->TearDown();
        FLabComNetworkManager.reset();
    }

    // The lab whose client this test's window runs in.
    const TLaboratorio& Lab() const { return FComNetworkManager ? *FLabComNetworkManager : Laboratorio(); }

    // A desktop whose adapter NetworkManager runs: its lab comes up for the tests that ask
    // for it alone. The process reaches the client's own system bus: libdbus reads the bus
    // addresses once, at the process's first connection to any bus, so this comes before it.
    static void SubirLabComNetworkManager()
    {
        if (!FLabComNetworkManager)
        {
            FLabComNetworkManager = std::make_unique<TLaboratorio>(TModoCliente::NetworkManager);
            ASSERT_NO_FATAL_FAILURE(FLabComNetworkManager->SetUp());
        }
        const TSaidaComando barramento =
            FLabComNetworkManager->ExecutarNoCliente({"printenv", "DBUS_SYSTEM_BUS_ADDRESS"});
        ASSERT_EQ(barramento.Codigo, 0) << barramento.Saida;
        const QByteArray endereco = QString::fromStdString(barramento.Saida).trimmed().toUtf8();
        ASSERT_EQ(::setenv("DBUS_SYSTEM_BUS_ADDRESS", endereco.constData(), 1), 0);
    }

    QWidget* Pagina() const { return FJanela->Pagina(pgConfigIP); }

    // Opens the wizard with AAbrir and applies: true when it concluded with every check
    // passed but the warnings titled AAvisos, which must all show. Its checks go to FConferido.
    bool PassarPeloAssistente(const std::function<void()>& AAbrir, const QStringList& AAvisos = {})
    {
        bool concluiu = false;
        FConferido.clear();
        AoAbrirModal<TFAplicar>([&](TFAplicar* AAssistente) {
            Clicar(AAssistente, "botaoPrincipal");
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return AAssistente->Fase() == faConcluido || AAssistente->Fase() == faErro; }, 90000));
            ASSERT_EQ(AAssistente->Fase(), faConcluido) << Texto(AAssistente, "titulo").toStdString();
            EXPECT_EQ(Texto(AAssistente, "titulo"), QStringLiteral("Pronto! A internet está funcionando"))
                << Verificacao(AAssistente);
            const TUIListaResultados* resultados = Controle<TUIListaResultados>(AAssistente, "listaResultados");
            QStringList avisos;
            for (int i = 0; i < resultados->Count(); ++i)
            {
                const TUIResultado* item = resultados->Item(i);
                FConferido[item->Titulo] = item->Estado;
                if (item->Estado == ueAviso)
                    avisos << item->Titulo;
                else
                    EXPECT_EQ(item->Estado, ueOk) << Verificacao(AAssistente);
            }
            EXPECT_EQ(avisos, AAvisos) << Verificacao(AAssistente);
            concluiu = true;
            Clicar(AAssistente, "botaoPrincipal");
        });
        AAbrir();
        return concluiu;
    }

    // The wizard's last check list said the system uses the servers it asked for.
    bool SistemaUsaOsServidoresPedidos() const
    {
        const auto item = FConferido.find(QStringLiteral("O sistema usa os novos servidores DNS"));
        return item != FConferido.end() && item->second == ueOk;
    }

    // What nmcli prints in the client for AArgumentos.
    QString NoNetworkManager(const std::vector<std::string>& AArgumentos) const
    {
        std::vector<std::string> comando{"nmcli"};
        comando.insert(comando.end(), AArgumentos.begin(), AArgumentos.end());
        const TSaidaComando saida = Lab().ExecutarNoCliente(comando);
        EXPECT_EQ(saida.Codigo, 0) << saida.Saida;
        return QString::fromStdString(saida.Saida).trimmed();
    }

    void PercorrerPaginaDns();

    // The item of the DNS list that holds the catalogue entry with APrimario.
    int ItemDoDns(const QString& APrimario) const
    {
        const std::vector<TDns>& catalogo = FJanela->Contexto().ListaDns.List();
        for (size_t i = 0; i < catalogo.size(); ++i)
            if (catalogo[i].Ip1 == APrimario)
                return static_cast<int>(i) + 1;
        ADD_FAILURE() << "o catálogo não tem " << APrimario.toStdString();
        return -1;
    }

    static inline std::unique_ptr<TLaboratorio> FLabComNetworkManager;
    bool FComNetworkManager = false;
    QTemporaryDir FDados;
    std::map<QString, TUIEstado> FConferido;
    std::map<QString, QString> FAparelhos;
    size_t FTarefas = 0;
    std::optional<TNoCliente> FCliente;
    std::unique_ptr<TFPrincipal> FJanela;
    QString FNome;
};

} // namespace

TEST_F(CaminhoDaMudanca, IPFixoPeloAssistenteVerificadoEDesfeitoVoltaAoDhcp)
{
    ASSERT_TRUE(DoDhcp(BuscarAdaptador(FNome))) << Descrever(BuscarAdaptador(FNome));
    const QString roteador = QVar("LAN_ROTEADOR");
    const QString livre = NaRede(77);
    ASSERT_EQ(FAparelhos.count(livre), 0u);
    ASSERT_TRUE(IPParaInteiro(livre) < IPParaInteiro(QVar("LAN_DHCP_INICIO")));
    const int itemDns = ItemDoDns(QStringLiteral("1.1.1.1"));
    ASSERT_GT(itemDns, 0);
    const TDns& dns = FJanela->Contexto().ListaDns.List().at(static_cast<size_t>(itemDns - 1));

    Clicar(Pagina(), "opcManual");
    Digitar(Pagina(), "edtIP", livre);
    Digitar(Pagina(), "edtGateway", roteador);
    Controle<QComboBox>(Pagina(), "cbbDns")->setCurrentIndex(itemDns);
    // The address and the router are checked on the lab after the typing pause.
    const bool verificados = QTest::qWaitFor(
        [&] {
            return Texto(Pagina(), "lblIPStatus").contains(QStringLiteral("Livre: nenhum aparelho da rede usa este IP."))
                   && Texto(Pagina(), "lblGatewayStatus")
                          .contains(QStringLiteral("Respondeu e está na mesma rede do IP."));
        },
        20000);
    ASSERT_TRUE(verificados) << Texto(Pagina(), "lblIPStatus").toStdString() << " / "
                             << Texto(Pagina(), "lblGatewayStatus").toStdString();
    ASSERT_TRUE(Controle<TUIBotao>(Pagina(), "btnAplicar")->isEnabled());

    std::optional<TAdaptador> fixa;
    bool passouPeloAssistente = false;
    AoAbrirModal<TFAplicar>([&](TFAplicar* AAssistente) {
        EXPECT_EQ(AAssistente->Fase(), faRevisar);
        Clicar(AAssistente, "botaoPrincipal");
        // Apply, wait for the adapter (polls of 700 ms), then router, DNS, internet and names.
        ASSERT_TRUE(QTest::qWaitFor([&] { return AAssistente->Fase() == faConcluido || AAssistente->Fase() == faErro; },
                                    90000));
        ASSERT_EQ(AAssistente->Fase(), faConcluido) << Texto(AAssistente, "titulo").toStdString();
        EXPECT_EQ(Texto(AAssistente, "titulo"), QStringLiteral("Pronto! A internet está funcionando"))
            << Texto(AAssistente, "subtitulo").toStdString() << "\n" << Verificacao(AAssistente);
        const TUIListaResultados* lista = Controle<TUIListaResultados>(AAssistente, "listaResultados");
        ASSERT_EQ(lista->Count(), 6) << Verificacao(AAssistente);
        for (int i = 0; i < lista->Count(); ++i)
            EXPECT_EQ(lista->Item(i)->Estado, ueOk) << Verificacao(AAssistente);
        EXPECT_EQ(lista->Item(5)->Titulo, QStringLiteral("A placa está com o IP pedido")) << Verificacao(AAssistente);
        fixa = BuscarAdaptador(FNome);

        Clicar(AAssistente, "botaoDesfazer");
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return AAssistente->Fase() == faErro
                       || (AAssistente->Fase() == faConcluido
                           && Texto(AAssistente, "titulo") == QStringLiteral("A configuração anterior foi restaurada"));
            },
            90000))
            << Texto(AAssistente, "titulo").toStdString();
        ASSERT_EQ(AAssistente->Fase(), faConcluido) << Texto(AAssistente, "titulo").toStdString();
        passouPeloAssistente = true;
        Clicar(AAssistente, "botaoPrincipal");
    });
    Clicar(Pagina(), "btnAplicar");
    ASSERT_TRUE(passouPeloAssistente);

    ASSERT_TRUE(fixa) << "a placa sumiu depois da alteração";
    EXPECT_EQ(fixa->IPs, QStringList{livre});
    EXPECT_EQ(fixa->Prefixo, 24);
    EXPECT_FALSE(fixa->DhcpHabilitado);
    EXPECT_EQ(fixa->Gateway, roteador);
    EXPECT_EQ(fixa->Dns, (QStringList{dns.Ip1, dns.Ip2}));
    EXPECT_TRUE(fixa->DnsManual);

    // The wizard saw the lease come back; the inventory may still be refreshing what it keeps.
    EXPECT_TRUE(QTest::qWaitFor([&] { return DoDhcp(BuscarAdaptador(FNome)); }, 15000))
        << Descrever(BuscarAdaptador(FNome));
    // The page shows the adapter as it is now: automatic again.
    EXPECT_TRUE(Controle<TUIOpcao>(Pagina(), "opcAuto")->Marcado());
}

TEST_F(CaminhoDaMudanca, LocalizadorAchaOsAparelhosDoLabEOIPSugeridoVaiParaOCampo)
{
    const TAdaptador placa = *FJanela->Contexto().Atual();
    std::map<QString, QString> esperados = FAparelhos;
    esperados[placa.IP()] = placa.MAC.toUpper();

    Clicar(Pagina(), "opcManual");
    std::map<QString, QString> achados;
    QString status;
    QString sugerido;
    AoAbrirModal<TFSugerirIP>([&](TFSugerirIP* ALocalizador) {
        // The sweep settles in about one kernel neighbour resolution (some 3 s).
        const TUIBotao* usar = Controle<TUIBotao>(ALocalizador, "botaoUsar");
        const bool concluida = QTest::qWaitFor([&] { return usar->isEnabled(); }, 30000);
        status = Texto(ALocalizador, "rotuloStatus");
        ASSERT_TRUE(concluida) << status.toStdString();
        const TUITabela* tabela = Controle<TUITabela>(ALocalizador, "tabelaAparelhos");
        for (int i = 0; i < tabela->Count(); ++i)
            achados[tabela->Linha(i)->Celulas.value(0)] = tabela->Linha(i)->Celulas.value(1).toUpper();
        sugerido = Texto(ALocalizador, "rotuloSugerido");
        EXPECT_EQ(ALocalizador->IPEscolhido(), sugerido);
        Clicar(ALocalizador, "botaoUsar");
    });
    Clicar(Pagina(), "btnSugerirIP");

    EXPECT_TRUE(status.startsWith(QStringLiteral("Varredura concluída"))) << status.toStdString();
    EXPECT_EQ(achados, esperados);
    ASSERT_TRUE(IPValido(sugerido)) << sugerido.toStdString();
    EXPECT_EQ(NaRede(Host(sugerido)), sugerido);
    EXPECT_GE(Host(sugerido), 200);
    EXPECT_LE(Host(sugerido), 250);
    EXPECT_EQ(esperados.count(sugerido), 0u);
    EXPECT_EQ(Controle<TUIEdit>(Pagina(), "edtIP")->text(), sugerido);
}

// The DNS page as a user walks it: every catalogue server measured from the page against the
// delays the lab gives their addresses, the fastest applied as DNS only through the wizard,
// and back to the router's DNS with the page's own button.
void CaminhoDaMudanca::PercorrerPaginaDns()
{
    ASSERT_TRUE(DoDhcp(BuscarAdaptador(FNome))) << Descrever(BuscarAdaptador(FNome));
    const QString roteador = QVar("LAN_ROTEADOR");
    if (FComNetworkManager)
    {
        ASSERT_EQ(FNome, QVar("NM_CONEXAO")) << "the program sees NetworkManager's connection";
    }
    else
    {
        // A desktop without NetworkManager has the system's DHCP client keep its lease
        // where it can be read, and the lease tells the router's servers from servers set
        // by hand. The lab's own client keeps none: the program's change to automatic
        // starts the system's client, as on such a desktop.
        ASSERT_TRUE(PassarPeloAssistente(
            [&] { FJanela->Contexto().Aplicar(TConfigIP::Automatica(), {}, false); }));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const std::optional<TAdaptador> placa = BuscarAdaptador(FNome);
                return DoDhcp(placa) && placa->ServidorDhcp == roteador;
            },
            15000))
            << Descrever(BuscarAdaptador(FNome));
    }
    // The round trip the lab's "internet" adds on the way to each address.
    std::map<QString, int> atrasos;
    for (const std::string& item : Lista(Lab().Variavel("ATRASOS")))
    {
        const QString par = QString::fromStdString(item);
        atrasos[par.section(u'=', 0, 0)] = par.section(u'=', 1).toInt();
    }
    // One server stops answering: this thread is in the client, whose own route now drops
    // whatever is sent to it.
    const QString morto = QStringLiteral("84.200.69.80");
    std::vector<std::string> rotaMorta{"route", "add", "blackhole", morto.toStdString() + "/32"};
    const TSaidaComando desviada = ExecutarPrograma("/usr/sbin/ip", rotaMorta, 10);
    ASSERT_EQ(desviada.Codigo, 0) << desviada.Saida;

    Clicar(FJanela.get(), "navDns");
    ASSERT_EQ(FJanela->PaginaAtiva(), pgDns);
    const QWidget* pagina = FJanela->Pagina(pgDns);
    TUIListaDns* lista = Controle<TUIListaDns>(pagina, "listaDns");
    const TUIBotao* automatico = Controle<TUIBotao>(pagina, "btnAuto");
    EXPECT_FALSE(automatico->isEnabled()) << "the router's servers are in use";
    const bool medido = QTest::qWaitFor(
        [&] { return Texto(pagina, "lblMedido").startsWith(QStringLiteral("medido às")); }, 30000);
    rotaMorta[1] = "del";
    EXPECT_EQ(ExecutarPrograma("/usr/sbin/ip", rotaMorta, 10).Codigo, 0);
    ASSERT_TRUE(medido) << Texto(pagina, "lblMedido").toStdString();

    // The catalogue's rows, fastest first, against the delays given to their addresses.
    const std::vector<TDns>& catalogo = FJanela->Contexto().ListaDns.List();
    std::vector<std::pair<int, QString>> medidos;
    std::vector<std::pair<int, QString>> configurados;
    for (size_t i = 0; i < catalogo.size(); ++i)
    {
        const TUILinhaDns& linha = lista->Linhas().at(i + 1);
        if (catalogo[i].Ip1 == morto)
        {
            EXPECT_EQ(TUIListaDns::TextoTempo(linha.Ms), QStringLiteral("sem resposta")) << linha.Nome.toStdString();
            continue;
        }
        EXPECT_GE(linha.Ms, 0) << linha.Nome.toStdString();
        medidos.emplace_back(linha.Ms, catalogo[i].Name);
        configurados.emplace_back(atrasos.at(catalogo[i].Ip1), catalogo[i].Name);
    }
    std::stable_sort(medidos.begin(), medidos.end(), [](auto& A, auto& B) { return A.first < B.first; });
    std::stable_sort(configurados.begin(), configurados.end(), [](auto& A, auto& B) { return A.first < B.first; });
    QStringList ordemMedida;
    QStringList ordemConfigurada;
    for (size_t i = 0; i < medidos.size(); ++i)
    {
        ordemMedida << QStringLiteral("%1 (%2 ms)").arg(medidos[i].second).arg(medidos[i].first);
        ordemConfigurada << configurados[i].second;
    }
    QStringList nomesMedidos;
    for (const auto& [ms, nome] : medidos)
        nomesMedidos << nome;
    EXPECT_EQ(nomesMedidos, ordemConfigurada) << ordemMedida.join(QStringLiteral(", ")).toStdString();

    // "Mais rápido" marks the row with the smallest time; the catalogue's fastest is applied as
    // DNS only (the lab's router may answer faster still, from its own records).
    int maisRapida = -1;
    for (int i = 0; i < static_cast<int>(lista->Linhas().size()); ++i)
    {
        const TUILinhaDns& linha = lista->Linhas().at(static_cast<size_t>(i));
        const bool marcada = std::any_of(linha.Etiquetas.begin(), linha.Etiquetas.end(),
                                         [](const TUIEtiqueta& A) { return A.Texto == QStringLiteral("Mais rápido"); });
        if (marcada)
            maisRapida = i;
    }
    ASSERT_GE(maisRapida, 0);
    for (const TUILinhaDns& linha : lista->Linhas())
        EXPECT_TRUE(linha.Ms < 0 || linha.Ms >= lista->Linhas().at(static_cast<size_t>(maisRapida)).Ms)
            << linha.Nome.toStdString();
    ASSERT_FALSE(medidos.empty());
    int linhaRapida = 0;
    for (size_t i = 0; i < catalogo.size(); ++i)
        if (catalogo[i].Name == medidos.front().second)
            linhaRapida = static_cast<int>(i) + 1;
    const TDns& rapido = catalogo.at(static_cast<size_t>(linhaRapida - 1));
    const QStringList servidores{rapido.Ip1, rapido.Ip2};
    QTest::mouseClick(lista, Qt::LeftButton, {}, lista->RetanguloLinha(linhaRapida).center());
    ASSERT_EQ(lista->Selecionada(), linhaRapida);
    EXPECT_EQ(Controle<TUIBotao>(pagina, "btnAplicar")->Caption(), QStringLiteral("Aplicar %1").arg(rapido.Name));

    // A DHCP client that writes the resolver file puts the router's servers back at its next
    // lease, and the wizard says so; NetworkManager keeps servers set by hand.
    const QStringList avisos = FComNetworkManager
                                   ? QStringList()
                                   : QStringList{QStringLiteral("O DNS volta a ser o do roteador na renovação do IP")};
    const QStringList ipsAntes = BuscarAdaptador(FNome)->IPs;
    ASSERT_TRUE(PassarPeloAssistente([&] { Clicar(pagina, "btnAplicar"); }, avisos));
    EXPECT_TRUE(SistemaUsaOsServidoresPedidos());
    const std::optional<TAdaptador> comDns = BuscarAdaptador(FNome);
    ASSERT_TRUE(comDns);
    EXPECT_EQ(comDns->Dns, servidores) << Descrever(comDns);
    EXPECT_TRUE(comDns->DnsManual) << Descrever(comDns);
    EXPECT_TRUE(comDns->DhcpHabilitado) << "only the DNS changed";
    EXPECT_EQ(comDns->IPs, ipsAntes);
    if (FComNetworkManager)
    {
        const std::string conexao = Lab().Variavel("NM_CONEXAO");
        EXPECT_EQ(Enderecos(NoNetworkManager({"-g", "ipv4.dns", "connection", "show", conexao})), servidores);
        EXPECT_EQ(NoNetworkManager({"-g", "ipv4.ignore-auto-dns", "connection", "show", conexao}),
                  QStringLiteral("yes"));
        EXPECT_EQ(Enderecos(NoNetworkManager({"-g", "IP4.DNS", "device", "show", "eth0"})), servidores);
        EXPECT_EQ(NoNetworkManager({"-g", "ipv4.method", "connection", "show", conexao}), QStringLiteral("auto"));
    }

    // The page reads the adapter again: the servers were set by hand, so it offers the way back.
    ASSERT_TRUE(QTest::qWaitFor([&] { return automatico->isEnabled(); }, 10000)) << Descrever(BuscarAdaptador(FNome));
    const auto emUso = [&](size_t ALinha) {
        const std::vector<TUIEtiqueta>& etiquetas = lista->Linhas().at(ALinha).Etiquetas;
        return std::any_of(etiquetas.begin(), etiquetas.end(),
                           [](const TUIEtiqueta& A) { return A.Texto == QStringLiteral("Em uso"); });
    };
    EXPECT_TRUE(emUso(static_cast<size_t>(linhaRapida)));
    EXPECT_FALSE(emUso(0));
    ASSERT_TRUE(PassarPeloAssistente([&] { Clicar(pagina, "btnAuto"); }));
    EXPECT_TRUE(SistemaUsaOsServidoresPedidos());
    EXPECT_TRUE(QTest::qWaitFor([&] { return DoDhcp(BuscarAdaptador(FNome)); }, 15000))
        << Descrever(BuscarAdaptador(FNome));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !automatico->isEnabled(); }, 10000));
    EXPECT_TRUE(emUso(0));
    EXPECT_FALSE(emUso(static_cast<size_t>(linhaRapida)));
    if (FComNetworkManager)
    {
        const std::string conexao = Lab().Variavel("NM_CONEXAO");
        EXPECT_EQ(NoNetworkManager({"-g", "ipv4.dns", "connection", "show", conexao}), QString());
        EXPECT_EQ(NoNetworkManager({"-g", "ipv4.ignore-auto-dns", "connection", "show", conexao}),
                  QStringLiteral("no"));
        EXPECT_EQ(Enderecos(NoNetworkManager({"-g", "IP4.DNS", "device", "show", "eth0"})), QStringList{roteador});
    }

    // The lab as the next test expects it, whatever happened above: a new lease.
    if (!DoDhcp(BuscarAdaptador(FNome)))
    {
        AoAbrirModal<TFAplicar>([&](TFAplicar* AAssistente) {
            Clicar(AAssistente, "botaoPrincipal");
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return AAssistente->Fase() == faConcluido || AAssistente->Fase() == faErro; }, 90000));
            AAssistente->done(QDialog::Accepted);
        });
        FJanela->Contexto().Aplicar(TConfigIP::Automatica(), {}, false);
        EXPECT_TRUE(QTest::qWaitFor([&] { return DoDhcp(BuscarAdaptador(FNome)); }, 15000))
            << Descrever(BuscarAdaptador(FNome));
    }
}

TEST_F(CaminhoDaMudanca, PaginaDnsOrdenaPeloAtrasoDoLabAplicaOMaisRapidoEVoltaAoAutomatico)
{
    PercorrerPaginaDns();
}

/// The same window on a desktop whose adapter NetworkManager runs.
class CaminhoDaMudancaComNetworkManager : public CaminhoDaMudanca
{
protected:
    CaminhoDaMudancaComNetworkManager() { FComNetworkManager = true; }
};

TEST_F(CaminhoDaMudancaComNetworkManager, PaginaDnsOrdenaPeloAtrasoDoLabAplicaOMaisRapidoEVoltaAoAutomatico)
{
    PercorrerPaginaDns();
}

TEST_F(CaminhoDaMudanca, PerfilDoEditorAplicadoPeloCartaoEPelaBandejaEOPadraoVoltaAoDhcp)
{
    ASSERT_TRUE(DoDhcp(BuscarAdaptador(FNome))) << Descrever(BuscarAdaptador(FNome));
    const QString roteador = QVar("LAN_ROTEADOR");
    const QString livre = NaRede(78);
    ASSERT_EQ(FAparelhos.count(livre), 0u);
    Clicar(FJanela.get(), "navPerfis");
    ASSERT_EQ(FJanela->PaginaAtiva(), pgPerfis);
    const QWidget* pagina = FJanela->Pagina(pgPerfis);

    // The profile as the user types it: a fixed address with the lab's router as gateway and DNS.
    AoAbrirModal<TFPerfilEditor>([&](TFPerfilEditor* AEditor) {
        Digitar(AEditor, "edtNome", QStringLiteral("Lab fixo"));
        Clicar(AEditor, "opcManual");
        Digitar(AEditor, "edtIP", livre);
        Digitar(AEditor, "edtGateway", roteador);
        auto* dns = Controle<QComboBox>(AEditor, "cbbDns");
        dns->setCurrentIndex(dns->count() - 1);
        Digitar(AEditor, "edtDns1", roteador);
        Clicar(AEditor, "botaoSalvar");
    });
    Clicar(pagina, "btnNovo");
    ASSERT_EQ(FJanela->Contexto().Perfis->Listar().size(), 1u);

    // Through the wizard, with its connection check; true when it ended well.
    const auto passarPeloAssistente = [&](const std::function<void()>& AAbrir) {
        bool concluiu = false;
        AoAbrirModal<TFAplicar>([&](TFAplicar* AAssistente) {
            Clicar(AAssistente, "botaoPrincipal");
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return AAssistente->Fase() == faConcluido || AAssistente->Fase() == faErro; }, 90000));
            EXPECT_EQ(Texto(AAssistente, "titulo"), QStringLiteral("Pronto! A internet está funcionando"))
                << Texto(AAssistente, "subtitulo").toStdString() << "\n" << Verificacao(AAssistente);
            concluiu = AAssistente->Fase() == faConcluido;
            AAssistente->done(QDialog::Accepted);
        });
        AAbrir();
        return concluiu;
    };
    const auto cartao = [&](const char* ANome) {
        return pagina->findChild<TUICard*>(QLatin1String(ANome));
    };

    ASSERT_TRUE(passarPeloAssistente([&] { Clicar(cartao("cartaoPerfil"), "btnAplicar"); }));
    const std::optional<TAdaptador> fixa = BuscarAdaptador(FNome);
    ASSERT_TRUE(fixa);
    EXPECT_EQ(fixa->IPs, QStringList{livre}) << Descrever(fixa);
    EXPECT_FALSE(fixa->DhcpHabilitado);
    EXPECT_TRUE(FJanela->Contexto().Perfis->Listar().front().UltimoUso.isValid());
    // The main window read the adapter again: the card shows the profile in use.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const TUICard* emUso = cartao("cartaoPerfil");
            const TUIChip* chip = emUso ? emUso->findChild<TUIChip*>(QStringLiteral("chipPerfil")) : nullptr;
            return chip && !emUso->isHidden() && chip->Caption() == QStringLiteral("Em uso");
        },
        10000));

    EXPECT_TRUE(passarPeloAssistente([&] { Clicar(cartao("cartaoPadrao"), "btnAplicar"); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return DoDhcp(BuscarAdaptador(FNome)); }, 15000))
        << Descrever(BuscarAdaptador(FNome));

    // The same profile from the tray menu's entry, through the same wizard; then its
    // "Automático (DHCP)" entry, checked once the adapter is back on a lease.
    TBandeja* bandeja = FJanela->Bandeja();
    const auto itemDaBandeja = [&](const QString& ATexto) -> QAction* {
        bandeja->MontarMenu();
        for (QAction* acao : bandeja->Menu()->actions())
            if (acao->text() == ATexto)
                return acao;
        ADD_FAILURE() << "a bandeja não tem " << ATexto.toStdString();
        return nullptr;
    };
    QAction* perfil = itemDaBandeja(QStringLiteral("Lab fixo"));
    ASSERT_NE(perfil, nullptr);
    EXPECT_TRUE(passarPeloAssistente([&] { perfil->trigger(); }));
    EXPECT_EQ(BuscarAdaptador(FNome)->IPs, QStringList{livre}) << Descrever(BuscarAdaptador(FNome));
    EXPECT_TRUE(QTest::qWaitFor([&] { return itemDaBandeja(QStringLiteral("Lab fixo"))->isChecked(); }, 10000));

    QAction* automatico = itemDaBandeja(QStringLiteral("Automático (DHCP)"));
    ASSERT_NE(automatico, nullptr);
    EXPECT_TRUE(passarPeloAssistente([&] { automatico->trigger(); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return DoDhcp(BuscarAdaptador(FNome)); }, 15000))
        << Descrever(BuscarAdaptador(FNome));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return itemDaBandeja(QStringLiteral("Automático (DHCP)"))->isChecked(); }, 10000));
}
