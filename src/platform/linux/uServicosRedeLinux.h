#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include <QString>
#include <QStringList>

/// What NetworkManager says of one device it manages with an active connection.
struct TDispositivoNM
{
    QString Conexao;          // the connection's id: the adapter's friendly name
    std::optional<bool> Automatico; // ipv4.method auto (DHCP); none when the settings could not be read
    bool DnsManual = false;   // ipv4.ignore-auto-dns, or servers written into the connection
    QStringList Dns;
    QString ServidorDhcp;
};

/// One reading of the network services on the system bus.
struct TInformacaoServicos
{
    std::map<QString, TDispositivoNM> NetworkManager; // by interface name
    std::map<int, QStringList> Resolved;              // systemd-resolved's servers by interface index
};

/// @brief NetworkManager and systemd-resolved read over the system bus on a thread of its own,
/// so that a slow, hung or missing service never holds up the caller: the caller takes the
/// latest reading and asks for a fresh one when its picture of the links changed or aged.
/// Services are only asked when they already own their name on the bus (nothing is started).
class TServicosRedeLinux
{
public:
    /// None when the system has no system bus to ask.
    static std::unique_ptr<TServicosRedeLinux> Criar();
    ~TServicosRedeLinux();
    TServicosRedeLinux(const TServicosRedeLinux&) = delete;
    TServicosRedeLinux& operator=(const TServicosRedeLinux&) = delete;

    /// The latest reading. A new AChave (the caller's picture of the links) or an aged reading
    /// starts a new one; the caller then waits for it at most AEsperaMs.
    std::optional<TInformacaoServicos> Informacao(const QString& AChave, int AEsperaMs);

    /// Stops every instance's thread before the application's bus connections go away.
    static void EncerrarTodos();

private:
    TServicosRedeLinux();
    void Executar();
    void Encerrar();

    std::mutex FTrava;
    std::condition_variable FSinal;
    std::optional<TInformacaoServicos> FInformacao;
    std::chrono::steady_clock::time_point FLidaEm;
    uint64_t FLeituras = 0;   // readings finished
    uint64_t FPedidas = 0;    // readings asked for
    QString FChave;
    bool FParar = false;
    std::thread FLinha;
};
