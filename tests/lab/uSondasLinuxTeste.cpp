/*
 * Runs the Linux probes (echo, hop probing, ARP sweep, DNS queries, name resolution and the HTTP
 * check) inside the lab's client and checks them against the lab's layout, read from
 * Laboratorio().Variavel, and against the system's own tools run in the same lab. Each test
 * installs a fresh Linux system in SetUp, removes it in TearDown, and enters the client through a
 * TNoCliente held for the test's scope. TChave takes a lab command together with its opposite,
 * such as dns-drop and dns-restore. Privilege tests fork a child that drops to uid 65534 and sends
 * its results back as name=value lines over a pipe. The DNS tests use a local server that answers
 * one query per case on its own thread.
 */
#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "base/uServico.h"
#include "app/uSistema.h"
#include "platform/linux/uEcoLinux.h"
#include "platform/linux/uPlataformaLinux.h"
#include "probes/uNetTools.h"
#include "uImpressaoQt.h"
#include "uLaboratorio.h"

// The Linux probes inside the lab's client, as root and as an unprivileged user.

namespace
{
std::string Var(const char* ANome)
{
    return Laboratorio().Variavel(ANome);
}

QString QVar(const char* ANome)
{
    return QString::fromStdString(Var(ANome));
}

// Keeps the order Lista gives, which later code relies on when it takes front() or at(1).
QStringList QLista(const char* ANome)
{
    QStringList lista;
    for (const std::string& item : Lista(Var(ANome)))
        lista << QString::fromStdString(item);
    return lista;
}

std::map<QString, int> Atrasos()
{
    std::map<QString, int> atrasos;
    for (const QString& item : QLista("ATRASOS"))
        atrasos[item.section(QLatin1Char('='), 0, 0)] = item.section(QLatin1Char('='), 1).toInt();
    return atrasos;
}

// The hardware address of an interface of one of the lab's namespaces, as the system shows it.
QString MACEm(const std::string& APapel, const std::string& AInterface)
{
    const TSaidaComando saida = Laboratorio().ExecutarEm(APapel, {"cat", "/sys/class/net/" + AInterface + "/address"});
    EXPECT_EQ(saida.Codigo, 0) << saida.Saida;
    // Trimmed to drop the file's trailing newline and uppercased, because the expected MACs are
    // compared with EXPECT_EQ against the MACs the probes report.
    return QString::fromStdString(saida.Saida).trimmed().toUpper();
}


/// @brief Probe tests with the Linux probes installed.
class SondasLinux : public ::testing::Test
{
protected:
    // A new system per test, and an empty one on the way out, so no test sees the probes another
    // test installed.
    void SetUp() override { InstalarSistema(NovoSistemaLinux()); }
    void TearDown() override { InstalarSistema({}); }
};

int64_t Decorrido(const QElapsedTimer& ACronometro)
{
    return ACronometro.elapsed();
}
} // namespace

TEST_F(SondasLinux, EcoAoRoteadorEAInternetComOsAtrasosDoLab)
{
    TNoCliente cliente(Laboratorio());
    // Both echoes get a 1000 ms time-out and the default TTL.
    const TResultadoPing roteador = Pingar(QVar("LAN_ROTEADOR"), 1000, TtlPadrao);
    const TResultadoPing internet = Pingar(QStringLiteral("8.8.8.8"), 1000, TtlPadrao);

    EXPECT_TRUE(roteador.Ok);
    EXPECT_EQ(roteador.Status, StatusSucesso);
    EXPECT_EQ(roteador.Endereco, QVar("LAN_ROTEADOR"));
    EXPECT_TRUE(internet.Ok);
    EXPECT_EQ(internet.Endereco, "8.8.8.8");
    // The delay line holds every packet to 8.8.8.8 for its configured round trip.
    const int atraso = Atrasos().at(QStringLiteral("8.8.8.8"));
    EXPECT_GE(internet.TempoMs, static_cast<uint32_t>(atraso));
}

TEST_F(SondasLinux, SaltosRevelamRoteadorProvedorEDestino)
{
    TNoCliente cliente(Laboratorio());
    // TTL 1 stops at the router and TTL 2 at the provider, so each hop reports the address of the
    // router that dropped it.
    const TSalto primeiro = SondarSaltoIPv4(QStringLiteral("8.8.8.8"), 1);
    const TSalto segundo = SondarSaltoIPv4(QStringLiteral("8.8.8.8"), 2);
    // The same TTL 2 on a full echo must fail with the TTL status and the provider's address
    // rather than time out.
    const TResultadoPing expirado = Pingar(QStringLiteral("8.8.8.8"), 1000, 2);
    TSalto ultimo;
    // Probes from TTL 3 upwards until a hop reports Chegou, giving up after TTL 8; if none
    // arrives, ultimo stays default-built and the Chegou check fails.
    for (int numero = 3; numero <= 8 && !ultimo.Chegou; ++numero)
        ultimo = SondarSaltoIPv4(QStringLiteral("8.8.8.8"), numero);

    EXPECT_EQ(primeiro.Endereco, QVar("LAN_ROTEADOR"));
    EXPECT_FALSE(primeiro.Chegou);
    EXPECT_EQ(segundo.Numero, 2);
    EXPECT_EQ(segundo.Endereco, QVar("PROVEDOR_IP"));
    EXPECT_FALSE(segundo.Chegou);
    EXPECT_GE(segundo.TempoMs, 0);
    EXPECT_FALSE(expirado.Ok);
    EXPECT_EQ(expirado.Status, StatusTtlExpirou);
    EXPECT_EQ(expirado.Endereco, QVar("PROVEDOR_IP"));
    EXPECT_TRUE(ultimo.Chegou);
    EXPECT_EQ(ultimo.Endereco, "8.8.8.8");
}

TEST_F(SondasLinux, AlvosInalcancaveisEEntradasRuinsFalhamSemExcecao)
{
    TNoCliente cliente(Laboratorio());
    struct TCaso
    {
        const char* Descricao;
        QString Host;
    };
    // Each input must come back as a plain time-out with an empty address, whether it fails at
    // resolution, at validation or on the network.
    const TCaso casos[] = {
        {"endereço que ninguém tem na internet", QStringLiteral("203.0.113.99")},
        {"nome que não existe", QStringLiteral("nao-existe.talvane.test")},
        {"texto vazio", QString()},
        {"caracteres de controle", QStringLiteral("www.talvane\x01.test")},
        {"quebra de linha no meio", QStringLiteral("8.8.8.8\nrm")},
        {"IPv6 onde se espera IPv4", QStringLiteral("::1")},
        {"nome longo demais", QString(300, QLatin1Char('a'))},
    };
    for (const TCaso& caso : casos)
    {
        QElapsedTimer cronometro;
        cronometro.start();
        // A 500 ms time-out, so the 5000 ms bound below leaves room only for resolver delays.
        const TResultadoPing eco = Pingar(caso.Host, 500, TtlPadrao);
        EXPECT_FALSE(eco.Ok) << caso.Descricao;
        EXPECT_EQ(eco.Status, StatusTempoEsgotado) << caso.Descricao;
        EXPECT_TRUE(eco.Endereco.isEmpty()) << caso.Descricao;
        // Bounded by the time-out (and by the resolver, for a name).
        EXPECT_LT(Decorrido(cronometro), 5000) << caso.Descricao;
    }
    // An address on the LAN that nobody holds is reported by the client itself once the
    // neighbour resolution fails; within a shorter time-out it is a plain time-out.
    const TResultadoPing vizinhoAusente = Pingar(QStringLiteral("192.168.15.250"), 300, TtlPadrao);
    EXPECT_FALSE(vizinhoAusente.Ok);
    // 300 ms is shorter than the kernel's neighbour resolution, so the client never gets to report
    // the failure itself.
    EXPECT_EQ(vizinhoAusente.Status, StatusTempoEsgotado);
}

TEST_F(SondasLinux, EcoIPv6NoLoopbackDoCliente)
{
    TNoCliente cliente(Laboratorio());
    // The automatic family lets "::1" resolve to the IPv6 loopback.
    const TEnderecoIP loopback = ResolverEndereco(QStringLiteral("::1"), fiAutomatico);
    ASSERT_TRUE(loopback.Valido);
    EXPECT_TRUE(loopback.IPv6);

    const TResultadoPing eco = PingarEndereco(loopback, 1000, TtlPadrao);

    EXPECT_TRUE(eco.Ok);
    EXPECT_EQ(eco.Endereco, "::1");
    TEnderecoIP falso = loopback;
    // A length of 4 is too small for any IPv6 socket address, so PingarIPv6 must fail on it
    // instead of sending.
    falso.Tamanho = 4;
    EXPECT_FALSE(PingarIPv6(falso, 300, TtlPadrao).Ok);
}

TEST_F(SondasLinux, VarreduraArpAchaOsAparelhosEDeixaOsLivres)
{
    TNoCliente cliente(Laboratorio());
    // Devices are matched to namespaces aparelho1, aparelho2, … in LAN_APARELHOS order, so that
    // list and the namespace numbering must agree.
    std::map<QString, QString> esperados{{QVar("LAN_ROTEADOR"), MACEm("roteador", "lan0")}};
    int numero = 0;
    for (const QString& aparelho : QLista("LAN_APARELHOS"))
        esperados[aparelho] = MACEm("aparelho" + std::to_string(++numero), "eth0");
    TListaAdaptadores adaptadores = NovoInventarioLinux()->Ler();
    // The client's own address also answers the sweep, so its single adapter's IP and MAC join the
    // expected map.
    ASSERT_EQ(adaptadores.size(), 1u);
    esperados[adaptadores.front().IP()] = adaptadores.front().MAC;

    QStringList rede;
    for (int final = 1; final <= 254; ++final)
        rede << QStringLiteral("192.168.15.%1").arg(final);
    std::map<QString, QString> respostas;
    int repetidas = 0;
    // No cancellation callback is passed, so the sweep runs over all 254 addresses.
    Sondas()->ObterMACs(
        rede,
        [&](const QString& AIP, const QString& AMAC) {
            repetidas += respostas.count(AIP) ? 1 : 0;
            respostas[AIP] = AMAC;
        },
        {});

    // Every address is reported exactly once, free ones with an empty MAC, which the loop below
    // filters out.
    EXPECT_EQ(respostas.size(), 254u);
    EXPECT_EQ(repetidas, 0);
    std::map<QString, QString> ocupados;
    for (const auto& [ip, mac] : respostas)
        if (!mac.isEmpty())
            ocupados[ip] = mac;
    EXPECT_EQ(ocupados, esperados);

    QString mac;
    EXPECT_TRUE(ObterMAC(QLista("LAN_APARELHOS").front(), mac));
    EXPECT_EQ(mac, esperados[QLista("LAN_APARELHOS").front()]);
    // mac still holds a device's MAC from the line above, so isEmpty shows that a failed lookup
    // clears it.
    EXPECT_FALSE(ObterMAC(QStringLiteral("192.168.15.251"), mac));
    EXPECT_TRUE(mac.isEmpty());
    // Beyond the LAN there is no neighbour to ask.
    EXPECT_FALSE(ObterMAC(QStringLiteral("8.8.8.8"), mac));
    // An address with five parts must be refused, not truncated to a neighbour.
    EXPECT_FALSE(ObterMAC(QStringLiteral("192.168.15.1.5"), mac));
}

TEST_F(SondasLinux, VarreduraCanceladaParaLogo)
{
    TNoCliente cliente(Laboratorio());
    QStringList livres;
    // 41 addresses, .200 to .240, none of which a lab device holds.
    for (int final = 200; final <= 240; ++final)
        livres << QStringLiteral("192.168.15.%1").arg(final);
    std::atomic<bool> cancelado{false};
    // Sets the flag after 300 ms; the sweep reads it through the lambda passed as its third
    // argument.
    std::thread cancelar([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        cancelado = true;
    });
    QElapsedTimer cronometro;
    cronometro.start();
    int respostas = 0;
    Sondas()->ObterMACs(livres, [&](const QString&, const QString&) { ++respostas; }, [&] { return cancelado.load(); });
    const int64_t decorrido = Decorrido(cronometro);
    // Joined before any assertion can return, because destroying a joinable std::thread calls
    // std::terminate.
    cancelar.join();

    // Free addresses take the kernel's full resolution time (about 3 s); a cancelled sweep
    // returns long before, without reporting them.
    EXPECT_LT(decorrido, 2000);
    EXPECT_EQ(respostas, 0);
}

TEST_F(SondasLinux, CadaDnsDoCatalogoResponde)
{
    TNoCliente cliente(Laboratorio());
    const auto atrasos = Atrasos();
    for (const QString& servidor : QLista("DNS_PUBLICOS"))
    {
        const TResultadoTempo teste = TestarServidorDns(servidor);
        EXPECT_TRUE(teste.Ok) << servidor.toStdString();
        const auto atraso = atrasos.find(servidor);
        EXPECT_GE(teste.TempoMs, atraso == atrasos.end() ? 1 : std::max(1, atraso->second)) << servidor.toStdString();
    }
    // A name that does not exist is an answer all the same.
    const TResultadoTempo inexistente = ConsultarDns(QStringLiteral("8.8.8.8"), QStringLiteral("nao-existe.talvane.test"), 1500);
    EXPECT_TRUE(inexistente.Ok);
    EXPECT_GE(inexistente.TempoMs, 1);
}

TEST_F(SondasLinux, DnsDerrubadoFalhaDentroDoTempo)
{
    TNoCliente cliente(Laboratorio());
    // Needs at least two entries in DNS_PUBLICOS.
    const QString servidor = QLista("DNS_PUBLICOS").at(1);
    // Drops only this server's DNS traffic; the echo at the end shows that the address itself
    // still answers.
    TChave chave({"dns-drop", servidor.toStdString()}, {"dns-restore", servidor.toStdString()});
    QElapsedTimer cronometro;
    cronometro.start();
    const TResultadoTempo consulta = ConsultarDns(servidor, QVar("HOST_TESTE"), 700);
    const int64_t decorrido = Decorrido(cronometro);

    EXPECT_FALSE(consulta.Ok);
    EXPECT_EQ(consulta.TempoMs, -1);
    // With a 700 ms time-out, the query must take at least 650 ms, allowing 50 ms for timer
    // granularity, and end within one further second.
    EXPECT_GE(decorrido, 650);
    EXPECT_LT(decorrido, 700 + 1000);
    // The address itself still answers echoes: only its DNS service died.
    EXPECT_TRUE(Pingar(servidor, 1000, TtlPadrao).Ok);
}

namespace
{
/// @brief A DNS server on a loopback address of the client that answers every query
/// with the datagrams a case prescribes, built from the query it got.
class TServidorDnsFalso
{
public:
    using TRespostas = std::function<std::vector<QByteArray>(const QByteArray& AConsulta)>;

    // Binds UDP port 53 on the given address, which on Linux needs root unless the unprivileged
    // port range was lowered. Pronto reports whether both socket and bind succeeded.
    explicit TServidorDnsFalso(const char* AEndereco)
    {
        FSocket = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_port = htons(53);
        inet_pton(AF_INET, AEndereco, &local.sin_addr);
        FPronto = FSocket >= 0 && bind(FSocket, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0;
    }
    ~TServidorDnsFalso()
    {
        if (FSocket >= 0)
            close(FSocket);
    }
    // Copies are deleted because the destructor closes the descriptor; a copy would close it
    // twice.
    TServidorDnsFalso(const TServidorDnsFalso&) = delete;
    TServidorDnsFalso& operator=(const TServidorDnsFalso&) = delete;

    bool Pronto() const { return FPronto; }

    // Answers the next query (waiting up to 2 s for it) on its own thread.
    std::thread Atender(TRespostas ARespostas)
    {
        // The thread keeps this, so the server must outlive it, and each call answers at most one
        // query. It gives up without answering if nothing arrives within 2 s or recvfrom fails,
        // and a query longer than 512 bytes is cut to that size.
        return std::thread([this, respostas = std::move(ARespostas)] {
            pollfd espera{FSocket, POLLIN, 0};
            if (poll(&espera, 1, 2000) <= 0)
                return;
            char buffer[512];
            sockaddr_in origem{};
            socklen_t tamanho = sizeof origem;
            const ssize_t lidos = recvfrom(FSocket, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&origem), &tamanho);
            if (lidos <= 0)
                return;
            // Each datagram the case returns is sent separately and in order to the query's
            // source, empty ones included.
            for (const QByteArray& resposta : respostas(QByteArray(buffer, lidos)))
                sendto(FSocket, resposta.constData(), static_cast<size_t>(resposta.size()), 0,
                       reinterpret_cast<sockaddr*>(&origem), tamanho);
        });
    }

private:
    int FSocket = -1;
    bool FPronto = false;
};

// The query turned into a response with a response code (and an identifier shift).
QByteArray Resposta(const QByteArray& AConsulta, int ACodigo, int ADeslocamentoId = 0)
{
    // Assumes the query has at least four bytes. The identifier is the first two bytes,
    // big-endian, and the shift wraps modulo 65536: 0x12FF with a shift of 1 becomes 0x1300.
    QByteArray resposta = AConsulta;
    const uint16_t id = static_cast<uint16_t>(((static_cast<uint8_t>(resposta[0]) << 8) | static_cast<uint8_t>(resposta[1])) + ADeslocamentoId);
    resposta[0] = static_cast<char>(id >> 8);
    resposta[1] = static_cast<char>(id);
    // Sets the high bit of the third header byte, the DNS response flag; byte 3 keeps its high
    // nibble and takes the response code in its low one.
    resposta[2] = static_cast<char>(static_cast<uint8_t>(resposta[2]) | 0x80);
    resposta[3] = static_cast<char>((static_cast<uint8_t>(resposta[3]) & 0xF0) | ACodigo);
    return resposta;
}
} // namespace

TEST_F(SondasLinux, CodigosDeRespostaDoDns)
{
    TNoCliente cliente(Laboratorio());
    TServidorDnsFalso servidor("127.0.0.2");
    ASSERT_TRUE(servidor.Pronto());
    struct TCaso
    {
        const char* Descricao;
        TServidorDnsFalso::TRespostas Respostas;
        bool Ok;
    };
    // NXDOMAIN counts as an answer and SERVFAIL or REFUSED do not. A reply with the wrong
    // identifier is skipped, so a matching one after it still succeeds. Short, empty and oversized
    // datagrams must not end the wait.
    const TCaso casos[] = {
        {"sem erro", [](const QByteArray& C) { return std::vector<QByteArray>{Resposta(C, 0)}; }, true},
        {"nome não existe (NXDOMAIN)", [](const QByteArray& C) { return std::vector<QByteArray>{Resposta(C, 3)}; }, true},
        {"falha do servidor (SERVFAIL)", [](const QByteArray& C) { return std::vector<QByteArray>{Resposta(C, 2)}; }, false},
        {"recusada (REFUSED)", [](const QByteArray& C) { return std::vector<QByteArray>{Resposta(C, 5)}; }, false},
        {"outro identificador é ignorado",
         [](const QByteArray& C) { return std::vector<QByteArray>{Resposta(C, 5, 1), Resposta(C, 0)}; }, true},
        {"só outro identificador", [](const QByteArray& C) { return std::vector<QByteArray>{Resposta(C, 0, 1)}; }, false},
        {"a própria consulta de volta (sem o bit de resposta)", [](const QByteArray& C) { return std::vector<QByteArray>{C}; }, false},
        {"datagramas curtos e vazios",
         [](const QByteArray& C) { return std::vector<QByteArray>{C.left(5), QByteArray(), Resposta(C, 0)}; }, true},
        {"resposta maior que o buffer", [](const QByteArray& C) { return std::vector<QByteArray>{Resposta(C, 0) + QByteArray(3000, 'x')}; }, true},
        {"silêncio", [](const QByteArray&) { return std::vector<QByteArray>{}; }, false},
    };
    for (const TCaso& caso : casos)
    {
        // Started before the query so the server is already polling when the datagram arrives.
        std::thread atendimento = servidor.Atender(caso.Respostas);
        QElapsedTimer cronometro;
        cronometro.start();
        const TResultadoTempo consulta = ConsultarDns(QStringLiteral("127.0.0.2"), QStringLiteral("www.talvane.test"), 400);
        const int64_t decorrido = Decorrido(cronometro);
        // Joined before the next case so that only one thread ever reads the socket.
        atendimento.join();
        EXPECT_EQ(consulta.Ok, caso.Ok) << caso.Descricao;
        // A success must report at least 1 ms and a failure less than that.
        EXPECT_EQ(consulta.TempoMs >= 1, caso.Ok) << caso.Descricao;
        // The 400 ms time-out plus 500 ms of slack.
        EXPECT_LT(decorrido, 400 + 500) << caso.Descricao;
    }
}

TEST_F(SondasLinux, ResolvedorDoSistemaNomesEEnderecos)
{
    TNoCliente cliente(Laboratorio());
    const TResultadoTempo conhecido = ResolverNome(QVar("HOST_TESTE"));
    EXPECT_TRUE(conhecido.Ok);
    EXPECT_GE(conhecido.TempoMs, 1);
    // Malformed names must fail with a time of -1, that is, before any lookup is timed.
    EXPECT_FALSE(ResolverNome(QStringLiteral("nao-existe.talvane.test")).Ok);
    for (const QString& ruim : {QString(), QStringLiteral("a b.test"), QStringLiteral("x\x7f.test")})
    {
        const TResultadoTempo resultado = ResolverNome(ruim);
        EXPECT_FALSE(resultado.Ok) << ruim.toStdString();
        EXPECT_EQ(resultado.TempoMs, -1) << ruim.toStdString();
    }

    const TEnderecoIP web = ResolverEndereco(QVar("HOST_TESTE"), fiIPv4);
    EXPECT_TRUE(web.Valido);
    EXPECT_FALSE(web.IPv6);
    EXPECT_EQ(web.Texto, QVar("WEB_IP"));
    // The IPv4 result carries the length of a sockaddr_in.
    EXPECT_EQ(web.Tamanho, static_cast<int>(sizeof(sockaddr_in)));
    EXPECT_EQ(ResolverIPv4(QVar("HOST_TESTE")), QVar("WEB_IP"));
    // HOST_TESTE is expected to have no IPv6 address, so forcing that family yields an invalid
    // result.
    EXPECT_FALSE(ResolverEndereco(QVar("HOST_TESTE"), fiIPv6).Valido);
    EXPECT_EQ(NomeReverso(QStringLiteral("127.0.0.1")), "localhost");
    // An address with no reverse entry gives an empty name, not the address text.
    EXPECT_TRUE(NomeReverso(QStringLiteral("192.168.15.251")).isEmpty());
}

TEST_F(SondasLinux, VerificacaoHttpPassaEFalhaNoPortalCativo)
{
    TNoCliente cliente(Laboratorio());
    const TResultadoTempo livre = TestarHttp();
    EXPECT_TRUE(livre.Ok);
    EXPECT_GE(livre.TempoMs, 1);

    // Switches the lab's portal to serve its page; the opposite command turns it off.
    TChave portal({"portal", "page"}, {"portal", "off"});
    const TResultadoTempo cativo = TestarHttp();
    // The portal's page answers, so the check fails with the time of that answer.
    EXPECT_FALSE(cativo.Ok);
    EXPECT_GE(cativo.TempoMs, 1);
}

namespace
{
/// What a child process reports back: one "name=value" line per probe.
std::map<std::string, std::string> ComoNobody(const std::function<std::map<std::string, std::string>()>& ASondas)
{
    // Returns an empty map if the pipe cannot be made. The write end carries the child's report,
    // and O_CLOEXEC keeps it out of any program the probes start.
    int canal[2];
    if (pipe2(canal, O_CLOEXEC) != 0)
        return {};
    // If fork fails, the parent still closes the write end, read sees end of file at once, waitpid
    // is skipped and the map comes back empty.
    const pid_t filho = fork();
    if (filho == 0)
    {
        // The child drops its supplementary groups, then its group, then its user; after setresuid
        // no longer runs as root, the group calls would fail, so this order is needed.
        close(canal[0]);
        // nobody/nogroup: no capability, only what ping_group_range allows.
        const bool semPrivilegios = setgroups(0, nullptr) == 0 && setresgid(65534, 65534, 65534) == 0 && setresuid(65534, 65534, 65534) == 0;
        // If dropping fails, the probes never run and the parent sees only "erro=setresuid".
        std::string saida = semPrivilegios ? "" : "erro=setresuid\n";
        if (semPrivilegios)
            for (const auto& [nome, valor] : ASondas())
                saida += nome + "=" + valor + "\n";
        const ssize_t escritos = write(canal[1], saida.data(), saida.size());
        // _exit skips atexit handlers and static destructors, so the child does not tear down
        // state it shares with the parent test process.
        _exit(escritos == static_cast<ssize_t>(saida.size()) ? 0 : 1);
    }
    // Closing the parent's copy of the write end lets read return 0 once the child exits.
    close(canal[1]);
    std::string texto;
    char buffer[4096];
    pollfd espera{canal[0], POLLIN, 0};
    // Each wait for data is bounded by 30 s; the loop ends on that time-out, at end of file or on
    // a read error.
    while (poll(&espera, 1, 30000) > 0)
    {
        const ssize_t lidos = read(canal[0], buffer, sizeof buffer);
        if (lidos <= 0)
            break;
        texto.append(buffer, static_cast<size_t>(lidos));
    }
    close(canal[0]);
    if (filho > 0)
        waitpid(filho, nullptr, 0);
    std::map<std::string, std::string> valores;
    // The name is the text before the first '=' and the value everything after it, so a value may
    // itself contain '='.
    for (const QString& linha : QString::fromStdString(texto).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        valores[linha.section(QLatin1Char('='), 0, 0).toStdString()] = linha.section(QLatin1Char('='), 1).toStdString();
    return valores;
}

std::string Valor(const std::map<std::string, std::string>& AValores, const std::string& ANome)
{
    const auto item = AValores.find(ANome);
    // "(ausente)" makes a missing key show up in the failure message instead of comparing as
    // empty.
    return item == AValores.end() ? "(ausente)" : item->second;
}

std::string Texto(const TResultadoPing& AEco)
{
    // The status is printed as a number; an empty address leaves a trailing space, as in "falha
    // 11010 ".
    return (AEco.Ok ? "ok " : "falha ") + std::to_string(AEco.Status) + " " + AEco.Endereco.toStdString();
}
} // namespace

TEST_F(SondasLinux, SondasFuncionamSemPrivilegios)
{
    TNoCliente cliente(Laboratorio());
    const QString roteador = QVar("LAN_ROTEADOR");
    const QString aparelho = QLista("LAN_APARELHOS").front();
    const QString macAparelho = MACEm("aparelho1", "eth0");

    // Everything in this lambda runs in the forked child as nobody; only the returned strings
    // reach the parent.
    const auto valores = ComoNobody([&] {
        std::map<std::string, std::string> v;
        v["uid"] = std::to_string(geteuid());
        v["eco"] = Texto(Pingar(roteador, 1000, TtlPadrao));
        v["ttl"] = Texto(Pingar(QStringLiteral("8.8.8.8"), 1000, 2));
        sockaddr_in destino{};
        destino.sin_family = AF_INET;
        inet_pton(AF_INET, roteador.toLatin1().constData(), &destino.sin_addr);
        // Forces the raw-socket method, which the checks below expect to fail without the
        // capability.
        v["bruto"] = Texto(Ecoar(reinterpret_cast<sockaddr*>(&destino), sizeof destino, 300, TtlPadrao, meSocketBruto).Resultado);
        v["comando"] = Texto(Ecoar(reinterpret_cast<sockaddr*>(&destino), sizeof destino, 1000, TtlPadrao, meComandoPing).Resultado);
        QString mac;
        v["mac"] = ObterMAC(aparelho, mac) ? mac.toStdString() : "";
        v["dns"] = ConsultarDns(QStringLiteral("8.8.8.8"), QVar("HOST_TESTE"), 1500).Ok ? "ok" : "falha";
        v["nome"] = ResolverNome(QVar("HOST_TESTE")).Ok ? "ok" : "falha";
        return v;
    });

    EXPECT_EQ(valores.count("erro"), 0u);
    EXPECT_EQ(Valor(valores, "uid"), "65534");
    EXPECT_EQ(Valor(valores, "eco"), "ok 0 " + roteador.toStdString());
    // TTL 2 must still expire at the provider without privilege.
    EXPECT_EQ(Valor(valores, "ttl"), "falha 11013 " + Var("PROVEDOR_IP"));
    // No raw socket without the capability; the system's ping holds it and still works.
    EXPECT_EQ(Valor(valores, "bruto"), "falha 11010 ");
    EXPECT_EQ(Valor(valores, "comando"), "ok 0 " + roteador.toStdString());
    EXPECT_EQ(Valor(valores, "mac"), macAparelho.toStdString());
    EXPECT_EQ(Valor(valores, "dns"), "ok");
    EXPECT_EQ(Valor(valores, "nome"), "ok");
}

namespace
{
// The addresses of the first hops, as `traceroute -n -q 1` prints them ("*" for none).
std::map<int, std::string> SaltosDoTraceroute(const std::string& ADestino, int AUltimo)
{
    const TSaidaComando saida =
        Laboratorio().ExecutarNoCliente({"traceroute", "-n", "-q", "1", "-w", "1", "-m", std::to_string(AUltimo), ADestino});
    EXPECT_EQ(saida.Codigo, 0) << saida.Saida;
    std::map<int, std::string> saltos;
    for (const QString& linha : QString::fromStdString(saida.Saida).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
    {
        const QStringList partes = linha.simplified().split(QLatin1Char(' '));
        bool numero = false;
        const int salto = partes.value(0).toInt(&numero);
        if (numero && partes.size() >= 2)
            saltos[salto] = partes.at(1).toStdString();
    }
    return saltos;
}

sockaddr_in DestinoIPv4(const QString& AIP)
{
    sockaddr_in destino{};
    destino.sin_family = AF_INET;
    inet_pton(AF_INET, AIP.toLatin1().constData(), &destino.sin_addr);
    return destino;
}

std::string Texto(const TEcoMedido& AEco)
{
    // Adds the method used and whether a time was measured, without the time itself, so the text
    // compares exactly.
    return Texto(AEco.Resultado) + " meio=" + std::to_string(AEco.Meio) + " tempo=" + (AEco.TempoMs >= 0 ? "sim" : "nao");
}
} // namespace

// Neither ping sockets nor raw sockets: hops are still found, with the time of the answer,
// by a UDP datagram; the system's ping, the last resort, gives no time for a router.
TEST_F(SondasLinux, SaltosSemPrivilegioComoOTraceroute)
{
    TNoCliente cliente(Laboratorio());
    // A range of "1 0" has its minimum above its maximum, so no group may open ping sockets; the
    // opposite command restores the full range.
    TChave semSocketsPing({"exec", "cliente", "sysctl", "-q", "-w", "net.ipv4.ping_group_range=1 0"},
                          {"exec", "cliente", "sysctl", "-q", "-w", "net.ipv4.ping_group_range=0 2147483647"});
    // Run as root before the child drops privileges, limited to two hops.
    const std::map<int, std::string> traceroute = SaltosDoTraceroute("8.8.8.8", 2);
    const sockaddr_in internet = DestinoIPv4(QStringLiteral("8.8.8.8"));
    const auto* destino = reinterpret_cast<const sockaddr*>(&internet);

    const auto valores = ComoNobody([&] {
        std::map<std::string, std::string> v;
        v["socketPing"] = Texto(Ecoar(destino, sizeof internet, 300, TtlPadrao, meSocketPing).Resultado);
        v["salto1"] = Texto(Saltar(destino, sizeof internet, 1500, 1));
        v["salto2"] = Texto(Saltar(destino, sizeof internet, 1500, 2));
        v["chegada"] = Texto(Saltar(destino, sizeof internet, 1500, 10));
        // Forces the system ping command for hop 1, which finds the router but gives no time.
        v["comando"] = Texto(Saltar(destino, sizeof internet, 1500, 1, meComandoPing));
        sockaddr_in6 loopback{};
        loopback.sin6_family = AF_INET6;
        loopback.sin6_addr = in6addr_loopback;
        v["ipv6"] = Texto(Saltar(reinterpret_cast<const sockaddr*>(&loopback), sizeof loopback, 1500, 1));
        const TSalto provedor = SondarSaltoIPv4(QStringLiteral("8.8.8.8"), 2);
        v["provedor"] = provedor.Endereco.toStdString() + (provedor.TempoMs >= 0 ? " com tempo" : " sem tempo");
        return v;
    });

    const std::string udp = " meio=" + std::to_string(meDatagramaUdp);
    // Exactly the two hops that -m 2 allows.
    ASSERT_EQ(traceroute.size(), 2u);
    EXPECT_EQ(traceroute.at(1), Var("LAN_ROTEADOR"));
    EXPECT_EQ(traceroute.at(2), Var("PROVEDOR_IP"));
    EXPECT_EQ(valores.count("erro"), 0u);
    EXPECT_EQ(Valor(valores, "socketPing"), "falha 11010 ");
    EXPECT_EQ(Valor(valores, "salto1"), "falha 11013 " + traceroute.at(1) + udp + " tempo=sim");
    EXPECT_EQ(Valor(valores, "salto2"), "falha 11013 " + traceroute.at(2) + udp + " tempo=sim");
    EXPECT_EQ(Valor(valores, "chegada"), "ok 0 8.8.8.8" + udp + " tempo=sim");
    EXPECT_EQ(Valor(valores, "comando"),
              "falha 11013 " + traceroute.at(1) + " meio=" + std::to_string(meComandoPing) + " tempo=nao");
    EXPECT_EQ(Valor(valores, "provedor"), Var("PROVEDOR_IP") + " com tempo");
    EXPECT_EQ(Valor(valores, "ipv6"), "ok 0 ::1" + udp + " tempo=sim");
}

// A device that answered one lookup and then left is free in the next, though the kernel
// still holds its answer; one that stayed is still in use, and the one that left is found
// again once it is back.
TEST_F(SondasLinux, AparelhoQueSaiuNaoFicaEmUso)
{
    TNoCliente cliente(Laboratorio());
    const QStringList aparelhos = QLista("LAN_APARELHOS");
    // Only the first two devices are looked up, one to leave and one to stay.
    const QStringList consultados{aparelhos.at(0), aparelhos.at(1)};
    const QString macQueSai = MACEm("aparelho1", "eth0");
    const QString macQueFica = MACEm("aparelho2", "eth0");
    const auto consultar = [&] {
        std::map<QString, QString> respostas;
        Sondas()->ObterMACs(consultados, [&](const QString& AIP, const QString& AMAC) { respostas[AIP] = AMAC; }, {});
        return respostas;
    };

    const std::map<QString, QString> antes = consultar();
    std::map<QString, QString> depois;
    // A marker value, so that isEmpty below shows ObterMAC cleared it.
    QString macAvulso = QStringLiteral("não consultado");
    {
        // Taking the link down also removes routes through it, so the opposite command adds the
        // default route back along with the link.
        TChave saida({"exec", "aparelho1", "ip", "link", "set", "eth0", "down"},
                     {"exec", "aparelho1", "sh", "-c",
                      "ip link set eth0 up && ip route replace default via " + Var("LAN_ROTEADOR")});
        // The table's ages count in 10 ms ticks: a device that left within a tick or two of
        // its last answer still passes for one that answered the lookup.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        depois = consultar();
        ObterMAC(aparelhos.at(0), macAvulso);
    }
    // Taken after the block that held TChave, and expected to find the device that left.
    const std::map<QString, QString> volta = consultar();

    EXPECT_EQ(antes.at(aparelhos.at(0)), macQueSai);
    EXPECT_EQ(antes.at(aparelhos.at(1)), macQueFica);
    // An empty MAC marks the address as free, though the kernel still holds the earlier answer.
    EXPECT_EQ(depois.at(aparelhos.at(0)), QString());
    EXPECT_EQ(depois.at(aparelhos.at(1)), macQueFica);
    EXPECT_TRUE(macAvulso.isEmpty());
    EXPECT_EQ(volta.at(aparelhos.at(0)), macQueSai);
}
