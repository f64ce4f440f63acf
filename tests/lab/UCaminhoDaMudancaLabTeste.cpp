#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDBusConnection>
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


// The hardware address of an interface of one of the lab's namespaces, as the system shows it.
QString MACEm(const std::string& APapel, const std::string& AInterface)
{
    const TSaidaComando saida = Laboratorio().ExecutarEm(APapel, {"cat", "/sys/class/net/" + AInterface + "/address"});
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

std::string Descrever(const std::optional<TAdaptador>& APlaca)
{
    if (!APlaca)
        return "(placa não encontrada)";
    return QStringLiteral("%1: %2/%3 gw %4 dns %5%6%7")
        .arg(APlaca->Nome, APlaca->IPs.join(u','))
        .arg(APlaca->Prefixo)
        .arg(APlaca->Gateway, APlaca->Dns.join(u','), APlaca->DhcpHabilitado ? QStringLiteral(" dhcp") : QString(),
             APlaca->DnsManual ? QStringLiteral(" dns-manual") : QString())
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
        // Read from outside: the devices live in namespaces of their own.
        FAparelhos[QVar("LAN_ROTEADOR")] = MACEm("roteador", "lan0");
        int numero = 0;
        for (const std::string& aparelho : Lista(Laboratorio().Variavel("LAN_APARELHOS")))
            FAparelhos[QString::fromStdString(aparelho)] = MACEm("aparelho" + std::to_string(++numero), "eth0");

        // The tray asks the session bus for the desktop's tray, and Qt's bus thread then lives
        // as long as the process: it starts out here, or this thread could not leave.
        QDBusConnection::sessionBus();
        // Every worker (the global pool's, the finder's) is born from this thread after it
        // entered the client; none exists yet in this process.
        FTarefas = Tarefas();
        ASSERT_NO_THROW(FCliente.emplace(Laboratorio()));
        ASSERT_NO_FATAL_FAILURE(IsolarArquivosDoDhcp());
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
        EsperarTarefas(FTarefas);
        FCliente.reset();
        InstalarSistema({});
    }

    // The DHCP client that a change back to automatic starts writes its pid and lease files
    // under /run and /var/lib/dhcp: in this thread's mount namespace, which the process's
    // workers and commands share, those are empty folders of their own that go with it.
    static void IsolarArquivosDoDhcp()
    {
        for (const char* pasta : {"/run", "/var/lib/dhcp"})
            ASSERT_EQ(::mount("tlv-cliente", pasta, "tmpfs", MS_NOSUID | MS_NODEV, "mode=0755"), 0) << pasta;
    }

    QWidget* Pagina() const { return FJanela->Pagina(pgConfigIP); }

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

    QTemporaryDir FDados;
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

TEST_F(CaminhoDaMudanca, PaginaDnsOrdenaPeloAtrasoDoLabEAplicaOMaisRapido)
{
    ASSERT_TRUE(DoDhcp(BuscarAdaptador(FNome))) << Descrever(BuscarAdaptador(FNome));
    // The round trip the lab's "internet" adds on the way to each address.
    std::map<QString, int> atrasos;
    for (const std::string& item : Lista(Laboratorio().Variavel("ATRASOS")))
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
            EXPECT_EQ(linha.Ms, -1) << linha.Nome.toStdString() << " sem resposta";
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
    QTest::mouseClick(lista, Qt::LeftButton, {}, QPoint(100, 30 + linhaRapida * 50 + 25));
    EXPECT_EQ(Controle<TUIBotao>(pagina, "btnAplicar")->Caption(), QStringLiteral("Aplicar %1").arg(rapido.Name));

    // The wizard opened by AAbrir must apply, verify every check and close.
    const auto passarPeloAssistente = [&](const std::function<void()>& AAbrir) {
        bool concluiu = false;
        AoAbrirModal<TFAplicar>([&](TFAplicar* AAssistente) {
            Clicar(AAssistente, "botaoPrincipal");
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return AAssistente->Fase() == faConcluido || AAssistente->Fase() == faErro; }, 90000));
            ASSERT_EQ(AAssistente->Fase(), faConcluido) << Texto(AAssistente, "titulo").toStdString();
            EXPECT_EQ(Texto(AAssistente, "titulo"), QStringLiteral("Pronto! A internet está funcionando"))
                << Verificacao(AAssistente);
            // The lab's client gets its address from a DHCP client that writes the resolver
            // file: the wizard says the servers last until its next lease, and nothing else.
            const TUIListaResultados* resultados = Controle<TUIListaResultados>(AAssistente, "listaResultados");
            for (int i = 0; i < resultados->Count(); ++i)
                if (resultados->Item(i)->Estado != ueOk)
                {
                    EXPECT_EQ(resultados->Item(i)->Estado, ueAviso) << Verificacao(AAssistente);
                    EXPECT_EQ(resultados->Item(i)->Titulo,
                              QStringLiteral("O DNS volta a ser o do roteador na renovação do IP"))
                        << Verificacao(AAssistente);
                }
            concluiu = true;
            Clicar(AAssistente, "botaoPrincipal");
        });
        AAbrir();
        return concluiu;
    };

    ASSERT_TRUE(passarPeloAssistente([&] { Clicar(pagina, "btnAplicar"); }));
    const std::optional<TAdaptador> comDns = BuscarAdaptador(FNome);
    ASSERT_TRUE(comDns);
    EXPECT_EQ(comDns->Dns, (QStringList{rapido.Ip1, rapido.Ip2})) << Descrever(comDns);
    EXPECT_TRUE(comDns->DhcpHabilitado) << "only the DNS changed";
    EXPECT_EQ(comDns->IPs, BuscarAdaptador(FNome)->IPs);

    // Back to the router's DNS as DNS only, with what the router's row applies: on a plain
    // resolver file the DHCP client takes its lease again and writes the router's servers.
    // (The lab's DHCP client keeps no lease file the inventory reads, so the page cannot tell
    // the servers were set by hand and leaves that row's button off.)
    EXPECT_TRUE(passarPeloAssistente([&] {
        FJanela->Contexto().Aplicar(ConfigDnsDaLinha(*FJanela->Contexto().Atual(), TLinhaDns{}), {}, true);
    }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return DoDhcp(BuscarAdaptador(FNome)); }, 15000))
        << Descrever(BuscarAdaptador(FNome));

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
