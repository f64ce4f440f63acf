#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>
#include <thread>

#include <QApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "dialogs/USenha.h"
#include "kit/uUIKit.h"
#include "uImpressaoQt.h"
#include "uRelogioFalso.h"

// The password prompt the program shows where the desktop runs no authentication agent.

namespace
{

TPedidoSenha Pedido(const QString& AErro = {})
{
    return {QStringLiteral("talvane"), QStringLiteral("Authentication is needed to run `/usr/bin/talvane' as the super user"),
            QStringLiteral("maria"), AErro};
}

QString TextoDe(QWidget* AJanela, const char* ANome)
{
    auto* rotulo = AJanela->findChild<TUIRotulo*>(QLatin1String(ANome));
    return rotulo ? rotulo->Texto() : QStringLiteral("<ausente>");
}

// Runs AAcao on the prompt once the asking thread has it open (waits at most 5 s, in
// steps), lets the prompt close (as long again at most), then waits for the asking
// thread's answer. ADesistencia: the token the asking side may cancel.
std::optional<QString> PerguntarDeOutraThread(const TPedidoSenha& APedido, const std::function<void(TFSenha*)>& AAcao,
                                              const TToken& ADesistencia = NovoCancelamento())
{
    TPedidoSenhaPorDialogo pergunta;
    std::optional<QString> resposta = QStringLiteral("<sem resposta>");
    std::atomic<bool> respondeu{false};
    std::thread thread([&] {
        resposta = pergunta.PedirSenha(APedido, ADesistencia);
        respondeu = true;
    });
    QTimer vigia;
    int passos = 0;
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        auto* janela = qobject_cast<TFSenha*>(QApplication::activeModalWidget());
        if (!janela && ++passos < 500)
            return;
        vigia.stop();
        if (!janela)
        {
            ADD_FAILURE() << "the prompt never opened";
            return;
        }
        QPointer<TFSenha> guarda(janela);
        AAcao(janela);
        if (!QTest::qWaitFor([&] { return !guarda || !guarda->isVisible(); }, 5000))
        {
            ADD_FAILURE() << "the prompt stayed open";
            guarda->reject();
        }
    });
    vigia.start(10);
    // The asking thread blocks until the prompt closes: it is answered once it did.
    while (!respondeu && passos < 500)
        QTest::qWait(10);
    EXPECT_TRUE(QTest::qWaitFor([&] { return respondeu.load(); }, 1000)) << "the asking thread got its answer";
    thread.join();
    return resposta;
}

} // namespace

TEST(Senha, MostraQuemPedeOPorqueEDeQuem)
{
    TFSenha primeira(Pedido());
    primeira.show();
    EXPECT_EQ(primeira.windowTitle(), QStringLiteral("Autenticação"));
    EXPECT_EQ(TextoDe(&primeira, "textoPedido"), QStringLiteral("O programa talvane pede permissão para continuar."));
    EXPECT_EQ(TextoDe(&primeira, "textoMensagem"), Pedido().Mensagem);
    EXPECT_EQ(TextoDe(&primeira, "textoUsuario"), QStringLiteral("Senha de maria"));
    EXPECT_EQ(primeira.findChild<TUIRotulo*>(QStringLiteral("textoErro")), nullptr) << "no error on the first try";
    auto* campo = primeira.findChild<TUIEdit*>(QStringLiteral("editSenha"));
    ASSERT_NE(campo, nullptr);
    EXPECT_EQ(campo->echoMode(), QLineEdit::Password);
    primeira.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&primeira));
    EXPECT_TRUE(campo->hasFocus()) << "the field takes the keys at once";
    // The shield stands beside the first line, as a message box's icon does, not halfway down.
    auto* escudo = primeira.findChild<QWidget*>(QStringLiteral("iconeSenha"));
    auto* pedido = primeira.findChild<TUIRotulo*>(QStringLiteral("textoPedido"));
    ASSERT_TRUE(escudo && pedido);
    EXPECT_EQ(escudo->mapTo(&primeira, QPoint()).y(), pedido->mapTo(&primeira, QPoint()).y());
    EXPECT_LT(escudo->geometry().height(), primeira.height() / 2);

    // Again after a wrong password: the same request, with the error in plain words.
    TFSenha outra(Pedido(QStringLiteral("Senha incorreta. Tente de novo.")));
    EXPECT_EQ(TextoDe(&outra, "textoErro"), QStringLiteral("Senha incorreta. Tente de novo."));
    EXPECT_GT(outra.height(), primeira.height()) << "the error gets room of its own";
}

TEST(Senha, RespondeAQuemPerguntaDeOutraThread)
{
    const QString senha = QStringLiteral("s3nha SeCreta!");
    const struct
    {
        const char* Caso;
        std::function<void(TFSenha*)> Acao;
        std::optional<QString> Esperada;
    } casos[] = {
        {"Autenticar",
         [&](TFSenha* AJanela) {
             QTest::keyClicks(AJanela->findChild<TUIEdit*>(QStringLiteral("editSenha")), senha);
             AJanela->findChild<TUIBotao*>(QStringLiteral("botaoAutenticar"))->Clicar();
         },
         senha},
        {"Enter no campo",
         [&](TFSenha* AJanela) {
             auto* campo = AJanela->findChild<TUIEdit*>(QStringLiteral("editSenha"));
             QTest::keyClicks(campo, senha);
             QTest::keyClick(campo, Qt::Key_Return);
         },
         senha},
        {"Cancelar com a senha digitada",
         [&](TFSenha* AJanela) {
             QTest::keyClicks(AJanela->findChild<TUIEdit*>(QStringLiteral("editSenha")), senha);
             AJanela->findChild<TUIBotao*>(QStringLiteral("botaoCancelar"))->Clicar();
         },
         std::nullopt},
        {"Esc", [](TFSenha* AJanela) { QTest::keyClick(AJanela, Qt::Key_Escape); }, std::nullopt},
        {"Autenticar sem senha",
         [](TFSenha* AJanela) { AJanela->findChild<TUIBotao*>(QStringLiteral("botaoAutenticar"))->Clicar(); },
         QString()},
    };
    for (const auto& caso : casos)
    {
        SCOPED_TRACE(caso.Caso);
        EXPECT_EQ(PerguntarDeOutraThread(Pedido(), caso.Acao), caso.Esperada);
    }
}

// Nobody waits for the answer any more (pkexec ended, polkit cancelled the request): the
// prompt closes by itself as cancelled, even with a password typed.
TEST(Senha, FechaComoCanceladaQuandoOPedidoEhAbandonado)
{
    const TToken desistencia = NovoCancelamento();
    const auto resposta = PerguntarDeOutraThread(
        Pedido(),
        [&](TFSenha* AJanela) {
            QTest::keyClicks(AJanela->findChild<TUIEdit*>(QStringLiteral("editSenha")), QStringLiteral("abc"));
            desistencia->Cancelar();
        },
        desistencia);
    EXPECT_EQ(resposta, std::nullopt);
}

// A prompt left unanswered closes as cancelled once its time is over on the program's clock,
// and not a millisecond before.
TEST(Senha, FechaComoCanceladaDepoisDoPrazo)
{
    const TRelogioInstalado relogio;
    const auto resposta = PerguntarDeOutraThread(Pedido(), [&](TFSenha* AJanela) {
        auto* vigia = AJanela->findChild<QTimer*>(QStringLiteral("vigiaSenha"));
        ASSERT_NE(vigia, nullptr);
        QSignalSpy volta(vigia, &QTimer::timeout);
        relogio.Relogio->Ms += PrazoSenhaMs - 1;
        ASSERT_TRUE(volta.wait(5000));
        EXPECT_TRUE(AJanela->isVisible()) << "still within its time";
        relogio.Relogio->Ms += 1;
    });
    EXPECT_EQ(resposta, std::nullopt);
}

TEST(Senha, ASenhaSaiDoCampoAoSerTirada)
{
    TFSenha janela(Pedido());
    auto* campo = janela.findChild<TUIEdit*>(QStringLiteral("editSenha"));
    ASSERT_NE(campo, nullptr);
    QTest::keyClicks(campo, QStringLiteral("abc123"));
    EXPECT_EQ(janela.TirarSenha(), QStringLiteral("abc123"));
    EXPECT_EQ(campo->text(), QString());
}
