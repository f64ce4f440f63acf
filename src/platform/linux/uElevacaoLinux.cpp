#include "platform/linux/uElevacaoLinux.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <mutex>

#include <net/if.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "base/uTraducao.h"
#include "platform/linux/uExecutorLinux.h"

namespace
{
const QString ServicoNM = QStringLiteral("org.freedesktop.NetworkManager");
constexpr int EsperaDBusMs = 2000;

using TConfiguracaoNM = QMap<QString, QVariantMap>;

QString ProprioExecutavel()
{
    char caminho[PATH_MAX];
    const ssize_t tamanho = ::readlink("/proc/self/exe", caminho, sizeof caminho - 1);
    return tamanho > 0 ? QString::fromLocal8Bit(caminho, tamanho) : QString();
}

QDBusMessage Chamar(const QString& ACaminho, const QString& AInterface, const QString& AMetodo,
                    const QVariantList& AArgumentos = {})
{
    QDBusMessage mensagem = QDBusMessage::createMethodCall(ServicoNM, ACaminho, AInterface, AMetodo);
    mensagem.setArguments(AArgumentos);
    return QDBusConnection::systemBus().call(mensagem, QDBus::Block, EsperaDBusMs);
}

QVariant Propriedade(const QString& ACaminho, const QString& AInterface, const QString& ANome)
{
    const QDBusMessage resposta = Chamar(ACaminho, QStringLiteral("org.freedesktop.DBus.Properties"),
                                         QStringLiteral("Get"), {AInterface, ANome});
    if (resposta.type() != QDBusMessage::ReplyMessage || resposta.arguments().isEmpty())
        return {};
    return resposta.arguments().first().value<QDBusVariant>().variant();
}

QString CaminhoDeObjeto(const QVariant& AValor)
{
    const QString caminho = AValor.value<QDBusObjectPath>().path();
    return caminho == QLatin1String("/") ? QString() : caminho;
}

// A saved connection meant for this device: bound to its interface name or its hardware address.
bool DaInterface(const TConfiguracaoNM& AConfiguracao, const QString& AInterface, const QString& AMac)
{
    const QVariantMap geral = AConfiguracao.value(QStringLiteral("connection"));
    if (geral.value(QStringLiteral("interface-name")).toString() == AInterface)
        return true;
    const QVariantMap cabo = AConfiguracao.value(QStringLiteral("802-3-ethernet"));
    const QByteArray mac = cabo.value(QStringLiteral("mac-address")).toByteArray();
    return !mac.isEmpty() && !AMac.isEmpty() && FormatarMAC(mac).compare(AMac, Qt::CaseInsensitive) == 0;
}

// A device without an active connection: the one of its connections named like the
// adapter, else the first. A device without a cable offers none; then the saved
// connections meant for it, since NetworkManager applies one of those when the cable
// returns and would put back whatever a change made outside it.
QString ConexaoDisponivel(const QString& ADispositivo, const QString& AInterface, const QString& ANome)
{
    const QString interfaceDispositivo = QStringLiteral("org.freedesktop.NetworkManager.Device");
    auto conexoes = qdbus_cast<QList<QDBusObjectPath>>(
        Propriedade(ADispositivo, interfaceDispositivo, QStringLiteral("AvailableConnections")).value<QDBusArgument>());
    const bool salvas = conexoes.isEmpty();
    QString mac;
    if (salvas)
    {
        const QDBusMessage lista = Chamar(QStringLiteral("/org/freedesktop/NetworkManager/Settings"),
                                          QStringLiteral("org.freedesktop.NetworkManager.Settings"),
                                          QStringLiteral("ListConnections"));
        if (lista.type() == QDBusMessage::ReplyMessage && !lista.arguments().isEmpty())
            conexoes = qdbus_cast<QList<QDBusObjectPath>>(lista.arguments().first().value<QDBusArgument>());
        mac = Propriedade(ADispositivo, interfaceDispositivo, QStringLiteral("HwAddress")).toString();
    }
    QString primeira;
    for (const QDBusObjectPath& conexao : conexoes)
    {
        const QDBusMessage resposta = Chamar(conexao.path(), QStringLiteral("org.freedesktop.NetworkManager.Settings.Connection"),
                                             QStringLiteral("GetSettings"));
        if (resposta.type() != QDBusMessage::ReplyMessage || resposta.arguments().isEmpty())
            continue;
        const auto configuracao = qdbus_cast<TConfiguracaoNM>(resposta.arguments().first().value<QDBusArgument>());
        if (salvas && !DaInterface(configuracao, AInterface, mac))
            continue;
        const QVariantMap geral = configuracao.value(QStringLiteral("connection"));
        const QString uuid = geral.value(QStringLiteral("uuid")).toString();
        if (MesmoNome(geral.value(QStringLiteral("id")).toString(), ANome))
            return uuid;
        if (primeira.isEmpty())
            primeira = uuid;
    }
    return primeira;
}

// The UUID of the connection NetworkManager uses for AInterface; empty when it does not
// manage the device (or does not run).
QString ConexaoNetworkManager(const QString& AInterface, const QString& ANome)
{
    // Asking a service that is not running would start it through bus activation.
    const QDBusConnectionInterface* barramento = QDBusConnection::systemBus().interface();
    if (!barramento || !barramento->isServiceRegistered(ServicoNM).value())
        return {};
    const QDBusMessage resposta = Chamar(QStringLiteral("/org/freedesktop/NetworkManager"), ServicoNM,
                                         QStringLiteral("GetDeviceByIpIface"), {AInterface});
    if (resposta.type() != QDBusMessage::ReplyMessage || resposta.arguments().isEmpty())
        return {};
    const QString dispositivo = resposta.arguments().first().value<QDBusObjectPath>().path();
    const QString interfaceDispositivo = QStringLiteral("org.freedesktop.NetworkManager.Device");
    if (!Propriedade(dispositivo, interfaceDispositivo, QStringLiteral("Managed")).toBool())
        return {};
    const QString ativa = CaminhoDeObjeto(Propriedade(dispositivo, interfaceDispositivo, QStringLiteral("ActiveConnection")));
    const QString uuid = ativa.isEmpty() ? ConexaoDisponivel(dispositivo, AInterface, ANome)
                                         : Propriedade(ativa, QStringLiteral("org.freedesktop.NetworkManager.Connection.Active"),
                                                       QStringLiteral("Uuid"))
                                               .toString();
    return UuidValido(uuid) ? uuid : QString();
}

// The copy between its OK result and the program's word. The process moves to the
// user-interface thread, which writes the confirmation (or only closes the input) and lets
// the object go once the copy has ended. It is never killed: its user cannot signal a root
// process anyway, and the copy ends by itself.
class TCopiaAguardando final : public IConfirmacaoPendente
{
public:
    explicit TCopiaAguardando(QProcess* AProcesso) : FProcesso(AProcesso)
    {
        if (QCoreApplication::instance())
            AProcesso->moveToThread(QCoreApplication::instance()->thread());
    }
    ~TCopiaAguardando() override { Encerrar({}); }
    void Confirmar() override { Encerrar(MensagemDeConfirmacao()); }

private:
    // On the process's own thread at once, so that the word is in the pipe even when the
    // program ends right after; from any other thread, queued to it.
    void Encerrar(const QByteArray& APalavra)
    {
        std::lock_guard trava(FTrava);
        if (!FProcesso)
            return;
        QMetaObject::invokeMethod(
            FProcesso,
            [processo = FProcesso, APalavra] {
                if (!APalavra.isEmpty())
                {
                    processo->write(APalavra);
                    processo->waitForBytesWritten(EsperaEscritaMs);
                }
                processo->closeWriteChannel();
                QObject::connect(processo, &QProcess::finished, processo, &QObject::deleteLater);
                if (processo->state() == QProcess::NotRunning)
                    processo->deleteLater();
            },
            Qt::AutoConnection);
        FProcesso = nullptr;
    }

    static constexpr int EsperaEscritaMs = 1000;
    std::mutex FTrava;
    QProcess* FProcesso;
};

// systemd-networkd keeps a state file for each link it configures; "unmanaged" ones it leaves alone.
QString OutroGerente(unsigned AIfIndex)
{
    QFile estado(QStringLiteral("/run/systemd/netif/links/%1").arg(AIfIndex));
    if (!estado.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& linha : estado.read(64 * 1024).split('\n'))
        if (linha.startsWith("ADMIN_STATE="))
        {
            const QByteArray valor = linha.mid(12).trimmed();
            return valor == "unmanaged" || valor == "linger" ? QString() : QStringLiteral("systemd-networkd");
        }
    return {};
}

bool ArquivoComum(const char* ACaminho)
{
    struct stat info{};
    return ::lstat(ACaminho, &info) == 0 && S_ISREG(info.st_mode);
}
} // namespace

bool TElevacaoLinux::ProcessoElevado()
{
    return ::geteuid() == 0;
}

TLancamento TElevacaoLinux::Lancar(const QStringList& AArgumentos, const QByteArray& AEntrada)
{
    TLancamento lancamento;
    const QString pkexec = LocalizarPrograma(QStringLiteral("pkexec"));
    const QString executavel = ProprioExecutavel();
    if (pkexec.isEmpty() || executavel.isEmpty())
    {
        lancamento.Erro = pkexec.isEmpty() ? QStringLiteral("pkexec: programa não encontrado")
                                           : QStringLiteral("/proc/self/exe: caminho do programa ilegível");
        return lancamento;
    }
    // No parent: a copy that waits for the confirmation outlives this call.
    auto processo = std::make_unique<QProcess>();
    processo->start(pkexec, QStringList{executavel} + AArgumentos);
    if (!processo->waitForStarted(-1))
    {
        lancamento.Erro = processo->errorString();
        return lancamento;
    }
    // The pipe holds the whole message at once: it is far below the pipe's capacity, so
    // nothing waits for the prompt to be answered. The input stays open for the confirmation.
    processo->write(AEntrada);
    processo->waitForBytesWritten(-1);
    // The copy's answer is kept only up to its limit, however much arrives.
    const auto ler = [&processo, &lancamento] {
        const QByteArray bloco = processo->readAllStandardOutput();
        lancamento.Saida += bloco.left(std::max<qint64>(0, TamanhoMaximoRoteiro - lancamento.Saida.size()));
    };
    while (!LerResultadoDoRoteiro(lancamento.Saida).Completo && processo->waitForReadyRead(-1))
        ler();
    ler();
    lancamento.Iniciado = true;
    const TResultadoRecebido resultado = LerResultadoDoRoteiro(lancamento.Saida);
    if (resultado.Completo && resultado.Estado == QLatin1String(ResultadoOK) && processo->state() != QProcess::NotRunning)
    {
        lancamento.Codigo = CodigoSucesso;
        lancamento.Confirmacao = std::make_shared<TCopiaAguardando>(processo.release());
        return lancamento;
    }
    processo->closeWriteChannel();
    processo->waitForFinished(-1);
    ler();
    lancamento.Codigo = processo->exitStatus() == QProcess::NormalExit ? processo->exitCode() : CodigoFalha;
    lancamento.Erro = QString::fromLocal8Bit(processo->readAllStandardError()).trimmed();
    lancamento.SemAgente = SemAgenteDeAutenticacao(lancamento.Codigo, lancamento.Erro);
    // No prompt ever appeared: nothing was refused, something is missing, and the copy never ran.
    if (const QString falta = SemComoPedirPermissao(lancamento.Codigo, lancamento.Erro); !falta.isEmpty())
    {
        lancamento.Iniciado = false;
        lancamento.Erro = falta;
    }
    return lancamento;
}

bool SemAgenteDeAutenticacao(int ACodigo, const QString& ASaida)
{
    // Without an agent, pkexec tries one of its own on the controlling terminal, which a
    // program started from the desktop does not have.
    return ACodigo == CodigoPkexecNegado
           && (ASaida.contains(QLatin1String("No authentication agent"), Qt::CaseInsensitive)
               || ASaida.contains(QLatin1String("Error creating textual authentication agent"), Qt::CaseInsensitive));
}

QString SemComoPedirPermissao(int ACodigo, const QString& ASaida)
{
    if (ACodigo != CodigoPkexecNegado)
        return {};
    if (SemAgenteDeAutenticacao(ACodigo, ASaida))
        return Traduzir(QStringLiteral("Nenhum agente de autenticação está aberto nesta sessão, então o sistema não "
                                       "tem como pedir a senha de administrador. Abra uma sessão com área de trabalho "
                                       "e tente de novo."));
    if (ASaida.contains(QLatin1String("org.freedesktop.PolicyKit1"), Qt::CaseInsensitive) ||
        ASaida.contains(QLatin1String("Error checking for authorization"), Qt::CaseInsensitive))
        return Traduzir(QStringLiteral("O serviço de permissões do sistema (polkit) não está rodando, então não há "
                                       "como pedir a senha de administrador. Instale ou inicie o polkit e tente de "
                                       "novo."));
    return {};
}

std::optional<TSistemaRede> TDescricaoRedeLinux::Descrever(const QString& ANome)
{
    const std::optional<TAdaptador> adaptador = BuscarAdaptador(ANome);
    char nome[IF_NAMESIZE] = {};
    if (!adaptador || !::if_indextoname(adaptador->IfIndex, nome))
        return std::nullopt;
    TSistemaRede sistema;
    sistema.Interface = QString::fromLocal8Bit(nome);
    sistema.ConexaoNM = ConexaoNetworkManager(sistema.Interface, ANome);
    sistema.TemDhclient = !LocalizarPrograma(QStringLiteral("dhclient")).isEmpty();
    sistema.TemUdhcpc = !LocalizarPrograma(QStringLiteral("busybox")).isEmpty() && ArquivoComum(ScriptUdhcpc);
    sistema.ResolvedAtivo = !LocalizarPrograma(QStringLiteral("resolvectl")).isEmpty()
                            && QFileInfo::exists(QStringLiteral("/run/systemd/resolve/io.systemd.Resolve"));
    sistema.ResolvConfArquivo = ArquivoComum(CaminhoResolvConf);
    sistema.EmDhcp = adaptador->DhcpHabilitado;
    sistema.OutroGerente = OutroGerente(adaptador->IfIndex);
    return sistema;
}
