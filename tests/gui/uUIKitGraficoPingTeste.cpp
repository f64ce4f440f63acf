/*
 * Drives TUIGraficoPing through its public calls: Adicionar feeds millisecond values, Valores
 * exposes the retained window, Escala the vertical scale, and Barras the rectangles and colours
 * computed for painting. Each test gets a fresh 600×120 chart under the light palette, so
 * palette-named colours resolve to their light values. The painting test renders the widget to an
 * image and checks that the pixels agree with Barras.
 */
#include <gtest/gtest.h>

#include <vector>

#include <QImage>

#include "kit/uUIKit.h"
#include "kit/uUIKitGraficoPing.h"

// The ping chart: its window of the latest values, its scale and the bars it paints.

namespace
{

// Fixed colours expected for bars: blue up to 30 ms, amber above it in the cases below.
const QColor Azul(0x2D, 0x6F, 0xC9);
const QColor Ambar(0xC4, 0x7A, 0x00);

class GraficoPing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The light palette makes Cor(CorErroFundo) and Cor(CorCartao) resolve to their light
        // values for the comparisons.
        DefinirPaleta(false);
        // 600 wide: the area inside the 6 margins is 588, bars (588 - 39 × 3) / 40 = 11 wide.
        FGrafico.resize(600, 120);
    }

    TUIGraficoPing FGrafico;
};

TEST_F(GraficoPing, GuardaOsUltimosQuarenta)
{
    EXPECT_EQ(FGrafico.height(), 120);
    // A 41st value pushes out the first, so the window keeps values 2 through 41.
    for (int ms = 1; ms <= 41; ++ms)
        FGrafico.Adicionar(ms);
    ASSERT_EQ(FGrafico.Valores().size(), 40u);
    EXPECT_EQ(FGrafico.Valores().front(), 2);
    EXPECT_EQ(FGrafico.Valores().back(), 41);
    EXPECT_EQ(FGrafico.Barras().size(), 40u);
    FGrafico.Limpar();
    EXPECT_TRUE(FGrafico.Valores().empty());
    EXPECT_TRUE(FGrafico.Barras().empty());
}

TEST_F(GraficoPing, EscalaDeAoMenosCinquenta)
{
    // The scale is the larger of 50 and the highest value; -1 marks a failure and does not raise
    // it.
    EXPECT_EQ(FGrafico.Escala(), 50);
    for (const int ms : {10, -1, 50})
        FGrafico.Adicionar(ms);
    EXPECT_EQ(FGrafico.Escala(), 50);
    FGrafico.Adicionar(51);
    EXPECT_EQ(FGrafico.Escala(), 51);
}

TEST_F(GraficoPing, CoresEAlturasDasBarras)
{
    // Traced: 108 × 10 / 50 = 21.6 rounds to 22, then 43.2 to 43, 64.8 to 65 and 66.96 to 67. 0
    // gives 0 and is raised to the minimum of 2, 50 fills all 108, and a failure (-1) is drawn
    // full height in the error background.
    for (const int ms : {10, 20, 30, 31, -1, 0, 50})
        FGrafico.Adicionar(ms);
    // The area is 108 high from y = 6; heights are 108 × value / 50, at least 2.
    struct TEsperada
    {
        int Altura;
        QColor Cor;
    };
    const std::vector<TEsperada> esperadas{
        {22, Azul}, {43, Azul}, {65, Azul}, {67, Ambar}, {108, Cor(CorErroFundo)}, {2, Azul}, {108, Ambar},
    };
    const std::vector<TBarraPing> barras = FGrafico.Barras();
    ASSERT_EQ(barras.size(), esperadas.size());
    for (std::size_t i = 0; i < barras.size(); ++i)
    {
        SCOPED_TRACE(i);
        // Bars step by 11 width + 3 gap = 14 from the 6-pixel margin. The inclusive QRect bottom
        // is 6 + 108 − 1 = 113.
        EXPECT_EQ(barras[i].Retangulo.left(), 6 + static_cast<int>(i) * 14);
        EXPECT_EQ(barras[i].Retangulo.width(), 11);
        EXPECT_EQ(barras[i].Retangulo.height(), esperadas[i].Altura);
        EXPECT_EQ(barras[i].Retangulo.bottom(), 113);
        EXPECT_EQ(barras[i].Cor, esperadas[i].Cor);
    }
}

TEST_F(GraficoPing, PintaAsBarrasNasSuasCores)
{
    for (const int ms : {30, 31, -1})
        FGrafico.Adicionar(ms);
    QImage imagem(FGrafico.size(), QImage::Format_RGB32);
    // Sampling each bar's centre shows painting uses the same geometry and colour as Barras.
    FGrafico.render(&imagem);
    const std::vector<TBarraPing> barras = FGrafico.Barras();
    ASSERT_EQ(barras.size(), 3u);
    for (const TBarraPing& barra : barras)
        EXPECT_EQ(imagem.pixelColor(barra.Retangulo.center()), barra.Cor);
    // Past the last bar only the card shows.
    EXPECT_EQ(imagem.pixelColor(barras.back().Retangulo.right() + 20, 60), Cor(CorCartao));
}

TEST_F(GraficoPing, BarrasFinasNumGraficoEstreito)
{
    // At 100 wide the area is 88 and (88 − 117) / 40 is below one, so the width is held at 2.
    FGrafico.resize(100, 120);
    FGrafico.Adicionar(10);
    EXPECT_EQ(FGrafico.Barras().front().Retangulo.width(), 2);
}

} // namespace
