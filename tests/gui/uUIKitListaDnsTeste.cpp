/*
 * Tests TUIListaDns: height from a 30-pixel header, 50-pixel rows and 2 extra, selection set by
 * code and announced through OnMudou, selection by mouse and arrow keys, the focus ring in both
 * palettes, and PreenchimentoTempoDns, which turns a time into a fill percentage. The fixture
 * places an 860-wide list with four rows in a shown 900×700 area and fits its height before each
 * test. NaLinha converts a row number into a click point using the same header and row sizes.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include <QSignalSpy>
#include <QTest>

#include "kit/uUIKitListaDns.h"
#include "kit/uUIKitPainel.h"
#include "kit/uUIKitPaleta.h"

// The list of DNS servers: height, selection by code, mouse and keys, and the time bar.

namespace
{

// Row i is "Servidor i" at 10.0.0.i, timed at 10 × i ms, with one success tag and one neutral tag.
std::vector<TUILinhaDns> Linhas(int AQuantidade)
{
    std::vector<TUILinhaDns> linhas;
    for (int i = 0; i < AQuantidade; ++i)
        linhas.push_back({QStringLiteral("Servidor %1").arg(i), QStringLiteral("10.0.0.%1").arg(i), 10 * i,
                          {{QStringLiteral("Em uso"), eeSucesso}, {QStringLiteral("Privacidade"), eeNeutra}}});
    return linhas;
}

class ListaDns : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FArea.resize(900, 700);
        FLista = new TUIListaDns(&FArea);
        FLista->resize(860, 200);
        FLista->DefinirCabecalho(QStringLiteral("Servidor"), QStringLiteral("Velocidade nesta rede"),
                                 QStringLiteral("Destaque"));
        FLista->DefinirLinhas(Linhas(4));
        FLista->AjustarAltura();
        FArea.show();
        // Clicks and grabs below act on the exposed window, so the test stops here if it never
        // appears.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&FArea));
    }

    /// A point in the middle of row ALinha.
    static QPoint NaLinha(int ALinha) { return {300, 30 + ALinha * 50 + 25}; }

    TUIPainel FArea;
    TUIListaDns* FLista = nullptr;
};

} // namespace

TEST_F(ListaDns, AlturaDoCabecalhoEDasLinhas)
{
    // 4 × 50 + 30 + 2 = 232. AjustarAltura must be called again after new rows to reach 10 × 50 +
    // 30 + 2 = 532.
    EXPECT_EQ(FLista->height(), 4 * 50 + 30 + 2);
    FLista->DefinirLinhas(Linhas(10));
    FLista->AjustarAltura();
    EXPECT_EQ(FLista->height(), 10 * 50 + 30 + 2);
}

TEST_F(ListaDns, SelecionarForaDasLinhasOuAMesmaNaoAvisa)
{
    QSignalSpy mudou(FLista, &TUIListaDns::OnMudou);
    EXPECT_EQ(FLista->Selecionada(), -1);
    FLista->DefinirSelecionada(2);
    EXPECT_EQ(FLista->Selecionada(), 2);
    EXPECT_EQ(mudou.count(), 1);
    // Reselecting 2 and passing -1, 4 (one past the last row) or 99 are all ignored without a
    // signal, so -1 does not clear the selection here.
    for (const int fora : {2, -1, 4, 99})
        FLista->DefinirSelecionada(fora);
    EXPECT_EQ(FLista->Selecionada(), 2);
    EXPECT_EQ(mudou.count(), 1);

    // New rows keep a selection they still hold, and drop one they no longer hold.
    FLista->DefinirLinhas(Linhas(3));
    EXPECT_EQ(FLista->Selecionada(), 2);
    FLista->DefinirLinhas(Linhas(2));
    EXPECT_EQ(FLista->Selecionada(), -1);
}

TEST_F(ListaDns, MouseEscolheALinhaSobOPonteiroETomaOFoco)
{
    QSignalSpy mudou(FLista, &TUIListaDns::OnMudou);
    // y 10 lies in the 30-pixel header: the list takes focus but selects nothing.
    QTest::mouseClick(FLista, Qt::LeftButton, {}, QPoint(300, 10));
    EXPECT_TRUE(FLista->hasFocus());
    EXPECT_EQ(FLista->Selecionada(), -1) << "the header selects nothing";

    QTest::mouseClick(FLista, Qt::LeftButton, {}, NaLinha(3));
    EXPECT_EQ(FLista->Selecionada(), 3);
    QTest::mouseClick(FLista, Qt::RightButton, {}, NaLinha(1));
    EXPECT_EQ(FLista->Selecionada(), 1) << "any button selects";
    QTest::mouseClick(FLista, Qt::LeftButton, {}, QPoint(300, 30));
    EXPECT_EQ(FLista->Selecionada(), 0) << "the first pixel under the header is row 0";
    EXPECT_EQ(mudou.count(), 3);

    // Rows end at y 230; row 5's point, y 305, now lies inside the taller widget but past the
    // rows.
    FLista->resize(FLista->width(), 600);
    QTest::mouseClick(FLista, Qt::LeftButton, {}, NaLinha(5));
    EXPECT_EQ(FLista->Selecionada(), 0) << "below the last row nothing changes";
}

TEST_F(ListaDns, SetasAndamUmaLinhaSemPassarDasPontas)
{
    // Focus is given before the spy, so only the key presses are counted.
    FLista->setFocus();
    QSignalSpy mudou(FLista, &TUIListaDns::OnMudou);
    const struct
    {
        Qt::Key Tecla;
        int Esperada;
    } passos[] = {{Qt::Key_Down, 0}, {Qt::Key_Up, 0},   {Qt::Key_Down, 1}, {Qt::Key_Down, 2},
                  {Qt::Key_Down, 3}, {Qt::Key_Down, 3}, {Qt::Key_Up, 2}};
    for (const auto& passo : passos)
    {
        QTest::keyClick(FLista, passo.Tecla);
        EXPECT_EQ(FLista->Selecionada(), passo.Esperada);
    }
    // Signals come from the changes to 0, 1, 2, 3 and back to 2: five in all.
    EXPECT_EQ(mudou.count(), 5) << "a key at an end raises nothing";
}

TEST_F(ListaDns, ComFocoOAnelMostraOndeEstaMesmoSemLinhaEscolhida)
{
    // Which rows the ring runs beside: its left edge, in the text colour, at each row's middle.
    const auto comAnel = [](TUIListaDns* ALista) {
        const QImage imagem = ALista->grab().toImage();
        const QColor tinta = Cor(CorTexto);
        std::vector<bool> linhas;
        for (int linha = 0; linha < 4; ++linha)
        {
            const QColor pixel = imagem.pixelColor(2, NaLinha(linha).y());
            linhas.push_back(std::abs(pixel.red() - tinta.red()) + std::abs(pixel.green() - tinta.green())
                                 + std::abs(pixel.blue() - tinta.blue())
                             < 60);
        }
        return linhas;
    };
    // The active theme is saved so the loop can switch palettes and restore it afterwards.
    const bool tema = TemaEscuroAtivo();
    for (const bool escuro : {false, true})
    {
        DefinirPaleta(escuro);
        auto* lista = new TUIListaDns(&FArea);
        lista->setGeometry(FLista->geometry());
        lista->DefinirLinhas(Linhas(4));
        lista->show();
        EXPECT_EQ(comAnel(lista), std::vector<bool>(4, false)) << escuro << ": without focus, no ring";
        lista->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(lista->hasFocus());
        EXPECT_EQ(comAnel(lista), std::vector<bool>(4, true)) << escuro << ": no row chosen yet, round them all";
        lista->DefinirSelecionada(2);
        EXPECT_EQ(comAnel(lista), (std::vector<bool>{false, false, true, false})) << escuro << ": the chosen one";
        delete lista;
    }
    DefinirPaleta(tema);
}

TEST(ListaDnsBarra, MaisRapidoEnchePorMaisComUmMinimo)
{
    // The cases fit 100 − 0.4 × ms rounded and held at no less than 6. For example, 45 gives 82, 1
    // gives 99.6 → 100, and from 235 upward the result stays at 6.
    const struct
    {
        int Ms;
        int Percentual;
    } casos[] = {{0, 100}, {1, 100}, {12, 95}, {45, 82}, {150, 40}, {225, 10}, {235, 6}, {260, 6}, {5000, 6}};
    for (const auto& caso : casos)
        EXPECT_EQ(PreenchimentoTempoDns(caso.Ms), caso.Percentual) << caso.Ms;
}
