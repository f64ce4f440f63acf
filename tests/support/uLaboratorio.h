#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "network/uRede.h"

// The test network (tests/lab/lab.sh) for lab tests: one lab per test
// executable, commands run in its namespaces, and code run inside its client.

/// What a command printed (standard output and error together) and how it ended.
struct TSaidaComando
{
    // Exit code; -1 when it could not start, died on a signal or ran out of time.
    int Codigo = -1;
    std::string Saida;
};

/// How the lab's client takes its address: from the lab's own DHCP client, or
/// through NetworkManager on a system bus of the client's own (lab.sh up --nm).
/// DhcpComPolkit: the lab's own DHCP client, with that bus and polkit but no
/// NetworkManager (lab.sh up --polkit), for pkexec on such a desktop.
enum class TModoCliente
{
    DhcpDoLab,
    NetworkManager,
    DhcpComPolkit
};

/// The lab of this test executable: up before the first test, with an instance
/// of its own, and down after the last even when tests fail. Should the
/// process die first, lab.sh's watchdog tears it down. Without root every
/// test is skipped. A test file may register further labs (another client
/// mode) with ::testing::AddGlobalTestEnvironment.
class TLaboratorio : public ::testing::Environment
{
public:
    /// AConcessao: the DHCP lease time the router gives ("2m"); empty for the usual 12 h.
    explicit TLaboratorio(TModoCliente AModo = TModoCliente::DhcpDoLab, std::string AConcessao = {})
        : FModo(AModo), FConcessao(std::move(AConcessao))
    {
    }

    void SetUp() override;
    void TearDown() override;

    const std::string& Id() const { return FId; }
    TModoCliente Modo() const { return FModo; }
    // The namespace of a role of the lab ("cliente", "roteador", "internet"...).
    std::string Namespace(const std::string& APapel) const;
    // A value of tests/lab/lab.env (host names, addresses, delays); fails the test when missing.
    std::string Variavel(const std::string& ANome) const;
    // Runs a command in a namespace of the lab, seeing that namespace's /etc.
    TSaidaComando ExecutarEm(const std::string& APapel, const std::vector<std::string>& AComando,
                             int ASegundos = 30) const;
    TSaidaComando ExecutarNoCliente(const std::vector<std::string>& AComando, int ASegundos = 30) const;
    // In the client with /run and /var/lib/dhcp of the lab's own (lab.sh exec --isolado): for
    // commands that start DHCP clients or pkexec.
    TSaidaComando ExecutarIsoladoNoCliente(const std::vector<std::string>& AComando, int ASegundos = 30) const;
    // A verb of lab.sh for this lab, such as the switches ("dns-drop", "portal"...).
    TSaidaComando Lab(const std::vector<std::string>& AArgumentos, int ASegundos = 30) const;

private:
    TModoCliente FModo;
    std::string FConcessao;
    std::string FId;
    std::map<std::string, std::string> FVariaveis;
    bool FNoAr = false;
};

// The lab registered for this executable.
TLaboratorio& Laboratorio();

/// The adapter the main window would select in this namespace: the one that carries the
/// route out (a failure is recorded when there is none).
TAdaptador PlacaPreferida();

/// The threads of this process.
size_t Tarefas();
/// Waits, at most 30 s, until this process is back to ATarefas threads. A thread leaves the
/// client's mount namespace only alone: threads started inside share its filesystem context
/// until they have really ended, which can be a while after a join on a busy machine.
void EsperarTarefas(size_t ATarefas);

/// A lab switch on for one scope, off at its end, so that tests sharing the lab start alike.
class TChave
{
public:
    TChave(const std::vector<std::string>& ALigar, std::vector<std::string> ADesligar);
    ~TChave();
    TChave(const TChave&) = delete;
    TChave& operator=(const TChave&) = delete;

private:
    std::vector<std::string> FDesligar;
};

/// The client's resolv.conf replaced for one scope and put back at its end.
class TResolvConf
{
public:
    explicit TResolvConf(const std::string& AConteudo);
    ~TResolvConf();
    TResolvConf(const TResolvConf&) = delete;
    TResolvConf& operator=(const TResolvConf&) = delete;

private:
    void Escrever(const std::string& AConteudo);

    std::string FCaminho;
    std::string FOriginal;
};

// Runs a program by path with its arguments (no shell), bounded in time.
TSaidaComando ExecutarPrograma(const std::string& APrograma, const std::vector<std::string>& AArgumentos,
                               int ASegundos);

// Splits a comma-separated value of lab.env.
std::vector<std::string> Lista(const std::string& AValor);

/// Puts the calling thread inside the lab's client: its network namespace, its
/// /sys and its /etc (resolver, trusted certificates), as `ip netns exec`
/// does. Threads started from it afterwards are inside too; earlier threads
/// are not. The thread goes back where it was on destruction, its root and
/// working folder included (a chroot stays a chroot).
class TNoCliente
{
public:
    explicit TNoCliente(const TLaboratorio& ALab);
    ~TNoCliente();
    TNoCliente(const TNoCliente&) = delete;
    TNoCliente& operator=(const TNoCliente&) = delete;

private:
    void Voltar();

    int FRedeOriginal = -1;
    int FMontagensOriginais = -1;
    int FRaizOriginal = -1;
    int FPastaOriginal = -1;
};
