#include "platform/linux/uTemaLinux.h"

#include <algorithm>
#include <tuple>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

namespace
{

const QString ServicoPortal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString CaminhoPortal = QStringLiteral("/org/freedesktop/portal/desktop");
const QString InterfaceConfiguracoes = QStringLiteral("org.freedesktop.portal.Settings");
const QString NamespaceAparencia = QStringLiteral("org.freedesktop.appearance");
const QString ChaveEsquema = QStringLiteral("color-scheme");

// Start-up must not wait on a slow desktop service or tool.
constexpr int TempoPortalMs = 250;
constexpr int TempoGSettingsMs = 500;

bool NomeEscuro(const QString& ATema)
{
    return ATema.contains(QLatin1String("dark"), Qt::CaseInsensitive);
}

QString SemAspas(QString ATexto)
{
    ATexto = ATexto.trimmed();
    if (ATexto.size() >= 2 && ATexto.front() == u'\'' && ATexto.back() == u'\'')
        ATexto = ATexto.mid(1, ATexto.size() - 2);
    return ATexto;
}

// The value of AChave in the [AGrupo] section of an INI text.
QString ValorIni(const QString& ATexto, const QString& AGrupo, const QString& AChave)
{
    const QString cabecalho = QLatin1Char('[') + AGrupo + QLatin1Char(']');
    bool noGrupo = false;
    for (const QString& bruta : ATexto.split(u'\n'))
    {
        const QString linha = bruta.trimmed();
        if (linha.startsWith(u'['))
            noGrupo = linha == cabecalho;
        else if (noGrupo && linha.section(u'=', 0, 0).trimmed() == AChave)
            return linha.section(u'=', 1).trimmed();
    }
    return {};
}

std::optional<bool> EscuroDoKde(const QString& AKdeGlobals)
{
    const QStringList rgb = ValorIni(AKdeGlobals, QStringLiteral("Colors:Window"), QStringLiteral("BackgroundNormal"))
                                .split(u',');
    if (rgb.size() == 3)
    {
        bool ok[3];
        const int r = rgb[0].trimmed().toInt(&ok[0]);
        const int g = rgb[1].trimmed().toInt(&ok[1]);
        const int b = rgb[2].trimmed().toInt(&ok[2]);
        if (ok[0] && ok[1] && ok[2])
            return (std::max({r, g, b}) + std::min({r, g, b})) / 2 < 128;
    }
    if (NomeEscuro(ValorIni(AKdeGlobals, QStringLiteral("General"), QStringLiteral("ColorScheme"))))
        return true;
    return std::nullopt;
}

QString GSettings(const QString& AChave)
{
    const QString programa = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    if (programa.isEmpty())
        return {};
    QProcess processo;
    processo.start(programa, {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.interface"), AChave});
    if (!processo.waitForFinished(TempoGSettingsMs))
    {
        processo.kill();
        processo.waitForFinished(TempoGSettingsMs);
        return {};
    }
    if (processo.exitStatus() != QProcess::NormalExit || processo.exitCode() != 0)
        return {};
    return QString::fromUtf8(processo.readAllStandardOutput());
}

QString LerKdeGlobals()
{
    QFile arquivo(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                  QStringLiteral("/kdeglobals"));
    if (!arquivo.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(arquivo.read(256 * 1024));
}

} // namespace

std::optional<bool> DecidirTemaEscuro(const TSinaisTema& ASinais)
{
    if (ASinais.Portal == 1u)
        return true;
    if (ASinais.Portal == 2u)
        return false;

    const QString esquema = SemAspas(ASinais.EsquemaGnome);
    if (esquema == QLatin1String("prefer-dark"))
        return true;
    if (esquema == QLatin1String("prefer-light"))
        return false;
    // A theme name that is not dark says nothing: GNOME keeps "Adwaita" in both modes and
    // KDE leaves it at its default.
    if (NomeEscuro(SemAspas(ASinais.TemaGtkGnome)) || NomeEscuro(ASinais.VariavelGtk))
        return true;
    return EscuroDoKde(ASinais.KdeGlobals);
}

std::optional<uint> EsquemaDoPortal(const QVariant& AValor)
{
    QVariant valor = AValor;
    while (valor.metaType() == QMetaType::fromType<QDBusVariant>())
        valor = qvariant_cast<QDBusVariant>(valor).variant();
    bool ok = false;
    const uint esquema = valor.toUInt(&ok);
    if (!ok || esquema > 2)
        return std::nullopt;
    return esquema;
}

TFonteTemaLinux::TFonteTemaLinux(std::function<bool()> APaletaEscura)
    : FPaletaEscura(std::move(APaletaEscura))
{
    qDBusRegisterMetaType<QDBusVariant>();
    LerPortal();
}

void TFonteTemaLinux::LerPortal()
{
    QDBusConnection barramento = QDBusConnection::sessionBus();
    if (!barramento.isConnected())
        return;
    barramento.connect(ServicoPortal, CaminhoPortal, InterfaceConfiguracoes, QStringLiteral("SettingChanged"), this,
                       SLOT(AoMudarConfiguracao(QString, QString, QDBusVariant)));

    // Asking a portal that is not running would start it and wait; its signal tells us
    // once it is up.
    QDBusConnectionInterface* barramentoInterface = barramento.interface();
    if (!barramentoInterface || !barramentoInterface->isServiceRegistered(ServicoPortal).value())
        return;
    QDBusMessage pedido = QDBusMessage::createMethodCall(ServicoPortal, CaminhoPortal, InterfaceConfiguracoes,
                                                         QStringLiteral("Read"));
    pedido << NamespaceAparencia << ChaveEsquema;
    const QDBusMessage resposta = barramento.call(pedido, QDBus::Block, TempoPortalMs);
    if (resposta.type() == QDBusMessage::ReplyMessage && !resposta.arguments().isEmpty())
        FPortal = EsquemaDoPortal(resposta.arguments().constFirst());
}

bool TFonteTemaLinux::SistemaUsaTemaEscuro() const
{
    TSinaisTema sinais;
    sinais.Portal = FPortal;
    if (FPortal != 1u && FPortal != 2u)
    {
        if (!FGnome)
            FGnome = std::pair(GSettings(QStringLiteral("color-scheme")), GSettings(QStringLiteral("gtk-theme")));
        std::tie(sinais.EsquemaGnome, sinais.TemaGtkGnome) = *FGnome;
        sinais.VariavelGtk = QProcessEnvironment::systemEnvironment().value(QStringLiteral("GTK_THEME"));
        sinais.KdeGlobals = LerKdeGlobals();
    }
    if (const std::optional<bool> escuro = DecidirTemaEscuro(sinais))
        return *escuro;
    return FPaletaEscura && FPaletaEscura();
}

void TFonteTemaLinux::AoMudarConfiguracao(const QString& ANamespace, const QString& AChave, const QDBusVariant& AValor)
{
    if (ANamespace != NamespaceAparencia || AChave != ChaveEsquema)
        return;
    const std::optional<uint> esquema = EsquemaDoPortal(AValor.variant());
    if (esquema == FPortal)
        return;
    FPortal = esquema;
    emit MudouTema();
}
