#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QRegularExpression>
#include <QString>

#include "network/uComandosNetsh.h"

// Whatever the script holds, a netsh line the allow-list accepts must split into words that
// rebuild exactly that line, start netsh, name the adapter by a valid index, and hold only
// fixed keywords, each with at most one "=" and a plain value: nothing netsh could read as a
// name, a quote or a second command.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ATamanho)
{
    const QString linha = QString::fromUtf8(reinterpret_cast<const char*>(AData), static_cast<qsizetype>(ATamanho));
    QString interface;
    const auto palavras = InterpretarComandoNetsh(linha, &interface);
    if (!palavras)
        return 0;
    if (palavras->join(QLatin1Char(' ')) != linha || palavras->first() != QLatin1String("netsh")
        || !IndiceInterfaceValido(interface) || !palavras->contains(QStringLiteral("name=") + interface))
        std::abort();
    static const QRegularExpression palavra(QStringLiteral("^[a-z0-9]+(=[a-z0-9.]+)?$"));
    for (const QString& p : *palavras)
        if (!palavra.match(p).hasMatch())
            std::abort();
    return 0;
}
