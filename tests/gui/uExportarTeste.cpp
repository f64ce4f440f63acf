/*
 * Calls SalvarRelatorioEscolhido with a path as if chosen by the user, then checks the file it
 * writes and the message box it raises. The save blocks on that box, so Responder first arms a
 * timer that answers the next box from inside the event loop and records its text for the test.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "kit/uMensagens.h"
#include "kit/uUIKit.h"
#include "pages/uExportar.h"
#include "uImpressaoQt.h"

// Saving a report once a name was chosen: the format follows the name, a write that fails
// is shown as an error, and the user is offered to open what was saved.

namespace
{

/// Answers the next message box with ABotao and keeps its text in ATexto.
void Responder(const char* ABotao, QString& ATexto)
{
    // The timer has no parent; its own deleteLater, after the click, is what frees it.
    auto* timer = new QTimer;
    timer->setInterval(5);
    // Polls every 5 ms until a visible TViewMensagens is the active modal widget; the timer as
    // context object ends the connection with it, and ATexto must outlive that moment.
    QObject::connect(timer, &QTimer::timeout, timer, [timer, ABotao, &ATexto] {
        auto* caixa = qobject_cast<TViewMensagens*>(QApplication::activeModalWidget());
        if (!caixa || !caixa->isVisible())
            return;
        // Read before the click, since the click closes the box.
        ATexto = caixa->findChild<TUIRotulo*>(QStringLiteral("textoMensagem"))->Texto();
        QTest::mouseClick(caixa->findChild<TUIBotao*>(QLatin1String(ABotao)), Qt::LeftButton);
        timer->deleteLater();
    });
    timer->start();
}

// One summary pair, two columns and a single row whose Download cell holds angle brackets, so the
// HTML test can see the escaping.
const TParesRelatorio Pares{{QStringLiteral("Testes"), QStringLiteral("1")}};
const QStringList Colunas{QStringLiteral("Data"), QStringLiteral("Download")};
const TLinhasRelatorio Linhas{{QStringLiteral("01/05/2024 08:00"), QStringLiteral("<10.0 Mbps>")}};

TEST(Exportar, NomeSemExtensaoNoFiltroDeTextoViraTexto)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    QString pergunta;
    // botaoNao declines opening the saved file.
    Responder("botaoNao", pergunta);
    // A bare name with the second argument true must gain .txt, as the test name reads for the
    // text filter.
    EXPECT_TRUE(SalvarRelatorioEscolhido(pasta.filePath(QStringLiteral("velocidade")), true,
                                         QStringLiteral("Histórico"), {}, Linhas, Colunas, Pares));
    EXPECT_EQ(pergunta, QStringLiteral("Arquivo salvo. Deseja abrir agora?"));
    QFile arquivo(pasta.filePath(QStringLiteral("velocidade.txt")));
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    const QByteArray conteudo = arquivo.readAll();
    EXPECT_TRUE(conteudo.startsWith("\xEF\xBB\xBFHist\xC3\xB3rico\r\n"));
    EXPECT_TRUE(conteudo.contains("<10.0 Mbps>"));
}

TEST(Exportar, HtmEscapaAsCelulas)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    QString pergunta;
    Responder("botaoNao", pergunta);
    const QString caminho = pasta.filePath(QStringLiteral("r.htm"));
    EXPECT_TRUE(SalvarRelatorioEscolhido(caminho, true, QStringLiteral("H"), {}, Linhas, Colunas, Pares));
    QFile arquivo(caminho);
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    EXPECT_TRUE(arquivo.readAll().contains("<td>&lt;10.0 Mbps&gt;</td>"));
    // An .htm name is kept as given; no .txt is appended to it.
    EXPECT_FALSE(QFileInfo::exists(caminho + QStringLiteral(".txt")));
}

TEST(Exportar, PastaSumidaMostraOErroENaoDeixaArquivo)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    QString erro;
    // The error box is answered with its only button, botaoOk.
    Responder("botaoOk", erro);
    // The folder sumida is never created, so the write must fail.
    const QString caminho = pasta.filePath(QStringLiteral("sumida/r.html"));
    EXPECT_FALSE(SalvarRelatorioEscolhido(caminho, false, QStringLiteral("H"), {}, Linhas, Colunas, Pares));
    EXPECT_FALSE(erro.isEmpty());
    EXPECT_NE(erro, QStringLiteral("Arquivo salvo. Deseja abrir agora?"));
    EXPECT_FALSE(QFileInfo::exists(caminho));
}

} // namespace
