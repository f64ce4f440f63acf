/*
 * Checks the lab network from inside its client with the system's own tools: the DHCP lease, a
 * scan of the LAN, TTL expiry along the path, the DNS catalog, trust in the lab's CA, and the web
 * server's paths. Each TChave runs its first command for a scope, and the checks after that scope
 * show its second command putting the lab back. The helpers here fetch lab variables and run
 * commands in the client through Laboratorio(). The last tests move a thread into the client with
 * TNoCliente and expect its network, root and working folder back afterwards, and they bring a
 * second lab up and down.
 */
#include <arpa/inet.h>
#include <netdb.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <QJsonDocument>
#include <QJsonObject>

#include "uLaboratorio.h"

// The lab itself, seen from its client with the system's own tools: what the
// program's lab tests take for granted.

namespace
{

std::string Var(const char* ANome)
{
    // Every named setting comes from the shared Laboratorio() object, so all tests read the same
    // values.
    return Laboratorio().Variavel(ANome);
}

TSaidaComando NoCliente(const std::vector<std::string>& AComando)
{
    // Runs the command inside the client's network; the result carries both the exit code (Codigo)
    // and the output text (Saida).
    return Laboratorio().ExecutarNoCliente(AComando);
}

bool Contem(const std::string& ATexto, const std::string& AParte)
{
    return ATexto.find(AParte) != std::string::npos;
}

uint32_t Numero(const std::string& AIP)
{
    in_addr endereco{};
    // inet_pton returns 1 only for a valid dotted IPv4 text; on failure the zeroed address makes
    // the result 0.
    EXPECT_EQ(inet_pton(AF_INET, AIP.c_str(), &endereco), 1) << AIP;
    return ntohl(endereco.s_addr);
}

// busybox's nslookup asks for the A record only, so the answer is about that record.
TSaidaComando ConsultarDns(const std::string& AServidor, const std::string& ANome)
{
    // One-second time-out and one retry keep a dropped server from stalling the test long.
    return NoCliente({"busybox", "nslookup", "-type=a", "-timeout=1", "-retry=1", ANome, AServidor});
}

std::string Curl(const std::vector<std::string>& AArgumentos, int* ACodigo = nullptr)
{
    // -sS hides the progress meter but still prints errors, and --max-time 10 bounds every call.
    std::vector<std::string> comando{"curl", "-sS", "--max-time", "10"};
    comando.insert(comando.end(), AArgumentos.begin(), AArgumentos.end());
    const auto saida = NoCliente(comando);
    // With ACodigo the caller judges the exit code itself; without it, any nonzero code is
    // recorded as a nonfatal failure.
    if (ACodigo)
        *ACodigo = saida.Codigo;
    else
        EXPECT_EQ(saida.Codigo, 0) << saida.Saida;
    return saida.Saida;
}

// The smallest round trip of a ping run, from its "rtt min/avg/max/mdev = a/b/c/d ms" line.
double MenorIdaEVolta(const std::string& ASaidaDoPing)
{
    std::smatch achado;
    // Only the rtt summary has "= " with a space before a number, so the first field, the minimum,
    // is captured: "= 20.1/20.5/21.0/0.3 ms" gives 20.1.
    if (!std::regex_search(ASaidaDoPing, achado, std::regex(R"(= ([0-9.]+)/)")))
    {
        ADD_FAILURE() << ASaidaDoPing;
        // A missing summary is already a failure; 0 then makes the caller's comparisons fail as
        // well.
        return 0;
    }
    return std::stod(achado[1]);
}

std::map<std::string, int> AtrasosConfigurados()
{
    std::map<std::string, int> atrasos;
    for (const auto& item : Lista(Var("ATRASOS")))
    {
        const auto igual = item.find('=');
        atrasos[item.substr(0, igual)] = std::stoi(item.substr(igual + 1));
    }
    return atrasos;
}


ino_t Inode(const std::string& ACaminho)
{
    struct stat dados{};
    // The inode of a namespace link identifies the namespace, so two paths to the same namespace
    // give equal numbers.
    EXPECT_EQ(stat(ACaminho.c_str(), &dados), 0) << ACaminho;
    return dados.st_ino;
}

} // namespace

TEST(Laboratorio, ClienteRecebeEnderecoPorDhcp)
{
    const auto endereco = NoCliente({"ip", "-4", "-o", "addr", "show", "dev", "eth0"});
    ASSERT_EQ(endereco.Codigo, 0) << endereco.Saida;
    // "dynamic": the address carries the lease's lifetime, as a DHCP address does.
    EXPECT_TRUE(Contem(endereco.Saida, " dynamic ")) << endereco.Saida;
    std::smatch achado;
    // Captures the address only when it has a /24 prefix.
    ASSERT_TRUE(std::regex_search(endereco.Saida, achado, std::regex(R"(inet ([0-9.]+)/24 )"))) << endereco.Saida;
    // The leased address must lie inside the DHCP pool, bounds included.
    EXPECT_GE(Numero(achado[1]), Numero(Var("LAN_DHCP_INICIO")));
    EXPECT_LE(Numero(achado[1]), Numero(Var("LAN_DHCP_FIM")));

    const auto rota = NoCliente({"ip", "-4", "route", "show", "default"});
    // "proto dhcp" shows that the default route came from the lease, not from a manual setup.
    EXPECT_TRUE(Contem(rota.Saida, "via " + Var("LAN_ROTEADOR") + " dev eth0 proto dhcp")) << rota.Saida;
    // Exact match: the router must be the one and only nameserver line.
    EXPECT_EQ(NoCliente({"cat", "/etc/resolv.conf"}).Saida, "nameserver " + Var("LAN_ROTEADOR") + "\n");
    // This range lets every group open ICMP echo sockets, so ping works without privileges.
    EXPECT_EQ(NoCliente({"sysctl", "-n", "net.ipv4.ping_group_range"}).Saida, "0\t2147483647\n");
}

TEST(Laboratorio, VarreduraDaRedeAchaORoteadorEOsAparelhos)
{
    // A set, so a device listed twice is expected once.
    std::set<std::string> esperados{Var("LAN_ROTEADOR")};
    for (const auto& aparelho : Lista(Var("LAN_APARELHOS")))
        esperados.insert(aparelho);
    for (const auto& endereco : esperados)
    {
        // Each expected host must answer a single echo within two seconds.
        const auto ping = NoCliente({"ping", "-c1", "-W2", endereco});
        EXPECT_EQ(ping.Codigo, 0) << ping.Saida;
    }

    // -x drops arp-scan's header and footer, so every output line is "IP<tab>MAC"; the scan covers
    // the router's /24.
    const auto varredura = NoCliente({"arp-scan", "-q", "-x", "-I", "eth0", Var("LAN_ROTEADOR") + "/24"});
    ASSERT_EQ(varredura.Codigo, 0) << varredura.Saida;
    std::set<std::string> achados;
    // Takes the first field of each line, the IP before the tab.
    const std::regex linha(R"((^|\n)([0-9.]+)\t)");
    for (auto item = std::sregex_iterator(varredura.Saida.begin(), varredura.Saida.end(), linha);
         item != std::sregex_iterator(); ++item)
        achados.insert((*item)[2]);
    // Set equality: an extra host on the LAN fails just as a missing one does.
    EXPECT_EQ(achados, esperados) << varredura.Saida;
}

TEST(Laboratorio, SondaComTtlCurtoExpiraNoRoteadorENoProvedor)
{
    // TTL 1 expires at the router, 2 at the provider, and 3 is enough to reach 8.8.8.8.
    const struct
    {
        const char* Ttl;
        std::string Resposta;
    } casos[] = {
        {"1", "From " + Var("LAN_ROTEADOR") + " icmp_seq=1 Time to live exceeded"},
        {"2", "From " + Var("PROVEDOR_IP") + " icmp_seq=1 Time to live exceeded"},
        {"3", "bytes from 8.8.8.8"},
    };
    for (const auto& caso : casos)
    {
        const auto ping = NoCliente({"ping", "-c1", "-W2", "-t", caso.Ttl, "8.8.8.8"});
        EXPECT_TRUE(Contem(ping.Saida, caso.Resposta)) << "TTL " << caso.Ttl << ":\n" << ping.Saida;
    }
}

TEST(Laboratorio, DnsRespondeEmCadaEnderecoDoCatalogo)
{
    // Every server in DNS_PUBLICOS must resolve the test host and deny a missing name.
    const auto servidores = Lista(Var("DNS_PUBLICOS"));
    ASSERT_FALSE(servidores.empty());
    for (const auto& servidor : servidores)
    {
        const auto conhecido = ConsultarDns(servidor, Var("HOST_TESTE"));
        EXPECT_EQ(conhecido.Codigo, 0) << servidor << ":\n" << conhecido.Saida;
        EXPECT_TRUE(Contem(conhecido.Saida, "Address: " + Var("WEB_IP"))) << servidor << ":\n" << conhecido.Saida;
        // A name under .example is never delegated, so a correct server answers NXDOMAIN.
        const auto desconhecido = ConsultarDns(servidor, "nome-que-nao-existe.example");
        EXPECT_TRUE(Contem(desconhecido.Saida, "NXDOMAIN")) << servidor << ":\n" << desconhecido.Saida;
    }
    // Through the router's DNS, as the system resolver asks.
    const auto sistema = NoCliente({"getent", "ahostsv4", Var("CONECTIVIDADE_HOST")});
    // getent goes through the system resolver, whose only nameserver is the router.
    EXPECT_TRUE(Contem(sistema.Saida, Var("WEB_IP"))) << sistema.Saida;
}

TEST(Laboratorio, HttpsConfiaNaCaDoLaboratorioSomenteNoCliente)
{
    const std::string host = Var("CONECTIVIDADE_HOST");
    // The client trusts the lab's CA, so plain HTTPS succeeds and the body matches exactly.
    EXPECT_EQ(Curl({"https://" + host + Var("CONECTIVIDADE_CAMINHO")}), Var("CONECTIVIDADE_CORPO"));

    // The router reaches the same server but does not trust the lab's CA: 60 is curl's certificate error.
    const auto roteador = Laboratorio().ExecutarEm(
        "roteador", {"curl", "-sS", "--max-time", "10", "--resolve", host + ":443:" + Var("WEB_IP"),
                     "https://" + host + Var("CONECTIVIDADE_CAMINHO")});
    EXPECT_EQ(roteador.Codigo, 60) << roteador.Saida;
}

TEST(Laboratorio, ServidorWebAtendeOsCaminhosDoPrograma)
{
    // The same check path over plain HTTP.
    EXPECT_EQ(Curl({"http://" + Var("CONECTIVIDADE_HOST") + Var("CONECTIVIDADE_CAMINHO")}), Var("CONECTIVIDADE_CORPO"));

    const std::string velocidade = "https://" + Var("VELOCIDADE_HOST");
    // The download size is taken from the query, so 123457 bytes requested must arrive as 123457,
    // and 0 must still give 200.
    EXPECT_EQ(Curl({"-o", "/dev/null", "-w", "%{http_code} %{size_download}", velocidade + "/__down?bytes=123457"}),
              "200 123457");
    EXPECT_EQ(Curl({"-o", "/dev/null", "-w", "%{http_code} %{size_download}", velocidade + "/__down?bytes=0"}),
              "200 0");
    // A shell is needed for the pipe: NoCliente runs an argument list, and --data-binary @- reads
    // the million zero bytes from stdin.
    const auto subida = NoCliente(
        {"sh", "-c", "head -c 1000000 /dev/zero | curl -sS --max-time 10 -o /dev/null -w '%{http_code} %{size_upload}' "
                     "--data-binary @- " + velocidade + "/__up"});
    EXPECT_EQ(subida.Saida, "200 1000000");

    // The JSON's "query" field must hold the lab's public address.
    const std::string geo = Curl({"http://" + Var("GEO_HOST") + "/json?lang=pt-BR"});
    const QJsonObject resposta = QJsonDocument::fromJson(QByteArray::fromStdString(geo)).object();
    EXPECT_EQ(resposta.value("status").toString().toStdString(), "success") << geo;
    EXPECT_EQ(resposta.value("query").toString().toStdString(), Var("GEO_IP_PUBLICO")) << geo;

    // Paths the server doesn't know must give 404, not a default page.
    EXPECT_EQ(Curl({"-o", "/dev/null", "-w", "%{http_code}", velocidade + "/caminho-desconhecido"}), "404");
}

TEST(Laboratorio, DnsDerrubadoDeixaDeResponderMasOEnderecoContinuaNoAr)
{
    const auto servidores = Lista(Var("DNS_PUBLICOS"));
    // The second server is dropped, and the first stays as a control.
    ASSERT_GE(servidores.size(), 2u);
    const std::string derrubado = servidores[1];
    {
        TChave chave({"dns-drop", derrubado}, {"dns-restore", derrubado});
        const auto consulta = ConsultarDns(derrubado, Var("HOST_TESTE"));
        EXPECT_NE(consulta.Codigo, 0) << consulta.Saida;
        EXPECT_FALSE(Contem(consulta.Saida, Var("WEB_IP"))) << consulta.Saida;
        // Only DNS is dropped: the server's address still answers ping.
        EXPECT_EQ(NoCliente({"ping", "-c1", "-W2", derrubado}).Codigo, 0);
        EXPECT_EQ(ConsultarDns(servidores[0], Var("HOST_TESTE")).Codigo, 0);
    }
    // Once the scope ends, the restore command makes the server answer again.
    EXPECT_EQ(ConsultarDns(derrubado, Var("HOST_TESTE")).Codigo, 0);
}

TEST(Laboratorio, InternetCortadaParaDepoisDoProvedor)
{
    TChave chave({"internet", "off"}, {"internet", "on"});
    EXPECT_NE(NoCliente({"ping", "-c1", "-W1", "8.8.8.8"}).Codigo, 0);
    EXPECT_EQ(NoCliente({"ping", "-c1", "-W2", Var("PROVEDOR_IP")}).Codigo, 0);
}

TEST(Laboratorio, RoteadorSilenciosoContinuaRoteando)
{
    // The silent router ignores echo to itself but still forwards traffic and answers DNS.
    TChave chave({"gateway-silent", "on"}, {"gateway-silent", "off"});
    EXPECT_NE(NoCliente({"ping", "-c1", "-W1", Var("LAN_ROTEADOR")}).Codigo, 0);
    EXPECT_EQ(NoCliente({"ping", "-c1", "-W2", "8.8.8.8"}).Codigo, 0);
    EXPECT_EQ(ConsultarDns(Var("LAN_ROTEADOR"), Var("HOST_TESTE")).Codigo, 0);
}

TEST(Laboratorio, PortalCativoTrocaARespostaDaVerificacao)
{
    const std::string verificacao = "http://" + Var("CONECTIVIDADE_HOST") + Var("CONECTIVIDADE_CAMINHO");
    {
        TChave chave({"portal", "page"}, {"portal", "off"});
        // "\n%{http_code}" appends the status after the body, so a 200 page that is not the
        // expected body can be told apart.
        const std::string pagina = Curl({"-w", "\n%{http_code}", verificacao});
        EXPECT_FALSE(Contem(pagina, Var("CONECTIVIDADE_CORPO"))) << pagina;
        EXPECT_TRUE(pagina.ends_with("\n200")) << pagina;
    }
    {
        TChave chave({"portal", "redirect"}, {"portal", "off"});
        // In redirect mode, the check gets 302 pointing at the portal's root.
        EXPECT_EQ(Curl({"-o", "/dev/null", "-w", "%{http_code} %{redirect_url}", verificacao}),
                  "302 http://" + Var("PORTAL_HOST") + "/");
    }
    // After both scopes the portal is off and the normal body returns.
    EXPECT_EQ(Curl({verificacao}), Var("CONECTIVIDADE_CORPO"));
}

TEST(Laboratorio, AtrasosSeparamOsServidoresDns)
{
    const auto atrasos = AtrasosConfigurados();
    ASSERT_TRUE(atrasos.count("1.1.1.1") && atrasos.count("8.8.8.8"));
    const int diferenca = atrasos.at("8.8.8.8") - atrasos.at("1.1.1.1");
    ASSERT_GT(diferenca, 0);
    // Five echoes 0.2 s apart, so the minimum comes from several samples.
    const auto rapido = NoCliente({"ping", "-c5", "-i0.2", "-W2", "1.1.1.1"});
    const auto lento = NoCliente({"ping", "-c5", "-i0.2", "-W2", "8.8.8.8"});
    // Minimums, so a busy moment of the machine does not blur the comparison.
    EXPECT_GE(MenorIdaEVolta(rapido.Saida), atrasos.at("1.1.1.1") * 0.9) << rapido.Saida;
    EXPECT_GE(MenorIdaEVolta(lento.Saida) - MenorIdaEVolta(rapido.Saida), diferenca / 2.0)
        << rapido.Saida << lento.Saida;
}

TEST(Laboratorio, NoClienteLevaAThreadParaARedeDoCliente)
{
    const std::string ns = Laboratorio().Namespace("cliente");
    // thread-self reads this thread's namespace, which TNoCliente changes without touching the
    // others.
    const ino_t redeOriginal = Inode("/proc/thread-self/ns/net");
    {
        // Inside the scope, this thread sees the client's interfaces and the client's
        // /etc/resolv.conf.
        TNoCliente noCliente(Laboratorio());
        EXPECT_EQ(Inode("/proc/thread-self/ns/net"), Inode("/run/netns/" + ns));
        EXPECT_TRUE(std::filesystem::exists("/sys/class/net/eth0"));
        std::ifstream resolv("/etc/resolv.conf");
        std::string linha;
        std::getline(resolv, linha);
        EXPECT_EQ(linha, "nameserver " + Var("LAN_ROTEADOR"));

        addrinfo pedido{};
        pedido.ai_family = AF_INET;
        addrinfo* resposta = nullptr;
        // In-process resolution, not a child command, also follows the client's resolver.
        ASSERT_EQ(getaddrinfo(Var("CONECTIVIDADE_HOST").c_str(), nullptr, &pedido, &resposta), 0);
        char texto[INET_ADDRSTRLEN] = {};
        // The cast holds because ai_family was set to AF_INET.
        inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(resposta->ai_addr)->sin_addr, texto, sizeof texto);
        freeaddrinfo(resposta);
        EXPECT_EQ(std::string(texto), Var("WEB_IP"));
    }
    // Destroying TNoCliente returns the thread to the network it started in.
    EXPECT_EQ(Inode("/proc/thread-self/ns/net"), redeOriginal);
}

// Build farms run tests inside a chroot: a thread that visits the client must come back to
// the same root and working folder, or the lab's own script is no longer found.
TEST(Laboratorio, NoClienteDevolveARaizEAPastaDaThread)
{
    Laboratorio();
    // mkdtemp replaces the Xs in place, so modelo then holds the real folder name.
    char modelo[] = "/tmp/talvane-raiz-XXXXXX";
    ASSERT_NE(mkdtemp(modelo), nullptr);
    const std::string raiz = modelo;
    bool marcaVisivel = false;
    std::string pasta;
    std::string erro;
    // A thread of its own, since unshare with CLONE_FS and the chroot change only the calling
    // thread's context.
    std::thread([&] {
        // A private mount namespace for this thread only: nothing here is seen outside.
        if (unshare(CLONE_FS | CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("/", raiz.c_str(), nullptr, MS_BIND | MS_REC, nullptr) != 0 ||
            // The mark lives on a tmpfs over the folder's own path inside the new root, so
            // nothing else (the sources under /tmp, say) is hidden from the thread.
            mount("tmpfs", (raiz + raiz).c_str(), "tmpfs", 0, nullptr) != 0)
        {
            erro = std::strerror(errno);
            return;
        }
        // With raiz = /tmp/talvane-raiz-ab12, the mark goes to
        // /tmp/talvane-raiz-ab12/tmp/talvane-raiz-ab12/marca-da-raiz, which after the chroot is
        // seen as /tmp/talvane-raiz-ab12/marca-da-raiz.
        std::ofstream(raiz + raiz + "/marca-da-raiz") << "x";
        // chdir gives the thread a working folder other than / to check afterwards.
        if (chroot(raiz.c_str()) != 0 || chdir(raiz.c_str()) != 0)
        {
            erro = std::strerror(errno);
            return;
        }
        {
            TNoCliente noCliente(Laboratorio());
        }
        // The mark is only visible if the thread is still inside the chroot.
        marcaVisivel = std::filesystem::exists(raiz + "/marca-da-raiz");
        char atual[4096] = {};
        pasta = getcwd(atual, sizeof atual) ? atual : "";
    }).join();
    // The bind and tmpfs mounts lived in the thread's private namespace, so only the empty folder
    // remains to remove.
    rmdir(raiz.c_str());

    ASSERT_TRUE(erro.empty()) << erro;
    EXPECT_TRUE(marcaVisivel) << "the thread left its chroot";
    EXPECT_EQ(pasta, raiz);
}

TEST(Laboratorio, DescerNaoDeixaNada)
{
    // The "b" suffix gives the second lab its own id, so its names don't clash with the running
    // lab.
    const std::string id = Laboratorio().Id() + "b";
    const std::string lab = TALVANE_LAB_DIR "/lab.sh";
    const auto subida = ExecutarPrograma(lab, {"--id", id, "up", "--atraso", TALVANE_LAB_ATRASO}, 60);
    ASSERT_EQ(subida.Codigo, 0) << subida.Saida;
    std::vector<std::string> pids;
    // The pid files are read before "down", which removes their folder.
    for (const auto& arquivo : std::filesystem::directory_iterator("/run/talvane-lab/" + id + "/pid"))
    {
        std::ifstream registro(arquivo.path());
        std::string pid;
        registro >> pid;
        pids.push_back(pid);
    }
    EXPECT_GE(pids.size(), 5u);

    const auto descida = ExecutarPrograma(lab, {"--id", id, "down"}, 60);
    ASSERT_EQ(descida.Codigo, 0) << descida.Saida;
    // No network namespace with this lab's prefix may be left behind.
    for (const auto& item : std::filesystem::directory_iterator("/run/netns"))
        EXPECT_FALSE(item.path().filename().string().starts_with("tlv-" + id + "-")) << item.path();
    EXPECT_FALSE(std::filesystem::exists("/etc/netns/tlv-" + id + "-cliente"));
    EXPECT_FALSE(std::filesystem::exists("/run/talvane-lab/" + id));
    for (const auto& pid : pids)
    {
        // Ended: gone, or a zombie waiting for its new parent to collect it.
        std::ifstream estado("/proc/" + pid + "/stat");
        // A process that is gone leaves nothing to read, so the content is empty.
        std::string conteudo((std::istreambuf_iterator<char>(estado)), std::istreambuf_iterator<char>());
        // The state follows the command name in parentheses, so ") Z " marks a zombie.
        EXPECT_TRUE(conteudo.empty() || Contem(conteudo, ") Z ")) << pid << ": " << conteudo;
    }
}
