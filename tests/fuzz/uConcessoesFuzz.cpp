#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QByteArray>
#include <QSet>

#include "network/uRede.h"
#include "platform/linux/uArquivosRedeLinux.h"

// The resolver file and the DHCP lease files, as any process could have left them: every
// address read is a valid dotted IPv4, a list holds no repeats, a lease file gives at most
// one lease per "lease {" line, and a lease file name comes only from a dhclient command line.
namespace
{
void ExigirEndereco(const QString& AEndereco, bool APodeFaltar)
{
    if (AEndereco.isEmpty() ? !APodeFaltar : !IPValido(AEndereco))
        std::abort();
}

void ExigirLista(const QStringList& AEnderecos)
{
    for (const QString& endereco : AEnderecos)
        ExigirEndereco(endereco, false);
    if (QSet<QString>(AEnderecos.cbegin(), AEnderecos.cend()).size() != AEnderecos.size())
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ATamanho)
{
    const QByteArray texto(reinterpret_cast<const char*>(AData), static_cast<qsizetype>(ATamanho));

    ExigirLista(ServidoresDoResolvConf(texto));

    const auto concessoes = LerConcessoesDhclient(texto);
    if (static_cast<qsizetype>(concessoes.size()) > texto.count("lease"))
        std::abort();
    for (const TConcessaoDhcp& concessao : concessoes)
    {
        ExigirEndereco(concessao.Endereco, true);
        ExigirEndereco(concessao.Servidor, true);
        ExigirLista(concessao.Dns);
    }

    if (const auto concessao = LerConcessaoChaveValor(texto))
    {
        ExigirEndereco(concessao->Endereco, false);
        ExigirEndereco(concessao->Servidor, true);
        ExigirLista(concessao->Dns);
    }

    const QString arquivo = ArquivoDeConcessaoDoDhclient(texto);
    if (!arquivo.isEmpty() && (!texto.split('\0').at(0).endsWith("dhclient") || !arquivo.startsWith(QLatin1Char('/'))))
        std::abort();
    return 0;
}
