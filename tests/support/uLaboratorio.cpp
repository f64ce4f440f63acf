/*
 * Drives a network lab through its lab.sh script for the Linux tests. A gtest global environment
 * brings the lab up before the tests and down after, and every lab.sh call carries that lab's id.
 * TNoCliente moves the calling thread into the client's network namespace and into a private mount
 * namespace with its own /sys and /etc files, and moves it back when destroyed. TChave and
 * TResolvConf change the lab for one scope and undo the change in their destructors. Helpers run
 * programs with a time limit, split comma lists, pick the preferred adapter and count the
 * process's threads.
 */
#include "uLaboratorio.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <QProcess>
#include <QStringList>

namespace
{

const std::string PastaDoLab = TALVANE_LAB_DIR;

// Reads NAME=VALUE lines from lab.env. Empty lines, lines starting with '#' and lines without '='
// are skipped, and a repeated name keeps its last value. The value is everything after the first
// '=', so "A=b=c" gives A the value "b=c". A missing file yields an empty map, which SetUp
// reports.
std::map<std::string, std::string> LerVariaveis()
{
    std::map<std::string, std::string> variaveis;
    std::ifstream arquivo(PastaDoLab + "/lab.env");
    std::string linha;
    while (std::getline(arquivo, linha))
    {
        const auto igual = linha.find('=');
        if (linha.empty() || linha[0] == '#' || igual == std::string::npos)
            continue;
        variaveis[linha.substr(0, igual)] = linha.substr(igual + 1);
    }
    return variaveis;
}

// Short and unique among the labs of concurrent test processes, as lab.sh's ids must be.
std::string NovoId()
{
    std::random_device aleatorio;
    // The modulo keeps the suffix at four hex digits at most, so texto[8] always fits it. Process
    // 1234 could give "t12340a3f".
    const unsigned sufixo = aleatorio() % 0xFFFF;
    char texto[8];
    std::snprintf(texto, sizeof texto, "%04x", sufixo);
    return "t" + std::to_string(getpid()) + texto;
}

// The message takes errno's text, so call this right after the system call that failed.
void Exigir(bool ACondicao, const std::string& AOperacao)
{
    if (!ACondicao)
        throw std::runtime_error(AOperacao + ": " + std::strerror(errno));
}

// Registering from a static initializer puts the lab in place before RUN_ALL_TESTS. gtest owns the
// object, and the pointer is kept only for Laboratorio().
TLaboratorio* const GLaboratorio =
    static_cast<TLaboratorio*>(::testing::AddGlobalTestEnvironment(new TLaboratorio));

} // namespace

// Standard output and standard error come back merged in Saida. If the program does not start
// within 5 s, Saida holds Qt's error text and Codigo is left untouched. Codigo is set only on a
// normal exit. A time-out or a signal adds a marker to Saida instead.
TSaidaComando ExecutarPrograma(const std::string& APrograma, const std::vector<std::string>& AArgumentos,
                               int ASegundos)
{
    QStringList argumentos;
    for (const auto& argumento : AArgumentos)
        argumentos << QString::fromStdString(argumento);
    QProcess processo;
    processo.setProcessChannelMode(QProcess::MergedChannels);
    processo.start(QString::fromStdString(APrograma), argumentos);
    TSaidaComando saida;
    if (!processo.waitForStarted(5000))
    {
        saida.Saida = processo.errorString().toStdString();
        return saida;
    }
    // Closing stdin lets a child that reads it see end of input rather than wait until the
    // time-out.
    processo.closeWriteChannel();
    const bool terminou = processo.waitForFinished(ASegundos * 1000);
    if (!terminou)
    {
        processo.kill();
        processo.waitForFinished(5000);
    }
    saida.Saida = processo.readAll().toStdString();
    if (terminou && processo.exitStatus() == QProcess::NormalExit)
        saida.Codigo = processo.exitCode();
    else
        saida.Saida += terminou ? "\n[terminou por um sinal]" : "\n[tempo esgotado]";
    return saida;
}

// Empty items are dropped. "a,,b," gives {"a","b"}, and "" gives nothing. For "a,b": the first
// comma is at 1, which pushes "a"; then no comma is found, so virgula becomes 3 and "b" is pushed;
// inicio then becomes 4 and the loop stops.
std::vector<std::string> Lista(const std::string& AValor)
{
    std::vector<std::string> itens;
    size_t inicio = 0;
    while (inicio <= AValor.size())
    {
        const size_t virgula = std::min(AValor.find(',', inicio), AValor.size());
        if (virgula > inicio)
            itens.push_back(AValor.substr(inicio, virgula - inicio));
        inicio = virgula + 1;
    }
    return itens;
}

TLaboratorio& Laboratorio()
{
    return *GLaboratorio;
}

// Without root the lab is skipped. FNoAr is set only after "up" succeeds, so a failed start never
// runs "down". The ASSERTs return early from SetUp.
void TLaboratorio::SetUp()
{
    if (geteuid() != 0)
        GTEST_SKIP() << "os testes do laboratório precisam de root (namespaces de rede)";
    FVariaveis = LerVariaveis();
    ASSERT_FALSE(FVariaveis.empty()) << "lab.env não foi lido em " << PastaDoLab;
    FId = NovoId();
    // --dono: should this process die before TearDown, lab.sh tears the lab down by itself.
    std::vector<std::string> subida{"up", "--atraso", TALVANE_LAB_ATRASO, "--dono", std::to_string(getpid())};
    if (FModo == TModoCliente::NetworkManager)
        subida.push_back("--nm");
    else if (FModo == TModoCliente::DhcpComPolkit)
        subida.push_back("--polkit");
    if (!FConcessao.empty())
        subida.insert(subida.end(), {"--concessao", FConcessao});
    const auto saida = Lab(subida, 60);
    ASSERT_EQ(saida.Codigo, 0) << saida.Saida;
    FNoAr = true;
}

void TLaboratorio::TearDown()
{
    if (!FNoAr)
        return;
    FNoAr = false;
    const auto saida = Lab({"down"});
    EXPECT_EQ(saida.Codigo, 0) << saida.Saida;
}

std::string TLaboratorio::Namespace(const std::string& APapel) const
{
    // Trailing newlines are trimmed so the name can be used in paths such as /run/netns/<name>. A
    // failing lab.sh throws.
    auto saida = Lab({"ns", APapel});
    if (saida.Codigo != 0)
        throw std::runtime_error(saida.Saida);
    while (!saida.Saida.empty() && saida.Saida.back() == '\n')
        saida.Saida.pop_back();
    return saida.Saida;
}

// A name missing from lab.env records a non-fatal failure and gives an empty string, so the test
// goes on and reports every missing name.
std::string TLaboratorio::Variavel(const std::string& ANome) const
{
    const auto item = FVariaveis.find(ANome);
    if (item == FVariaveis.end())
    {
        ADD_FAILURE() << "lab.env não tem " << ANome;
        return {};
    }
    return item->second;
}

TSaidaComando TLaboratorio::ExecutarEm(const std::string& APapel, const std::vector<std::string>& AComando,
                                       int ASegundos) const
{
    std::vector<std::string> argumentos{"exec", APapel};
    argumentos.insert(argumentos.end(), AComando.begin(), AComando.end());
    return Lab(argumentos, ASegundos);
}

TSaidaComando TLaboratorio::ExecutarNoCliente(const std::vector<std::string>& AComando, int ASegundos) const
{
    return ExecutarEm("cliente", AComando, ASegundos);
}

TSaidaComando TLaboratorio::ExecutarIsoladoNoCliente(const std::vector<std::string>& AComando, int ASegundos) const
{
    std::vector<std::string> argumentos{"exec", "--isolado", "cliente"};
    argumentos.insert(argumentos.end(), AComando.begin(), AComando.end());
    return Lab(argumentos, ASegundos);
}

TSaidaComando TLaboratorio::Lab(const std::vector<std::string>& AArgumentos, int ASegundos) const
{
    std::vector<std::string> argumentos{"--id", FId};
    argumentos.insert(argumentos.end(), AArgumentos.begin(), AArgumentos.end());
    return ExecutarPrograma(PastaDoLab + "/lab.sh", argumentos, ASegundos);
}

// The originals are opened before anything changes, so that a failure at any later step can be
// undone. Any exception closes the namespace descriptor and runs Voltar before it is rethrown.
TNoCliente::TNoCliente(const TLaboratorio& ALab)
{
    const std::string ns = ALab.Namespace("cliente");
    // thread-self rather than self: only this thread enters the client, and the descriptors must
    // name this thread's own namespaces.
    FRedeOriginal = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    FMontagensOriginais = open("/proc/thread-self/ns/mnt", O_RDONLY | O_CLOEXEC);
    const int rede = open(("/run/netns/" + ns).c_str(), O_RDONLY | O_CLOEXEC);
    try
    {
        Exigir(FRedeOriginal >= 0 && FMontagensOriginais >= 0 && rede >= 0, "abrir os namespaces");
        // Only a thread that shares no filesystem context may change its mount namespace.
        Exigir(unshare(CLONE_FS) == 0, "unshare(CLONE_FS)");
        // Going back into a mount namespace also moves the root and working folder to that
        // namespace's own: keep both to restore them (a chroot would otherwise be left).
        FRaizOriginal = open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
        FPastaOriginal = open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
        Exigir(FRaizOriginal >= 0 && FPastaOriginal >= 0, "abrir a raiz e a pasta de trabalho");
        Exigir(setns(rede, CLONE_NEWNET) == 0, "setns " + ns);
        Exigir(unshare(CLONE_NEWNS) == 0, "unshare(CLONE_NEWNS)");
        // What is mounted here stays here.
        Exigir(mount("none", "/", nullptr, MS_REC | MS_SLAVE, nullptr) == 0, "mount / slave");
        // sysfs lists the interfaces of the namespace that mounted it.
        umount2("/sys", MNT_DETACH);
        Exigir(mount(ns.c_str(), "/sys", "sysfs", 0, nullptr) == 0, "mount /sys");
        // Each file in /etc/netns/<ns> is bind-mounted over the file of the same name in /etc, so
        // each of those files must already exist in /etc.
        for (const auto& item : std::filesystem::directory_iterator("/etc/netns/" + ns))
        {
            const std::string destino = "/etc/" + item.path().filename().string();
            Exigir(mount(item.path().c_str(), destino.c_str(), nullptr, MS_BIND, nullptr) == 0, "mount " + destino);
        }
    }
    catch (...)
    {
        if (rede >= 0)
            close(rede);
        Voltar();
        throw;
    }
    close(rede);
}

TNoCliente::~TNoCliente()
{
    Voltar();
}

// The steps run in order: network, mounts, root (fchdir and then chroot(".")), working folder. A
// failing step is recorded and the rest still run. Descriptors are set to -1, so a second call
// does nothing.
void TNoCliente::Voltar()
{
    if (FRedeOriginal >= 0 && setns(FRedeOriginal, CLONE_NEWNET) != 0)
        ADD_FAILURE() << "não voltou ao namespace de rede original: " << std::strerror(errno);
    if (FMontagensOriginais >= 0 && setns(FMontagensOriginais, CLONE_NEWNS) != 0)
        ADD_FAILURE() << "não voltou ao namespace de montagens original: " << std::strerror(errno);
    if (FRaizOriginal >= 0 && (fchdir(FRaizOriginal) != 0 || chroot(".") != 0))
        ADD_FAILURE() << "não voltou à raiz original: " << std::strerror(errno);
    if (FPastaOriginal >= 0 && fchdir(FPastaOriginal) != 0)
        ADD_FAILURE() << "não voltou à pasta de trabalho original: " << std::strerror(errno);
    for (int* descritor : {&FRedeOriginal, &FMontagensOriginais, &FRaizOriginal, &FPastaOriginal})
    {
        if (*descritor >= 0)
            close(*descritor);
        *descritor = -1;
    }
}

// Returns the adapter whose name AdaptadorPreferido chooses. If none matches, it records a failure
// and returns an empty adapter.
TAdaptador PlacaPreferida()
{
    const TListaAdaptadores lista = ListarAdaptadores();
    const QString preferido = AdaptadorPreferido(lista);
    for (const TAdaptador& adaptador : lista)
        if (adaptador.Nome == preferido)
            return adaptador;
    ADD_FAILURE() << "nenhum adaptador no cliente";
    return {};
}

size_t Tarefas()
{
    // Each entry under /proc/self/task is one thread of this process.
    const std::filesystem::directory_iterator tarefas("/proc/self/task");
    return static_cast<size_t>(std::distance(begin(tarefas), end(tarefas)));
}

void EsperarTarefas(size_t ATarefas)
{
    // Polls for at most 3000 × 10 ms = 30 s and returns quietly if the thread count never drops to
    // ATarefas.
    for (int espera = 0; espera < 3000 && Tarefas() > ATarefas; ++espera)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// ALigar runs now and FDesligar runs at destruction. Failures are non-fatal, so the undo still
// runs when the scope ends.
TChave::TChave(const std::vector<std::string>& ALigar, std::vector<std::string> ADesligar)
    : FDesligar(std::move(ADesligar))
{
    const TSaidaComando saida = Laboratorio().Lab(ALigar);
    EXPECT_EQ(saida.Codigo, 0) << saida.Saida;
}

TChave::~TChave()
{
    const TSaidaComando saida = Laboratorio().Lab(FDesligar);
    EXPECT_EQ(saida.Codigo, 0) << saida.Saida;
}

TResolvConf::TResolvConf(const std::string& AConteudo)
    : FCaminho("/etc/netns/" + Laboratorio().Namespace("cliente") + "/resolv.conf")
{
    // A missing file reads as empty, and the destructor then leaves an empty file.
    std::stringstream original;
    original << std::ifstream(FCaminho).rdbuf();
    FOriginal = original.str();
    Escrever(AConteudo);
}

TResolvConf::~TResolvConf()
{
    Escrever(FOriginal);
}

// In place, so that the bind mount over the client's /etc/resolv.conf sees it.
void TResolvConf::Escrever(const std::string& AConteudo)
{
    std::ofstream(FCaminho, std::ios::trunc) << AConteudo;
}
