/*
 * Checks what screen readers get from the UI kit controls through QAccessible: role, name,
 * description, state, actions and child interfaces. Each test builds its controls on a shown,
 * active 600×400 window with Novo, which places a control at a given height with a 200×40 size.
 * Keyboard behaviour is covered as well: arrows move through option groups, navigation items and
 * tabs. Other tests check label relations for combo boxes and show that icon names follow the
 * language loaded into TLexico. Row tests check how list, table and result entries are read one at
 * a time.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QSignalSpy>
#include <QTest>

#include "base/uTraducao.h"
#include "kit/uUIKit.h"
#include "uImpressaoQt.h"

namespace
{

// Returns the interface Qt provides for the widget. The tests assert it is not null where a
// missing one would crash the next call.
QAccessibleInterface* Acessivel(QWidget* AControle)
{
    return QAccessible::queryAccessibleInterface(AControle);
}

class KitAcessivel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FJanela.resize(600, 400);
        FJanela.show();
        FJanela.activateWindow();
        // Focus-dependent checks such as hasFocus and state().focused need the window to be
        // active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&FJanela));
    }

    /// A control of kind T on the window, at AY, 200 × 40.
    template <typename T>
    T* Novo(int AY, QWidget* APai = nullptr)
    {
        // Without APai the control goes on the window, which owns it and deletes it with the
        // fixture.
        auto* controle = new T(APai ? APai : &FJanela);
        controle->setGeometry(10, AY, 200, 40);
        controle->show();
        return controle;
    }

    QWidget FJanela;
};

TEST_F(KitAcessivel, ControlesDizemPapelNomeEDescricao)
{
    auto* botao = Novo<TUIBotao>(0);
    // The '&' marks the shortcut letter, so the expected name is "Aplicar" without it.
    botao->DefinirCaption(QStringLiteral("&Aplicar"));
    auto* icone = Novo<TUIBotao>(40);
    // An icon-only button has no caption, so its tooltip supplies both the name and the
    // description.
    icone->DefinirGlifo(QStringLiteral("x"));
    icone->setToolTip(QStringLiteral("Atualizar"));
    auto* opcao = Novo<TUIOpcao>(80);
    opcao->DefinirTitulo(QStringLiteral("Manual (IP fixo)"));
    opcao->DefinirDetalhe(QStringLiteral("Você escolhe o endereço"));
    auto* caixa = Novo<TUICaixa>(120);
    caixa->DefinirCaption(QStringLiteral("Salvar como perfil"));
    auto* acao = Novo<TUIAcao>(160);
    acao->DefinirTitulo(QStringLiteral("Testar conexão"));
    acao->DefinirDetalhe(QStringLiteral("Do roteador à internet"));
    auto* nav = Novo<TUINavItem>(200);
    nav->DefinirCaption(QStringLiteral("Perfis salvos"));
    auto* chip = Novo<TUIChip>(240);
    chip->DefinirCaption(QStringLiteral("Conectado"));
    auto* aviso = Novo<TUIAviso>(280);
    aviso->Definir(ueAviso, QStringLiteral("Sem gateway"), QStringLiteral("Sem ele não há internet."));
    auto* rotulo = Novo<TUIRotulo>(320);
    // A plain label keeps its '&': "Tudo certo & pronto" is also the expected name.
    rotulo->DefinirTexto(QStringLiteral("Tudo certo & pronto"));
    auto* semTitulo = Novo<TUIAviso>(360);
    // A notice with no title takes its message as the name and has an empty description.
    semTitulo->Definir(ueInfo, {}, QStringLiteral("Só o texto"));

    // Expected role, name and description per control. {} stands for an empty description.
    const struct
    {
        QWidget* Controle;
        QAccessible::Role Papel;
        QString Nome;
        QString Descricao;
    } casos[] = {
        {botao, QAccessible::Button, QStringLiteral("Aplicar"), {}},
        {icone, QAccessible::Button, QStringLiteral("Atualizar"), QStringLiteral("Atualizar")},
        {opcao, QAccessible::RadioButton, QStringLiteral("Manual (IP fixo)"), QStringLiteral("Você escolhe o endereço")},
        {caixa, QAccessible::CheckBox, QStringLiteral("Salvar como perfil"), {}},
        {acao, QAccessible::Button, QStringLiteral("Testar conexão"), QStringLiteral("Do roteador à internet")},
        {nav, QAccessible::PageTab, QStringLiteral("Perfis salvos"), {}},
        {chip, QAccessible::StaticText, QStringLiteral("Conectado"), {}},
        {aviso, QAccessible::Notification, QStringLiteral("Sem gateway"), QStringLiteral("Sem ele não há internet.")},
        {rotulo, QAccessible::StaticText, QStringLiteral("Tudo certo & pronto"), {}},
        {semTitulo, QAccessible::Notification, QStringLiteral("Só o texto"), {}},
    };
    for (const auto& caso : casos)
    {
        QAccessibleInterface* interface = Acessivel(caso.Controle);
        ASSERT_NE(interface, nullptr) << caso.Nome.toStdString();
        // The streamed name tells which row of the table failed.
        EXPECT_EQ(interface->role(), caso.Papel) << caso.Nome.toStdString();
        EXPECT_EQ(interface->text(QAccessible::Name), caso.Nome);
        EXPECT_EQ(interface->text(QAccessible::Description), caso.Descricao) << caso.Nome.toStdString();
    }

    // A name the page gives wins over the caption.
    botao->setAccessibleName(QStringLiteral("Aplicar a configuração"));
    EXPECT_EQ(Acessivel(botao)->text(QAccessible::Name), "Aplicar a configuração");
}

TEST_F(KitAcessivel, EstadoSegueOControle)
{
    auto* opcao = Novo<TUIOpcao>(0);
    auto* outra = Novo<TUIOpcao>(40);
    auto* caixa = Novo<TUICaixa>(80);
    auto* nav = Novo<TUINavItem>(120);
    auto* botao = Novo<TUIBotao>(160);

    // An option is checkable before it is ever marked.
    EXPECT_TRUE(Acessivel(opcao)->state().checkable);
    EXPECT_FALSE(Acessivel(opcao)->state().checked);
    opcao->DefinirMarcado(true);
    EXPECT_TRUE(Acessivel(opcao)->state().checked);
    outra->DefinirMarcado(true);
    // Both options share the window as parent and the default group, so marking the second one
    // clears the first.
    EXPECT_FALSE(Acessivel(opcao)->state().checked);
    EXPECT_TRUE(Acessivel(outra)->state().checked);

    caixa->DefinirChecked(true);
    EXPECT_TRUE(Acessivel(caixa)->state().checked);
    nav->DefinirSelecionado(true);
    EXPECT_TRUE(Acessivel(nav)->state().selected);

    botao->setFocus(Qt::TabFocusReason);
    // Only the button that took the focus reports focused; the checkbox does not.
    EXPECT_TRUE(Acessivel(botao)->state().focused);
    EXPECT_FALSE(Acessivel(caixa)->state().focused);
    botao->setEnabled(false);
    // A disabled control shows this in its accessible state.
    EXPECT_TRUE(Acessivel(botao)->state().disabled);
}

TEST_F(KitAcessivel, AcaoDoLeitorDeTelaEhUmClique)
{
    auto* botao = Novo<TUIBotao>(0);
    auto* caixa = Novo<TUICaixa>(40);
    auto* opcao = Novo<TUIOpcao>(80);
    auto* nav = Novo<TUINavItem>(120);
    QSignalSpy cliques(botao, &TUIBotao::OnClick);
    QSignalSpy alternadas(caixa, &TUICaixa::OnClick);
    QSignalSpy navegadas(nav, &TUINavItem::OnClick);

    // pressAction counts as a click. After setEnabled(false) the same action leaves the count at
    // 1.
    Acessivel(botao)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(cliques.count(), 1);
    botao->setEnabled(false);
    Acessivel(botao)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(cliques.count(), 1);

    // toggleAction flips the checkbox and emits OnClick exactly once. On an option it marks the
    // option.
    Acessivel(caixa)->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(caixa->Checked());
    EXPECT_EQ(alternadas.count(), 1);
    Acessivel(opcao)->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(opcao->Marcado());
    Acessivel(nav)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(navegadas.count(), 1);
}

TEST_F(KitAcessivel, SetasAndamPelasOpcoesDoMesmoGrupo)
{
    auto* grupo = Novo<QWidget>(0);
    // The group covers the window, so all its options are visible and keyboard input reaches them.
    grupo->setGeometry(0, 0, 600, 400);
    // Created out of reading order: the arrows follow the screen, not the creation.
    auto* terceira = Novo<TUIOpcao>(200, grupo);
    auto* primeira = Novo<TUIOpcao>(0, grupo);
    auto* segunda = Novo<TUIOpcao>(100, grupo);
    auto* alheia = Novo<TUIOpcao>(150, grupo);
    // The option in group 2 sits at y 150, between the second and third options of group 1, and
    // the arrows must skip it.
    alheia->DefinirGrupo(2);
    for (TUIOpcao* opcao : {primeira, segunda, terceira})
        opcao->DefinirGrupo(1);
    primeira->DefinirMarcado(true);
    // Only the second option is spied on; the Down arrow that marks it must emit OnMudou once.
    QSignalSpy mudou(segunda, &TUIOpcao::OnMudou);
    primeira->setFocus(Qt::TabFocusReason);

    // An arrow moves the focus and the mark together.
    QTest::keyClick(primeira, Qt::Key_Down);
    EXPECT_TRUE(segunda->hasFocus());
    EXPECT_TRUE(segunda->Marcado());
    EXPECT_FALSE(primeira->Marcado());
    EXPECT_EQ(mudou.count(), 1);
    // Right works like Down.
    QTest::keyClick(segunda, Qt::Key_Right);
    EXPECT_TRUE(terceira->hasFocus());
    EXPECT_TRUE(terceira->Marcado());
    EXPECT_FALSE(alheia->Marcado());
    // The last one keeps the focus: no wrapping around.
    QTest::keyClick(terceira, Qt::Key_Down);
    EXPECT_TRUE(terceira->hasFocus());
    // Up from the third option goes to the second, and Left from there goes to the first.
    QTest::keyClick(terceira, Qt::Key_Up);
    QTest::keyClick(segunda, Qt::Key_Left);
    EXPECT_TRUE(primeira->hasFocus());
    EXPECT_TRUE(primeira->Marcado());
    // A hidden option is skipped.
    segunda->hide();
    QTest::keyClick(primeira, Qt::Key_Down);
    // With the second option hidden, Down from the first lands on the third.
    EXPECT_TRUE(terceira->hasFocus());
}

TEST_F(KitAcessivel, SetasAndamPelaNavegacaoSemMarcar)
{
    // Navigation items take arrow focus without being clicked. Only Return clicks them.
    auto* primeiro = Novo<TUINavItem>(0);
    auto* segundo = Novo<TUINavItem>(40);
    // The button at y 80 lies between the second and third items, and Down must pass over it.
    auto* botao = Novo<TUIBotao>(80);
    auto* terceiro = Novo<TUINavItem>(120);
    QSignalSpy cliques(segundo, &TUINavItem::OnClick);
    primeiro->setFocus(Qt::TabFocusReason);

    QTest::keyClick(primeiro, Qt::Key_Down);
    EXPECT_TRUE(segundo->hasFocus());
    EXPECT_EQ(cliques.count(), 0);
    // Other controls between the items are not part of the list.
    QTest::keyClick(segundo, Qt::Key_Down);
    EXPECT_TRUE(terceiro->hasFocus());
    EXPECT_FALSE(botao->hasFocus());
    QTest::keyClick(terceiro, Qt::Key_Up);
    EXPECT_TRUE(segundo->hasFocus());
    // Return on the focused item emits its OnClick.
    QTest::keyClick(segundo, Qt::Key_Return);
    EXPECT_EQ(cliques.count(), 1);
}

TEST_F(KitAcessivel, AbasComFocoTrocamPorSetaESaoPaginas)
{
    auto* abas = Novo<TUIAbas>(0);
    abas->resize(500, 40);
    abas->DefinirTitulo(QStringLiteral("Ferramentas"));
    abas->DefinirAbas({QStringLiteral("Velocidade"), QStringLiteral("Ping"), QStringLiteral("Rota")});
    QSignalSpy mudou(abas, &TUIAbas::OnMudou);
    // The tab strip must be reachable with the Tab key.
    ASSERT_NE(abas->focusPolicy() & Qt::TabFocus, 0);
    abas->setFocus(Qt::TabFocusReason);

    // Steps with the index expected after each key. Right on the last tab and Left on the first
    // one change nothing, and Home and End jump to the ends.
    const struct
    {
        Qt::Key Tecla;
        int Indice;
    } passos[] = {{Qt::Key_Right, 1}, {Qt::Key_Right, 2}, {Qt::Key_Right, 2}, {Qt::Key_Home, 0},
                  {Qt::Key_Left, 0},  {Qt::Key_End, 2},   {Qt::Key_Left, 1}};
    for (const auto& passo : passos)
    {
        QTest::keyClick(abas, passo.Tecla);
        EXPECT_EQ(abas->Indice(), passo.Indice) << passo.Tecla;
    }
    // The index goes 0→1, 1→2, stays 2, 2→0, stays 0, 0→2 and 2→1, which is five changes, so
    // OnMudou fires five times.
    EXPECT_EQ(mudou.count(), 5);

    // The strip is one PageTabList whose children are the tabs, one PageTab per title.
    QAccessibleInterface* lista = Acessivel(abas);
    EXPECT_EQ(lista->role(), QAccessible::PageTabList);
    EXPECT_EQ(lista->text(QAccessible::Name), "Ferramentas");
    ASSERT_EQ(lista->childCount(), 3);
    EXPECT_EQ(lista->child(2)->role(), QAccessible::PageTab);
    EXPECT_EQ(lista->child(2)->text(QAccessible::Name), "Rota");
    // After the last step, tab 1 is both the selected child and the focus child.
    EXPECT_TRUE(lista->child(1)->state().selected);
    EXPECT_TRUE(lista->child(1)->state().focused);
    EXPECT_FALSE(lista->child(2)->state().selected);
    EXPECT_EQ(lista->focusChild(), lista->child(1));
    // Pressing a child tab selects it.
    lista->child(2)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(abas->Indice(), 2);

    // Fewer tabs: the interfaces of the ones gone are no longer valid.
    QAccessibleInterface* terceira = lista->child(2);
    abas->DefinirAbas({QStringLiteral("Velocidade")});
    // The interface kept for the removed third tab reports itself invalid, and only one child is
    // left.
    EXPECT_FALSE(terceira->isValid());
    EXPECT_EQ(lista->childCount(), 1);
}

TEST_F(KitAcessivel, SeletorDeIconeNomeiaCadaIconeNoIdioma)
{
    auto* seletor = Novo<TUISeletorIcone>(0);
    seletor->resize(470, 44);
    QAccessibleInterface* lista = Acessivel(seletor);
    EXPECT_EQ(lista->role(), QAccessible::List);
    // The list has one child per entry of IconesPerfil().
    ASSERT_EQ(lista->childCount(), static_cast<int>(IconesPerfil().size()));
    EXPECT_EQ(lista->child(1)->text(QAccessible::Name), "Casa");
    EXPECT_EQ(lista->child(9)->text(QAccessible::Name), "Estrela");
    // The first icon starts out selected.
    EXPECT_TRUE(lista->child(0)->state().selected);
    lista->child(1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(seletor->Indice(), 1);

    auto lexico = std::make_shared<TLexico>(TLexico::DoPrograma());
    // The assertion requires CarregarIdioma to return an empty string for the English file.
    ASSERT_TRUE(lexico->CarregarIdioma(QStringLiteral(TALVANE_FONTES "/LANGS/en.lng")).isEmpty());
    // IniciarTextos installs the new lexicon, and the same child interface then reads the English
    // name.
    IniciarTextos(lexico);
    EXPECT_EQ(lista->child(1)->text(QAccessible::Name), "Home");
    // Restores the program's own lexicon so that later tests see the original texts.
    IniciarTextos(std::make_shared<TLexico>(TLexico::DoPrograma()));
}

TEST_F(KitAcessivel, LinhasDeListasETabelasSaoLidasUmaAUma)
{
    auto* dns = Novo<TUIListaDns>(0);
    dns->resize(500, 200);
    // Each row holds a name, an address, a time in ms and tags. 12 is read as "12 ms" followed by
    // the tag, -2 as "medindo…" with busy set, and -1 as "sem resposta".
    dns->DefinirLinhas({{QStringLiteral("Cloudflare"), QStringLiteral("1.1.1.1"), 12, {{QStringLiteral("Mais rápido"), eeAcento}}},
                        {QStringLiteral("Google"), QStringLiteral("8.8.8.8"), -2, {}},
                        {QStringLiteral("Quad9"), QStringLiteral("9.9.9.9"), -1, {}}});
    QAccessibleInterface* lista = Acessivel(dns);
    EXPECT_EQ(lista->role(), QAccessible::List);
    ASSERT_EQ(lista->childCount(), 3);
    EXPECT_EQ(lista->child(0)->text(QAccessible::Name), "Cloudflare, 1.1.1.1, 12 ms, Mais rápido");
    EXPECT_EQ(lista->child(1)->text(QAccessible::Name), "Google, 8.8.8.8, medindo…");
    EXPECT_TRUE(lista->child(1)->state().busy);
    EXPECT_EQ(lista->child(2)->text(QAccessible::Name), "Quad9, 9.9.9.9, sem resposta");
    lista->child(2)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // Pressing a row selects it, and the row then reports selected.
    EXPECT_EQ(dns->Selecionada(), 2);
    EXPECT_TRUE(lista->child(2)->state().selected);

    auto* tabela = Novo<TUITabela>(200);
    tabela->DefinirColunas({QStringLiteral("IP"), QStringLiteral("MAC")});
    tabela->Adicionar({QStringLiteral("192.168.0.1"), QStringLiteral("3C:00:00:00:00:01")});
    tabela->Adicionar({QStringLiteral("Gateway\n192.168.0.1"), QString()});
    tabela->Atualizar();
    QAccessibleInterface* linhas = Acessivel(tabela);
    EXPECT_EQ(linhas->role(), QAccessible::Table);
    ASSERT_EQ(linhas->childCount(), 2);
    EXPECT_EQ(linhas->child(0)->role(), QAccessible::Row);
    EXPECT_EQ(linhas->child(0)->text(QAccessible::Name), "IP: 192.168.0.1, MAC: 3C:00:00:00:00:01");
    // Each row is read as "column: value" pairs joined by commas.
    EXPECT_EQ(linhas->child(1)->text(QAccessible::Name), "IP: Gateway: 192.168.0.1");

    auto* resultados = Novo<TUIListaResultados>(300);
    resultados->Adicionar(ueOk, QStringLiteral("Roteador"), QStringLiteral("192.168.0.1"), QStringLiteral("2 ms"));
    resultados->Adicionar(ueExecutando, QStringLiteral("Internet"));
    resultados->Atualizar();
    QAccessibleInterface* itens = Acessivel(resultados);
    ASSERT_EQ(itens->childCount(), 2);
    // ueOk is read as "OK" after the name. The running entry, with no address or time, is read as
    // "Internet, Testando…" and marked busy.
    EXPECT_EQ(itens->child(0)->text(QAccessible::Name), "Roteador, OK, 192.168.0.1, 2 ms");
    EXPECT_EQ(itens->child(1)->text(QAccessible::Name), "Internet, Testando…");
    EXPECT_TRUE(itens->child(1)->state().busy);
}

/// The texts of AControle's relations of kind ARelacao, in order.
QStringList Relacionados(QWidget* AControle, QAccessible::Relation ARelacao)
{
    // relations() returns pairs of interface and kind. Entries of other kinds are dropped, and the
    // names are kept in their original order.
    QStringList textos;
    for (const auto& [outro, relacao] : Acessivel(AControle)->relations(ARelacao))
        if (relacao == ARelacao)
            textos << outro->text(QAccessible::Name);
    return textos;
}

TEST_F(KitAcessivel, ListaEhLidaComOSeuRotulo)
{
    auto* rotulo = Novo<TUIRotulo>(0);
    rotulo->DefinirTexto(QStringLiteral("Idioma"));
    auto* idioma = Novo<QComboBox>(40);
    idioma->addItems({QStringLiteral("Português"), QStringLiteral("English")});
    // DefinirControle ties the label to the combo box, which gives the combo box a Label relation.
    rotulo->DefinirControle(idioma);
    // Beside an edit, under the row's label: no label of its own, the page names it.
    auto* prefixo = Novo<QComboBox>(80);
    prefixo->addItems({QStringLiteral("/24"), QStringLiteral("/16")});
    // With no label control, the accessible name is what the Label relation reports.
    prefixo->setAccessibleName(QStringLiteral("Tamanho da rede"));
    auto* solta = Novo<QComboBox>(120);
    // A combo box with neither a label nor a name has no Label relation.
    solta->addItem(QStringLiteral("Algo"));

    const struct
    {
        QComboBox* Lista;
        QString Rotulo;
    } casos[] = {{idioma, QStringLiteral("Idioma")}, {prefixo, QStringLiteral("Tamanho da rede")}, {solta, {}}};
    // Linux screen readers take what a list shows for its name; Windows ones, its caption.
#ifdef Q_OS_UNIX
    const auto nomeEsperado = [](const QComboBox* ALista, const QString&) { return ALista->currentText(); };
#else
    const auto nomeEsperado = [](const QComboBox*, const QString& ARotulo) { return ARotulo; };
#endif
    for (const auto& caso : casos)
    {
        // The current text identifies the case in failure messages.
        const std::string quem = caso.Lista->currentText().toStdString();
        QAccessibleInterface* lista = Acessivel(caso.Lista);
        EXPECT_EQ(lista->role(), QAccessible::ComboBox) << quem;
        // On every platform the value is the entry currently shown.
        EXPECT_EQ(lista->text(QAccessible::Value), caso.Lista->currentText()) << quem;
        EXPECT_EQ(lista->text(QAccessible::Name), nomeEsperado(caso.Lista, caso.Rotulo)) << quem;
        EXPECT_EQ(Relacionados(caso.Lista, QAccessible::Label),
                  caso.Rotulo.isEmpty() ? QStringList() : QStringList{caso.Rotulo})
            << quem;
        // The caption says, the other way round, which list it labels.
        for (const auto& [legenda, relacao] : lista->relations(QAccessible::Label))
        {
            // Each caption must point back with exactly one Labelled relation, to this same combo
            // box.
            const auto rotulados = legenda->relations(QAccessible::Labelled);
            ASSERT_EQ(rotulados.size(), 1) << quem;
            EXPECT_EQ(rotulados[0].first, lista) << quem;
            EXPECT_TRUE(rotulados[0].second == QAccessible::Labelled) << quem;
        }
    }

    // The caption follows the language, on screen and as it is heard.
    rotulo->DefinirTexto(QStringLiteral("Language"));
    prefixo->setAccessibleName(QStringLiteral("Network size"));
    EXPECT_EQ(Relacionados(idioma, QAccessible::Label), QStringList{"Language"});
    EXPECT_EQ(Relacionados(prefixo, QAccessible::Label), QStringList{"Network size"});
    // After switching to the second entry, the name becomes "English" on Unix and stays "Language"
    // elsewhere.
    idioma->setCurrentIndex(1);
    EXPECT_EQ(Acessivel(idioma)->text(QAccessible::Name), nomeEsperado(idioma, QStringLiteral("Language")));
}

TEST_F(KitAcessivel, ListaAbrePelaAcaoEMostraAsEntradas)
{
    auto* lista = Novo<QComboBox>(0);
    lista->addItems({QStringLiteral("Do roteador (automático)"), QStringLiteral("Personalizado…")});
    QAccessibleInterface* interface = Acessivel(lista);
    // A combo box that cannot be typed into has a single child: the interface of its popup view.
    ASSERT_EQ(interface->childCount(), 1);
    QAccessibleInterface* entradas = interface->child(0);
    ASSERT_NE(entradas, nullptr);
    EXPECT_EQ(entradas->object(), lista->view());
    EXPECT_EQ(interface->indexOfChild(entradas), 0);
    EXPECT_EQ(entradas->parent(), interface);
    // It is expandable but starts closed.
    EXPECT_TRUE(interface->state().expandable);
    EXPECT_FALSE(interface->state().expanded);

    // showMenuAction opens the popup. The test waits for the view to become visible before reading
    // the state.
    interface->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
    ASSERT_TRUE(QTest::qWaitFor([&] { return lista->view()->isVisible(); }));
    EXPECT_TRUE(interface->state().expanded);
    // pressAction on an open combo box closes it again.
    interface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !lista->view()->isVisible(); }));
    EXPECT_FALSE(interface->state().expanded);

    // A list one types into: its edit is its second child and has the keyboard for it; what
    // is typed is its value.
    lista->setEditable(true);
    lista->setEditText(QStringLiteral("9.9.9.9"));
    // Once it is editable, the line edit appears as a second child at index 1.
    ASSERT_EQ(interface->childCount(), 2);
    EXPECT_EQ(interface->child(1)->object(), lista->lineEdit());
    EXPECT_EQ(interface->indexOfChild(interface->child(1)), 1);
    EXPECT_EQ(interface->focusChild(), interface->child(1));
    EXPECT_EQ(interface->text(QAccessible::Value), "9.9.9.9");
}

} // namespace
