#pragma once

#include <memory>

#include <QString>
#include <QStringList>

// The translation lookup: texts are written in Portuguese and translated when shown.
//
// The lexicon (src/shell/lexico.txt, built in) holds one design text per line; its line
// number, from 1, is the entry's identity in every language. A line cannot hold a newline or
// a tab, so lexicon and language files write "\n", "\t" and "\\" for newline, tab and
// backslash.
//
// A language file (LANGS/<name>.lng, UTF-8):
//     LANGUAGE_FILE
//     NAME=English
//     # 3: Aplicar
//     3=Apply
// The first line is exactly the signature; the second names the language as the selector
// shows it. Each further line is blank, a "#" comment (the Portuguese text, for translators)
// or "<entry number>=<text>". Numbers outside the lexicon are ignored; entries missing or
// empty keep the design text.

/// The ordered design texts of the program plus their texts in the current language.
/// An entry's position is its identity across languages.
class TLexico
{
public:
    explicit TLexico(QStringList ATextosDeProjeto);

    /// The lexicon built into the program (the resource ":/shell/lexico.txt").
    static TLexico DoPrograma();

    int Quantidade() const;
    QString TextoDeProjeto(int AIndice) const;
    /// The entry in the current language; the design text when it has no translation.
    QString TextoAtual(int AIndice) const;
    /// The display name of the current language; empty while in Portuguese.
    QString NomeDoIdioma() const;

    /// Loads a language file. Returns an empty text on success; otherwise the reason, and the
    /// current language stays as it was.
    QString CarregarIdioma(const QString& ACaminho);
    /// Back to the design language.
    void UsarPortugues();

private:
    QStringList FProjeto;
    QStringList FAtual;
    QString FNomeDoIdioma;
};

/// The named message texts, set by IniciarTextos from the installed lexicon.
struct TTextos
{
    QString Titulo;
    QString Sim;
    QString Nao;
    QString DesejaFechar;
    QString SelecionePlaca;
    QString ErroAoAtualizarIP;
    QString SemConexao;
    QString AtalhoCriado;
    QString Ajuda;
    QString Versao;
    QString OQueEEnderecoIP;
    QString AcessarPolitica;
    QString Fechar;
    QString Creditos;
    QString EnderecoDoArtigo;
};

/// The process-wide named message texts (design texts until IniciarTextos is called).
/// Read them on the user-interface thread: that is where IniciarTextos replaces them.
const TTextos& Textos();

/// Returns ATexto in the current language; unchanged when no lexicon is installed, the
/// text is empty or no entry matches exactly (case-sensitive; the first match wins).
QString Traduzir(const QString& ATexto);

/// Traduzir of the text as this build's users know their system: ALinux names it "o sistema"
/// and asks for the administrator's password; AWindows names Windows and asks for a click on
/// Sim in its permission prompt.
QString TraduzirDoSistema(const QString& ALinux, const QString& AWindows);

/// Fills the "%s" and "%d" of a translated template with AValores in order; "%%" is "%".
QString Preencher(const QString& AModelo, const QStringList& AValores);

/// Installs ALexicon for Traduzir and refreshes every named message text.
/// Called again after every language change.
void IniciarTextos(std::shared_ptr<const TLexico> ALexicon);
