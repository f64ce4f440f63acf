#include "uFiguras.h"

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTimer>

#include "platform/linux/uSocketsLinux.h"
#include "uMedicao.h"

// Start-up: from the moment the program is started to the moment its main window is painted,
// and the memory it holds once idle, against a minimal Qt Widgets window measured the same
// way in the same run. Nothing in either program is changed for it; each platform is watched
// from outside:
// - on a private Xvfb, the X server's own damage reports: the first pixels drawn into the
//   first normal window the process maps (the splash is a splash window and does not count);
// - offscreen there is no screen to watch, so Qt's painting log (qt.widgets.painting, switched
//   on by the environment as for any Qt program) says when the main window's class was first
//   flushed; the line is timed here when it arrives. The log's own cost to the program (a few
//   hundred lines before its main window, against a handful for the anchor) stayed within
//   the noise of its main thread's CPU time, a few ms at most.

namespace
{
constexpr int Rodadas = 5;
constexpr int TempoLimitePinturaMs = 30000;
/// How long a program is left alone, once painted, before its memory is read.
constexpr int OciosoMs = 3000;
constexpr int TempoLimiteXvfbMs = 10000;

/// One program measured, and the class of its main window as Qt's painting log names it.
struct TPrograma
{
    QString Nome;
    QString Caminho;
    QString Classe;
};

/// What one start of a program gave; -1 where it failed. Marcos: other moments worth
/// knowing (when the splash was painted, when the window was mapped), in ms from the start.
struct TPartida
{
    double PintadaMs = -1;
    double MemoriaMiB = -1;
    std::map<QString, double> Marcos;
};

struct TLiberar
{
    void operator()(void* AResposta) const { std::free(AResposta); }
};
template <typename T>
using TResposta = std::unique_ptr<T, TLiberar>;

/// @brief Watches an X server for the first pixels a process draws into its first normal
/// top-level window: damage reports on the root window, which cover every window on it, so
/// nothing is missed between the window's mapping and its first paint.
class TObservadorX
{
public:
    explicit TObservadorX(const QString& ATela);
    ~TObservadorX() { xcb_disconnect(FConexao); }
    TObservadorX(const TObservadorX&) = delete;
    TObservadorX& operator=(const TObservadorX&) = delete;

    /// Why the server cannot be watched; empty when it can.
    QString Erro() const { return FErro; }
    int Descritor() const { return xcb_get_file_descriptor(FConexao); }
    /// Forgets the last window; watches for APid's.
    void Armar(qint64 APid);
    /// Handles everything the server sent so far.
    void Processar();
    /// RelogioMs() when the window was mapped and when it was first drawn into; -1 until then.
    double MapeadaEm() const { return FMapeadaEm; }
    double PintadaEm() const { return FPintadaEm; }

private:
    xcb_atom_t Atomo(const char* ANome);
    bool DoAlvo(xcb_window_t AJanela);
    void AoMapear(const xcb_map_notify_event_t& AEvento);
    void AoDanificar(const xcb_damage_notify_event_t& AEvento);

    xcb_connection_t* FConexao = nullptr;
    xcb_window_t FRaiz = 0;
    uint8_t FEventoDano = 0;
    xcb_atom_t FAtomoPid = 0;
    xcb_atom_t FAtomoTipo = 0;
    xcb_atom_t FAtomoNormal = 0;
    qint64 FPid = -1;
    xcb_window_t FJanela = 0;
    QRect FArea;
    double FMapeadaEm = -1;
    double FPintadaEm = -1;
    QString FErro;
};

TObservadorX::TObservadorX(const QString& ATela)
    : FConexao(xcb_connect(ATela.toLatin1().constData(), nullptr))
{
    if (xcb_connection_has_error(FConexao))
    {
        FErro = QStringLiteral("não foi possível conectar a %1").arg(ATela);
        return;
    }
    const xcb_query_extension_reply_t* dano = xcb_get_extension_data(FConexao, &xcb_damage_id);
    if (dano == nullptr || dano->present == 0)
    {
        FErro = QStringLiteral("o servidor X não tem a extensão DAMAGE");
        return;
    }
    FEventoDano = dano->first_event + XCB_DAMAGE_NOTIFY;
    // The extension answers nothing before its version is agreed.
    TResposta<xcb_damage_query_version_reply_t>(xcb_damage_query_version_reply(
        FConexao, xcb_damage_query_version(FConexao, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION), nullptr));
    FRaiz = xcb_setup_roots_iterator(xcb_get_setup(FConexao)).data->root;
    const uint32_t eventos = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(FConexao, FRaiz, XCB_CW_EVENT_MASK, &eventos);
    xcb_damage_create(FConexao, xcb_generate_id(FConexao), FRaiz, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    FAtomoPid = Atomo("_NET_WM_PID");
    FAtomoTipo = Atomo("_NET_WM_WINDOW_TYPE");
    FAtomoNormal = Atomo("_NET_WM_WINDOW_TYPE_NORMAL");
    xcb_flush(FConexao);
}

xcb_atom_t TObservadorX::Atomo(const char* ANome)
{
    const TResposta<xcb_intern_atom_reply_t> resposta(xcb_intern_atom_reply(
        FConexao, xcb_intern_atom(FConexao, 0, static_cast<uint16_t>(std::strlen(ANome)), ANome), nullptr));
    return resposta ? resposta->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

void TObservadorX::Armar(qint64 APid)
{
    FPid = APid;
    FJanela = 0;
    FMapeadaEm = -1;
    FPintadaEm = -1;
    // Events of the last program still queued name windows of another process: ignored.
    Processar();
}

void TObservadorX::Processar()
{
    // Round trips made while handling an event queue later events inside xcb, where the
    // socket notifier cannot see them: the loop drains that queue too.
    while (auto* evento = xcb_poll_for_event(FConexao))
    {
        const TResposta<xcb_generic_event_t> dono(evento);
        const uint8_t tipo = evento->response_type & 0x7f;
        if (tipo == XCB_MAP_NOTIFY)
            AoMapear(*reinterpret_cast<const xcb_map_notify_event_t*>(evento));
        else if (tipo == FEventoDano)
            AoDanificar(*reinterpret_cast<const xcb_damage_notify_event_t*>(evento));
    }
}

bool TObservadorX::DoAlvo(xcb_window_t AJanela)
{
    const TResposta<xcb_get_property_reply_t> pid(xcb_get_property_reply(
        FConexao, xcb_get_property(FConexao, 0, AJanela, FAtomoPid, XCB_ATOM_CARDINAL, 0, 1), nullptr));
    if (!pid || xcb_get_property_value_length(pid.get()) != 4
        || *static_cast<const uint32_t*>(xcb_get_property_value(pid.get())) != FPid)
        return false;
    const TResposta<xcb_get_property_reply_t> tipos(xcb_get_property_reply(
        FConexao, xcb_get_property(FConexao, 0, AJanela, FAtomoTipo, XCB_ATOM_ATOM, 0, 16), nullptr));
    if (!tipos)
        return false;
    const auto* atomos = static_cast<const xcb_atom_t*>(xcb_get_property_value(tipos.get()));
    const int quantos = xcb_get_property_value_length(tipos.get()) / static_cast<int>(sizeof(xcb_atom_t));
    return std::find(atomos, atomos + quantos, FAtomoNormal) != atomos + quantos;
}

void TObservadorX::AoMapear(const xcb_map_notify_event_t& AEvento)
{
    if (FJanela != 0 || AEvento.override_redirect != 0 || !DoAlvo(AEvento.window))
        return;
    const TResposta<xcb_get_geometry_reply_t> geometria(
        xcb_get_geometry_reply(FConexao, xcb_get_geometry(FConexao, AEvento.window), nullptr));
    const TResposta<xcb_translate_coordinates_reply_t> origem(xcb_translate_coordinates_reply(
        FConexao, xcb_translate_coordinates(FConexao, AEvento.window, FRaiz, 0, 0), nullptr));
    if (!geometria || !origem)
        return;
    FJanela = AEvento.window;
    FArea = QRect(origem->dst_x, origem->dst_y, geometria->width, geometria->height);
    FMapeadaEm = RelogioMs();
}

void TObservadorX::AoDanificar(const xcb_damage_notify_event_t& AEvento)
{
    if (FJanela == 0 || FPintadaEm >= 0)
        return;
    const QRect area(AEvento.area.x, AEvento.area.y, AEvento.area.width, AEvento.area.height);
    if (area.intersects(FArea))
        FPintadaEm = RelogioMs();
}

/// @brief A private X server for the measurements, ended with the object.
class TXvfb
{
public:
    /// The display's name (":7"); empty, with a warning, when the server did not start.
    QString Iniciar(const QString& ARegistro);
    ~TXvfb();

private:
    QProcess FProcesso;
};

QString TXvfb::Iniciar(const QString& ARegistro)
{
    // -displayfd picks a free display and writes its number when the server is ready.
    FProcesso.setStandardErrorFile(ARegistro);
    FProcesso.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                             QStringLiteral("0"), QStringLiteral("1366x768x24"),
                                             QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    const double limite = RelogioMs() + TempoLimiteXvfbMs;
    while (!FProcesso.canReadLine() && RelogioMs() < limite && FProcesso.state() != QProcess::NotRunning)
        FProcesso.waitForReadyRead(200);
    const QString numero = QString::fromLatin1(FProcesso.readLine()).trimmed();
    if (numero.isEmpty())
    {
        QFile registro(ARegistro);
        registro.open(QIODevice::ReadOnly);
        Avisar(QStringLiteral("o Xvfb não iniciou: %1").arg(QString::fromLocal8Bit(registro.readAll()).trimmed()));
        return {};
    }
    return QLatin1Char(':') + numero;
}

TXvfb::~TXvfb()
{
    FProcesso.terminate();
    if (!FProcesso.waitForFinished(5000))
        FProcesso.kill();
    FProcesso.waitForFinished(2000);
}

/// A clean environment for each program, alike for both: its own home (settings and
/// database stay there between runs), no session bus, and the platform to use.
QProcessEnvironment Ambiente(const QTemporaryDir& ACasa, const QString& ATela)
{
    QProcessEnvironment ambiente;
    ambiente.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH", QStringLiteral("/usr/bin:/bin")));
    ambiente.insert(QStringLiteral("HOME"), ACasa.path());
    ambiente.insert(QStringLiteral("XDG_RUNTIME_DIR"), ACasa.filePath(QStringLiteral("run")));
    ambiente.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    if (ATela.isEmpty())
    {
        ambiente.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        ambiente.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.widgets.painting.info=true"));
    }
    else
        ambiente.insert(QStringLiteral("DISPLAY"), ATela);
    return ambiente;
}

/// @brief One start of a program, watched until its main window is painted, then left idle
/// for its memory, then ended.
class TMedicaoPartida
{
public:
    TMedicaoPartida(const TPrograma& APrograma, const QProcessEnvironment& AAmbiente, TObservadorX* AObservador);
    TPartida Medir();

private:
    void LerMensagens();
    void AoObservar();
    void Marcar(double AAgora);
    void Encerrar();

    const TPrograma& FPrograma;
    TObservadorX* FObservador;
    QProcess FProcesso;
    QEventLoop FLaco;
    double FInicio = 0;
    TPartida FPartida;
    /// The program's last messages, to explain a failure.
    QStringList FMensagens;
};

TMedicaoPartida::TMedicaoPartida(const TPrograma& APrograma, const QProcessEnvironment& AAmbiente,
                                 TObservadorX* AObservador)
    : FPrograma(APrograma)
    , FObservador(AObservador)
{
    FProcesso.setProcessEnvironment(AAmbiente);
    FProcesso.setStandardOutputFile(QProcess::nullDevice());
    FProcesso.setReadChannel(QProcess::StandardError);
    QObject::connect(&FProcesso, &QProcess::readyReadStandardError, [this] { LerMensagens(); });
    QObject::connect(&FProcesso, &QProcess::finished, &FLaco, &QEventLoop::quit);
    QObject::connect(&FProcesso, &QProcess::errorOccurred, &FLaco, &QEventLoop::quit);
}

TPartida TMedicaoPartida::Medir()
{
    std::unique_ptr<QSocketNotifier> notificador;
    if (FObservador)
    {
        notificador = std::make_unique<QSocketNotifier>(FObservador->Descritor(), QSocketNotifier::Read);
        QObject::connect(notificador.get(), &QSocketNotifier::activated, [this] { AoObservar(); });
    }
    QTimer limite;
    limite.setSingleShot(true);
    QObject::connect(&limite, &QTimer::timeout, &FLaco, &QEventLoop::quit);
    limite.start(TempoLimitePinturaMs);

    FInicio = RelogioMs();
    FProcesso.start(FPrograma.Caminho, {});
    if (FObservador)
        FObservador->Armar(FProcesso.processId());
    FLaco.exec();
    if (FPartida.PintadaMs < 0)
    {
        Avisar(QStringLiteral("%1 não pintou a janela principal em %2 s%3")
                   .arg(FPrograma.Nome)
                   .arg(TempoLimitePinturaMs / 1000)
                   .arg(FMensagens.isEmpty() ? QString() : QLatin1String(": ") + FMensagens.join(QLatin1String(" | "))));
        Encerrar();
        return FPartida;
    }
    QTimer::singleShot(OciosoMs, &FLaco, &QEventLoop::quit);
    FLaco.exec();
    if (FProcesso.state() == QProcess::Running)
        FPartida.MemoriaMiB = MemoriaResidenteMiB(FProcesso.processId());
    else
        Avisar(QStringLiteral("%1 terminou sozinho depois de pintar").arg(FPrograma.Nome));
    Encerrar();
    return FPartida;
}

void TMedicaoPartida::LerMensagens()
{
    const double agora = RelogioMs();
    static const QRegularExpression descarga(QStringLiteral("^qt\\.widgets\\.painting: Flushing .* of (\\w+)\\("));
    while (FProcesso.canReadLine())
    {
        const QString linha = QString::fromLocal8Bit(FProcesso.readLine()).trimmed();
        const QRegularExpressionMatch achado = descarga.match(linha);
        if (!achado.hasMatch())
        {
            if (!linha.startsWith(QLatin1String("qt.widgets.painting:")))
                FMensagens << linha;
            if (FMensagens.size() > 4)
                FMensagens.removeFirst();
            continue;
        }
        const QString classe = achado.captured(1);
        FPartida.Marcos.try_emplace(classe + QLatin1String(" pintada"), agora - FInicio);
        if (!FObservador && classe == FPrograma.Classe)
            Marcar(agora);
    }
}

void TMedicaoPartida::AoObservar()
{
    FObservador->Processar();
    if (FObservador->PintadaEm() >= 0)
    {
        FPartida.Marcos.try_emplace(QStringLiteral("janela mapeada"), FObservador->MapeadaEm() - FInicio);
        Marcar(FObservador->PintadaEm());
    }
}

void TMedicaoPartida::Marcar(double AAgora)
{
    if (FPartida.PintadaMs >= 0)
        return;
    FPartida.PintadaMs = AAgora - FInicio;
    FLaco.quit();
}

void TMedicaoPartida::Encerrar()
{
    FProcesso.terminate();
    if (!FProcesso.waitForFinished(5000))
    {
        FProcesso.kill();
        FProcesso.waitForFinished(2000);
    }
}

/// Every round's results of one program on one platform.
struct TAmostrasPartida
{
    std::vector<double> Pintada;
    std::vector<double> Memoria;
    std::map<QString, std::vector<double>> Marcos;

    void Juntar(const TPartida& APartida)
    {
        if (APartida.PintadaMs < 0 || APartida.MemoriaMiB < 0)
            return;
        Pintada.push_back(APartida.PintadaMs);
        Memoria.push_back(APartida.MemoriaMiB);
        for (const auto& [nome, ms] : APartida.Marcos)
            Marcos[nome].push_back(ms);
    }
};

/// The program and the anchor started in turn, in alternating order so that whatever the
/// machine is doing weighs on both alike, after one start of each that is not counted
/// (libraries into the page cache, the program's database created).
bool MedirPlataforma(const QString& APlataforma, const QString& ATela, const TPrograma& APrograma,
                     const QTemporaryDir& ACasaPrograma, const TPrograma& AAncora, const QTemporaryDir& ACasaAncora)
{
    std::unique_ptr<TObservadorX> observador;
    if (!ATela.isEmpty())
    {
        observador = std::make_unique<TObservadorX>(ATela);
        if (!observador->Erro().isEmpty())
        {
            Avisar(observador->Erro());
            return false;
        }
    }
    const QProcessEnvironment ambientePrograma = Ambiente(ACasaPrograma, ATela);
    const QProcessEnvironment ambienteAncora = Ambiente(ACasaAncora, ATela);
    const auto partir = [&](const TPrograma& AQual) {
        return TMedicaoPartida(AQual, &AQual == &APrograma ? ambientePrograma : ambienteAncora, observador.get()).Medir();
    };
    partir(AAncora);
    partir(APrograma);
    TAmostrasPartida programa;
    TAmostrasPartida ancora;
    for (int rodada = 0; rodada < Rodadas; ++rodada)
    {
        if (rodada % 2 == 0)
        {
            programa.Juntar(partir(APrograma));
            ancora.Juntar(partir(AAncora));
        }
        else
        {
            ancora.Juntar(partir(AAncora));
            programa.Juntar(partir(APrograma));
        }
    }
    if (programa.Pintada.size() <= Rodadas / 2 || ancora.Pintada.size() <= Rodadas / 2)
    {
        Avisar(QStringLiteral("partida-%1: só %2 e %3 de %4 rodadas mediram")
                   .arg(APlataforma)
                   .arg(programa.Pintada.size())
                   .arg(ancora.Pintada.size())
                   .arg(Rodadas));
        return false;
    }
    const double tempo = Mediana(programa.Pintada) / 1000;
    const double tempoAncora = Mediana(ancora.Pintada) / 1000;
    ImprimirFigura(QLatin1String("partida-") + APlataforma, Medida(tempo, QStringLiteral("s"), 3), tempo / tempoAncora,
                   AAncora.Nome + QLatin1Char(' ') + Medida(tempoAncora, QStringLiteral("s"), 3));
    const double memoria = Mediana(programa.Memoria);
    const double memoriaAncora = Mediana(ancora.Memoria);
    ImprimirFigura(QLatin1String("memoria-ociosa-") + APlataforma, Medida(memoria, QStringLiteral("MiB"), 1),
                   memoria / memoriaAncora, AAncora.Nome + QLatin1Char(' ') + Medida(memoriaAncora, QStringLiteral("MiB"), 1));
    // Where the time went, for reading the figure.
    for (const auto* amostras : {&programa, &ancora})
    {
        QStringList marcos;
        for (const auto& [nome, ms] : amostras->Marcos)
            marcos << nome + QLatin1Char(' ') + Medida(Mediana(ms) / 1000, QStringLiteral("s"), 3);
        if (!marcos.isEmpty())
            Avisar(QStringLiteral("partida-%1, %2: %3")
                       .arg(APlataforma, amostras == &programa ? APrograma.Nome : AAncora.Nome,
                            marcos.join(QLatin1String(", "))));
    }
    return true;
}

/// A home folder for one program, with the private runtime folder Qt expects.
bool PrepararCasa(const QTemporaryDir& ACasa)
{
    const QString execucao = ACasa.filePath(QStringLiteral("run"));
    return ACasa.isValid() && QDir().mkpath(execucao)
           && QFile::setPermissions(execucao, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
} // namespace

int MedirPartida()
{
    const TPrograma programa{QStringLiteral("talvane"), QStringLiteral(TALVANE_PROGRAMA), QStringLiteral("TFPrincipal")};
    const TPrograma ancora{QStringLiteral("janela mínima"), QStringLiteral(TALVANE_JANELA_MINIMA), QStringLiteral("QWidget")};
    QTemporaryDir casaPrograma;
    QTemporaryDir casaAncora;
    QTemporaryDir registros;
    if (!PrepararCasa(casaPrograma) || !PrepararCasa(casaAncora) || !registros.isValid())
    {
        Avisar(QStringLiteral("partida: não foi possível criar as pastas temporárias"));
        return 1;
    }
    bool ok = MedirPlataforma(QStringLiteral("offscreen"), {}, programa, casaPrograma, ancora, casaAncora);
    TXvfb xvfb;
    const QString tela = xvfb.Iniciar(registros.filePath(QStringLiteral("xvfb.log")));
    ok = !tela.isEmpty() && MedirPlataforma(QStringLiteral("xvfb"), tela, programa, casaPrograma, ancora, casaAncora) && ok;
    return ok ? 0 : 1;
}
