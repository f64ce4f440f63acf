/*
 * Creates, rolls back and destroys NetworkManager checkpoints over the system bus. Criar resolves
 * the interface name to a device path and confirms that NetworkManager manages that device, then
 * asks for a checkpoint of that one device with ASegundos as its time-out. The checkpoint path it
 * returns is what Restaurar and Descartar take later. Each call blocks for at most EsperaDBusMs.
 */
#include "platform/linux/uRetornoLinux.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>

namespace
{
const QString ServicoNM = QStringLiteral("org.freedesktop.NetworkManager");
const QString CaminhoNM = QStringLiteral("/org/freedesktop/NetworkManager");
// A rollback rebuilds the device's connection: give it longer than a plain question.
constexpr int EsperaDBusMs = 20000;
// NetworkManager's result for a device rolled back.
constexpr uint RollbackFeito = 0;

// An error or a time-out comes back as an error message, which Respondeu rejects.
QDBusMessage Chamar(const QString& ACaminho, const QString& AInterface, const QString& AMetodo, const QVariantList& AArgumentos)
{
    QDBusMessage mensagem = QDBusMessage::createMethodCall(ServicoNM, ACaminho, AInterface, AMetodo);
    mensagem.setArguments(AArgumentos);
    return QDBusConnection::systemBus().call(mensagem, QDBus::Block, EsperaDBusMs);
}

bool Respondeu(const QDBusMessage& AResposta)
{
    return AResposta.type() == QDBusMessage::ReplyMessage && !AResposta.arguments().isEmpty();
}

// The device NetworkManager manages under AInterface; empty when none.
QString DispositivoGerenciado(const QString& AInterface)
{
    // Asking a service that is not running would start it through bus activation.
    const QDBusConnectionInterface* barramento = QDBusConnection::systemBus().interface();
    if (!barramento || !barramento->isServiceRegistered(ServicoNM).value())
        return {};
    // An interface unknown to NetworkManager gives an error reply, and so an empty result.
    const QDBusMessage resposta = Chamar(CaminhoNM, ServicoNM, QStringLiteral("GetDeviceByIpIface"), {AInterface});
    if (!Respondeu(resposta))
        return {};
    const QString dispositivo = resposta.arguments().first().value<QDBusObjectPath>().path();
    const QDBusMessage gerenciado =
        Chamar(dispositivo, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
               {QStringLiteral("org.freedesktop.NetworkManager.Device"), QStringLiteral("Managed")});
    // A device NetworkManager lists but does not manage is treated like no device at all.
    if (!Respondeu(gerenciado) || !gerenciado.arguments().first().value<QDBusVariant>().variant().toBool())
        return {};
    return dispositivo;
}
} // namespace

QString TPontoDeRetornoLinux::Criar(const QString& AInterface, int ASegundos)
{
    const QString dispositivo = DispositivoGerenciado(AInterface);
    if (dispositivo.isEmpty())
        return {};
    const QList<QDBusObjectPath> dispositivos{QDBusObjectPath(dispositivo)};
    const QDBusMessage resposta = Chamar(CaminhoNM, ServicoNM, QStringLiteral("CheckpointCreate"),
                                         {QVariant::fromValue(dispositivos), static_cast<uint>(ASegundos), 0u});
    return Respondeu(resposta) ? resposta.arguments().first().value<QDBusObjectPath>().path() : QString();
}

bool TPontoDeRetornoLinux::Restaurar(const QString& APonto)
{
    const QDBusMessage resposta =
        Chamar(CaminhoNM, ServicoNM, QStringLiteral("CheckpointRollback"), {QVariant::fromValue(QDBusObjectPath(APonto))});
    if (!Respondeu(resposta))
        return false;
    // The reply maps each device path to a result code. Success needs a non-empty map in which
    // every device reports RollbackFeito.
    const auto resultados = qdbus_cast<QMap<QString, uint>>(resposta.arguments().first().value<QDBusArgument>());
    if (resultados.isEmpty())
        return false;
    for (const uint resultado : resultados)
        if (resultado != RollbackFeito)
            return false;
    return true;
}

void TPontoDeRetornoLinux::Descartar(const QString& APonto)
{
    // The reply is not inspected; a failure leaves nothing for the caller to act on.
    Chamar(CaminhoNM, ServicoNM, QStringLiteral("CheckpointDestroy"), {QVariant::fromValue(QDBusObjectPath(APonto))});
}
