/*
 * Decides whether the Linux desktop wants a dark appearance by gathering each source's signal into
 * TSinaisTema and ranking them in DecidirTemaEscuro. TFonteTemaLinux reads the portal's
 * color-scheme once at construction, only if the portal already owns its bus name, and subscribes
 * to SettingChanged, so later changes update FPortal and emit MudouTema. When the portal says 1 or
 * 2 that alone counts. Otherwise SistemaUsaTemaEscuro reads GNOME's settings once, reads GTK_THEME
 * and kdeglobals on every call, and finally asks the palette callback.
 */
#include "platform/linux/uTemaLinux.h"

// GIO's headers name struct fields "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

#include <algorithm>
#include <tuple>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QFile>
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
constexpr const char* SchemaGnome = "org.gnome.desktop.interface";

bool NomeEscuro(const QString& ATema)
{
    // The match ignores case, so "Adwaita-dark" and "Breeze Dark" both count.
    return ATema.contains(QLatin1String("dark"), Qt::CaseInsensitive);
}

QString SemAspas(QString ATexto)
{
    ATexto = ATexto.trimmed();
    // One pair of enclosing single quotes is stripped, as gsettings prints strings:
    // "'prefer-dark'" gives prefer-dark, and a lone quote stays.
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
        // Each header switches the group on or off, so a key counts only inside the named section.
        // The first match wins, its value is everything after the first '=', and a missing key
        // gives empty.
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
        // Lightness is the midpoint of the largest and smallest channel: 35,38,41 gives (41+35)/2
        // = 38, below 128, so dark; 239,240,241 gives 240, so light.
        if (ok[0] && ok[1] && ok[2])
            return (std::max({r, g, b}) + std::min({r, g, b})) / 2 < 128;
    }
    // With no usable colour, a scheme name containing "dark" decides dark. Nothing here decides
    // light, so a light name falls through to the palette.
    if (NomeEscuro(ValorIni(AKdeGlobals, QStringLiteral("General"), QStringLiteral("ColorScheme"))))
        return true;
    return std::nullopt;
}

// GNOME's interface settings read in process, from the settings database itself: starting
// the gsettings tool twice cost a fifth of a second of every start. Empty where the schema or
// the key does not exist (no GNOME settings installed).
std::pair<QString, QString> LerGnome()
{
    GSettingsSchemaSource* fonte = g_settings_schema_source_get_default();
    // The lookup also searches parent sources (TRUE). Checking the schema first returns empty
    // instead of creating GSettings for a schema that is not installed.
    GSettingsSchema* esquema = fonte ? g_settings_schema_source_lookup(fonte, SchemaGnome, TRUE) : nullptr;
    if (!esquema)
        return {};
    GSettings* configuracoes = g_settings_new_full(esquema, nullptr, nullptr);
    const auto ler = [&](const char* AChave) {
        // Each key is checked first because an installed schema may lack color-scheme or
        // gtk-theme.
        if (!g_settings_schema_has_key(esquema, AChave))
            return QString();
        gchar* valor = g_settings_get_string(configuracoes, AChave);
        const QString texto = QString::fromUtf8(valor);
        g_free(valor);
        return texto;
    };
    std::pair<QString, QString> lidos(ler("color-scheme"), ler("gtk-theme"));
    // Both references are dropped after reading; the returned pair holds its own copies of the
    // strings.
    g_object_unref(configuracoes);
    g_settings_schema_unref(esquema);
    return lidos;
}

QString LerKdeGlobals()
{
    QFile arquivo(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                  QStringLiteral("/kdeglobals"));
    if (!arquivo.open(QIODevice::ReadOnly))
        return {};
    // At most 256 KiB is read, which bounds the time spent on an unusually large file.
    return QString::fromUtf8(arquivo.read(256 * 1024));
}

} // namespace

std::optional<bool> DecidirTemaEscuro(const TSinaisTema& ASinais)
{
    // Portal values 1 and 2 decide outright; 0 (no preference) or no value falls through to the
    // desktop-specific sources.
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
    // KDE comes last and may still say nothing, which leaves the decision to the caller's palette.
    return EscuroDoKde(ASinais.KdeGlobals);
}

std::optional<uint> EsquemaDoPortal(const QVariant& AValor)
{
    QVariant valor = AValor;
    // Read replies and signals may nest the number in variants; each layer is peeled, so a variant
    // holding a variant of uint 1 gives 1.
    while (valor.metaType() == QMetaType::fromType<QDBusVariant>())
        valor = qvariant_cast<QDBusVariant>(valor).variant();
    bool ok = false;
    const uint esquema = valor.toUInt(&ok);
    // A non-number or a value above 2 gives none, which counts as no signal.
    if (!ok || esquema > 2)
        return std::nullopt;
    return esquema;
}

TFonteTemaLinux::TFonteTemaLinux(std::function<bool()> APaletaEscura)
    : FPaletaEscura(std::move(APaletaEscura))
{
    // The registration lets the SettingChanged slot receive its QDBusVariant argument.
    qDBusRegisterMetaType<QDBusVariant>();
    LerPortal();
}

void TFonteTemaLinux::LerPortal()
{
    QDBusConnection barramento = QDBusConnection::sessionBus();
    if (!barramento.isConnected())
        return;
    // The subscription comes before any Read, so a change between the two is not lost, and a
    // portal that starts later still reports through the signal.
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
    // The call blocks at most TempoPortalMs; an error reply or a time-out leaves FPortal empty.
    const QDBusMessage resposta = barramento.call(pedido, QDBus::Block, TempoPortalMs);
    if (resposta.type() == QDBusMessage::ReplyMessage && !resposta.arguments().isEmpty())
        FPortal = EsquemaDoPortal(resposta.arguments().constFirst());
}

bool TFonteTemaLinux::SistemaUsaTemaEscuro() const
{
    TSinaisTema sinais;
    sinais.Portal = FPortal;
    // The other sources are read only when the portal did not decide. Each such call then rereads
    // GTK_THEME and kdeglobals, while GNOME's values stay cached in FGnome.
    if (FPortal != 1u && FPortal != 2u)
    {
        if (!FGnome)
            FGnome = LerGnome();
        std::tie(sinais.EsquemaGnome, sinais.TemaGtkGnome) = *FGnome;
        sinais.VariavelGtk = QProcessEnvironment::systemEnvironment().value(QStringLiteral("GTK_THEME"));
        sinais.KdeGlobals = LerKdeGlobals();
    }
    if (const std::optional<bool> escuro = DecidirTemaEscuro(sinais))
        return *escuro;
    // Without a callback, the answer is light.
    return FPaletaEscura && FPaletaEscura();
}

void TFonteTemaLinux::AoMudarConfiguracao(const QString& ANamespace, const QString& AChave, const QDBusVariant& AValor)
{
    if (ANamespace != NamespaceAparencia || AChave != ChaveEsquema)
        return;
    const std::optional<uint> esquema = EsquemaDoPortal(AValor.variant());
    // A repeat of the current value emits nothing, and neither does any other namespace or key.
    if (esquema == FPortal)
        return;
    FPortal = esquema;
    emit MudouTema();
}
