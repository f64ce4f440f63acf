/*
 * Reads NetworkManager's per-device connection data and systemd-resolved's per-link DNS servers on
 * a worker thread with its own bus connection. Informacao, called from any thread, raises a
 * request count when the reading is old or the key changed. The worker, woken through FSinal,
 * reads both services and publishes the result, its time and the matching read count under FTrava.
 * Callers get the latest reading at once, and wait up to AEsperaMs only for a first reading or
 * after a key change. Live instances sit in a global set so that a Qt post-routine can stop every
 * worker.
 */
#include "platform/linux/uServicosRedeLinux.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>

#include "network/uRede.h"

namespace
{
// A healthy service answers in well under a millisecond, but a busy machine can hold a call
// for a good part of a second (NetworkManager checks the caller's rights on GetSettings), and
// a lost answer makes hand-written DNS look automatic. The reading has a thread of its own and
// callers use the latest reading meanwhile, so a hung service costs nobody a wait.
constexpr int TempoChamadaMs = 2000;
// A reading older than this is refreshed on the next request, so that a change that leaves
// the links as they were (servers changed by hand) still shows within a few seconds.
constexpr auto IdadeMaxima = std::chrono::seconds(2);

const QString ServicoNM = QStringLiteral("org.freedesktop.NetworkManager");
const QString ServicoResolved = QStringLiteral("org.freedesktop.resolve1");
const QString InterfacePropriedades = QStringLiteral("org.freedesktop.DBus.Properties");

// Guards Instancias, which the constructor fills, the destructor empties and EncerrarTodos walks.
std::mutex TravaInstancias;
std::set<TServicosRedeLinux*> Instancias;

/// Blocking calls with a short time-out on one bus connection.
class TBarramento
{
public:
    explicit TBarramento(const QDBusConnection& AConexao) : FConexao(AConexao) {}

    // Keeps only the first reply argument. An error reply, a time-out or a reply with no arguments
    // gives none.
    std::optional<QVariant> Chamar(const QString& AServico, const QString& ACaminho, const QString& AInterface,
                                   const QString& AMetodo, const QVariantList& AArgumentos = {})
    {
        QDBusMessage mensagem = QDBusMessage::createMethodCall(AServico, ACaminho, AInterface, AMetodo);
        mensagem.setArguments(AArgumentos);
        const QDBusMessage resposta = FConexao.call(mensagem, QDBus::Block, TempoChamadaMs);
        if (resposta.type() != QDBusMessage::ReplyMessage || resposta.arguments().isEmpty())
            return std::nullopt;
        return resposta.arguments().constFirst();
    }

    // Asks the bus daemon, not the service itself, so an absent service is never called.
    bool Presente(const QString& AServico)
    {
        const auto resposta = Chamar(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                     QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"), {AServico});
        return resposta && resposta->toBool();
    }

    QVariantMap Todas(const QString& AServico, const QString& ACaminho, const QString& AInterface)
    {
        const auto resposta = Chamar(AServico, ACaminho, InterfacePropriedades, QStringLiteral("GetAll"), {AInterface});
        return resposta ? qdbus_cast<QVariantMap>(*resposta) : QVariantMap();
    }

    // Unwraps the QDBusVariant that Get returns. On failure it gives an invalid QVariant, which
    // ServidoresNM uses to choose its fallback.
    QVariant Uma(const QString& AServico, const QString& ACaminho, const QString& AInterface, const QString& ANome)
    {
        const auto resposta = Chamar(AServico, ACaminho, InterfacePropriedades, QStringLiteral("Get"), {AInterface, ANome});
        return resposta ? qdbus_cast<QDBusVariant>(*resposta).variant() : QVariant();
    }

private:
    QDBusConnection FConexao;
};

// "/" is the bus's empty object path; mapping it to an empty string lets callers test absence with
// isEmpty.
QString Caminho(const QVariant& AValor)
{
    const QString caminho = qdbus_cast<QDBusObjectPath>(AValor).path();
    return caminho == QLatin1String("/") ? QString() : caminho;
}

QString IPv4DeInteiro(uint32_t AValorDeRede)
{
    char texto[INET_ADDRSTRLEN] = {};
    return inet_ntop(AF_INET, &AValorDeRede, texto, sizeof texto) ? QString::fromLatin1(texto) : QString();
}

// Reads NameserverData when the property exists, and Nameservers otherwise. Entries that fail
// IPValido are dropped in both cases.
QStringList ServidoresNM(TBarramento& ABarramento, const QString& AIp4Config)
{
    const QString interfaceIp4 = QStringLiteral("org.freedesktop.NetworkManager.IP4Config");
    QStringList servidores;
    const QVariant dados = ABarramento.Uma(ServicoNM, AIp4Config, interfaceIp4, QStringLiteral("NameserverData"));
    if (dados.isValid())
    {
        for (const QVariantMap& servidor : qdbus_cast<QList<QVariantMap>>(dados))
            servidores.append(servidor.value(QStringLiteral("address")).toString());
    }
    else
    {
        // Older versions give the addresses as 32-bit numbers in network order.
        const QVariant numeros = ABarramento.Uma(ServicoNM, AIp4Config, interfaceIp4, QStringLiteral("Nameservers"));
        for (const uint numero : qdbus_cast<QList<uint>>(numeros))
            servidores.append(IPv4DeInteiro(numero));
    }
    servidores.removeIf([](const QString& AServidor) { return !IPValido(AServidor); });
    return servidores;
}

// A device is listed only when it has an interface name, an active connection and that
// connection's Id. Everything after that is best effort, and a field that cannot be read keeps the
// TDispositivoNM default.
std::optional<std::pair<QString, TDispositivoNM>> DispositivoNM(TBarramento& ABarramento, const QString& ACaminho)
{
    const QVariantMap dispositivo = ABarramento.Todas(ServicoNM, ACaminho, QStringLiteral("org.freedesktop.NetworkManager.Device"));
    const QString interfaceRede = dispositivo.value(QStringLiteral("Interface")).toString();
    const QString ativa = Caminho(dispositivo.value(QStringLiteral("ActiveConnection")));
    if (interfaceRede.isEmpty() || ativa.isEmpty())
        return std::nullopt;

    TDispositivoNM resultado;
    const QVariantMap conexaoAtiva = ABarramento.Todas(ServicoNM, ativa, QStringLiteral("org.freedesktop.NetworkManager.Connection.Active"));
    resultado.Conexao = conexaoAtiva.value(QStringLiteral("Id")).toString();
    if (resultado.Conexao.isEmpty())
        return std::nullopt;

    const QString configuracao = Caminho(conexaoAtiva.value(QStringLiteral("Connection")));
    if (!configuracao.isEmpty())
    {
        const auto resposta = ABarramento.Chamar(ServicoNM, configuracao, QStringLiteral("org.freedesktop.NetworkManager.Settings.Connection"),
                                                 QStringLiteral("GetSettings"));
        const QVariantMap ipv4 = resposta ? qdbus_cast<QMap<QString, QVariantMap>>(*resposta).value(QStringLiteral("ipv4")) : QVariantMap();
        // Automatico changes only when the settings name a method; otherwise it keeps its default.
        if (const QString metodo = ipv4.value(QStringLiteral("method")).toString(); !metodo.isEmpty())
            resultado.Automatico = metodo == QLatin1String("auto");
        const bool servidoresFixos = !qdbus_cast<QList<uint>>(ipv4.value(QStringLiteral("dns"))).isEmpty()
                                     || !qdbus_cast<QStringList>(ipv4.value(QStringLiteral("dns-data"))).isEmpty();
        // DNS counts as manual when automatic DNS is ignored or when fixed servers exist in either
        // form: dns as numbers or dns-data as strings.
        resultado.DnsManual = ipv4.value(QStringLiteral("ignore-auto-dns")).toBool() || servidoresFixos;
    }

    if (const QString ip4 = Caminho(dispositivo.value(QStringLiteral("Ip4Config"))); !ip4.isEmpty())
        resultado.Dns = ServidoresNM(ABarramento, ip4);
    if (const QString dhcp = Caminho(dispositivo.value(QStringLiteral("Dhcp4Config"))); !dhcp.isEmpty())
    {
        const QVariantMap opcoes = qdbus_cast<QVariantMap>(
            ABarramento.Uma(ServicoNM, dhcp, QStringLiteral("org.freedesktop.NetworkManager.DHCP4Config"), QStringLiteral("Options")));
        const QString servidor = opcoes.value(QStringLiteral("dhcp_server_identifier")).toString();
        if (IPValido(servidor))
            resultado.ServidorDhcp = servidor;
    }
    return std::make_pair(interfaceRede, resultado);
}

// Keyed by interface name; map::insert keeps the first device when two report the same name.
std::map<QString, TDispositivoNM> LerNetworkManager(TBarramento& ABarramento)
{
    std::map<QString, TDispositivoNM> dispositivos;
    if (!ABarramento.Presente(ServicoNM))
        return dispositivos;
    const auto lista = ABarramento.Chamar(ServicoNM, QStringLiteral("/org/freedesktop/NetworkManager"), ServicoNM,
                                          QStringLiteral("GetDevices"));
    if (!lista)
        return dispositivos;
    for (const QDBusObjectPath& caminho : qdbus_cast<QList<QDBusObjectPath>>(*lista))
        if (auto dispositivo = DispositivoNM(ABarramento, caminho.path()))
            dispositivos.insert(std::move(*dispositivo));
    return dispositivos;
}

// Keeps only per-link IPv4 servers. The global list (index 0) and other families are skipped, and
// duplicates within a link are dropped in first-seen order.
std::map<int, QStringList> LerResolved(TBarramento& ABarramento)
{
    std::map<int, QStringList> servidores;
    if (!ABarramento.Presente(ServicoResolved))
        return servidores;
    const QVariant valor = ABarramento.Uma(ServicoResolved, QStringLiteral("/org/freedesktop/resolve1"),
                                           QStringLiteral("org.freedesktop.resolve1.Manager"), QStringLiteral("DNS"));
    // A missing property or a value of another shape gives an empty map.
    if (!valor.canConvert<QDBusArgument>())
        return servidores;
    // a(iiay): interface index (0 for the global list), address family, address bytes.
    const QDBusArgument lista = valor.value<QDBusArgument>();
    lista.beginArray();
    while (!lista.atEnd())
    {
        int indice = 0;
        int familia = 0;
        QByteArray endereco;
        lista.beginStructure();
        lista >> indice >> familia >> endereco;
        lista.endStructure();
        if (indice > 0 && familia == AF_INET && endereco.size() == 4)
        {
            uint32_t numero = 0;
            std::memcpy(&numero, endereco.constData(), 4);
            QStringList& doLink = servidores[indice];
            if (const QString texto = IPv4DeInteiro(numero); !doLink.contains(texto))
                doLink.append(texto);
        }
    }
    lista.endArray();
    return servidores;
}

// Checked before any connection is made, so a machine without a system bus gets no worker thread
// at all.
bool HaBarramentoDoSistema()
{
    if (const char* endereco = std::getenv("DBUS_SYSTEM_BUS_ADDRESS"); endereco && *endereco)
        return true;
    return ::access("/run/dbus/system_bus_socket", F_OK) == 0 || ::access("/var/run/dbus/system_bus_socket", F_OK) == 0;
}
} // namespace

// Gives null when there is no QCoreApplication or no system bus. The static local registers
// EncerrarTodos with Qt only once per process.
std::unique_ptr<TServicosRedeLinux> TServicosRedeLinux::Criar()
{
    if (!QCoreApplication::instance() || !HaBarramentoDoSistema())
        return nullptr;
    static const bool registrado = [] {
        qAddPostRoutine(&TServicosRedeLinux::EncerrarTodos);
        return true;
    }();
    Q_UNUSED(registrado);
    return std::unique_ptr<TServicosRedeLinux>(new TServicosRedeLinux());
}

TServicosRedeLinux::TServicosRedeLinux()
{
    {
        std::lock_guard trava(TravaInstancias);
        Instancias.insert(this);
    }
    // The thread starts only after the instance is registered, so EncerrarTodos can always reach a
    // running worker.
    FLinha = std::thread([this] { Executar(); });
}

// The instance leaves the set before it stops, so EncerrarTodos never reaches an object that is
// being destroyed.
TServicosRedeLinux::~TServicosRedeLinux()
{
    {
        std::lock_guard trava(TravaInstancias);
        Instancias.erase(this);
    }
    Encerrar();
}

// TravaInstancias is held for the whole walk, and each Encerrar joins its worker, so this returns
// only after every worker has finished its current reading.
void TServicosRedeLinux::EncerrarTodos()
{
    std::lock_guard trava(TravaInstancias);
    for (TServicosRedeLinux* instancia : Instancias)
        instancia->Encerrar();
}

// Calling this again is harmless: the thread is no longer joinable. Called on the worker itself,
// it only sets the flag and does not join.
void TServicosRedeLinux::Encerrar()
{
    {
        std::lock_guard trava(FTrava);
        FParar = true;
    }
    FSinal.notify_all();
    if (FLinha.joinable() && FLinha.get_id() != std::this_thread::get_id())
        FLinha.join();
}

// A new request is raised only when none is pending (FPedidas == FLeituras), so calls made while
// the worker is reading do not queue more. Example: with both counts at 3 and an old reading,
// FPedidas becomes 4, and a caller who waits returns once the worker sets FLeituras to 4.
std::optional<TInformacaoServicos> TServicosRedeLinux::Informacao(const QString& AChave, int AEsperaMs)
{
    std::unique_lock trava(FTrava);
    const bool velha = !FInformacao || std::chrono::steady_clock::now() - FLidaEm > IdadeMaxima;
    const bool mudou = AChave != FChave;
    if ((velha || mudou) && FPedidas == FLeituras && !FParar)
    {
        FChave = AChave;
        ++FPedidas;
        FSinal.notify_all();
    }
    // Only a changed picture (or the first one) is worth waiting for; an aged reading is
    // refreshed in the background and used meanwhile.
    if ((mudou || !FInformacao) && AEsperaMs > 0)
    {
        const uint64_t alvo = FPedidas;
        // Returns early when the reading lands or the object stops. On time-out, the caller gets
        // the previous reading, which may be none.
        FSinal.wait_for(trava, std::chrono::milliseconds(AEsperaMs), [&] { return FLeituras >= alvo || FParar; });
    }
    return FInformacao;
}

// Each instance opens a bus connection named after its own address, used only by this thread. The
// inner scope ends TBarramento before disconnectFromBus releases the name.
void TServicosRedeLinux::Executar()
{
    const QString nome = QStringLiteral("talvane-servicos-%1").arg(reinterpret_cast<quintptr>(this));
    {
        TBarramento barramento(QDBusConnection::connectToBus(QDBusConnection::SystemBus, nome));
        for (;;)
        {
            {
                std::unique_lock trava(FTrava);
                // The predicate guards against spurious wakes, and a stop wins over a pending
                // request.
                FSinal.wait(trava, [&] { return FParar || FPedidas > FLeituras; });
                if (FParar)
                    break;
            }
            // The reading runs without FTrava, so Informacao is never held up by a slow service.
            TInformacaoServicos informacao;
            informacao.NetworkManager = LerNetworkManager(barramento);
            informacao.Resolved = LerResolved(barramento);
            {
                std::lock_guard trava(FTrava);
                FInformacao = std::move(informacao);
                FLidaEm = std::chrono::steady_clock::now();
                // Setting FLeituras to FPedidas also covers requests that arrived during this
                // reading, so they are answered by it.
                FLeituras = FPedidas;
            }
            FSinal.notify_all();
        }
    }
    QDBusConnection::disconnectFromBus(nome);
}
