/*
 * Exercises TUITabela and TUIListaResultados inside a shown TUIPainel of 500 by 400. The fixture
 * gives the table 500 px of width, and Preencher fills it with two columns, a fixed one of 120 and
 * a flexible one, before calling Atualizar. Rows are 30 px tall below a 30 px header, so Meio aims
 * clicks at a row's centre. Heights are read only after Atualizar, which resizes the table to its
 * content unless the layout owns the height.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "kit/uUIKit.h"

namespace
{

class TabelaTeste : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FJanela.resize(500, 400);
        FTabela = new TUITabela;
        FTabela->setObjectName(QStringLiteral("tabDetalhes"));
        FTabela->resize(500, 60);
        InserirNaOrdem(FTabela, &FJanela);
        FJanela.show();
    }

    void Preencher(int ALinhas)
    {
        // A width list shorter than the column list leaves the last column flexible.
        FTabela->DefinirColunas({QStringLiteral("Item"), QStringLiteral("Valor")}, {120});
        for (int i = 0; i < ALinhas; ++i)
            FTabela->Adicionar({QStringLiteral("Linha %1").arg(i), QStringLiteral("x")});
        FTabela->Atualizar();
    }

    // The middle of row ALinha, below the header.
    QPoint Meio(int ALinha) const { return {50, 30 + ALinha * 30 + 15}; }

    TUIPainel FJanela;
    TUITabela* FTabela = nullptr;
};

TEST_F(TabelaTeste, LargurasFixasEFlexiveis)
{
    struct TCaso
    {
        QList<int> Larguras;
        QList<int> Esperadas;
    };
    // Worked cases at 500 px: zero, negative or missing widths share what the fixed ones leave, so
    // 500 - 120 = 380 splits into 190 each and 500 - 100 = 400 into 200 each; when fixed widths
    // already exceed 500, the flexible column gets 0.
    for (const TCaso& caso : {TCaso{{120, 0, 0}, {120, 190, 190}}, TCaso{{300, 300, 0}, {300, 300, 0}},
                              TCaso{{120}, {120, 190, 190}}, TCaso{{-5, 100, 0}, {200, 100, 200}}})
    {
        FTabela->DefinirColunas({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}, caso.Larguras);
        EXPECT_EQ(FTabela->LargurasColunas(500), caso.Esperadas);
    }
}

TEST_F(TabelaTeste, AlturaSegueAsLinhasQuandoNoTopoOuSolta)
{
    FTabela->DefinirComCabecalho(false);
    Preencher(3);
    // Three rows of 30 plus 2 give 92; the header adds another 30, giving 122.
    EXPECT_EQ(FTabela->height(), 92);
    FTabela->DefinirComCabecalho(true);
    FTabela->Atualizar();
    EXPECT_EQ(FTabela->height(), 122);

    DefinirAlinhamento(FTabela, alTopo);
    FTabela->Adicionar({QStringLiteral("mais")});
    FTabela->Atualizar();
    EXPECT_EQ(FTabela->height(), 152);

    // Filling the client area, the layout decides the height.
    DefinirAlinhamento(FTabela, alCliente);
    // Lets the layout apply the client alignment before the next Atualizar, which then keeps the
    // window's height of 400.
    QCoreApplication::processEvents();
    FTabela->Adicionar({QStringLiteral("outra")});
    FTabela->Atualizar();
    EXPECT_EQ(FTabela->height(), 400);
}

TEST_F(TabelaTeste, CabecalhoSemColunasNaoConta)
{
    FTabela->DefinirColunas({});
    FTabela->Adicionar({QStringLiteral("a")});
    FTabela->Atualizar();
    // With no columns the header is not counted: one row of 30 plus 2.
    EXPECT_EQ(FTabela->height(), 32);
}

TEST_F(TabelaTeste, CliqueNaoSelecionavelAvisaSemSelecionar)
{
    Preencher(3);
    QSignalSpy cliques(FTabela, &TUITabela::OnClique);
    // y = 10 lies on the header, so no click is reported.
    QTest::mouseClick(FTabela, Qt::LeftButton, {}, QPoint(50, 10));
    EXPECT_EQ(cliques.count(), 0);
    QTest::mouseClick(FTabela, Qt::LeftButton, {}, Meio(2));
    ASSERT_EQ(cliques.count(), 1);
    EXPECT_EQ(cliques.at(0).at(0).toInt(), 2);
    EXPECT_EQ(FTabela->Selecionada(), -1);
}

TEST_F(TabelaTeste, SelecaoPeloCliqueSobreviveAoAtualizarMasNaoAoLimpar)
{
    Preencher(3);
    // The height is raised so the click at row 1 lands inside the widget.
    FTabela->resize(500, 300);
    FTabela->DefinirSelecionavel(true);
    QSignalSpy cliques(FTabela, &TUITabela::OnClique);
    QTest::mouseClick(FTabela, Qt::LeftButton, {}, Meio(1));
    EXPECT_EQ(FTabela->Selecionada(), 1);
    // A right click selects too and also reports a click.
    QTest::mouseClick(FTabela, Qt::RightButton, {}, Meio(0));
    EXPECT_EQ(FTabela->Selecionada(), 0);
    EXPECT_EQ(cliques.count(), 2);

    FTabela->Atualizar();
    EXPECT_EQ(FTabela->Selecionada(), 0);
    // Atualizar shrank the table back to its three rows; Meio(5) at y = 195 lies past them, so it
    // reports nothing.
    FTabela->resize(500, 300);
    QTest::mouseClick(FTabela, Qt::LeftButton, {}, Meio(5));
    EXPECT_EQ(cliques.count(), 2);

    FTabela->Limpar();
    EXPECT_EQ(FTabela->Selecionada(), -1);
    EXPECT_EQ(FTabela->Count(), 0);
}

TEST_F(TabelaTeste, LinhaGuardaCopiaDasCelulasEDadosDaPagina)
{
    QStringList celulas{QStringLiteral("Gateway\n192.168.0.1")};
    TUITabelaLinha* linha = FTabela->Adicionar(celulas, true, CorErro);
    linha->Tag = 42;
    linha->Negrito = true;
    // Changing the caller's list afterwards must not reach the stored row.
    celulas[0] = QStringLiteral("mudou");
    EXPECT_EQ(FTabela->Linha(0)->Celulas.at(0), QStringLiteral("Gateway\n192.168.0.1"));
    EXPECT_EQ(FTabela->Linha(0)->Tag, 42);
    EXPECT_TRUE(FTabela->Linha(0)->Destaque);
    EXPECT_EQ(FTabela->Linha(0)->Cor, TCor(CorErro));
    EXPECT_EQ(FTabela->Linha(1), nullptr);
}

TEST(ListaResultadosTeste, AlturaPelosItensEEstados)
{
    TUIPainel janela;
    auto* lista = new TUIListaResultados;
    lista->setObjectName(QStringLiteral("lstVerificacao"));
    InserirNaOrdem(lista, &janela);
    // Before the first Atualizar the list keeps 44; after it, with no items, the height is 1.
    EXPECT_EQ(lista->height(), 44);
    lista->Atualizar();
    EXPECT_EQ(lista->height(), 1);

    TUIResultado* roteador = lista->Adicionar(ueExecutando, QStringLiteral("Roteador"));
    lista->Adicionar(ueFalha, QStringLiteral("Internet"), QStringLiteral("Sem resposta"), QStringLiteral("Falhou"));
    lista->Adicionar(uePendente, QStringLiteral("Nomes"));
    lista->Atualizar();
    // Three items at the default height give 132, 44 each; at 30 each they give 90.
    EXPECT_EQ(lista->height(), 132);
    // The returned item is the one the list holds, so Item(0) sees the change.
    roteador->Estado = ueOk;
    EXPECT_EQ(lista->Item(0)->Estado, ueOk);
    EXPECT_EQ(lista->Item(1)->Valor, QStringLiteral("Falhou"));

    lista->DefinirAlturaItem(30);
    lista->Atualizar();
    EXPECT_EQ(lista->height(), 90);
    lista->Limpar();
    EXPECT_EQ(lista->Count(), 0);
    EXPECT_TRUE(lista->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(lista->focusPolicy(), Qt::NoFocus);
}

} // namespace
