#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include "base/uTraducao.h"

// Every literal the sources hand straight to Traduzir must be in the lexicon, or it would
// never be translated.

namespace
{

struct TChamada
{
    QString Arquivo;
    QString Texto;
};

/// The text of one or more adjacent C++ string literals (prefix and quotes included).
QString TextoDosLiterais(const QString& ALiterais)
{
    static const QRegularExpression Literal(QStringLiteral(R"re("((?:[^"\\]|\\.)*)")re"));
    QByteArray Bytes;
    for (const QRegularExpressionMatch& M : Literal.globalMatch(ALiterais))
    {
        const QByteArray Corpo = M.captured(1).toUtf8();
        for (qsizetype I = 0; I < Corpo.size(); ++I)
        {
            if (Corpo[I] != '\\' || I + 1 == Corpo.size())
            {
                Bytes += Corpo[I];
                continue;
            }
            const char Escape = Corpo[++I];
            Bytes += Escape == 'n' ? '\n' : Escape == 't' ? '\t' : Escape == 'r' ? '\r' : Escape;
        }
    }
    return QString::fromUtf8(Bytes);
}

std::vector<TChamada> ChamadasComLiteral()
{
    // One argument: adjacent literals, bare or inside QStringLiteral. TraduzirDoSistema's
    // second argument, its Windows text, must be in the lexicon as well.
    static const QString Argumento = QStringLiteral(
        R"re(\s*(?:QStringLiteral\s*\(\s*)?((?:u8?\s*)?"(?:[^"\\\n]|\\.)*"(?:\s*(?:u8?)?"(?:[^"\\\n]|\\.)*")*))re");
    static const QRegularExpression Chamada(QStringLiteral(R"re(\bTraduzir(?:DoSistema)?\s*\()re") + Argumento);
    static const QRegularExpression SegundoArgumento(QStringLiteral(R"re(\bTraduzirDoSistema\s*\()re") + Argumento
                                                     + QStringLiteral(R"re(\s*\)?\s*,)re") + Argumento);
    std::vector<TChamada> Chamadas;
    QDirIterator Arquivos(QStringLiteral(TALVANE_FONTES "/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                          QDir::Files, QDirIterator::Subdirectories);
    while (Arquivos.hasNext())
    {
        QFile Arquivo(Arquivos.next());
        if (!Arquivo.open(QIODevice::ReadOnly))
            continue;
        const QString Fonte = QString::fromUtf8(Arquivo.readAll());
        for (const QRegularExpressionMatch& M : Chamada.globalMatch(Fonte))
            Chamadas.push_back({Arquivo.fileName(), TextoDosLiterais(M.captured(1))});
        qsizetype Pares = 0;
        for (const QRegularExpressionMatch& M : SegundoArgumento.globalMatch(Fonte))
        {
            Chamadas.push_back({Arquivo.fileName(), TextoDosLiterais(M.captured(2))});
            ++Pares;
        }
        // A pair this reading missed would go unchecked: it fails the test instead.
        if (!Arquivo.fileName().contains(QStringLiteral("/base/uTraducao."))
            && Pares != Fonte.count(QStringLiteral("TraduzirDoSistema(")))
            Chamadas.push_back({Arquivo.fileName(), QStringLiteral("(TraduzirDoSistema without two literal texts)")});
    }
    return Chamadas;
}

} // namespace

TEST(Lexico, TodoTextoTraduzidoNoCodigoEstaNoLexico)
{
    const TLexico Lexico = TLexico::DoPrograma();
    QSet<QString> Entradas;
    for (int I = 0; I < Lexico.Quantidade(); ++I)
        Entradas.insert(Lexico.TextoDeProjeto(I));

    const std::vector<TChamada> Chamadas = ChamadasComLiteral();
    ASSERT_FALSE(Chamadas.empty()) << "no Traduzir(\"...\") found under " TALVANE_FONTES "/src";
    QStringList Faltando;
    for (const TChamada& Chamada : Chamadas)
    {
        if (!Entradas.contains(Chamada.Texto))
            Faltando << QStringLiteral("%1: \"%2\"").arg(Chamada.Arquivo, Chamada.Texto);
    }
    EXPECT_TRUE(Faltando.isEmpty()) << "texts missing from src/base/lexico.txt:\n"
                                    << Faltando.join(u'\n').toStdString();
}
