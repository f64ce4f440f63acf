#include "kit/uUIKitFontes.h"

#include <initializer_list>

#include <QFontDatabase>
#include <QFontMetrics>

#include "kit/uUIKitGlifos.h"

// Outside any namespace: the macro declares the resource's global init function.
// The resource lives in a static library and must be referenced to be linked in.
static void RegistrarRecursos()
{
    Q_INIT_RESOURCE(kit);
}

namespace
{

void Registrar(std::initializer_list<const char*> AArquivos)
{
    for (const char* arquivo : AArquivos)
        QFontDatabase::addApplicationFont(QStringLiteral(":/kit/fonts/%1.ttf").arg(QLatin1String(arquivo)));
}

// Each face registered costs the start a few milliseconds, and the program draws no
// italics of its own: those faces wait for the first style that asks for them.
void CarregarItalicos()
{
    CarregarFontes();
    static const bool Carregados = [] {
        Registrar({"OpenSans-Italic", "OpenSans-BoldItalic"});
        return true;
    }();
    Q_UNUSED(Carregados);
}

} // namespace

void CarregarFontes()
{
    static const bool Carregadas = [] {
        RegistrarRecursos();
        // Where the system has fonts of the same families, the last one registered wins:
        // reading the system's fonts first makes the kit draw with its own (and spares
        // decoding the system's compressed icon font).
        QFontDatabase::families();
        Registrar({"OpenSans-Regular", "OpenSans-Bold", "MaterialIcons-Regular"});
        return true;
    }();
    Q_UNUSED(Carregadas);
}

QStringList FamiliasTexto()
{
    return {QStringLiteral("Segoe UI"), QStringLiteral("Open Sans"), QStringLiteral("Noto Sans")};
}

QFont ComEstilo(QFont AFonte, TEstiloFonte AEstilo)
{
    if (AEstilo.testFlag(efItalico))
        CarregarItalicos();
    AFonte.setBold(AEstilo.testFlag(efNegrito));
    AFonte.setItalic(AEstilo.testFlag(efItalico));
    AFonte.setUnderline(AEstilo.testFlag(efSublinhado));
    return AFonte;
}

QFont FonteTexto(int ATamanho, TEstiloFonte AEstilo)
{
    CarregarFontes();
    QFont fonte;
    fonte.setFamilies(FamiliasTexto());
    fonte.setPixelSize(qMax(1, ATamanho));
    return ComEstilo(fonte, AEstilo);
}

QFont FonteGlifo(int ATamanho)
{
    CarregarFontes();
    QFont fonte(FonteGlifos());
    fonte.setPixelSize(qMax(1, ATamanho));
    fonte.setStyleStrategy(QFont::NoFontMerging);
    return fonte;
}

int LarguraTexto(const QFont& AFonte, TEstiloFonte AEstilo, const QString& ATexto)
{
    return QFontMetrics(ComEstilo(AFonte, AEstilo)).horizontalAdvance(ATexto);
}
