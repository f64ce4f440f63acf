/*
 * Tests TFormFundo, a dimming overlay that is a child of a TUIPainel, over a window holding a
 * single line edit. The fixture shows a white 500×360 panel with the field at its top left and
 * creates the overlay hidden; each test pairs Exibir and Fechar calls and reads back visibility,
 * geometry, hit testing, pixel colour and focus.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "kit/uFormFundo.h"
#include "kit/uUIKit.h"

namespace
{

class FormFundoTeste : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FJanela.setGeometry(40, 40, 500, 360);
        FJanela.DefinirColor(QColor(Qt::white));
        FCampo = new QLineEdit(&FJanela);
        FCampo->setGeometry(10, 10, 120, 24);
        FFundo = new TFormFundo(&FJanela);
        FJanela.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&FJanela));
    }

    TUIPainel FJanela;
    QLineEdit* FCampo = nullptr;
    TFormFundo* FFundo = nullptr;
};

TEST_F(FormFundoTeste, CobreAJanelaEscurecidaEFecha)
{
    EXPECT_FALSE(FFundo->isVisible());
    FFundo->Exibir();
    ASSERT_TRUE(FFundo->isVisible());
    // The overlay covers the whole client area and sits above the field, so clicks on the field
    // reach the overlay instead.
    EXPECT_EQ(FFundo->geometry(), FJanela.rect());
    EXPECT_EQ(FJanela.childAt(FCampo->geometry().center()), FFundo);
    // The middle of a white window: a red of about 127 with equal red and blue means a grey
    // darkening of roughly half.
    const QColor centro = FJanela.grab().toImage().pixelColor(250, 180);
    EXPECT_NEAR(centro.red(), 127, 2);
    EXPECT_EQ(centro.red(), centro.blue());

    FFundo->close();
    // close() alone leaves the overlay up; only Fechar takes it down.
    EXPECT_TRUE(FFundo->isVisible()) << "only Fechar removes the overlay";
    FFundo->Fechar();
    EXPECT_FALSE(FFundo->isVisible());
    EXPECT_EQ(FJanela.childAt(FCampo->geometry().center()), FCampo);
}

TEST_F(FormFundoTeste, AcompanhaONovoTamanhoDaJanela)
{
    FFundo->Exibir();
    FJanela.resize(640, 420);
    EXPECT_EQ(FFundo->geometry(), QRect(0, 0, 640, 420));
    FFundo->Fechar();
    FJanela.resize(300, 200);
    FFundo->Exibir();
    EXPECT_EQ(FFundo->geometry(), QRect(0, 0, 300, 200));
}

TEST_F(FormFundoTeste, JanelasModaisAninhadasMantemOFundoAteAUltima)
{
    // Exibir and Fechar are counted: two Exibir need two Fechar, and a Fechar at zero must not go
    // below zero.
    FFundo->Exibir();
    FFundo->Exibir();
    FFundo->Fechar();
    EXPECT_TRUE(FFundo->isVisible());
    FFundo->Fechar();
    EXPECT_FALSE(FFundo->isVisible());
    FFundo->Fechar();
    FFundo->Exibir();
    EXPECT_TRUE(FFundo->isVisible()) << "an extra Fechar must not swallow the next Exibir";
}

TEST_F(FormFundoTeste, JanelaOcultaNaoMostraFundo)
{
    // Exibir on a hidden window must not leave the overlay waiting to appear when the window is
    // shown.
    FJanela.hide();
    FFundo->Exibir();
    FJanela.show();
    EXPECT_FALSE(FFundo->isVisible());
}

TEST_F(FormFundoTeste, DevolveOFocoAQuemPediu)
{
    FCampo->setFocus();
    // Passing the window makes the overlay restore the focus the window had at Exibir, here
    // FCampo, even though another field took it meanwhile.
    FFundo->Exibir(&FJanela);
    auto* outro = new QLineEdit(&FJanela);
    outro->show();
    outro->setFocus();
    FFundo->Fechar();
    EXPECT_EQ(FJanela.focusWidget(), FCampo);
}

} // namespace
