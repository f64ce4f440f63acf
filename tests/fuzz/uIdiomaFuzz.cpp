#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QStringList>

#include "base/uTraducao.h"
#include "uArquivoFuzz.h"

// A language file from a folder the user may fill: it loads whole or not at all. A refused
// file keeps the language as it was; a loaded one keeps the lexicon's size, names its
// language and leaves no entry empty.
namespace
{
QStringList TextosDeProjeto()
{
    QStringList textos;
    for (int i = 1; i <= 40; ++i)
        textos << QStringLiteral("texto %1").arg(i);
    return textos;
}

QStringList Atuais(const TLexico& ALexico)
{
    QStringList textos;
    for (int i = 0; i < ALexico.Quantidade(); ++i)
        textos << ALexico.TextoAtual(i);
    return textos;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ATamanho)
{
    // Loaded over an earlier language, as when the user switches from one to another.
    static const TLexico anterior = [] {
        TLexico lexico(TextosDeProjeto());
        const char texto[] = "LANGUAGE_FILE\nNAME=Anterior\n1=um\n";
        if (!lexico.CarregarIdioma(ArquivoComAEntrada("anterior.lng", reinterpret_cast<const uint8_t*>(texto), sizeof texto - 1))
                 .isEmpty())
            std::abort();
        return lexico;
    }();
    static const QStringList antes = Atuais(anterior);
    TLexico lexico = anterior;
    const QString caminho = ArquivoComAEntrada("idioma.lng", AData, ATamanho);

    const QString erro = lexico.CarregarIdioma(caminho);
    const QStringList depois = Atuais(lexico);
    if (lexico.Quantidade() != antes.size())
        std::abort();
    if (!erro.isEmpty())
    {
        if (depois != antes || lexico.NomeDoIdioma() != QLatin1String("Anterior"))
            std::abort();
        return 0;
    }
    if (lexico.NomeDoIdioma().isEmpty())
        std::abort();
    for (const QString& texto : depois)
        if (texto.isEmpty())
            std::abort();
    return 0;
}
