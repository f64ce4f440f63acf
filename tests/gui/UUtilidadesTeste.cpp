/*
 * Tests TUtil::CriarAtalhoNaAreaDeTrabalho inside a temporary home. HOME and the XDG config and
 * data variables point into a QTemporaryDir, and a blue icon is set as the application icon. An
 * AoAbrirModal callback reads the resulting message box and dismisses it. One test creates the
 * Desktop folder first and checks the launcher's contents and the saved icon; the other leaves the
 * folder absent and expects an error that names it.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QTemporaryDir>

#include "app/uAtalho.h"
#include "kit/uMensagens.h"
#include "kit/uUIKit.h"
#include "shell/UUtilidades.h"
#include "uImpressaoQt.h"
#include "uJanelaModal.h"

namespace
{

// A home of its own: the desktop folder is $HOME/Desktop when no user-dirs file says otherwise.
class AtalhoNaAreaDeTrabalho : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FCasa.isValid());
        // Set before the command looks up any path, so the desktop resolves to FCasa/Desktop and
        // nothing touches the real home.
        qputenv("HOME", FCasa.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", FCasa.filePath(QStringLiteral("config")).toUtf8());
        qputenv("XDG_DATA_HOME", FCasa.filePath(QStringLiteral("dados")).toUtf8());
        // A known, non-empty icon, so the test can check that an icon file is written.
        QPixmap icone(64, 64);
        icone.fill(Qt::blue);
        QApplication::setWindowIcon(QIcon(icone));
    }

    // Runs the command and returns the text of the message box it showed.
    std::pair<TMsgTipo, QString> Criar()
    {
        // Escolha with empty text remains if no box opens, which fails the type check in both
        // tests.
        std::pair<TMsgTipo, QString> mensagem{TMsgTipo::Escolha, {}};
        AoAbrirModal<TViewMensagens>([&](TViewMensagens* caixa) {
            mensagem = {caixa->findChild<TUIIconeMensagem*>()->Tipo(),
                        caixa->findChild<TUIRotulo*>(QStringLiteral("textoMensagem"))->Texto()};
            // Return on the focused button closes the box, so the command can return.
            QTest::keyClick(caixa->focusWidget(), Qt::Key_Return);
        });
        TUtil::CriarAtalhoNaAreaDeTrabalho();
        return mensagem;
    }

    QString Desktop() const { return FCasa.filePath(QStringLiteral("Desktop")); }

    QTemporaryDir FCasa;
};

TEST_F(AtalhoNaAreaDeTrabalho, CriaOLancadorComOIconeEAvisa)
{
    ASSERT_TRUE(QDir().mkpath(Desktop()));
    const auto [tipo, texto] = Criar();
    EXPECT_EQ(tipo, TMsgTipo::Informacao);
    EXPECT_EQ(texto, QStringLiteral("Atalho criado com sucesso."));

    QFile lancador(QDir(Desktop()).filePath(QLatin1String(NomeArquivoAtalho)));
    ASSERT_TRUE(lancador.open(QIODevice::ReadOnly));
    const QString conteudo = QString::fromUtf8(lancador.readAll());
    EXPECT_TRUE(conteudo.contains(QStringLiteral("\nName=Talvane\n")));
    EXPECT_TRUE(conteudo.contains(QStringLiteral("\nExec=") + ArgumentoExec(QCoreApplication::applicationFilePath())));
    // Saved under XDG_DATA_HOME, here FCasa/dados, in a Talvane folder.
    const QString icone = FCasa.filePath(QStringLiteral("dados/Talvane/talvane.png"));
    EXPECT_TRUE(conteudo.contains(QStringLiteral("\nIcon=") + icone + u'\n'));
    EXPECT_FALSE(QPixmap(icone).isNull());
}

TEST_F(AtalhoNaAreaDeTrabalho, SemPastaExplicaOnde)
{
    const auto [tipo, texto] = Criar();
    EXPECT_EQ(tipo, TMsgTipo::Erro);
    EXPECT_TRUE(texto.contains(Desktop())) << texto.toStdString();
    // The command must report the missing folder, not create it.
    EXPECT_FALSE(QFile::exists(Desktop()));
}

} // namespace
