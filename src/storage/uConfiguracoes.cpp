#include "storage/uConfiguracoes.h"

#include <limits>
#include <optional>
#include <utility>

#include <QSettings>
#include <QVariant>

namespace
{

const QString ChaveMostrarNaBandeja = QStringLiteral("MostrarNaBandeja");
const QString ChaveOcultarIPPublico = QStringLiteral("OcultarIPPublico");
const QString ChaveUltimoAdaptador = QStringLiteral("UltimoAdaptador");
const QString ChaveTema = QStringLiteral("Tema");

bool EhTexto(const QVariant& AValor)
{
    return AValor.typeId() == QMetaType::QString || AValor.typeId() == QMetaType::QByteArray;
}

/// A signed 32-bit number, stored as a number or written as decimal text.
std::optional<int> LerNumero(const QVariant& AValor)
{
    bool Ok = false;
    qlonglong Numero = 0;
    switch (AValor.typeId())
    {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        Numero = AValor.toLongLong(&Ok);
        break;
    case QMetaType::QString:
    case QMetaType::QByteArray:
        Numero = AValor.toString().toLongLong(&Ok);
        break;
    default:
        break;
    }
    if (!Ok || Numero < std::numeric_limits<int>::min() || Numero > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(Numero);
}

/// A flag stored as a number (anything but 0 is true). "true" and "false" are taken too:
/// that is how the settings file itself writes a flag, so a hand-edited file using them is
/// understood; any other text is not a flag.
std::optional<bool> LerBooleano(const QVariant& AValor)
{
    if (AValor.typeId() == QMetaType::Bool)
        return AValor.toBool();
    if (EhTexto(AValor))
    {
        const QString Texto = AValor.toString().trimmed();
        if (Texto.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (Texto.compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0)
            return false;
    }
    const std::optional<int> Numero = LerNumero(AValor);
    if (!Numero)
        return std::nullopt;
    return *Numero != 0;
}

} // namespace

TConfiguracoes::TConfiguracoes()
{
    Carregar();
}

TConfiguracoes::TConfiguracoes(QString ACaminhoIni)
    : FCaminhoIni(std::move(ACaminhoIni))
{
    Carregar();
}

std::unique_ptr<QSettings> TConfiguracoes::AbrirChave() const
{
    if (FCaminhoIni.isEmpty())
        return std::make_unique<QSettings>(QStringLiteral("Quimbra"), QStringLiteral("Talvane"));
    return std::make_unique<QSettings>(FCaminhoIni, QSettings::IniFormat);
}

void TConfiguracoes::Carregar()
{
    const std::unique_ptr<QSettings> Chave = AbrirChave();
    if (const auto Valor = LerBooleano(Chave->value(ChaveMostrarNaBandeja)))
        FMostrarNaBandeja = *Valor;
    if (const auto Valor = LerBooleano(Chave->value(ChaveOcultarIPPublico)))
        FOcultarIPPublico = *Valor;
    if (const auto Valor = LerNumero(Chave->value(ChaveTema)))
        FTema = *Valor;
    // A list (an unquoted comma in a hand-edited file) is not a name.
    const QVariant Adaptador = Chave->value(ChaveUltimoAdaptador);
    if (EhTexto(Adaptador))
        FUltimoAdaptador = Adaptador.toString();
}

void TConfiguracoes::Salvar() const
{
    const std::unique_ptr<QSettings> Chave = AbrirChave();
    if (!Chave->isWritable())
        return;
    Chave->setValue(ChaveMostrarNaBandeja, FMostrarNaBandeja ? 1 : 0);
    Chave->setValue(ChaveOcultarIPPublico, FOcultarIPPublico ? 1 : 0);
    Chave->setValue(ChaveUltimoAdaptador, FUltimoAdaptador);
    Chave->setValue(ChaveTema, FTema);
    Chave->sync();
}
