/*
 * Tests the palette module: the light start, switching with DefinirPaleta, how TCor values
 * resolve, and ResolverTemaEscuro with a stub IFonteTema installed through TServico. It also
 * checks system dark-mode detection from the application palette, the colour names for each state,
 * and the read-only field background applied by AplicarTemaForm. TearDown puts back the light
 * palette and removes the service, because both are global and would otherwise leak into later
 * tests.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>

#include "base/uFonteTema.h"
#include "base/uServico.h"
#include "kit/uUIKitPaleta.h"
#include "kit/uUIKitTema.h"

namespace
{

// Stub service that reports a fixed answer for whether the system is dark.
class TFonteFixa final : public IFonteTema
{
public:
    explicit TFonteFixa(bool AEscuro)
        : FEscuro(AEscuro)
    {
    }
    bool SistemaUsaTemaEscuro() const override { return FEscuro; }

private:
    bool FEscuro;
};

class PaletaTeste : public ::testing::Test
{
protected:
    void TearDown() override
    {
        DefinirPaleta(false);
        TServico<IFonteTema>::Instalar(nullptr);
    }
};

TEST_F(PaletaTeste, ComecaClaraETrocaOsValoresComOTema)
{
    EXPECT_FALSE(TemaEscuroAtivo());
    EXPECT_EQ(Cor(CorTexto), QColor(0x1A1A1A));
    EXPECT_EQ(Cor(CorAcento), QColor(0x005FB8));

    DefinirPaleta(true);
    EXPECT_TRUE(TemaEscuroAtivo());
    EXPECT_EQ(Cor(CorTexto), QColor(0xF2F2F2));
    EXPECT_EQ(Cor(CorAcento), QColor(0x4CC2FF));

    DefinirPaleta(false);
    EXPECT_EQ(Cor(CorTexto), QColor(0x1A1A1A));
    EXPECT_EQ(Cor(CorCampoSomenteLeitura), QColor(0xF5F5F5));
}

TEST_F(PaletaTeste, CorPorNomeSegueATrocaDeTemaECorFixaNao)
{
    const TCor porNome = CorCartao;
    const TCor fixa = QColor(0x123456);
    DefinirPaleta(true);
    // A named colour follows the dark theme whatever fallback is passed, and a fixed colour
    // ignores both. A default TCor takes the fallback's current value, Nenhuma resolves to an
    // invalid colour, and a default TCor has no value of its own.
    EXPECT_EQ(porNome.Resolver(CorTexto), QColor(0x2B2B2B));
    EXPECT_EQ(fixa.Resolver(CorTexto), QColor(0x123456));
    EXPECT_EQ(TCor().Resolver(CorTexto), QColor(0xF2F2F2));
    EXPECT_FALSE(TCor::Nenhuma().Resolver(CorTexto).isValid());
    EXPECT_FALSE(TCor().Valor().isValid());
}

TEST_F(PaletaTeste, ResolverTemaEscuroSegueOSistemaSoNoAutomatico)
{
    struct TCaso
    {
        int Tema;
        bool SistemaEscuro;
        bool Esperado;
    };
    // Going by the cases, 1 is always light, 2 always dark, and 0 follows the system. 7 and -1 are
    // each paired with a system value their expected result matches.
    for (const TCaso& caso : {TCaso{1, true, false}, TCaso{1, false, false}, TCaso{2, false, true},
                              TCaso{2, true, true}, TCaso{0, true, true}, TCaso{0, false, false},
                              TCaso{7, true, true}, TCaso{-1, false, false}})
    {
        // Each case installs a new stub, replacing the previous one.
        TServico<IFonteTema>::Instalar(std::make_shared<TFonteFixa>(caso.SistemaEscuro));
        EXPECT_EQ(ResolverTemaEscuro(caso.Tema), caso.Esperado)
            << "tema " << caso.Tema << ", sistema escuro " << caso.SistemaEscuro;
    }
}

TEST_F(PaletaTeste, FontePadraoLeAPaletaDoSistemaNaoADoPrograma)
{
    const QPalette original = QApplication::palette();
    QPalette escura = original;
    escura.setColor(QPalette::Window, QColor(0x202020));
    // A 0x202020 window background reads as a dark system.
    QApplication::setPalette(escura);
    EXPECT_TRUE(SistemaUsaTemaEscuro());

    QPalette clara = original;
    clara.setColor(QPalette::Window, QColor(0xEFEFEF));
    QApplication::setPalette(clara);
    // Our own dark colours on the application must not be mistaken for the desktop's.
    DefinirModoEscuroApp(true);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), Cor(CorFundo, true));
    EXPECT_FALSE(SistemaUsaTemaEscuro());
    DefinirModoEscuroApp(false);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), Cor(CorFundo, false));
    // The original palette is restored for later tests.
    QApplication::setPalette(original);
}

TEST_F(PaletaTeste, EstadosTemSuasCores)
{
    EXPECT_EQ(CorEstado(ueOk), CorSucesso);
    EXPECT_EQ(CorTextoEstado(ueFalha), CorErro);
    EXPECT_EQ(CorFundoEstado(ueAviso), CorAlertaFundo);
    // None and pending share the neutral colours.
    for (TUIEstado neutro : {ueNenhum, uePendente})
    {
        EXPECT_EQ(CorEstado(neutro), CorTextoTerciario);
        EXPECT_EQ(CorFundoEstado(neutro), CorNeutroFundo);
    }
    EXPECT_EQ(CorEstado(ueExecutando), CorEstado(ueInfo));
    // Running shares info's state colour but has its own text colour.
    EXPECT_EQ(CorTextoEstado(ueExecutando), CorAcentoTexto);
}

TEST_F(PaletaTeste, CamposSomenteLeituraTemFundoProprio)
{
    QWidget janela;
    auto* editavel = new QLineEdit(&janela);
    auto* leitura = new QLineEdit(&janela);
    leitura->setReadOnly(true);
    // The dark palette is chosen before AplicarTemaForm so the existing children receive dark
    // values, with the read-only field darker than the editable one.
    DefinirPaleta(true);
    AplicarTemaForm(&janela);
    EXPECT_EQ(editavel->palette().color(QPalette::Base), QColor(0x2D2D2D));
    EXPECT_EQ(leitura->palette().color(QPalette::Base), QColor(0x262626));
    EXPECT_EQ(leitura->palette().color(QPalette::Text), QColor(0xF2F2F2));
    EXPECT_EQ(janela.palette().color(QPalette::Window), QColor(0x1C1C1C));
}

} // namespace
