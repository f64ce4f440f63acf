/*
 * Tests the profile editor dialog TFPerfilEditor against a context whose profile store lives in a
 * temporary database. The fixture opens an editor on screen, optionally loaded with a profile,
 * then drives its child widgets by object name through Achar, Digitar, Marcar and the DNS combo.
 * Salvar clicks the save button and reports either success or the visible error line. A
 * parameterized suite checks that validation stops at the first failing rule in a fixed order.
 * Other tests cover rename, duplicate, cancel, loading of masks, DNS providers and icons, the
 * new-profile defaults and the icon selector's keyboard and mouse handling.
 */
#include <memory>

#include <gtest/gtest.h>

#include <QComboBox>
#include <QTemporaryDir>
#include <QTest>

#include "kit/uUIKit.h"
#include "pages/UPerfilEditor.h"
#include "uAdaptadoresFalsos.h"
#include "uImpressaoQt.h"
#include "uJanelaModal.h"

// The profile editor over a profile store in a temporary database.

namespace
{

TConfigIP Fixa(const QString& AIP, const QString& AMascara = QStringLiteral("255.255.255.0"),
               const QString& AGateway = QStringLiteral("192.168.0.1"))
{
    TConfigIP config;
    config.Modo = miManual;
    config.IP = AIP;
    config.Mascara = AMascara;
    config.Gateway = AGateway;
    return config;
}

TPerfil Perfil(const QString& ANome, const TConfigIP& AConfig, const QString& AIcone = {})
{
    TPerfil perfil;
    perfil.Nome = ANome;
    perfil.Config = AConfig;
    perfil.Icone = AIcone;
    return perfil;
}

class PerfilEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FPasta.isValid());
        FContexto = std::make_unique<TContexto>(FPasta.filePath(QStringLiteral("talvane.ini")));
        FContexto->Perfis = std::make_unique<TRepositorioPerfis>(FPasta.filePath(QStringLiteral("db.sdb")));
    }

    /// An editor for APerfil (edited under its own name unless ACopia), on screen.
    TFPerfilEditor& Editor(const TPerfil* APerfil = nullptr, bool ACopia = false)
    {
        // Assigning a new editor destroys any one made earlier, so a test may call Editor
        // repeatedly, as PrefixoDaMascaraGuardada does in its loop.
        FEditor = std::make_unique<TFPerfilEditor>(*FContexto);
        if (APerfil)
        {
            FEditor->Carregar(*APerfil);
            // Setting the original name lets the profile keep its own name, in any case, without
            // tripping the duplicate-name rule; a copy gets no original name, so every stored name
            // counts as taken.
            if (!ACopia)
                FEditor->DefinirNomeOriginal(APerfil->Nome);
        }
        FEditor->show();
        // Waits until the window is actually exposed so the clicks and key presses that follow
        // reach real widgets.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(FEditor.get()));
        return *FEditor;
    }

    template <typename T>
    T* Achar(const char* ANome) const
    {
        // Looks a widget up by object name among all descendants; a missing name is recorded as a
        // test failure naming it.
        T* controle = FEditor->findChild<T*>(QLatin1String(ANome));
        EXPECT_NE(controle, nullptr) << ANome;
        return controle;
    }
    void Digitar(const char* ACampo, const QString& ATexto) { Achar<TUIEdit>(ACampo)->setText(ATexto); }
    void Marcar(const char* AOpcao) { Achar<TUIOpcao>(AOpcao)->DefinirMarcado(true); }
    QComboBox* Dns() const { return Achar<QComboBox>("cbbDns"); }
    // The last combo item is the custom choice ("Personalizado…"), which shows the panel for typed
    // DNS addresses.
    void DnsPersonalizado() const { Dns()->setCurrentIndex(Dns()->count() - 1); }
    /// Clicks "Salvar"; the error line's text, empty when the dialog closed with success.
    QString Salvar()
    {
        QTest::mouseClick(Achar<TUIBotao>("botaoSalvar"), Qt::LeftButton);
        // Success means the dialog was accepted and closed; otherwise the error line must be
        // visible, and its text is returned.
        if (FEditor->result() == QDialog::Accepted && !FEditor->isVisible())
            return {};
        auto* erro = Achar<TUIRotulo>("lblErro");
        EXPECT_FALSE(erro->isHidden());
        return erro->Texto();
    }
    bool Visivel(const char* APainel) const { return !Achar<QWidget>(APainel)->isHidden(); }

    QTemporaryDir FPasta;
    std::unique_ptr<TContexto> FContexto;
    std::unique_ptr<TFPerfilEditor> FEditor;
};

/// @brief One case of the rules: what is typed and the message, empty when it saves.
struct TCasoRegra
{
    const char* Descricao;
    QString Nome;
    bool Manual;
    QString IP;
    int Prefixo;
    QString Gateway;
    bool Personalizado;
    QString Dns1;
    QString Dns2;
    QString Mensagem;
};

class RegrasEditor : public PerfilEditor, public ::testing::WithParamInterface<TCasoRegra>
{
};

} // namespace

// Stores "Loja" and "Casa" and edits "Casa", filling every field. The combo's first item is /8, so
// a prefix maps to index prefix - 8, and /24 is index 16. The store must still hold exactly two
// profiles, whether the save failed or renamed "Casa" in place.
TEST_P(RegrasEditor, PrimeiraRegraQueFalha)
{
    const TCasoRegra caso = GetParam();
    FContexto->Perfis->Salvar(Perfil(QStringLiteral("Loja"), TConfigIP::Automatica()));
    const TPerfil casa = Perfil(QStringLiteral("Casa"), TConfigIP::Automatica());
    FContexto->Perfis->Salvar(casa);
    Editor(&casa);
    Digitar("edtNome", caso.Nome);
    Marcar(caso.Manual ? "opcManual" : "opcAuto");
    Digitar("edtIP", caso.IP);
    Achar<QComboBox>("cbbPrefixo")->setCurrentIndex(caso.Prefixo - 8);
    Digitar("edtGateway", caso.Gateway);
    if (caso.Personalizado)
        DnsPersonalizado();
    Digitar("edtDns1", caso.Dns1);
    Digitar("edtDns2", caso.Dns2);
    EXPECT_EQ(Salvar(), caso.Mensagem) << caso.Descricao;
    EXPECT_EQ(FContexto->Perfis->Listar().size(), 2u) << "an edit or a failure never adds a profile";
}

INSTANTIATE_TEST_SUITE_P(
    Casos, RegrasEditor,
    ::testing::Values(
        TCasoRegra{"1 empty name", QStringLiteral("  "), true, QStringLiteral("x"), 24, {}, true, {}, {},
                   QStringLiteral("Dê um nome ao perfil.")},
        TCasoRegra{"2 another's name in other case", QStringLiteral("LOJA"), true, QStringLiteral("x"), 24, {}, false,
                   {}, {}, QStringLiteral("Já existe um perfil chamado \"LOJA\".")},
        TCasoRegra{"2 own name in other case", QStringLiteral("CASA"), false, {}, 24, {}, false, {}, {}, {}},
        TCasoRegra{"3 bad address", QStringLiteral("Casa"), true, QStringLiteral("192.168.0"), 24,
                   QStringLiteral("x"), false, {}, {},
                   QStringLiteral("Endereço IP inválido. Use o formato 192.168.0.10.")},
        TCasoRegra{"4 bad router", QStringLiteral("Casa"), true, QStringLiteral("192.168.0.10"), 24,
                   QStringLiteral("192.168.0.300"), true, {}, {}, QStringLiteral("O roteador (gateway) é inválido.")},
        TCasoRegra{"5 router out of the network", QStringLiteral("Casa"), true, QStringLiteral("192.168.0.10"), 24,
                   QStringLiteral("192.168.1.1"), true, {}, {},
                   QStringLiteral("O roteador está fora da rede do IP. Confira o IP ou a máscara.")},
        TCasoRegra{"5 same router under /16", QStringLiteral("Casa"), true, QStringLiteral("192.168.0.10"), 16,
                   QStringLiteral("192.168.1.1"), false, {}, {}, {}},
        TCasoRegra{"empty router is allowed", QStringLiteral("Casa"), true, QStringLiteral(" 192.168.0.10 "), 24, {},
                   false, {}, {}, {}},
        TCasoRegra{"6 bad primary DNS", QStringLiteral("Casa"), false, {}, 24, {}, true, QStringLiteral("1.1.1"),
                   QStringLiteral("x"), QStringLiteral("Informe um DNS primário válido.")},
        TCasoRegra{"7 bad secondary DNS", QStringLiteral("Casa"), false, {}, 24, {}, true, QStringLiteral("1.1.1.1"),
                   QStringLiteral("1.0.0"), QStringLiteral("O DNS secundário é inválido.")},
        TCasoRegra{"fixed fields ignored when automatic", QStringLiteral("Casa"), false, QStringLiteral("x"), 24,
                   QStringLiteral("y"), false, QStringLiteral("z"), {}, {}}));

// Renaming to the same name in another case updates the one stored profile and keeps its
// configuration and icon.
TEST_F(PerfilEditor, RenomearParaOutraCaixaDeixaUmPerfil)
{
    const TPerfil casa = Perfil(QStringLiteral("Casa"), Fixa(QStringLiteral("192.168.0.10")), QStringLiteral("casa"));
    FContexto->Perfis->Salvar(casa);
    Editor(&casa);
    Digitar("edtNome", QStringLiteral("CASA"));
    ASSERT_EQ(Salvar(), QString());
    const TListaPerfis perfis = FContexto->Perfis->Listar();
    ASSERT_EQ(perfis.size(), 1u);
    EXPECT_EQ(perfis.front().Nome, QStringLiteral("CASA"));
    EXPECT_TRUE(perfis.front().Config.Igual(casa.Config));
    EXPECT_EQ(perfis.front().Icone, QStringLiteral("casa"));
}

// With the copy flag, Editar opens a dialog titled "Duplicar perfil" and proposes the name plus "
// (cópia)". The lambda drives that dialog: "casa" clashes with "Casa" regardless of case, and the
// proposed name then saves. Editar returns true on save and false on cancel, and a cancel adds
// nothing.
TEST_F(PerfilEditor, DuplicarPropoeACopiaECriaOutroPerfil)
{
    const TPerfil casa = Perfil(QStringLiteral("Casa"), Fixa(QStringLiteral("192.168.0.10")));
    FContexto->Perfis->Salvar(casa);
    AoAbrirModal<TFPerfilEditor>([this](TFPerfilEditor* AEditor) {
        EXPECT_EQ(AEditor->windowTitle(), QStringLiteral("Duplicar perfil"));
        auto* nome = AEditor->findChild<TUIEdit*>(QStringLiteral("edtNome"));
        EXPECT_EQ(nome->text(), QStringLiteral("Casa (cópia)"));
        nome->setText(QStringLiteral("casa"));
        auto* salvar = AEditor->findChild<TUIBotao*>(QStringLiteral("botaoSalvar"));
        QTest::mouseClick(salvar, Qt::LeftButton);
        EXPECT_EQ(AEditor->findChild<TUIRotulo*>(QStringLiteral("lblErro"))->Texto(),
                  QStringLiteral("Já existe um perfil chamado \"casa\"."));
        nome->setText(QStringLiteral("Casa (cópia)"));
        QTest::mouseClick(salvar, Qt::LeftButton);
    });
    EXPECT_TRUE(TFPerfilEditor::Editar(nullptr, *FContexto, &casa, true));
    const TListaPerfis perfis = FContexto->Perfis->Listar();
    ASSERT_EQ(perfis.size(), 2u);
    EXPECT_TRUE(perfis[1].Config.Igual(casa.Config));

    AoAbrirModal<TFPerfilEditor>([](TFPerfilEditor* AEditor) {
        QTest::mouseClick(AEditor->findChild<TUIBotao*>(QStringLiteral("botaoCancelar")), Qt::LeftButton);
    });
    EXPECT_FALSE(TFPerfilEditor::Editar(nullptr, *FContexto, &casa, true));
    EXPECT_EQ(FContexto->Perfis->Listar().size(), 2u);
}

TEST_F(PerfilEditor, PrefixoDaMascaraGuardada)
{
    const struct
    {
        QString Mascara;
        QString Item;
    } casos[] = {{QStringLiteral("255.0.0.0"), QStringLiteral("/8")},
                 {QStringLiteral("255.255.255.252"), QStringLiteral("/30")},
                 {QStringLiteral("255.255.255.254"), QStringLiteral("/24")},
                 {QStringLiteral("255.0.255.0"), QStringLiteral("/24")},
                 {QString(), QStringLiteral("/24")}};
    for (const auto& caso : casos)
    {
        const TPerfil perfil = Perfil(QStringLiteral("P"), Fixa(QStringLiteral("10.0.0.2"), caso.Mascara));
        Editor(&perfil);
        EXPECT_EQ(Achar<QComboBox>("cbbPrefixo")->currentText(), caso.Item) << caso.Mascara.toStdString();
        EXPECT_TRUE(Visivel("painelManual"));
    }
}

// A primary DNS that matches a known provider selects that provider and hides the custom panel.
// Saving then writes both of the provider's addresses. An automatic profile with no icon gets
// "wifi".
TEST_F(PerfilEditor, EnderecoDeUmProvedorCarregaOProvedor)
{
    TConfigIP config = TConfigIP::Automatica();
    config.DnsAutomatico = false;
    config.Dns1 = QStringLiteral("1.1.1.1");
    const TPerfil perfil = Perfil(QStringLiteral("Rápido"), config);
    FContexto->Perfis->Salvar(perfil);
    Editor(&perfil);
    EXPECT_EQ(Dns()->currentText(), QStringLiteral("CloudFlare (1.1.1.1)"));
    EXPECT_FALSE(Visivel("painelDnsCustom"));
    EXPECT_FALSE(Visivel("painelManual"));
    ASSERT_EQ(Salvar(), QString());
    const TPerfil salvo = FContexto->Perfis->Listar().front();
    EXPECT_EQ(salvo.Config.Dns1, QStringLiteral("1.1.1.1"));
    EXPECT_EQ(salvo.Config.Dns2, QStringLiteral("1.0.0.1")) << "the provider's two addresses";
    EXPECT_EQ(salvo.Icone, QStringLiteral("wifi")) << "an automatic profile without a known icon";
}

// An unknown DNS address selects the custom item with the typed address shown. An unknown icon on
// a manual profile falls back to "cabo". Toggling the combo and the mode options hides and shows
// the matching panels. Saving keeps the empty secondary DNS and the /24 mask.
TEST_F(PerfilEditor, PersonalizadoSemSecundarioEVisibilidade)
{
    TConfigIP config = Fixa(QStringLiteral("192.168.0.10"));
    config.DnsAutomatico = false;
    config.Dns1 = QStringLiteral("192.0.2.53");
    const TPerfil perfil = Perfil(QStringLiteral("Lab"), config, QStringLiteral("desconhecido"));
    FContexto->Perfis->Salvar(perfil);
    Editor(&perfil);
    EXPECT_EQ(Dns()->currentText(), QStringLiteral("Personalizado…"));
    EXPECT_TRUE(Visivel("painelDnsCustom"));
    EXPECT_EQ(Achar<TUIEdit>("edtDns1")->text(), QStringLiteral("192.0.2.53"));
    EXPECT_EQ(Achar<TUISeletorIcone>("seletorIcone")->Indice(), IndiceIcone(QStringLiteral("cabo")));
    Dns()->setCurrentIndex(0);
    EXPECT_FALSE(Visivel("painelDnsCustom"));
    DnsPersonalizado();
    Marcar("opcAuto");
    EXPECT_FALSE(Visivel("painelManual"));
    Marcar("opcManual");
    EXPECT_TRUE(Visivel("painelManual"));
    ASSERT_EQ(Salvar(), QString());
    const TPerfil salvo = FContexto->Perfis->Listar().front();
    EXPECT_FALSE(salvo.Config.DnsAutomatico);
    EXPECT_EQ(salvo.Config.Dns2, QString());
    EXPECT_EQ(salvo.Config.Mascara, QStringLiteral("255.255.255.0"));
}

// A new editor with no adapter checks neither mode option and shows no panel or error. It saves as
// automatic with the first icon, "trabalho".
TEST_F(PerfilEditor, NovoSemPlacaNaoCarregaNada)
{
    Editor();
    EXPECT_FALSE(Achar<TUIOpcao>("opcAuto")->Marcado());
    EXPECT_FALSE(Achar<TUIOpcao>("opcManual")->Marcado());
    EXPECT_FALSE(Visivel("painelManual"));
    EXPECT_FALSE(Visivel("painelDnsCustom"));
    EXPECT_FALSE(Visivel("lblErro"));
    EXPECT_EQ(Achar<TUISeletorIcone>("seletorIcone")->Indice(), 0);
    EXPECT_EQ(Dns()->currentIndex(), 0);
    Digitar("edtNome", QStringLiteral("Novo"));
    ASSERT_EQ(Salvar(), QString());
    const TPerfil salvo = FContexto->Perfis->Listar().front();
    EXPECT_EQ(salvo.Config.Modo, miAutomatico) << "neither option counts as automatic";
    EXPECT_EQ(salvo.Icone, QStringLiteral("trabalho"));
}

// A new profile with an adapter present is prefilled from it: manual mode, its IP and gateway, and
// the Wi-Fi icon for a Wi-Fi adapter, with the name left empty. Rejecting the dialog makes Editar
// return false.
TEST_F(PerfilEditor, NovoComPlacaCarregaAConfiguracaoDela)
{
    TAdaptador placa = AdaptadorFalso(QStringLiteral("Wi-Fi"), 3, QStringLiteral("10.0.0.20"), true, false);
    placa.Tipo = TipoWiFi;
    FContexto->DefinirAdaptadores({placa}, {});
    AoAbrirModal<TFPerfilEditor>([](TFPerfilEditor* AEditor) {
        EXPECT_EQ(AEditor->windowTitle(), QStringLiteral("Novo perfil"));
        const TFormPerfil form = AEditor->Form();
        EXPECT_TRUE(form.Manual);
        EXPECT_EQ(form.IP, QStringLiteral("10.0.0.20"));
        EXPECT_EQ(form.Gateway, QStringLiteral("10.0.0.1"));
        EXPECT_EQ(form.Icone, QStringLiteral("wifi"));
        EXPECT_TRUE(form.Nome.isEmpty());
        AEditor->reject();
    });
    EXPECT_FALSE(TFPerfilEditor::Editar(nullptr, *FContexto, nullptr, false));
}

TEST_F(PerfilEditor, SeletorDeIconeComTecladoEMouse)
{
    Editor();
    auto* seletor = Achar<TUISeletorIcone>("seletorIcone");
    seletor->setFocus();
    // Left at 0 and Right at the end do not wrap, End jumps to 9 and Home jumps to 0, so indices
    // stay within 0..9.
    const struct
    {
        Qt::Key Tecla;
        int Indice;
    } passos[] = {{Qt::Key_Left, 0}, {Qt::Key_Right, 1}, {Qt::Key_End, 9},
                  {Qt::Key_Right, 9}, {Qt::Key_Home, 0}, {Qt::Key_Left, 0}};
    for (const auto& passo : passos)
    {
        QTest::keyClick(seletor, passo.Tecla);
        EXPECT_EQ(seletor->Indice(), passo.Indice) << passo.Tecla;
    }
    EXPECT_EQ(QLatin1String(IconesPerfil()[0].Nome), QStringLiteral("trabalho"));

    // Clicking a square's centre selects it; a click two pixels left of square 5 lands in the gap
    // and keeps index 4.
    QTest::mouseClick(seletor, Qt::LeftButton, {}, seletor->RetanguloIcone(4).center());
    EXPECT_EQ(seletor->Indice(), 4);
    // Between two squares nothing changes.
    QTest::mouseClick(seletor, Qt::LeftButton, {}, QPoint(seletor->RetanguloIcone(5).left() - 2, 20));
    EXPECT_EQ(seletor->Indice(), 4);
    QTest::mouseMove(seletor, seletor->RetanguloIcone(7).center());
    EXPECT_EQ(seletor->IndiceHover(), 7);
    // An out-of-range index is clamped, so 42 becomes the last index, 9.
    seletor->DefinirIndice(42);
    EXPECT_EQ(seletor->Indice(), 9);
}
