/*
 * Checks the about window three ways. First it is opened modally through TFSobre::Mostrar, and an
 * AoAbrirModal callback inspects it and closes it by key. Then it is shown directly and resized so
 * its two cards can be compared. Last, its link buttons are clicked while TNavegadorFalso,
 * registered with QDesktopServices for the https scheme, records each address in its Abrir slot
 * instead of a browser opening it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDesktopServices>
#include <QTest>
#include <QUrl>

#include "base/uTraducao.h"
#include "kit/uUIKit.h"
#include "shell/USobre.h"
#include "shell/UUtilidades.h"
#include "uImpressaoQt.h"
#include "uJanelaModal.h"

namespace
{

// Takes the addresses the window asks the desktop to open, so no browser starts.
class TNavegadorFalso : public QObject
{
    Q_OBJECT

public:
    // Every address received, in arrival order; the link test compares the whole list, so order
    // and repeats both count.
    QStringList Abertos;

public slots:
    // Its name must match the string given to setUrlHandler, which calls the slot by that name.
    void Abrir(const QUrl& AEndereco) { Abertos << AEndereco.toString(); }
};

TEST(Sobre, AbreMostraAVersaoEFecha)
{
    // Each pass opens a fresh window and closes it with a different key, so both Return and Escape
    // must close it.
    for (Qt::Key tecla : {Qt::Key_Return, Qt::Key_Escape})
    {
        // Set only inside the callback, so the check after Mostrar proves the window really
        // opened.
        bool aberta = false;
        AoAbrirModal<TFSobre>([&](TFSobre* janela) {
            aberta = true;
            EXPECT_EQ(janela->windowTitle(), QStringLiteral("Ajuda"));
            auto* versao = janela->findChild<TUIRotulo*>(QStringLiteral("textoVersao"));
            ASSERT_NE(versao, nullptr);
            // The literal is joined at compile time with TALVANE_VERSAO, so only the prefix and
            // separator are fixed; the text after them is not checked.
            EXPECT_TRUE(versao->Texto().startsWith(QStringLiteral("Versão: " TALVANE_VERSAO "  ·  ")))
                << versao->Texto().toStdString();
            auto* fechar = janela->findChild<TUIBotao*>(QStringLiteral("botaoFechar"));
            ASSERT_NE(fechar, nullptr);
            // The close button must start with the focus, since the key is sent to it.
            EXPECT_TRUE(fechar->hasFocus());
            QTest::keyClick(fechar, tecla);
        });
        TFSobre::Mostrar(nullptr);
        EXPECT_TRUE(aberta);
    }
}

TEST(Sobre, CartoesFicamComAMesmaLargura)
{
    TFSobre janela;
    janela.show();
    auto* automatico = janela.findChild<TUICard*>(QStringLiteral("cartaoAutomatico"));
    auto* fixo = janela.findChild<TUICard*>(QStringLiteral("cartaoFixo"));
    ASSERT_TRUE(automatico && fixo);
    for (int largura : {680, 960, 520})
    {
        janela.resize(largura, 640);
        // The scroll bar may come or go, and the row is docked again after it.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        EXPECT_NEAR(automatico->width(), fixo->width(), 1) << "window " << largura;
        // geometry().right() is the last pixel column of the left card, hence the -1: the gap
        // between the cards must be exactly 12 pixels.
        EXPECT_EQ(fixo->x() - automatico->geometry().right() - 1, 12);
    }
}

TEST(Sobre, LinksAbremOsEnderecos)
{
    TNavegadorFalso navegador;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &navegador, "Abrir");
    TFSobre janela;
    janela.show();
    for (const char* nome : {"linkFabricante", "linkArtigo", "linkPolitica", "linkSite"})
    {
        auto* link = janela.findChild<TUIBotao*>(QLatin1String(nome));
        ASSERT_NE(link, nullptr) << nome;
        QTest::mouseClick(link, Qt::LeftButton);
    }
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    // linkFabricante and linkSite both open EnderecoDoFabricante, so it appears twice; every
    // expected address goes through QUrl so both sides compare in the same form.
    EXPECT_EQ(navegador.Abertos,
              QStringList({QUrl(EnderecoDoFabricante).toString(), QUrl(Textos().EnderecoDoArtigo).toString(),
                           QUrl(EnderecoDaPolitica).toString(), QUrl(EnderecoDoFabricante).toString()}));
}

} // namespace

#include "USobreTeste.moc"
