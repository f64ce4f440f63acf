#include <pwd.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "app/uAplicacao.h"
#include "app/uAutenticacao.h"
#include "app/uElevacao.h"
#include "app/uModoElevado.h"
#include "app/uSistema.h"
#include "base/uServico.h"
#include "network/uAplicar.h"
#include "network/uComandos.h"
#include "network/uRede.h"
#include "platform/linux/uClientesDhcpLinux.h"
#include "platform/linux/uElevacaoLinux.h"
#include "platform/linux/uPlataformaLinux.h"
#include "uImpressaoQt.h"
#include "uLaboratorio.h"

// Changing the client's adapter end to end, as the program does on a desktop: with the
// lab's own DHCP client (ip, dhclient, resolv.conf) and with NetworkManager (nmcli), as
// root in the process itself and as an ordinary user through pkexec; every change is
// read back through the Linux inventory.

namespace
{
// ---------------------------------------------------------------- the other parts
// This executable also plays two parts in processes of their own. Inside the lab's client
// it applies and reads the adapter (ParteNoCliente): a process of its own has the client's
// system bus, which Qt connects to once per process, and the client's /run. And pkexec
// starts it as the program's elevated copy (the elevation switch). Both are recognised
// while the application object is built: after every static object exists, before any lab
// comes up or any test runs.

const QString ParteNoCliente = QStringLiteral("--no-cliente");
const std::string MarcaDaResposta = "@resposta ";

/// Answers every launch as pkexec does when the user dismisses its prompt.
class TConsentimentoRecusado final : public IElevacao
{
public:
    bool ProcessoElevado() override { return false; }
    TLancamento Lancar(const QStringList&, const QByteArray&) override { return {true, CodigoPkexecDispensado, {}, {}}; }
};

/// The pkexec processes this process started.
std::vector<pid_t> PkexecFilhos()
{
    std::vector<pid_t> pids;
    for (const auto& tarefa : std::filesystem::directory_iterator("/proc/self/task"))
    {
        std::ifstream filhos(tarefa.path() / "children");
        for (pid_t pid = 0; filhos >> pid;)
        {
            std::ifstream nome("/proc/" + std::to_string(pid) + "/comm");
            std::string comando;
            if (std::getline(nome, comando) && comando == "pkexec")
                pids.push_back(pid);
        }
    }
    return pids;
}

/// Answers the program's own password prompt as a user would, every time the same way:
/// with the password given, or cancelling. Keeps what each prompt showed. Abandoning, it
/// kills pkexec (its user may) while the prompt is open instead and waits (half a minute at
/// most) for the prompt to be given up; whether it was shows as "desistiu".
class TSenhaRoteirizada final : public IPedidoSenha
{
public:
    explicit TSenhaRoteirizada(std::optional<QString> AResposta, bool AAbandonar = false)
        : FResposta(std::move(AResposta)), FAbandonar(AAbandonar)
    {
    }

    std::optional<QString> PedirSenha(const TPedidoSenha& APedido, const TToken& ADesistencia) override
    {
        QJsonObject pedido{{"programa", APedido.Programa},
                           {"mensagem", APedido.Mensagem},
                           {"usuario", APedido.Usuario},
                           {"erro", APedido.Erro}};
        const std::vector<pid_t> pkexec = FAbandonar ? PkexecFilhos() : std::vector<pid_t>();
        if (FAbandonar)
            pedido.insert("pkexecMortos", static_cast<int>(pkexec.size()));
        {
            std::lock_guard trava(FTrava);
            FPedidos.append(pedido);
            FDesistencias.push_back(ADesistencia);
        }
        for (const pid_t pid : pkexec)
            ::kill(pid, SIGKILL);
        for (int passo = 0; FAbandonar && passo < 600 && !ADesistencia->Cancelado(); ++passo)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return FResposta;
    }

    QJsonArray Pedidos() const
    {
        std::lock_guard trava(FTrava);
        QJsonArray pedidos;
        for (qsizetype i = 0; i < FPedidos.size(); ++i)
        {
            QJsonObject pedido = FPedidos[i].toObject();
            if (FAbandonar)
                pedido.insert("desistiu", FDesistencias[static_cast<size_t>(i)]->Cancelado());
            pedidos.append(pedido);
        }
        return pedidos;
    }

private:
    mutable std::mutex FTrava;
    const std::optional<QString> FResposta;
    const bool FAbandonar;
    QJsonArray FPedidos;
    std::vector<TToken> FDesistencias;
};

QJsonArray JsonDeTextos(const QStringList& ATextos)
{
    return QJsonArray::fromStringList(ATextos);
}

QStringList Textos(const QJsonValue& AValor)
{
    QStringList textos;
    for (const QJsonValue& item : AValor.toArray())
        textos << item.toString();
    return textos;
}

QJsonObject ConfigEmJson(const TConfigIP& AConfig)
{
    return {{"automatico", AConfig.Modo == miAutomatico}, {"ip", AConfig.IP},
            {"mascara", AConfig.Mascara},                 {"gateway", AConfig.Gateway},
            {"dnsAutomatico", AConfig.DnsAutomatico},     {"dns1", AConfig.Dns1},
            {"dns2", AConfig.Dns2}};
}

TConfigIP ConfigDeJson(const QJsonObject& AJson)
{
    TConfigIP config;
    config.Modo = AJson.value("automatico").toBool() ? miAutomatico : miManual;
    config.IP = AJson.value("ip").toString();
    config.Mascara = AJson.value("mascara").toString();
    config.Gateway = AJson.value("gateway").toString();
    config.DnsAutomatico = AJson.value("dnsAutomatico").toBool();
    config.Dns1 = AJson.value("dns1").toString();
    config.Dns2 = AJson.value("dns2").toString();
    return config;
}

// The program reads the adapter list before it changes anything; a fresh process's first
// readings may still lack what NetworkManager says (its name for the adapter among it).
std::optional<TAdaptador> Procurar(const QString& ANome)
{
    for (int tentativa = 0; tentativa < 20; ++tentativa)
    {
        if (auto adaptador = BuscarAdaptador(ANome))
            return adaptador;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return std::nullopt;
}

QJsonObject AdaptadorEmJson(const std::optional<TAdaptador>& AAdaptador)
{
    if (!AAdaptador)
        return {{"encontrado", false}};
    return {{"encontrado", true},          {"nome", AAdaptador->Nome},
            {"ips", JsonDeTextos(AAdaptador->IPs)}, {"prefixo", AAdaptador->Prefixo},
            {"gateway", AAdaptador->Gateway}, {"dns", JsonDeTextos(AAdaptador->Dns)},
            {"dhcp", AAdaptador->DhcpHabilitado}, {"dnsManual", AAdaptador->DnsManual}};
}

// Plays the program's side of the channel by hand: the elevated copy through pkexec with the
// script the program would send for ANova on ANome (and the present configuration's lines to
// put back), then APalavra where the confirmation goes. The channel stays open until the copy
// ends: only the word can decide. Answers the copy's result and exit code.
QJsonObject ForjarConfirmacao(const QString& ANome, const TConfigIP& ANova, const QByteArray& APalavra)
{
    const std::optional<TAdaptador> atual = Procurar(ANome);
    const std::optional<TSistemaRede> sistema = TServico<IDescricaoRede>::Atual()->Descrever(ANome);
    if (!atual || !sistema)
        return {{"erro", "placa não encontrada"}};
    const QByteArray roteiro = MensagemDoRoteiro(MontarComandos(*sistema, ANova, false),
                                                 TRetornoRoteiro{sistema->Interface, MontarComandos(*sistema, atual->Config(), false)});
    QProcess copia;
    copia.start(QStringLiteral("pkexec"), {QCoreApplication::applicationFilePath(),
                                           QLatin1Char('/') + QLatin1String(ElevationSwitch), SeloDoRoteiro(roteiro)});
    if (!copia.waitForStarted(10000))
        return {{"erro", copia.errorString()}};
    copia.write(roteiro);
    copia.waitForBytesWritten(10000);
    QByteArray saida;
    while (!LerResultadoDoRoteiro(saida).Completo && copia.waitForReadyRead(PrazoDoRoteiroMs))
        saida += copia.readAllStandardOutput();
    if (!APalavra.isEmpty())
    {
        copia.write(APalavra);
        copia.waitForBytesWritten(10000);
    }
    const bool terminou = copia.waitForFinished(EsperaConfirmacaoMs + 30000);
    return {{"resultado", LerResultadoDoRoteiro(saida).Estado},
            {"codigo", terminou && copia.exitStatus() == QProcess::NormalExit ? copia.exitCode() : -1}};
}

// "ler NOME", "aplicar NOME recusada|sistema|senha=TEXTO|cancelar|abandonar|morre sodns|tudo
// CONFIG" or "forjar NOME PALAVRA-EM-HEX CONFIG": prints one answer line. "sistema" confirms
// a change as the wizard does once it shows the outcome; "senha=TEXTO" and "cancelar" do the
// same with the program's own password prompt answered with TEXTO or cancelled, "abandonar"
// with pkexec killed while that prompt is open; "morre" answers and then is killed (SIGKILL)
// before any outcome could show.
int AtenderNoCliente(const QStringList& AArgumentos)
{
    InstalarSistema(NovoSistemaLinux());
    OnElevateProc = TratadorDoRoteiro();
    const QString nome = AArgumentos.value(1);
    QJsonObject resposta;
    if (AArgumentos.value(0) == QLatin1String("ler"))
        resposta = AdaptadorEmJson(Procurar(nome));
    else if (AArgumentos.value(0) == QLatin1String("aplicar") && AArgumentos.size() == 5)
    {
        Procurar(nome);
        if (AArgumentos[2] == QLatin1String("recusada"))
            TServico<IElevacao>::Instalar(std::make_shared<TConsentimentoRecusado>());
        std::shared_ptr<TSenhaRoteirizada> senha;
        if (AArgumentos[2].startsWith(QLatin1String("senha=")))
            senha = std::make_shared<TSenhaRoteirizada>(AArgumentos[2].mid(6));
        else if (AArgumentos[2] == QLatin1String("cancelar"))
            senha = std::make_shared<TSenhaRoteirizada>(std::nullopt);
        else if (AArgumentos[2] == QLatin1String("abandonar"))
            senha = std::make_shared<TSenhaRoteirizada>(std::nullopt, true);
        TServico<IPedidoSenha>::Instalar(senha);
        TResultadoAplicar resultado;
        AplicarConfiguracao(nome, ConfigDeJson(QJsonDocument::fromJson(AArgumentos[4].toUtf8()).object()), resultado,
                            AArgumentos[3] == QLatin1String("sodns"));
        resposta = {{"sucesso", resultado.Sucesso},
                    {"cancelado", resultado.Cancelado},
                    {"mensagem", resultado.Mensagem},
                    {"aguardando", resultado.Confirmacao != nullptr},
                    {"pedidos", senha ? senha->Pedidos() : QJsonArray()}};
        if (AArgumentos[2] == QLatin1String("morre"))
        {
            std::printf("%s%s\n", MarcaDaResposta.c_str(), QJsonDocument(resposta).toJson(QJsonDocument::Compact).constData());
            std::fflush(nullptr);
            ::kill(::getpid(), SIGKILL);
        }
        if (resultado.Confirmacao)
            resultado.Confirmacao->Confirmar();
    }
    else if (AArgumentos.value(0) == QLatin1String("forjar") && AArgumentos.size() == 4)
        resposta = ForjarConfirmacao(nome, ConfigDeJson(QJsonDocument::fromJson(AArgumentos[3].toUtf8()).object()),
                                     QByteArray::fromHex(AArgumentos[2].toLatin1()));
    else if (AArgumentos.value(0) == QLatin1String("conferir") && AArgumentos.size() == 6)
    {
        // The wizard's comparison after a change, with the system's own description.
        const std::optional<TAdaptador> adaptador = Procurar(nome);
        const TConfigIP pedida = ConfigDeJson(QJsonDocument::fromJson(AArgumentos[3].toUtf8()).object());
        std::vector<TItemVerificacao> itens;
        if (adaptador)
        {
            itens = ConferirConfiguracao(*adaptador, pedida,
                                         ConfigDeJson(QJsonDocument::fromJson(AArgumentos[4].toUtf8()).object()),
                                         AArgumentos[2] == QLatin1String("sodns"),
                                         AArgumentos[5].split(QLatin1Char(','), Qt::SkipEmptyParts));
            if (const auto sistema = TServico<IDescricaoRede>::Atual()->Descrever(nome))
                if (const auto aviso = AvisoDnsPassageiro(*sistema, *adaptador, pedida))
                    itens.push_back(*aviso);
        }
        QJsonArray linhas;
        for (const TItemVerificacao& item : itens)
            linhas.append(QStringLiteral("%1|%2").arg(item.Estado == ueOk ? "ok" : item.Estado == ueAviso ? "aviso" : "falha",
                                                      item.Titulo));
        resposta = {{"encontrado", adaptador.has_value()}, {"linhas", linhas}};
    }
    else
        return 2;
    std::printf("%s%s\n", MarcaDaResposta.c_str(), QJsonDocument(resposta).toJson(QJsonDocument::Compact).constData());
    return 0;
}

void AtenderOutraParte()
{
    const QStringList argumentos = QCoreApplication::arguments();
    if (std::any_of(argumentos.cbegin(), argumentos.cend(), EhChaveElevacao))
    {
        OnElevateProc = TratadorDoRoteiro();
        InstalarSistema(SistemaElevadoLinux());
        std::vector<QByteArray> textos;
        std::vector<char*> argv;
        for (const QString& argumento : argumentos)
            textos.push_back(argumento.toLocal8Bit());
        for (QByteArray& texto : textos)
            argv.push_back(texto.data());
        argv.push_back(nullptr);
        HandleElevatedLaunch(argumentos.mid(1), static_cast<int>(textos.size()), argv.data());
    }
    if (argumentos.value(1) == ParteNoCliente)
    {
        const int codigo = AtenderNoCliente(argumentos.mid(2));
        std::fflush(nullptr);
        std::_Exit(codigo);
    }
}
Q_COREAPP_STARTUP_FUNCTION(AtenderOutraParte)

// ---------------------------------------------------------------- the labs

TLaboratorio* const GLaboratorioNM = static_cast<TLaboratorio*>(
    ::testing::AddGlobalTestEnvironment(new TLaboratorio(TModoCliente::NetworkManager)));
// A router that leases for two minutes (dnsmasq's shortest), to a client whose DHCP client the
// lab started with no pid file the program knows.
// A desktop without NetworkManager whose user changes the adapter through pkexec.
TLaboratorio* const GLaboratorioPolkit = static_cast<TLaboratorio*>(
    ::testing::AddGlobalTestEnvironment(new TLaboratorio(TModoCliente::DhcpComPolkit)));
TLaboratorio* const GLaboratorioConcessaoCurta = static_cast<TLaboratorio*>(
    ::testing::AddGlobalTestEnvironment(new TLaboratorio(TModoCliente::DhcpDoLab, "2m")));
constexpr int ConcessaoCurtaS = 120;

const TLaboratorio& LabDoModo(TModoCliente AModo)
{
    return AModo == TModoCliente::NetworkManager ? *GLaboratorioNM : Laboratorio();
}

std::string Executavel()
{
    return std::filesystem::read_symlink("/proc/self/exe");
}

// The answer line; AMorto accepts a part that was killed after answering.
std::optional<QJsonObject> Resposta(const TSaidaComando& ASaida, bool AMorto = false)
{
    const auto inicio = ASaida.Saida.find(MarcaDaResposta);
    if ((ASaida.Codigo != 0 && !AMorto) || inicio == std::string::npos)
        return std::nullopt;
    const auto comeco = inicio + MarcaDaResposta.size();
    const std::string json = ASaida.Saida.substr(comeco, ASaida.Saida.find('\n', comeco) - comeco);
    return QJsonDocument::fromJson(QByteArray::fromStdString(json)).object();
}

/// The adapter as the inventory shows it inside the client.
struct TVisto
{
    bool Encontrado = false;
    QString Nome;
    QStringList IPs;
    int Prefixo = 0;
    QString Gateway;
    QStringList Dns;
    bool Dhcp = false;
    bool DnsManual = false;

    QString IP() const { return IPs.value(0); }
    bool MesmaConfiguracao(const TVisto& B) const
    {
        return Encontrado == B.Encontrado && IPs == B.IPs && Prefixo == B.Prefixo && Gateway == B.Gateway
               && Dns == B.Dns && Dhcp == B.Dhcp && DnsManual == B.DnsManual;
    }
};

void PrintTo(const TVisto& AVisto, std::ostream* ASaida)
{
    *ASaida << (AVisto.Encontrado ? "" : "(não encontrado) ") << AVisto.Nome.toStdString() << ": "
            << AVisto.IPs.join(',').toStdString() << "/" << AVisto.Prefixo << " gw " << AVisto.Gateway.toStdString()
            << " dns " << AVisto.Dns.join(',').toStdString() << (AVisto.Dhcp ? " dhcp" : " fixo")
            << (AVisto.DnsManual ? " dns-manual" : " dns-automatico");
}

TVisto VistoDeJson(const QJsonObject& AJson)
{
    TVisto visto;
    visto.Encontrado = AJson.value("encontrado").toBool();
    visto.Nome = AJson.value("nome").toString();
    visto.IPs = Textos(AJson.value("ips"));
    visto.Prefixo = AJson.value("prefixo").toInt();
    visto.Gateway = AJson.value("gateway").toString();
    visto.Dns = Textos(AJson.value("dns"));
    visto.Dhcp = AJson.value("dhcp").toBool();
    visto.DnsManual = AJson.value("dnsManual").toBool();
    return visto;
}

TConfigIP Fixa(const std::string& AIP, const std::string& AGateway, const std::string& ADns1, const std::string& ADns2)
{
    TConfigIP config;
    config.Modo = miManual;
    config.IP = QString::fromStdString(AIP);
    config.Mascara = QStringLiteral("255.255.255.0");
    config.Gateway = QString::fromStdString(AGateway);
    config.DnsAutomatico = ADns1.empty();
    config.Dns1 = QString::fromStdString(ADns1);
    config.Dns2 = QString::fromStdString(ADns2);
    return config;
}

uint32_t Numero(const std::string& AIP)
{
    return IPParaInteiro(QString::fromStdString(AIP));
}

// What a lease of the lab's router gives: an address of its range, the router as gateway and DNS.
bool DoDhcp(const TVisto& AVisto, const TLaboratorio& ALab)
{
    const std::string roteador = ALab.Variavel("LAN_ROTEADOR");
    const uint32_t ip = AVisto.IPs.size() == 1 ? Numero(AVisto.IP().toStdString()) : 0;
    return AVisto.Encontrado && AVisto.Dhcp && ip >= Numero(ALab.Variavel("LAN_DHCP_INICIO"))
           && ip <= Numero(ALab.Variavel("LAN_DHCP_FIM")) && AVisto.Prefixo == 24
           && AVisto.Gateway.toStdString() == roteador && AVisto.Dns == QStringList{QString::fromStdString(roteador)}
           && !AVisto.DnsManual;
}

bool Fixo(const TVisto& AVisto, const TConfigIP& AConfig)
{
    QStringList dns{AConfig.Dns1};
    if (!AConfig.Dns2.isEmpty())
        dns << AConfig.Dns2;
    return AVisto.Encontrado && !AVisto.Dhcp && AVisto.IPs == QStringList{AConfig.IP} && AVisto.Prefixo == 24
           && AVisto.Gateway == AConfig.Gateway && AVisto.Dns == dns && AVisto.DnsManual;
}

// setpriv's words that run a command as the user ANome.
std::vector<std::string> ComoUsuario(const std::string& ANome)
{
    const passwd* conta = ::getpwnam(ANome.c_str());
    EXPECT_NE(conta, nullptr) << ANome;
    if (!conta || conta->pw_uid == 0)
        return {};
    return {"setpriv", "--reuid=" + std::to_string(conta->pw_uid), "--regid=" + std::to_string(conta->pw_gid),
            "--clear-groups"};
}

// The names in a folder, sorted; none when it does not exist.
std::vector<std::string> Conteudo(const std::string& APasta)
{
    std::vector<std::string> nomes;
    if (std::filesystem::is_directory(APasta))
        for (const auto& item : std::filesystem::directory_iterator(APasta))
            nomes.push_back(item.path().filename());
    std::sort(nomes.begin(), nomes.end());
    return nomes;
}

/// One user of the client: root, or an ordinary user whose changes go through pkexec.
/// Each has a private runtime folder for the program's script files.
class TUsuario
{
public:
    /// ASombra: a file laid over /etc/shadow in the program's own mount namespace only.
    explicit TUsuario(const std::string& ANome = "root", const std::string& ASombra = {}) : FComo(ComoUsuario(ANome))
    {
        if (!ASombra.empty())
            FComo.insert(FComo.begin(), {"sh", "-c", "mount --bind \"$0\" /etc/shadow && exec \"$@\"", ASombra});
        const passwd* conta = ::getpwnam(ANome.c_str());
        if (conta && conta->pw_uid != 0)
        {
            EXPECT_EQ(::chown(FPasta.path().toLocal8Bit().constData(), conta->pw_uid, conta->pw_gid), 0);
        }
    }

    // The command line that runs ANoCliente as this user inside the client.
    std::vector<std::string> Comando(const std::vector<std::string>& ANoCliente) const
    {
        std::vector<std::string> comando = FComo;
        comando.insert(comando.end(), {"env", "XDG_RUNTIME_DIR=" + FPasta.path().toStdString(), Executavel(),
                                       ParteNoCliente.toStdString()});
        comando.insert(comando.end(), ANoCliente.begin(), ANoCliente.end());
        return comando;
    }

    // The script and result files left in the program's folder.
    std::vector<std::string> ArquivosDeTrabalho() const { return Conteudo(FPasta.path().toStdString() + "/talvane"); }

private:
    QTemporaryDir FPasta;
    std::vector<std::string> FComo;
};

/// The program inside one lab's client: applies a configuration and reads the adapter.
class TProgramaNoCliente
{
public:
    explicit TProgramaNoCliente(const TLaboratorio& ALab) : FLab(ALab) {}

    TResultadoAplicar Aplicar(const std::string& ANome, const TConfigIP& ANova, bool AApenasDns = false,
                              const TUsuario& AUsuario = TUsuario(), bool AConsentimentoRecusado = false) const
    {
        return Executar(ANome, ANova, AApenasDns, AUsuario, AConsentimentoRecusado ? "recusada" : "sistema");
    }

    /// Applies ANova and kills the program right after, before it could show any outcome;
    /// Sucesso says whether the change went through, Codigo whether the copy then waited.
    TResultadoAplicar AplicarEMorrer(const std::string& ANome, const TConfigIP& ANova, const TUsuario& AUsuario) const
    {
        return Executar(ANome, ANova, false, AUsuario, "morre");
    }

    /// Hands the elevated copy the change to ANova by hand and APalavra where the program's
    /// confirmation goes; answers the copy's result ("resultado") and exit code ("codigo").
    QJsonObject Forjar(const std::string& ANome, const TConfigIP& ANova, const QByteArray& APalavra,
                       const TUsuario& AUsuario) const
    {
        const QByteArray config = QJsonDocument(ConfigEmJson(ANova)).toJson(QJsonDocument::Compact);
        const auto saida = FLab.ExecutarIsoladoNoCliente(
            AUsuario.Comando({"forjar", ANome, APalavra.isEmpty() ? "-" : APalavra.toHex().toStdString(), config.toStdString()}),
            150);
        const auto resposta = Resposta(saida);
        EXPECT_TRUE(resposta && !resposta->contains("erro")) << saida.Saida;
        return resposta.value_or(QJsonObject());
    }

    /// APedidos: what the program's own password prompts showed, one object each.
    TResultadoAplicar Executar(const std::string& ANome, const TConfigIP& ANova, bool AApenasDns,
                               const TUsuario& AUsuario, const std::string& AModo, QJsonArray* APedidos = nullptr) const
    {
        const QByteArray config = QJsonDocument(ConfigEmJson(ANova)).toJson(QJsonDocument::Compact);
        const auto saida = FLab.ExecutarIsoladoNoCliente(
            AUsuario.Comando({"aplicar", ANome, AModo, AApenasDns ? "sodns" : "tudo", config.toStdString()}), 120);
        const auto resposta = Resposta(saida, AModo == "morre");
        TResultadoAplicar resultado;
        if (!resposta)
        {
            ADD_FAILURE() << "a aplicação não respondeu:\n" << saida.Saida;
            return resultado;
        }
        resultado.Sucesso = resposta->value("sucesso").toBool();
        resultado.Cancelado = resposta->value("cancelado").toBool();
        resultado.Mensagem = resposta->value("mensagem").toString();
        resultado.Codigo = resposta->value("aguardando").toBool() ? CodigoSucesso : CodigoFalha;
        if (APedidos)
            *APedidos = resposta->value("pedidos").toArray();
        return resultado;
    }

    // What the apply wizard's check says of the adapter after a change from AAnterior to
    // APedida (ADnsAntes: the servers in use before it), one "state|title" per line.
    QStringList Conferir(const std::string& ANome, const TConfigIP& APedida, const TConfigIP& AAnterior,
                         bool AApenasDns, const QStringList& ADnsAntes) const
    {
        const auto json = [](const TConfigIP& AConfig) {
            return QJsonDocument(ConfigEmJson(AConfig)).toJson(QJsonDocument::Compact).toStdString();
        };
        const auto saida = FLab.ExecutarIsoladoNoCliente(
            TUsuario().Comando({"conferir", ANome, AApenasDns ? "sodns" : "tudo", json(APedida), json(AAnterior),
                                ADnsAntes.join(',').toStdString()}));
        const auto resposta = Resposta(saida);
        EXPECT_TRUE(resposta && resposta->value("encontrado").toBool()) << saida.Saida;
        return resposta ? Textos(resposta->value("linhas")) : QStringList();
    }

    TVisto Ler(const std::string& ANome) const
    {
        const auto saida = FLab.ExecutarIsoladoNoCliente(TUsuario().Comando({"ler", ANome}));
        const auto resposta = Resposta(saida);
        EXPECT_TRUE(resposta) << saida.Saida;
        return resposta ? VistoDeJson(*resposta) : TVisto();
    }

    // Reads the adapter again until it shows what AEsperado accepts, as the apply wizard
    // does (bounded: up to 15 s); returns the last reading.
    TVisto LerAte(const std::string& ANome, const std::function<bool(const TVisto&)>& AEsperado) const
    {
        TVisto visto;
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        do
        {
            visto = Ler(ANome);
            if (AEsperado(visto))
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        } while (std::chrono::steady_clock::now() < limite);
        return visto;
    }

private:
    const TLaboratorio& FLab;
};

// ---------------------------------------------------------------- both kinds of client

/// A client of each kind, with the change each kind of system really refuses.
struct TCenario
{
    const char* Nome;
    TModoCliente Modo;
    // Run in the client before the refused change, and after it to put things back
    // ("@CONEXAO", "@ROTEADOR" and "@APARELHO" stand for the lab's values).
    std::vector<std::string> Preparar;
    std::vector<std::string> Desfazer;
    // The refused change's address and gateway ("" for the router), and the system's words.
    std::string IPRecusado;
    std::string GatewayRecusado;
    std::string TextoDaRecusa;
};

void PrintTo(const TCenario& ACenario, std::ostream* ASaida)
{
    *ASaida << ACenario.Nome;
}

const TCenario Cenarios[] = {
    // ip refuses a default route through a gateway the interface cannot reach. The lines
    // before it stay done, as the wizard's undo expects; the client's eth0, a virtual
    // interface, then leaves the adapter list until it has a default route again.
    {"DhcpDoLab",
     TModoCliente::DhcpDoLab,
     {},
     {"ip", "route", "replace", "default", "via", "@ROTEADOR", "dev", "eth0"},
     "192.168.15.70",
     "10.9.9.9",
     "Nexthop has invalid gateway"},
    // NetworkManager does not reach the next-hop question (it adds an on-link route), but a
    // connection that checks for duplicate addresses refuses an address a device holds.
    {"NetworkManager",
     TModoCliente::NetworkManager,
     {"nmcli", "connection", "modify", "@CONEXAO", "ipv4.dad-timeout", "500"},
     {"nmcli", "connection", "modify", "@CONEXAO", "ipv4.dad-timeout", "-1"},
     "@APARELHO",
     "",
     "IP configuration could not be reserved"},
};

class AplicarNoLab : public ::testing::TestWithParam<TCenario>
{
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "os testes do laboratório precisam de root";
    }

    const TLaboratorio& Lab() const { return LabDoModo(GetParam().Modo); }
    std::string Var(const char* ANome) const { return Lab().Variavel(ANome); }
    TProgramaNoCliente Programa() const { return TProgramaNoCliente(Lab()); }
    bool ComNetworkManager() const { return GetParam().Modo == TModoCliente::NetworkManager; }

    // The adapter's name in the program: NetworkManager's connection, else the interface.
    std::string Adaptador() const { return ComNetworkManager() ? Var("NM_CONEXAO") : "eth0"; }

    std::string Preencher(std::string ATexto) const
    {
        if (ATexto == "@CONEXAO")
            return Var("NM_CONEXAO");
        if (ATexto == "@APARELHO")
            return Lista(Var("LAN_APARELHOS")).front();
        if (ATexto == "@ROTEADOR")
            return Var("LAN_ROTEADOR");
        return ATexto;
    }

    void ExecutarNoCliente(const std::vector<std::string>& AComando) const
    {
        if (AComando.empty())
            return;
        std::vector<std::string> comando;
        for (const auto& palavra : AComando)
            comando.push_back(Preencher(palavra));
        const auto saida = Lab().ExecutarNoCliente(comando);
        EXPECT_EQ(saida.Codigo, 0) << saida.Saida;
    }

    bool DoDhcp(const TVisto& AVisto) const { return ::DoDhcp(AVisto, Lab()); }

    // Back to DHCP, as the tests that follow expect the client.
    void VoltarAoDhcp() const
    {
        const auto resultado = Programa().Aplicar(Adaptador(), TConfigIP::Automatica());
        EXPECT_TRUE(resultado.Sucesso) << resultado.Mensagem.toStdString();
        const TVisto visto = Programa().LerAte(Adaptador(), [this](const TVisto& V) { return DoDhcp(V); });
        EXPECT_TRUE(DoDhcp(visto)) << ::testing::PrintToString(visto);
    }
};

TEST_P(AplicarNoLab, DoDhcpAoFixoTrocaODnsEVoltaAoDhcp)
{
    const TProgramaNoCliente programa = Programa();
    const std::string roteador = Var("LAN_ROTEADOR");
    const TVisto inicial = programa.LerAte(Adaptador(), [this](const TVisto& V) { return DoDhcp(V); });
    ASSERT_TRUE(DoDhcp(inicial)) << ::testing::PrintToString(inicial);
    EXPECT_EQ(inicial.Nome.toStdString(), Adaptador());

    const TConfigIP fixa = Fixa("192.168.15.60", roteador, "1.1.1.1", "8.8.8.8");
    auto resultado = programa.Aplicar(Adaptador(), fixa);
    EXPECT_TRUE(resultado.Sucesso) << resultado.Mensagem.toStdString();
    EXPECT_FALSE(resultado.Cancelado);
    EXPECT_EQ(resultado.Mensagem, QString());
    TVisto visto = programa.LerAte(Adaptador(), [&](const TVisto& V) { return Fixo(V, fixa); });
    EXPECT_TRUE(Fixo(visto, fixa)) << ::testing::PrintToString(visto);

    // Only the servers change: the address stays, whatever the record says of it.
    TConfigIP soDns = Fixa("192.168.15.99", "", "9.9.9.9", "149.112.112.112");
    resultado = programa.Aplicar(Adaptador(), soDns, true);
    EXPECT_TRUE(resultado.Sucesso) << resultado.Mensagem.toStdString();
    soDns.IP = fixa.IP;
    soDns.Gateway = fixa.Gateway;
    visto = programa.LerAte(Adaptador(), [&](const TVisto& V) { return Fixo(V, soDns); });
    EXPECT_TRUE(Fixo(visto, soDns)) << ::testing::PrintToString(visto);

    VoltarAoDhcp();
}

TEST_P(AplicarNoLab, ComandoQueOSistemaRecusaDevolveErroComASaidaDele)
{
    const TCenario& cenario = GetParam();
    ExecutarNoCliente(cenario.Preparar);
    const std::string gateway = cenario.GatewayRecusado.empty() ? Var("LAN_ROTEADOR") : cenario.GatewayRecusado;
    const auto resultado = Programa().Aplicar(Adaptador(), Fixa(Preencher(cenario.IPRecusado), gateway, "", ""));
    EXPECT_FALSE(resultado.Sucesso);
    EXPECT_FALSE(resultado.Cancelado);
    EXPECT_TRUE(resultado.Mensagem.contains(QString::fromStdString(cenario.TextoDaRecusa)))
        << resultado.Mensagem.toStdString();

    ExecutarNoCliente(cenario.Desfazer);
    VoltarAoDhcp();
}

TEST_P(AplicarNoLab, ConsentimentoRecusadoNaoMudaNada)
{
    const TProgramaNoCliente programa = Programa();
    const TVisto antes = programa.LerAte(Adaptador(), [this](const TVisto& V) { return DoDhcp(V); });
    ASSERT_TRUE(DoDhcp(antes)) << ::testing::PrintToString(antes);
    const TUsuario root;

    const auto resultado =
        programa.Aplicar(Adaptador(), Fixa("192.168.15.61", Var("LAN_ROTEADOR"), "1.1.1.1", ""), false, root, true);
    EXPECT_TRUE(resultado.Cancelado);
    EXPECT_FALSE(resultado.Sucesso);
    EXPECT_EQ(resultado.Mensagem, QString());
    const TVisto depois = programa.Ler(Adaptador());
    EXPECT_TRUE(depois.MesmaConfiguracao(antes)) << ::testing::PrintToString(antes) << "\n"
                                                 << ::testing::PrintToString(depois);
    EXPECT_EQ(root.ArquivosDeTrabalho(), std::vector<std::string>());
}

// A stored profile's router is not checked when it is imported. The elevated copy skips a
// line off its allow-list without a trace, so such a value must stop the change before it
// starts, not leave half of it done and report success.
TEST_P(AplicarNoLab, ValorInvalidoNaoMudaNadaEDizQual)
{
    const TProgramaNoCliente programa = Programa();
    const TVisto antes = programa.LerAte(Adaptador(), [this](const TVisto& V) { return DoDhcp(V); });
    ASSERT_TRUE(DoDhcp(antes)) << ::testing::PrintToString(antes);
    const TUsuario root;

    const TConfigIP roteadorInvalido = Fixa("192.168.15.66", "192.168.15.256", "1.1.1.1", "");
    const auto resultado = programa.Aplicar(Adaptador(), roteadorInvalido, false, root);
    EXPECT_FALSE(resultado.Sucesso);
    EXPECT_FALSE(resultado.Cancelado);
    EXPECT_TRUE(resultado.Mensagem.contains(QLatin1String("192.168.15.256"))) << resultado.Mensagem.toStdString();
    const TVisto depois = programa.Ler(Adaptador());
    EXPECT_TRUE(depois.MesmaConfiguracao(antes)) << ::testing::PrintToString(antes) << "\n"
                                                 << ::testing::PrintToString(depois);
    EXPECT_EQ(root.ArquivosDeTrabalho(), std::vector<std::string>());
    // Should the change have gone through, the client is put back for the tests that follow.
    if (!depois.MesmaConfiguracao(antes))
    {
        ExecutarNoCliente({"ip", "route", "replace", "default", "via", "@ROTEADOR", "dev", "eth0"});
        VoltarAoDhcp();
    }
}

INSTANTIATE_TEST_SUITE_P(Clientes, AplicarNoLab, ::testing::ValuesIn(Cenarios),
                         [](const ::testing::TestParamInfo<TCenario>& AInfo) { return std::string(AInfo.param.Nome); });

// A DNS fixed by hand on an adapter whose DHCP client writes the resolver file holds only
// until that client takes its lease again (a renewal, a restart): the wizard says so, and
// what it says matches what the system uses before and after.
TEST(ConferirNoLab, DnsFixadoComDhclientAvisaEOSistemaConfirmaDepoisDaRenovacao)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "os testes do laboratório precisam de root";
    const TLaboratorio& lab = Laboratorio();
    const TProgramaNoCliente programa(lab);
    const QString roteador = QString::fromStdString(lab.Variavel("LAN_ROTEADOR"));
    const auto doDhcp = [&lab](const TVisto& V) { return DoDhcp(V, lab); };

    // The program's own DHCP start: dhclient with the system's event script.
    ASSERT_TRUE(programa.Aplicar("eth0", TConfigIP::Automatica()).Sucesso);
    const TVisto inicial = programa.LerAte("eth0", doDhcp);
    ASSERT_TRUE(DoDhcp(inicial, lab)) << ::testing::PrintToString(inicial);
    const auto dhclient = lab.ExecutarIsoladoNoCliente({"cat", "/run/dhclient.eth0.pid"});
    ASSERT_EQ(dhclient.Codigo, 0) << "dhclient runs for eth0: " << dhclient.Saida;

    TConfigIP cloudflare = TConfigIP::Automatica();
    cloudflare.DnsAutomatico = false;
    cloudflare.Dns1 = QStringLiteral("1.1.1.1");
    ASSERT_TRUE(programa.Aplicar("eth0", cloudflare, true).Sucesso);
    const TVisto fixado = programa.LerAte("eth0", [](const TVisto& V) { return V.Dns == QStringList{"1.1.1.1"}; });
    EXPECT_EQ(fixado.Dns, QStringList{"1.1.1.1"}) << ::testing::PrintToString(fixado);
    EXPECT_EQ(programa.Conferir("eth0", cloudflare, TConfigIP::Automatica(), true, {roteador}),
              QStringList({"ok|O sistema usa os novos servidores DNS",
                           "aviso|O DNS volta a ser o do roteador na renovação do IP"}));

    // The client takes its lease again, as at a renewal: it writes the lease's servers back.
    for (const std::vector<std::string>& comando :
         {std::vector<std::string>{"dhclient", "-4", "-x", "-pf", "/run/dhclient.eth0.pid", "eth0"},
          std::vector<std::string>{"dhclient", "-4", "-nw", "-pf", "/run/dhclient.eth0.pid", "-lf",
                                   "/var/lib/dhcp/dhclient.eth0.leases", "eth0"}})
    {
        const auto saida = lab.ExecutarIsoladoNoCliente(comando);
        ASSERT_EQ(saida.Codigo, 0) << saida.Saida;
    }
    const TVisto renovado = programa.LerAte("eth0", doDhcp);
    EXPECT_TRUE(DoDhcp(renovado, lab)) << "the warning came true: " << ::testing::PrintToString(renovado);
    EXPECT_EQ(programa.Conferir("eth0", cloudflare, TConfigIP::Automatica(), true, {roteador}).value(0),
              QStringLiteral("falha|O sistema ainda usa o DNS %1").arg(roteador));
}

// ---------------------------------------------------------------- through pkexec

/// The NetworkManager client, where polkit lets NM_USUARIO_PKEXEC use pkexec.
class ClienteComNetworkManager : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "os testes do laboratório precisam de root";
    }

    const TLaboratorio& Lab() const { return *GLaboratorioNM; }
    std::string Var(const char* ANome) const { return Lab().Variavel(ANome); }
    TProgramaNoCliente Programa() const { return TProgramaNoCliente(Lab()); }
    TSaidaComando NoCliente(const std::vector<std::string>& AComando) const
    {
        return Lab().ExecutarNoCliente(AComando);
    }
};

using AplicarPeloPkexec = ClienteComNetworkManager;
using LaboratorioComNetworkManager = ClienteComNetworkManager;

TEST_F(AplicarPeloPkexec, UsuarioComumMudaAPlacaPelaCopiaElevada)
{
    const TUsuario usuario(Var("NM_USUARIO_PKEXEC"));
    const std::string nome = Var("NM_CONEXAO");
    const TConfigIP fixa = Fixa("192.168.15.62", Var("LAN_ROTEADOR"), "9.9.9.9", "");
    auto resultado = Programa().Aplicar(nome, fixa, false, usuario);
    EXPECT_TRUE(resultado.Sucesso) << resultado.Mensagem.toStdString();
    EXPECT_FALSE(resultado.Cancelado);
    const TVisto visto = Programa().LerAte(nome, [&](const TVisto& V) { return Fixo(V, fixa); });
    EXPECT_TRUE(Fixo(visto, fixa)) << ::testing::PrintToString(visto);
    EXPECT_EQ(usuario.ArquivosDeTrabalho(), std::vector<std::string>());

    resultado = Programa().Aplicar(nome, TConfigIP::Automatica(), false, usuario);
    EXPECT_TRUE(resultado.Sucesso) << resultado.Mensagem.toStdString();
    const TVisto dhcp = Programa().LerAte(nome, [this](const TVisto& V) { return DoDhcp(V, Lab()); });
    EXPECT_TRUE(DoDhcp(dhcp, Lab())) << ::testing::PrintToString(dhcp);
}

// A user polkit does not authorise by himself is asked for an administrator's password.
// Where no agent runs the program's own prompt asks it; cancelled, the user gave no
// consent and nothing runs.
TEST_F(AplicarPeloPkexec, UsuarioSemAutorizacaoFicaComoCancelado)
{
    const std::string nome = Var("NM_CONEXAO");
    const TVisto antes = Programa().Ler(nome);
    const TUsuario usuario("daemon");
    QJsonArray pedidos;
    const auto resultado = Programa().Executar(nome, Fixa("192.168.15.63", Var("LAN_ROTEADOR"), "", ""), false, usuario,
                                               "cancelar", &pedidos);
    EXPECT_TRUE(resultado.Cancelado);
    EXPECT_FALSE(resultado.Sucesso);
    EXPECT_FALSE(resultado.Mensagem.contains(QLatin1String("agente"))) << resultado.Mensagem.toStdString();
    ASSERT_EQ(pedidos.size(), 1) << QJsonDocument(pedidos).toJson().toStdString();
    const QString pedidoPara = pedidos[0].toObject().value("usuario").toString();
    EXPECT_FALSE(pedidoPara.isEmpty());
    EXPECT_NE(pedidoPara, QStringLiteral("daemon")) << "an administrator's password is asked for";
    const TVisto depois = Programa().Ler(nome);
    EXPECT_TRUE(depois.MesmaConfiguracao(antes)) << ::testing::PrintToString(antes) << "\n"
                                                 << ::testing::PrintToString(depois);
}

/// The program is killed right after the change went through, before the wizard could show
// its outcome: the elevated copy, left without the program's word, puts NetworkManager's
// snapshot back by itself.
TEST_F(AplicarPeloPkexec, ProgramaMortoLogoAposAMudancaVoltaAoAnteriorSozinho)
{
    const TUsuario usuario(Var("NM_USUARIO_PKEXEC"));
    const std::string nome = Var("NM_CONEXAO");
    const TVisto antes = Programa().LerAte(nome, [this](const TVisto& V) { return DoDhcp(V, Lab()); });
    ASSERT_TRUE(DoDhcp(antes, Lab())) << ::testing::PrintToString(antes);
    const TConfigIP fixa = Fixa("192.168.15.64", Var("LAN_ROTEADOR"), "9.9.9.9", "");
    const TResultadoAplicar resultado = Programa().AplicarEMorrer(nome, fixa, usuario);
    ASSERT_TRUE(resultado.Sucesso) << resultado.Mensagem.toStdString();
    EXPECT_EQ(resultado.Codigo, CodigoSucesso) << "the copy waited for the program's word";
    const auto morte = std::chrono::steady_clock::now();

    // Bounded by the goal for the way back: a minute.
    TVisto visto;
    bool voltou = false;
    while (!voltou && std::chrono::steady_clock::now() < morte + std::chrono::seconds(60))
    {
        visto = Programa().Ler(nome);
        voltou = DoDhcp(visto, Lab());
        if (!voltou)
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    EXPECT_TRUE(voltou) << ::testing::PrintToString(visto);
    std::printf("[ retorno ] configuração anterior de volta %lld ms depois da morte do programa\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                           std::chrono::steady_clock::now() - morte)
                                           .count()));
}

// The program confirms once the outcome shows: the change stays past the copy's wait, and
// NetworkManager keeps no snapshot that could roll it back later.
TEST_F(AplicarPeloPkexec, MudancaConfirmadaFicaDepoisDoPrazo)
{
    const TUsuario usuario(Var("NM_USUARIO_PKEXEC"));
    const std::string nome = Var("NM_CONEXAO");
    const TConfigIP fixa = Fixa("192.168.15.67", Var("LAN_ROTEADOR"), "9.9.9.9", "");
    auto resultado = Programa().Aplicar(nome, fixa, false, usuario);
    ASSERT_TRUE(resultado.Sucesso) << resultado.Mensagem.toStdString();
    TVisto visto = Programa().LerAte(nome, [&](const TVisto& V) { return Fixo(V, fixa); });
    ASSERT_TRUE(Fixo(visto, fixa)) << ::testing::PrintToString(visto);

    std::this_thread::sleep_for(std::chrono::milliseconds(EsperaConfirmacaoMs + 5000));
    visto = Programa().Ler(nome);
    EXPECT_TRUE(Fixo(visto, fixa)) << ::testing::PrintToString(visto);
    const auto pontos = Lab().ExecutarIsoladoNoCliente({"busctl", "get-property", "org.freedesktop.NetworkManager",
                                                        "/org/freedesktop/NetworkManager",
                                                        "org.freedesktop.NetworkManager", "Checkpoints"});
    EXPECT_EQ(pontos.Codigo, 0) << pontos.Saida;
    EXPECT_EQ(pontos.Saida, "ao 0\n");

    resultado = Programa().Aplicar(nome, TConfigIP::Automatica(), false, usuario);
    EXPECT_TRUE(resultado.Sucesso) << resultado.Mensagem.toStdString();
    const TVisto dhcp = Programa().LerAte(nome, [this](const TVisto& V) { return DoDhcp(V, Lab()); });
    EXPECT_TRUE(DoDhcp(dhcp, Lab())) << ::testing::PrintToString(dhcp);
}

// ---------------------------------------------------------------- the program's own password prompt

/// NM_USUARIO_SENHA, whom polkit lets run pkexec once he has typed his own password, with a
/// known one: in a copy of /etc/shadow that only the program's own mount namespace sees
/// (the machine's file is never written). The client's desktop runs no authentication
/// agent, so the program's own prompt is the only one there is.
class SenhaSemAgente : public ClienteComNetworkManager
{
protected:
    static constexpr const char* SenhaCerta = "senha-do-lab-1";

    void SetUp() override
    {
        ClienteComNetworkManager::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(FPasta.isValid());
        const auto hash = ExecutarPrograma("/usr/bin/openssl", {"passwd", "-6", SenhaCerta}, 10);
        ASSERT_EQ(hash.Codigo, 0) << hash.Saida;
        std::ifstream original("/etc/shadow");
        std::ofstream copia(FSombra);
        const std::string prefixo = Var("NM_USUARIO_SENHA") + ":";
        bool achado = false;
        for (std::string linha; std::getline(original, linha);)
        {
            if (linha.rfind(prefixo, 0) == 0)
            {
                // name:hash:the other fields as they stand
                linha = prefixo + hash.Saida.substr(0, hash.Saida.find('\n')) + linha.substr(linha.find(':', prefixo.size()));
                achado = true;
            }
            copia << linha << '\n';
        }
        ASSERT_TRUE(achado) << Var("NM_USUARIO_SENHA") << " is not in /etc/shadow";
    }

    /// Applies ANova as that user, the prompt answered as AModo says; APedidos: what it showed.
    TResultadoAplicar AplicarComPrompt(const TConfigIP& ANova, const std::string& AModo, QJsonArray& APedidos) const
    {
        const TUsuario usuario(Var("NM_USUARIO_SENHA"), FSombra);
        return Programa().Executar(Var("NM_CONEXAO"), ANova, false, usuario, AModo, &APedidos);
    }

    QTemporaryDir FPasta;
    const std::string FSombra = FPasta.filePath(QStringLiteral("shadow")).toStdString();
};

TEST_F(SenhaSemAgente, SenhaCertaAplicaAMudanca)
{
    const std::string nome = Var("NM_CONEXAO");
    const TConfigIP fixa = Fixa("192.168.15.68", Var("LAN_ROTEADOR"), "9.9.9.9", "");
    QJsonArray pedidos;
    const auto resultado = AplicarComPrompt(fixa, std::string("senha=") + SenhaCerta, pedidos);
    EXPECT_TRUE(resultado.Sucesso) << resultado.Mensagem.toStdString();
    EXPECT_FALSE(resultado.Cancelado);
    ASSERT_EQ(pedidos.size(), 1) << QJsonDocument(pedidos).toJson().toStdString();
    const QJsonObject pedido = pedidos[0].toObject();
    EXPECT_EQ(pedido.value("usuario").toString().toStdString(), Var("NM_USUARIO_SENHA")) << "his own password";
    EXPECT_EQ(pedido.value("programa").toString().toStdString(),
              std::filesystem::path(Executavel()).filename().string());
    EXPECT_FALSE(pedido.value("mensagem").toString().isEmpty());
    EXPECT_EQ(pedido.value("erro").toString(), QString());
    const TVisto visto = Programa().LerAte(nome, [&](const TVisto& V) { return Fixo(V, fixa); });
    EXPECT_TRUE(Fixo(visto, fixa)) << ::testing::PrintToString(visto);

    // Back to DHCP as root, for the tests that follow.
    EXPECT_TRUE(Programa().Aplicar(nome, TConfigIP::Automatica()).Sucesso);
    const TVisto dhcp = Programa().LerAte(nome, [this](const TVisto& V) { return DoDhcp(V, Lab()); });
    EXPECT_TRUE(DoDhcp(dhcp, Lab())) << ::testing::PrintToString(dhcp);
}

// pkexec ends while the program's own prompt is open (killed, or its request cancelled):
// polkit gives the request up, and the prompt closes by itself instead of waiting for an
// answer nobody needs. Nothing changes.
TEST_F(SenhaSemAgente, PkexecMortoComOPromptAbertoFechaOPrompt)
{
    const std::string nome = Var("NM_CONEXAO");
    const TVisto antes = Programa().LerAte(nome, [this](const TVisto& V) { return DoDhcp(V, Lab()); });
    QJsonArray pedidos;
    const auto resultado = AplicarComPrompt(Fixa("192.168.15.74", Var("LAN_ROTEADOR"), "9.9.9.9", ""), "abandonar", pedidos);
    EXPECT_FALSE(resultado.Sucesso);
    ASSERT_EQ(pedidos.size(), 1) << QJsonDocument(pedidos).toJson().toStdString();
    EXPECT_EQ(pedidos[0].toObject().value("pkexecMortos").toInt(), 1);
    EXPECT_TRUE(pedidos[0].toObject().value("desistiu").toBool())
        << "the prompt was given up by the time the program heard of pkexec's end";
    const TVisto depois = Programa().Ler(nome);
    EXPECT_TRUE(depois.MesmaConfiguracao(antes)) << ::testing::PrintToString(antes) << "\n"
                                                 << ::testing::PrintToString(depois);
}

// A wrong password is said to be wrong and asked again, up to three tries; cancelling ends
// at once. Either way nothing is authorised and nothing changes.
TEST_F(SenhaSemAgente, SenhaErradaOuCanceladaNaoMudaNada)
{
    const struct
    {
        const char* Modo;
        int Pedidos;
    } casos[] = {{"senha=errada", 3}, {"cancelar", 1}};
    const std::string nome = Var("NM_CONEXAO");
    for (const auto& caso : casos)
    {
        SCOPED_TRACE(caso.Modo);
        const TVisto antes = Programa().LerAte(nome, [this](const TVisto& V) { return DoDhcp(V, Lab()); });
        QJsonArray pedidos;
        const auto resultado = AplicarComPrompt(Fixa("192.168.15.69", Var("LAN_ROTEADOR"), "9.9.9.9", ""), caso.Modo, pedidos);
        EXPECT_FALSE(resultado.Sucesso);
        EXPECT_TRUE(resultado.Cancelado) << resultado.Mensagem.toStdString();
        ASSERT_EQ(pedidos.size(), caso.Pedidos) << QJsonDocument(pedidos).toJson().toStdString();
        EXPECT_EQ(pedidos[0].toObject().value("erro").toString(), QString());
        for (qsizetype i = 1; i < pedidos.size(); ++i)
            EXPECT_EQ(pedidos[i].toObject().value("erro").toString(), QStringLiteral("Senha incorreta. Tente de novo."));
        const TVisto depois = Programa().Ler(nome);
        EXPECT_TRUE(depois.MesmaConfiguracao(antes)) << ::testing::PrintToString(antes) << "\n"
                                                     << ::testing::PrintToString(depois);
    }
}

// ---------------------------------------------------------------- short leases

/// The DHCP clients for eth0 that run inside ALab's client.
int ClientesDhcpNoCliente(const TLaboratorio& ALab)
{
    const auto pids = ExecutarPrograma("/usr/bin/env", {"ip", "netns", "pids", ALab.Namespace("cliente")}, 10);
    EXPECT_EQ(pids.Codigo, 0) << pids.Saida;
    int clientes = 0;
    std::istringstream linhas(pids.Saida);
    for (std::string pid; std::getline(linhas, pid);)
    {
        std::ifstream arquivo("/proc/" + pid + "/cmdline");
        const std::string conteudo((std::istreambuf_iterator<char>(arquivo)), std::istreambuf_iterator<char>());
        QStringList argv = QString::fromStdString(conteudo).split(QChar(0));
        if (!argv.isEmpty() && argv.last().isEmpty())
            argv.removeLast();
        clientes += ClienteDaInterface(argv, QStringLiteral("eth0")) ? 1 : 0;
    }
    return clientes;
}

class ConcessaoCurta : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "os testes do laboratório precisam de root";
    }
    const TLaboratorio& Lab() const { return *GLaboratorioConcessaoCurta; }
    TProgramaNoCliente Programa() const { return TProgramaNoCliente(Lab()); }
    bool DoDhcp(const TVisto& AVisto) const { return ::DoDhcp(AVisto, Lab()); }
};

TEST_F(ConcessaoCurta, EnderecoFixoSobreviveATresConcessoesEVoltarDeixaUmCliente)
{
    const TVisto inicial = Programa().LerAte("eth0", [this](const TVisto& V) { return DoDhcp(V); });
    ASSERT_TRUE(DoDhcp(inicial)) << ::testing::PrintToString(inicial);
    ASSERT_EQ(ClientesDhcpNoCliente(Lab()), 1) << "the lab's own DHCP client";

    const TConfigIP fixa = Fixa("192.168.15.66", Lab().Variavel("LAN_ROTEADOR"), "1.1.1.1", "");
    auto resultado = Programa().Aplicar("eth0", fixa);
    ASSERT_TRUE(resultado.Sucesso) << resultado.Mensagem.toStdString();
    TVisto visto = Programa().LerAte("eth0", [&](const TVisto& V) { return Fixo(V, fixa); });
    ASSERT_TRUE(Fixo(visto, fixa)) << ::testing::PrintToString(visto);
    EXPECT_EQ(ClientesDhcpNoCliente(Lab()), 0);

    // A DHCP client left running renews at half the lease and puts its address back.
    const auto fim = std::chrono::steady_clock::now() + std::chrono::seconds(3 * ConcessaoCurtaS);
    while (Fixo(visto, fixa) && std::chrono::steady_clock::now() < fim)
    {
        std::this_thread::sleep_for(std::chrono::seconds(10));
        visto = Programa().Ler("eth0");
    }
    EXPECT_TRUE(Fixo(visto, fixa)) << ::testing::PrintToString(visto);

    // Back to DHCP, twice: each start first stops whatever client runs.
    for (int vez = 0; vez < 2; ++vez)
    {
        resultado = Programa().Aplicar("eth0", TConfigIP::Automatica());
        EXPECT_TRUE(resultado.Sucesso) << resultado.Mensagem.toStdString();
        visto = Programa().LerAte("eth0", [this](const TVisto& V) { return DoDhcp(V); });
        EXPECT_TRUE(DoDhcp(visto)) << ::testing::PrintToString(visto);
        EXPECT_EQ(ClientesDhcpNoCliente(Lab()), 1) << "after start " << vez + 1;
    }
}

// ---------------------------------------------------------------- through pkexec, without NetworkManager

/// The client whose adapter the lab's own DHCP client keeps, where polkit lets
/// NM_USUARIO_PKEXEC use pkexec: the elevated copy keeps the previous configuration's
/// lines and runs them itself when the program's word does not come.
class RetornoSemNetworkManager : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "os testes do laboratório precisam de root";
        const TVisto inicial = Programa().LerAte("eth0", [this](const TVisto& V) { return DoDhcp(V); });
        ASSERT_TRUE(DoDhcp(inicial)) << ::testing::PrintToString(inicial);
    }

    const TLaboratorio& Lab() const { return *GLaboratorioPolkit; }
    TProgramaNoCliente Programa() const { return TProgramaNoCliente(Lab()); }
    bool DoDhcp(const TVisto& AVisto) const { return ::DoDhcp(AVisto, Lab()); }
    TConfigIP Fixa(const std::string& AIP) const { return ::Fixa(AIP, Lab().Variavel("LAN_ROTEADOR"), "9.9.9.9", ""); }

    /// Reads the adapter until it is back to its lease, for at most ASegundos; the time it took.
    std::optional<std::chrono::milliseconds> EsperarODhcp(std::chrono::steady_clock::time_point ADesde, int ASegundos,
                                                         TVisto& AVisto) const
    {
        while (std::chrono::steady_clock::now() < ADesde + std::chrono::seconds(ASegundos))
        {
            AVisto = Programa().Ler("eth0");
            if (DoDhcp(AVisto))
                return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - ADesde);
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
        return std::nullopt;
    }

    /// The elevated copy running inside the client: this executable started with the
    /// elevation switch. 0 when none shows within ten seconds.
    int PidDaCopia() const
    {
        const std::string chave = ElevationSwitch;
        for (int vez = 0; vez < 100; ++vez)
        {
            const auto pids = ExecutarPrograma("/usr/bin/env", {"ip", "netns", "pids", Lab().Namespace("cliente")}, 10);
            std::istringstream linhas(pids.Saida);
            for (std::string pid; std::getline(linhas, pid);)
            {
                std::error_code erro;
                const auto exe = std::filesystem::read_symlink("/proc/" + pid + "/exe", erro);
                std::ifstream arquivo("/proc/" + pid + "/cmdline");
                const std::string argv((std::istreambuf_iterator<char>(arquivo)), std::istreambuf_iterator<char>());
                if (!erro && exe == Executavel() && argv.find(chave) != std::string::npos)
                    return std::stoi(pid);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return 0;
    }
};

// The program is killed right after the change went through, before the wizard could show
// its outcome: the copy sees its input close and runs the kept lines, which start one DHCP
// client again.
TEST_F(RetornoSemNetworkManager, ProgramaMortoLogoAposAMudancaVoltaAoAnteriorSozinho)
{
    const TUsuario usuario(Lab().Variavel("NM_USUARIO_PKEXEC"));
    const TResultadoAplicar resultado = Programa().AplicarEMorrer("eth0", Fixa("192.168.15.71"), usuario);
    ASSERT_TRUE(resultado.Sucesso) << resultado.Mensagem.toStdString();
    EXPECT_EQ(resultado.Codigo, CodigoSucesso) << "the copy waited for the program's word";
    const auto morte = std::chrono::steady_clock::now();

    // Bounded by the goal for the way back: a minute.
    TVisto visto;
    const auto tempo = EsperarODhcp(morte, 60, visto);
    ASSERT_TRUE(tempo) << ::testing::PrintToString(visto);
    std::printf("[ retorno ] sem NetworkManager: configuração anterior de volta %lld ms depois da morte do programa\n",
                static_cast<long long>(tempo->count()));
    EXPECT_EQ(ClientesDhcpNoCliente(Lab()), 1);
}

// The program confirms once the outcome shows: the change stays past the copy's wait.
TEST_F(RetornoSemNetworkManager, MudancaConfirmadaFicaDepoisDoPrazo)
{
    const TUsuario usuario(Lab().Variavel("NM_USUARIO_PKEXEC"));
    const TConfigIP fixa = Fixa("192.168.15.72");
    auto resultado = Programa().Aplicar("eth0", fixa, false, usuario);
    ASSERT_TRUE(resultado.Sucesso) << resultado.Mensagem.toStdString();
    TVisto visto = Programa().LerAte("eth0", [&](const TVisto& V) { return Fixo(V, fixa); });
    ASSERT_TRUE(Fixo(visto, fixa)) << ::testing::PrintToString(visto);

    std::this_thread::sleep_for(std::chrono::milliseconds(EsperaConfirmacaoMs + 5000));
    visto = Programa().Ler("eth0");
    EXPECT_TRUE(Fixo(visto, fixa)) << ::testing::PrintToString(visto);
    EXPECT_EQ(ClientesDhcpNoCliente(Lab()), 0);

    resultado = Programa().Aplicar("eth0", TConfigIP::Automatica(), false, usuario);
    EXPECT_TRUE(resultado.Sucesso) << resultado.Mensagem.toStdString();
    visto = Programa().LerAte("eth0", [this](const TVisto& V) { return DoDhcp(V); });
    EXPECT_TRUE(DoDhcp(visto)) << ::testing::PrintToString(visto);
}

// Only the exact word on the program's own channel keeps the change. A near miss is
// refused at once; other processes, of another user or of the program's own, cannot
// reach the copy's input at all, so the copy waits its time out and puts things back.
TEST_F(RetornoSemNetworkManager, SoAConfirmacaoExataDoProgramaMantemAMudanca)
{
    const struct
    {
        const char* Caso;
        QByteArray Palavra;
        bool Outros;
        bool Fica;
    } casos[] = {
        {"exata", "CONFIRMAR\n", false, true},
        {"minusculas", "confirmar\n", false, false},
        {"com CR", "CONFIRMAR\r\n", false, false},
        {"de outros processos", "", true, false},
    };
    const TUsuario usuario(Lab().Variavel("NM_USUARIO_PKEXEC"));
    const TConfigIP fixa = Fixa("192.168.15.73");
    for (const auto& caso : casos)
    {
        SCOPED_TRACE(caso.Caso);
        QJsonObject resposta;
        std::thread programa([&] { resposta = Programa().Forjar("eth0", fixa, caso.Palavra, usuario); });
        if (caso.Outros)
        {
            const int pid = PidDaCopia();
            EXPECT_NE(pid, 0) << "the elevated copy runs";
            for (const std::string& quem : {std::string("daemon"), Lab().Variavel("NM_USUARIO_PKEXEC")})
            {
                std::vector<std::string> comando = ComoUsuario(quem);
                comando.insert(comando.end(), {"sh", "-c", "printf 'CONFIRMAR\\n' > /proc/$0/fd/0", std::to_string(pid)});
                const auto forja = Lab().ExecutarNoCliente(comando);
                EXPECT_NE(forja.Codigo, 0) << quem << ": " << forja.Saida;
                EXPECT_NE(forja.Saida.find("Permission denied"), std::string::npos) << quem << ": " << forja.Saida;
            }
        }
        programa.join();
        EXPECT_EQ(resposta.value("resultado").toString(), QLatin1String(ResultadoOK));
        EXPECT_EQ(resposta.value("codigo").toInt(-1), caso.Fica ? CodigoSucesso : CodigoRetornado);
        if (caso.Fica)
        {
            const TVisto visto = Programa().LerAte("eth0", [&](const TVisto& V) { return Fixo(V, fixa); });
            EXPECT_TRUE(Fixo(visto, fixa)) << ::testing::PrintToString(visto);
            EXPECT_TRUE(Programa().Aplicar("eth0", TConfigIP::Automatica()).Sucesso);
        }
        TVisto visto;
        EXPECT_TRUE(EsperarODhcp(std::chrono::steady_clock::now(), 30, visto)) << ::testing::PrintToString(visto);
        EXPECT_EQ(ClientesDhcpNoCliente(Lab()), 1);
    }
}

// How the client's connection is tied to its device: by interface name (as the lab's
/// profile comes) or by hardware address (as connection editors often save it).
struct TVinculo
{
    const char* Nome;
    std::vector<std::string> Propriedades;
};

void PrintTo(const TVinculo& AVinculo, std::ostream* ASaida)
{
    *ASaida << AVinculo.Nome;
}

class AplicarSemCabo : public ClienteComNetworkManager, public ::testing::WithParamInterface<TVinculo>
{
protected:
    void Modificar(const std::vector<std::string>& APropriedades) const
    {
        std::vector<std::string> comando{"nmcli", "connection", "modify", Var("NM_CONEXAO")};
        for (const auto& palavra : APropriedades)
            comando.push_back(palavra == "@MAC" ? Mac() : palavra);
        const auto saida = NoCliente(comando);
        EXPECT_EQ(saida.Codigo, 0) << saida.Saida;
    }

    std::string Mac() const
    {
        std::string mac = NoCliente({"cat", "/sys/class/net/eth0/address"}).Saida;
        mac.erase(mac.find_last_not_of('\n') + 1);
        return mac;
    }

    void TirarOCabo() const
    {
        ASSERT_EQ(Lab().Lab({"cable", "off"}).Codigo, 0);
        // NetworkManager lets a few seconds pass before it gives the connection up.
        bool semCabo = false;
        for (int tentativa = 0; tentativa < 75 && !semCabo; ++tentativa)
        {
            const auto estado = NoCliente({"nmcli", "-t", "-f", "DEVICE,STATE", "device", "status"});
            semCabo = estado.Saida.find("eth0:unavailable") != std::string::npos;
            if (!semCabo)
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        EXPECT_TRUE(semCabo);
    }
};

// Without a cable NetworkManager offers the device no connection; the change must still go
// to the connection, or NetworkManager puts its old settings back when the cable returns.
TEST_P(AplicarSemCabo, AMudancaVaiParaAConexaoEVoltaComOCabo)
{
    const std::string conexao = Var("NM_CONEXAO");
    Modificar(GetParam().Propriedades);
    TirarOCabo();

    const TConfigIP fixa = Fixa("192.168.15.64", Var("LAN_ROTEADOR"), "1.1.1.1", "");
    const auto resultado = Programa().Aplicar("eth0", fixa);
    EXPECT_TRUE(resultado.Sucesso) << resultado.Mensagem.toStdString();
    const auto perfil = NoCliente({"nmcli", "-g", "ipv4.method,ipv4.addresses", "connection", "show", conexao});
    EXPECT_EQ(perfil.Saida, "manual\n192.168.15.64/24\n");

    ASSERT_EQ(Lab().Lab({"cable", "on"}).Codigo, 0);
    const TVisto visto = Programa().LerAte(conexao, [&](const TVisto& V) { return Fixo(V, fixa); });
    EXPECT_TRUE(Fixo(visto, fixa)) << ::testing::PrintToString(visto);

    Modificar({"connection.interface-name", "eth0", "802-3-ethernet.mac-address", ""});
    EXPECT_TRUE(Programa().Aplicar(conexao, TConfigIP::Automatica()).Sucesso);
    const TVisto dhcp = Programa().LerAte(conexao, [this](const TVisto& V) { return DoDhcp(V, Lab()); });
    EXPECT_TRUE(DoDhcp(dhcp, Lab())) << ::testing::PrintToString(dhcp);
}

INSTANTIATE_TEST_SUITE_P(
    Vinculos, AplicarSemCabo,
    ::testing::Values(TVinculo{"PeloNomeDaInterface", {"connection.interface-name", "eth0"}},
                      TVinculo{"PeloEnderecoFisico",
                               {"connection.interface-name", "", "802-3-ethernet.mac-address", "@MAC"}}),
    [](const ::testing::TestParamInfo<TVinculo>& AInfo) { return std::string(AInfo.param.Nome); });

TEST_F(LaboratorioComNetworkManager, ClienteTemEnderecoPeloNetworkManagerEEnxergaOBarramento)
{
    const auto dispositivo = NoCliente({"nmcli", "-t", "-f", "DEVICE,STATE,CONNECTION", "device", "status"});
    EXPECT_NE(dispositivo.Saida.find("eth0:connected:" + Var("NM_CONEXAO")), std::string::npos) << dispositivo.Saida;
    const auto endereco = NoCliente({"ip", "-4", "-o", "addr", "show", "dev", "eth0"});
    EXPECT_NE(endereco.Saida.find(" dynamic "), std::string::npos) << endereco.Saida;
    // NetworkManager's resolver file, copied into the client's.
    const auto resolv = NoCliente({"cat", "/etc/resolv.conf"});
    EXPECT_NE(resolv.Saida.find("nameserver " + Var("LAN_ROTEADOR") + "\n"), std::string::npos) << resolv.Saida;

    // pkexec reads no bus address from the environment: the isolated view gives it the client's.
    std::vector<std::string> comando = ComoUsuario(Var("NM_USUARIO_PKEXEC"));
    comando.insert(comando.end(), {"pkexec", "/usr/bin/id", "-u"});
    const auto pkexec = Lab().ExecutarIsoladoNoCliente(comando);
    EXPECT_EQ(pkexec.Codigo, 0) << pkexec.Saida;
    EXPECT_EQ(pkexec.Saida, "0\n");
}

TEST_F(LaboratorioComNetworkManager, ExecIsoladoGuardaOsArquivosDoClienteNoLab)
{
    const std::string marca = "talvane-lab-teste-" + Lab().Id();
    const auto escrita = Lab().ExecutarIsoladoNoCliente(
        {"sh", "-c", "touch /var/lib/dhcp/" + marca + " /run/" + marca + " && test -S /run/dbus/system_bus_socket"});
    EXPECT_EQ(escrita.Codigo, 0) << escrita.Saida;
    EXPECT_FALSE(std::filesystem::exists("/var/lib/dhcp/" + marca));
    EXPECT_FALSE(std::filesystem::exists("/run/" + marca));
    const auto leitura =
        Lab().ExecutarIsoladoNoCliente({"test", "-e", "/var/lib/dhcp/" + marca, "-a", "-e", "/run/" + marca});
    EXPECT_EQ(leitura.Codigo, 0) << leitura.Saida;
}

TEST_F(LaboratorioComNetworkManager, DescerNaoDeixaNada)
{
    const std::string id = Lab().Id() + "n";
    const bool runAntes = std::filesystem::exists("/run/NetworkManager");
    const auto estadoAntes = Conteudo("/var/lib/NetworkManager");
    const auto leasesAntes = Conteudo("/var/lib/dhcp");
    const std::string lab = TALVANE_LAB_DIR "/lab.sh";
    const auto subida = ExecutarPrograma(lab, {"--id", id, "up", "--nm", "--atraso", TALVANE_LAB_ATRASO}, 60);
    ASSERT_EQ(subida.Codigo, 0) << subida.Saida;
    std::vector<std::string> pids;
    for (const auto& arquivo : std::filesystem::directory_iterator("/run/talvane-lab/" + id + "/pid"))
    {
        std::ifstream registro(arquivo.path());
        std::string pid;
        registro >> pid;
        pids.push_back(pid);
    }
    EXPECT_GE(pids.size(), 8u);

    const auto descida = ExecutarPrograma(lab, {"--id", id, "down"}, 60);
    ASSERT_EQ(descida.Codigo, 0) << descida.Saida;
    for (const auto& item : std::filesystem::directory_iterator("/run/netns"))
        EXPECT_FALSE(item.path().filename().string().starts_with("tlv-" + id + "-")) << item.path();
    EXPECT_FALSE(std::filesystem::exists("/etc/netns/tlv-" + id + "-cliente"));
    EXPECT_FALSE(std::filesystem::exists("/run/talvane-lab/" + id));
    // NetworkManager and the DHCP clients kept their files in the lab's folder.
    EXPECT_EQ(std::filesystem::exists("/run/NetworkManager"), runAntes);
    EXPECT_EQ(Conteudo("/var/lib/NetworkManager"), estadoAntes);
    EXPECT_EQ(Conteudo("/var/lib/dhcp"), leasesAntes);
    for (const auto& pid : pids)
    {
        std::ifstream estado("/proc/" + pid + "/stat");
        std::string conteudo((std::istreambuf_iterator<char>(estado)), std::istreambuf_iterator<char>());
        EXPECT_TRUE(conteudo.empty() || conteudo.find(") Z ") != std::string::npos) << pid << ": " << conteudo;
    }
}

} // namespace
