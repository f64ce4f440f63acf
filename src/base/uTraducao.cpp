/*
 * Reads the built-in lexicon and the language files, and keeps the installed lexicon behind a
 * mutex for lookups. It also derives the cached named texts from that lexicon. TLexico holds the
 * design texts and a parallel list of current texts; CarregarIdioma builds a new list and swaps it
 * in only when the whole file parses. Traduzir finds a text's position among the design texts and
 * returns the current text at that position. IniciarTextos installs a lexicon and then rebuilds
 * TTextos, so a language change reaches Textos() only when IniciarTextos runs again.
 */
#include "base/uTraducao.h"

#include <mutex>
#include <utility>

#include <QFile>
#include <QStringDecoder>

// Lexicon and language files share one escape for the characters a line cannot hold:
// "\n" newline, "\t" tab, "\\" backslash.

namespace
{

const QString AssinaturaDoIdioma = QStringLiteral("LANGUAGE_FILE");
const QString ChaveDoNome = QStringLiteral("NAME=");

// Walks the line once, and a backslash consumes the character after it. Known pairs become
// newline, tab or backslash; any other pair is kept as both characters. Example: the five
// characters a, backslash, backslash, n, b give a, backslash, n, b, because the first pair is an
// escaped backslash and the n after it is then plain.
QString DesfazerEscapes(const QString& ALinha)
{
    QString Resultado;
    Resultado.reserve(ALinha.size());
    for (qsizetype I = 0; I < ALinha.size(); ++I)
    {
        const QChar C = ALinha.at(I);
        // A backslash at the very end has nothing to pair with, so it is copied as is.
        if (C != u'\\' || I + 1 == ALinha.size())
        {
            Resultado += C;
            continue;
        }
        const QChar Proximo = ALinha.at(++I);
        if (Proximo == u'n')
            Resultado += u'\n';
        else if (Proximo == u't')
            Resultado += u'\t';
        else if (Proximo == u'\\')
            Resultado += u'\\';
        else
        {
            Resultado += C;
            Resultado += Proximo;
        }
    }
    return Resultado;
}

/// Reads a whole file as UTF-8 lines; false when it cannot be read or is not UTF-8.
bool LerLinhas(const QString& ACaminho, QStringList& ALinhas)
{
    QFile Arquivo(ACaminho);
    if (!Arquivo.open(QIODevice::ReadOnly))
        return false;
    // Decodes the whole buffer at once; any invalid byte sequence sets hasError and rejects the
    // file.
    QStringDecoder Decodificador(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString Texto = Decodificador.decode(Arquivo.readAll());
    if (Decodificador.hasError())
        return false;
    // Removing every carriage return lets files with Windows line endings parse the same way.
    Texto.remove(u'\r');
    ALinhas = Texto.split(u'\n');
    // Text ending in a newline splits into a final empty string, and dropping it keeps the line
    // count right. An empty file ends as no lines at all.
    if (!ALinhas.isEmpty() && ALinhas.constLast().isEmpty())
        ALinhas.removeLast();
    return true;
}

enum TLinhaDoIdioma
{
    liVazia,
    liEntrada,
    liDanificada
};

/// Classifies one line after the header: blank or "#" comment, "<number>=<text>", or neither.
TLinhaDoIdioma LerEntrada(const QString& ALinha, qlonglong& ANumero, QString& ATexto)
{
    // Only a "#" in the first column marks a comment; a line of only whitespace counts as blank.
    if (ALinha.trimmed().isEmpty() || ALinha.startsWith(u'#'))
        return liVazia;
    const qsizetype Igual = ALinha.indexOf(u'=');
    // No "=" (-1) or an "=" in the first column (0, an empty key) makes the line damaged.
    if (Igual <= 0)
        return liDanificada;
    const QString Chave = ALinha.left(Igual);
    // Only ASCII digits are accepted, so a sign, a space or "3 =" makes the line damaged.
    for (const QChar C : Chave)
    {
        if (C < u'0' || C > u'9')
            return liDanificada;
    }
    bool Cabe = false;
    ANumero = Chave.toLongLong(&Cabe);
    // A key too large for qlonglong, such as nineteen nines, still counts as an entry. Its number
    // is -1, which the range check in CarregarIdioma then ignores.
    if (!Cabe)
        ANumero = -1; // beyond any lexicon: an unknown entry
    ATexto = DesfazerEscapes(ALinha.mid(Igual + 1));
    return liEntrada;
}

// Guards LexicoInstalado, which Traduzir reads from any thread and IniciarTextos replaces.
std::mutex TravaDoLexico;
std::shared_ptr<const TLexico> LexicoInstalado;

// Returns a shared copy taken under the lock, so a lexicon replaced during a lookup stays alive
// until that lookup ends.
std::shared_ptr<const TLexico> LexicoAtual()
{
    const std::lock_guard Trava(TravaDoLexico);
    return LexicoInstalado;
}

// Pairs a member of TTextos with the design text that is looked up to fill it.
struct TTextoNomeado
{
    QString TTextos::*Campo;
    const char16_t* Projeto;
};

// A TTextos member left out of this table would stay an empty string. Each design text must equal
// a lexicon line exactly for Traduzir to translate it.
const TTextoNomeado TextosNomeados[] = {
    {&TTextos::Titulo, u"Talvane"},
    {&TTextos::Sim, u"Sim"},
    {&TTextos::Nao, u"Não"},
    {&TTextos::DesejaFechar, u"Deseja fechar o aplicativo?"},
    {&TTextos::SelecionePlaca, u"Selecione a placa de rede desejada!"},
    {&TTextos::ErroAoAtualizarIP, u"Erro ao atualizar o ip, tente novamente"},
    {&TTextos::SemConexao, u"Sem conexão de internet"},
    {&TTextos::AtalhoCriado, u"Atalho criado com sucesso."},
    {&TTextos::Ajuda, u"Ajuda"},
    {&TTextos::Versao, u"Versão: %s"},
    {&TTextos::OQueEEnderecoIP, u"O que é Endereço IP"},
    {&TTextos::AcessarPolitica, u"Acessar a Política de Privacidade"},
    {&TTextos::Fechar, u"Fechar"},
    {&TTextos::Creditos, u"Desenvolvido por Quimbra"},
    // Each language points to the article in its own language.
    {&TTextos::EnderecoDoArtigo, u"https://pt.wikipedia.org/wiki/Endere%C3%A7o_IP"},
};

/// Every named text passed through the lookup as it is now.
TTextos TextosTraduzidos()
{
    TTextos Resultado;
    for (const TTextoNomeado& Nomeado : TextosNomeados)
        Resultado.*Nomeado.Campo = Traduzir(QString::fromUtf16(Nomeado.Projeto));
    return Resultado;
}

TTextos& TextosGuardados()
{
    // Built on first use with whatever lexicon is installed then; before any IniciarTextos that
    // means the untranslated design texts.
    static TTextos Guardados = TextosTraduzidos();
    return Guardados;
}

} // namespace

// Resources of a static library are registered on demand: nothing else references them.
static void RegistrarRecursoDoLexico()
{
    // Q_INIT_RESOURCE cannot be used inside a namespace, so it lives in this file-level function.
    Q_INIT_RESOURCE(lexico);
}

// The current texts start as a copy of the design texts, so no language is loaded yet.
TLexico::TLexico(QStringList ATextosDeProjeto)
    : FProjeto(std::move(ATextosDeProjeto))
    , FAtual(FProjeto)
{
}

TLexico TLexico::DoPrograma()
{
    // The resource is read once per process, and each call returns a fresh TLexico built from it.
    // If the resource cannot be read, the lexicon is empty and every lookup returns its input.
    static const QStringList Textos = [] {
        RegistrarRecursoDoLexico();
        QStringList Linhas;
        LerLinhas(QStringLiteral(":/shell/lexico.txt"), Linhas);
        for (QString& Linha : Linhas)
            Linha = DesfazerEscapes(Linha);
        return Linhas;
    }();
    return TLexico(Textos);
}

int TLexico::Quantidade() const
{
    return static_cast<int>(FProjeto.size());
}

QString TLexico::TextoDeProjeto(int AIndice) const
{
    // value() gives an empty string for an index out of range instead of failing.
    return FProjeto.value(AIndice);
}

QString TLexico::TextoAtual(int AIndice) const
{
    return FAtual.value(AIndice);
}

QString TLexico::NomeDoIdioma() const
{
    return FNomeDoIdioma;
}

QString TLexico::CarregarIdioma(const QString& ACaminho)
{
    QStringList Linhas;
    if (!LerLinhas(ACaminho, Linhas))
        return Preencher(Traduzir(QStringLiteral("Não foi possível ler o arquivo de idioma %s.")),
                         {ACaminho});
    // Checks the header: at least two lines, the exact signature first, and a non-empty NAME=
    // second. Any failure returns before the lexicon is touched.
    if (Linhas.size() < 2 || Linhas.at(0) != AssinaturaDoIdioma
        || !Linhas.at(1).startsWith(ChaveDoNome) || Linhas.at(1).size() == ChaveDoNome.size())
        return Preencher(Traduzir(QStringLiteral("O arquivo %s não é um arquivo de idioma.")),
                         {ACaminho});

    // Works on a copy started from the design texts. Entries the file omits fall back to
    // Portuguese, not to an earlier language, and a damaged line returns before FAtual changes.
    QStringList Novo = FProjeto;
    for (qsizetype N = 2; N < Linhas.size(); ++N)
    {
        qlonglong Numero = 0;
        QString Texto;
        const TLinhaDoIdioma Tipo = LerEntrada(Linhas.at(N), Numero, Texto);
        // Reported line numbers count from 1, so index N is file line N + 1.
        if (Tipo == liDanificada)
            return Preencher(
                Traduzir(QStringLiteral("O arquivo de idioma %s está danificado na linha %d.")),
                {ACaminho, QString::number(N + 1)});
        // Entries are numbered from 1, like the lines of the lexicon. An empty translation
        // would blank the control: the design text stays instead.
        if (Tipo == liEntrada && Numero >= 1 && Numero <= Quantidade() && !Texto.isEmpty())
            Novo[Numero - 1] = Texto;
    }
    FAtual = std::move(Novo);
    FNomeDoIdioma = DesfazerEscapes(Linhas.at(1).mid(ChaveDoNome.size()));
    return {};
}

void TLexico::UsarPortugues()
{
    FAtual = FProjeto;
    FNomeDoIdioma.clear();
}

const TTextos& Textos()
{
    return TextosGuardados();
}

// Searches all design texts linearly on every call. The first equal one wins, so a text repeated
// in the lexicon always gets the earlier entry's translation.
QString Traduzir(const QString& ATexto)
{
    const std::shared_ptr<const TLexico> Lexico = LexicoAtual();
    if (!Lexico || ATexto.isEmpty())
        return ATexto;
    for (int I = 0; I < Lexico->Quantidade(); ++I)
    {
        if (Lexico->TextoDeProjeto(I) == ATexto)
            return Lexico->TextoAtual(I);
    }
    return ATexto;
}

QString TraduzirDoSistema(const QString& ALinux, const QString& AWindows)
{
#ifdef Q_OS_WIN
    Q_UNUSED(ALinux);
    return Traduzir(AWindows);
#else
    Q_UNUSED(AWindows);
    return Traduzir(ALinux);
#endif
}

void IniciarTextos(std::shared_ptr<const TLexico> ALexicon)
{
    {
        const std::lock_guard Trava(TravaDoLexico);
        LexicoInstalado = std::move(ALexicon);
    }
    // Runs outside the lock: TextosTraduzidos calls Traduzir, which takes the same non-recursive
    // mutex.
    TextosGuardados() = TextosTraduzidos();
}

// Example: "%d de %s, 100%%" with {"3","5"} gives "3 de 5, 100%". Both %s and %d insert the next
// value as text. A placeholder with no value left, a lone "%" or "%x" is copied as written, and
// extra values are ignored.
QString Preencher(const QString& AModelo, const QStringList& AValores)
{
    QString Resultado;
    Resultado.reserve(AModelo.size());
    qsizetype Proximo = 0;
    for (qsizetype I = 0; I < AModelo.size(); ++I)
    {
        const QChar C = AModelo.at(I);
        // Past the end this is a null QChar, so a trailing "%" is copied as plain text.
        const QChar Seguinte = I + 1 < AModelo.size() ? AModelo.at(I + 1) : QChar();
        if (C == u'%' && Seguinte == u'%')
        {
            Resultado += u'%';
            ++I;
        }
        else if (C == u'%' && (Seguinte == u's' || Seguinte == u'd') && Proximo < AValores.size())
        {
            Resultado += AValores.at(Proximo++);
            ++I;
        }
        else
            Resultado += C;
    }
    return Resultado;
}
