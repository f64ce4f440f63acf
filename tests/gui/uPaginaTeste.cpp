/*
 * Tests the page shell: pages are mounted inside a shown 800×600 panel, each with a fresh
 * TContexto whose ini file lives in a temporary folder. TPaginaSimples is the smallest page with a
 * header. It counts its builds and exposes its header, so the tests can check that Montar builds
 * only once and that deleting a page cancels its token. They also check that the header height
 * follows the description length and that tall content scrolls only vertically. The last tests
 * create the program's five pages through TTelasDoPrograma and check the title and description
 * each one shows.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include "kit/uUIKit.h"
#include "shell/UPrincipal.h"
#include "shell/uPagina.h"
#include "uAdaptadoresFalsos.h"
#include "uImpressaoQt.h"
#include "uTelas.h"

namespace
{

/// @brief A page with only a header, whose description the test sets.
class TPaginaSimples : public TPagina
{
public:
    using TPagina::TPagina;

    // Raised by each call to Construir, so a test can prove that repeated Montar calls build only
    // once.
    int Construcoes = 0;
    // Makes the protected Cabecalho() reachable from the tests.
    TUIPainel* CabecalhoDaPagina() const { return Cabecalho(); }

protected:
    void Construir() override
    {
        ++Construcoes;
        // The header is created on the content panel that CriarConteudo returns for this page.
        CriarCabecalho(CriarConteudo(this), QStringLiteral("Título"), QStringLiteral("Uma linha."));
        TUIBotao* botao = NovoBotao(AreaDireita(), QStringLiteral("Testar"), ubPrimario, {}, alDireita);
        // The object name lets tests find the button with findChild.
        botao->setObjectName(QStringLiteral("btnAcao"));
    }
};

class PaginaTeste : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // An ASSERT in SetUp stops the test before it touches an unusable folder or an unexposed
        // window.
        ASSERT_TRUE(FPasta.isValid());
        // Settings the context writes land in a folder that QTemporaryDir removes when the fixture
        // ends.
        FContexto = std::make_unique<TContexto>(FPasta.filePath(QStringLiteral("talvane.ini")));
        FArea.resize(800, 600);
        FArea.show();
        // Geometry checks need a window that is really on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&FArea));
    }

    // Members are destroyed in reverse order: FArea and the pages parented to it go first, then
    // the context, then the folder.
    QTemporaryDir FPasta;
    std::unique_ptr<TContexto> FContexto;
    TUIPainel FArea;
};

TEST_F(PaginaTeste, MontarConstroiUmaVezEDestruirCancelaOToken)
{
    // Plain new: Montar gives the page a parent, and this test deletes it itself.
    auto* pagina = new TPaginaSimples(*FContexto);
    pagina->Montar(&FArea);
    // The second call must not build again, so Construcoes stays 1.
    pagina->Montar(&FArea);
    EXPECT_EQ(pagina->Construcoes, 1);
    EXPECT_EQ(pagina->parentWidget(), &FArea);

    // A copy of the token outlives the page, so its cancellation can be seen after the delete.
    const TToken token = pagina->Token();
    EXPECT_FALSE(token->Cancelado());
    delete pagina;
    EXPECT_TRUE(token->Cancelado());
}

TEST_F(PaginaTeste, CabecalhoCresceComADescricaoLongaEVoltaAos64)
{
    auto* pagina = new TPaginaSimples(*FContexto);
    pagina->Montar(&FArea);
    TUIPainel* cabecalho = pagina->CabecalhoDaPagina();
    auto* botao = pagina->findChild<TUIBotao*>(QStringLiteral("btnAcao"));
    // Each relayout lands through queued events: wait for the settled layout, not a fixed time.
    const auto assentado = [&](auto ACondicao) {
        // Every wait also requires the button to be 32 high, so a header height caught
        // mid-relayout does not pass.
        return QTest::qWaitFor([&] { return ACondicao() && botao->height() == 32; });
    };
    // A one-line description gives the base header height of 64.
    EXPECT_TRUE(assentado([&] { return cabecalho->height() == 64; })) << cabecalho->height();

    auto* descricao = pagina->findChild<TUIRotulo*>(QStringLiteral("lblDescricao"));
    QString longa;
    // Thirty copies make the text far wider than the 800-wide area, so the label has to wrap.
    for (int i = 0; i < 30; ++i)
        longa += QStringLiteral("Uma descrição bem comprida que não cabe numa linha só. ");
    descricao->DefinirTexto(longa);
    EXPECT_TRUE(assentado([&] { return cabecalho->height() > 64; })) << cabecalho->height();
    // The action button stays 32 high at the top of a taller header.
    EXPECT_EQ(botao->height(), 32);
    // The button's top edge maps to y 0 inside the header.
    EXPECT_EQ(botao->mapTo(cabecalho, QPoint(0, 0)).y(), 0);

    descricao->DefinirTexto(QStringLiteral("Curta."));
    // A short text again makes the header shrink back to exactly 64.
    EXPECT_TRUE(assentado([&] { return cabecalho->height() == 64; })) << cabecalho->height();
}

TEST_F(PaginaTeste, ConteudoRolaQuandoNaoCabe)
{
    auto* pagina = new TPaginaSimples(*FContexto);
    pagina->Montar(&FArea);
    auto* conteudo = pagina->findChild<TUIPainel*>(QStringLiteral("conteudoPagina"));
    ASSERT_NE(conteudo, nullptr);
    // A 2000-high panel at the top is much taller than the 600-high area.
    TUIPainel* alto = NovoPainel(conteudo, alTopo, 2000);
    Q_UNUSED(alto);
    // The short wait lets the queued relayout run before the scroll bars are read.
    QTest::qWait(10);
    auto* rolagem = pagina->findChild<QScrollArea*>();
    ASSERT_NE(rolagem, nullptr);
    EXPECT_GT(rolagem->verticalScrollBar()->maximum(), 0);
    EXPECT_FALSE(rolagem->horizontalScrollBar()->isVisible());
    // The content is as wide as the viewport, which is why no horizontal bar appears.
    EXPECT_EQ(conteudo->width(), rolagem->viewport()->width());
}

TEST_F(PaginaTeste, AsCincoPaginasTemTituloEDescricao)
{
    const struct
    {
        TPaginaId Id;
        QString Titulo;
    } paginas[] = {
        {pgInicio, QStringLiteral("Visão geral")},   {pgConfigIP, QStringLiteral("Configurar IP")},
        {pgPerfis, QStringLiteral("Perfis salvos")}, {pgDns, QStringLiteral("Servidores DNS")},
        {pgDiagnostico, QStringLiteral("Diagnóstico")},
    };
    for (const auto& [id, titulo] : paginas)
    {
        // Each page is owned by the unique_ptr and destroyed at the end of its iteration.
        std::unique_ptr<TPagina> pagina(TTelasDoPrograma().NovaPagina(id, *FContexto));
        pagina->Montar(&FArea);
        EXPECT_EQ(pagina->findChild<TUIRotulo*>(QStringLiteral("lblTitulo"))->Texto(), titulo);
        // Only the title is compared exactly; the description only has to be non-empty.
        EXPECT_FALSE(pagina->findChild<TUIRotulo*>(QStringLiteral("lblDescricao"))->Texto().isEmpty()) << titulo.toStdString();
    }
}

TEST_F(PaginaTeste, DescricaoDoConfigurarIPNomeiaAPlaca)
{
    std::unique_ptr<TPagina> pagina(TTelasDoPrograma().NovaPagina(pgConfigIP, *FContexto));
    pagina->Montar(&FArea);
    auto* descricao = pagina->findChild<TUIRotulo*>(QStringLiteral("lblDescricao"));
    // With no adapters in the context, the description reports that none was found.
    EXPECT_EQ(descricao->Texto(), QStringLiteral("Nenhuma placa de rede ativa foi encontrada."));

    TListaAdaptadores lista;
    lista.push_back(AdaptadorFalso(QStringLiteral("Wi-Fi"), 3, QStringLiteral("192.168.0.10")));
    FContexto->DefinirAdaptadores(std::move(lista), {});
    // After changing the adapters, the page is told explicitly, and its description then names the
    // adapter "Wi-Fi".
    pagina->AoMudarAdaptador();
    EXPECT_EQ(descricao->Texto(), QStringLiteral("Defina como a placa Wi-Fi recebe o endereço na rede. Nada muda até "
                                                 "você clicar em Aplicar."));
}

} // namespace
