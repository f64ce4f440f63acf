#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>

#include <QFile>

#include <SQLiteCpp/Database.h>

#include "storage/uPerfis.h"
#include "uArquivoFuzz.h"

// A profile exchange file from anywhere: importing it, exporting the store and importing that
// export into an empty store keeps every profile exactly, name included, and lists them the
// same way; a file the import refuses leaves the store empty.
namespace
{
std::unique_ptr<TRepositorioPerfis> StoreVazio(const char* ANome)
{
    const QString caminho = PastaDoFuzz() + QLatin1Char('/') + QLatin1String(ANome);
    for (const char* sufixo : {"", "-journal"})
        QFile::remove(caminho + QLatin1String(sufixo));
    auto store = std::make_unique<TRepositorioPerfis>(caminho);
    store->Conexao().exec("PRAGMA synchronous=OFF");
    return store;
}

bool Iguais(const TPerfil& A, const TPerfil& B)
{
    const TConfigIP& a = A.Config;
    const TConfigIP& b = B.Config;
    return A.Nome == B.Nome && A.Icone == B.Icone && a.Modo == b.Modo && a.IP == b.IP && a.Mascara == b.Mascara &&
           a.Gateway == b.Gateway && a.DnsAutomatico == b.DnsAutomatico && a.Dns1 == b.Dns1 && a.Dns2 == b.Dns2;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ATamanho)
{
    const QString entrada = ArquivoComAEntrada("entrada.json", AData, ATamanho);
    const QString exportado = PastaDoFuzz() + QStringLiteral("/exportado.json");

    const auto primeiro = StoreVazio("primeiro.sdb");
    int importados = 0;
    try
    {
        importados = primeiro->Importar(entrada);
    }
    catch (const std::exception&)
    {
        if (!primeiro->Listar().empty())
            std::abort();
        return 0;
    }
    const TListaPerfis perfis = primeiro->Listar();
    if (static_cast<int>(perfis.size()) > importados)
        std::abort();

    primeiro->Exportar(exportado);
    const auto segundo = StoreVazio("segundo.sdb");
    if (segundo->Importar(exportado) != static_cast<int>(perfis.size()))
        std::abort();
    const TListaPerfis refeitos = segundo->Listar();
    if (refeitos.size() != perfis.size())
        std::abort();
    for (size_t i = 0; i < perfis.size(); ++i)
        if (!Iguais(perfis[i], refeitos[i]))
            std::abort();
    return 0;
}
