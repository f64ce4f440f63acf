#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QRegularExpression>
#include <QString>

#include "network/uComandos.h"

// Whatever the script holds, a line the allow-list accepts must split into words that
// rebuild exactly that line, name one of the known programs (or an internal operation),
// and carry no path that climbs out of its folder.
namespace
{
bool PalavraSegura(const QString& APalavra)
{
    if (!APalavra.contains(QLatin1Char('/')))
        return true;
    static const QRegularExpression rede(QStringLiteral("^[0-9]{1,3}(\\.[0-9]{1,3}){3}/[0-9]{1,2}$"));
    if (rede.match(APalavra).hasMatch())
        return true;
    return APalavra.startsWith(QLatin1Char('/')) && !APalavra.split(QLatin1Char('/')).contains(QStringLiteral(".."));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ATamanho)
{
    const QString linha = QString::fromUtf8(reinterpret_cast<const char*>(AData), static_cast<qsizetype>(ATamanho));
    const auto palavras = InterpretarComando(linha);
    if (!palavras)
        return 0;

    QStringList refeitas;
    for (const QString& palavra : *palavras)
        refeitas << (palavra.isEmpty() ? QStringLiteral("\"\"") : palavra);
    if (refeitas.join(QLatin1Char(' ')) != linha)
        std::abort();

    static const QStringList programas = {"nmcli", "ip", "dhclient", "busybox", "resolvectl", OperacaoResolvConf,
                                          OperacaoPararDhcp};
    if (!programas.contains(palavras->first()))
        std::abort();
    for (const QString& palavra : *palavras)
        if (!PalavraSegura(palavra))
            std::abort();
    return 0;
}
