/*
 * Shows a fixed-size password prompt whose height is worked out before layout from the wrapped
 * heights of its texts. A footer holds the buttons, a left column the shield, and a text column
 * the labels and the password field. A timer parented to the dialog polls the caller's
 * cancellation token and a deadline on the program's monotonic clock, and rejects the prompt when
 * either is reached. When shown, the prompt centres itself over the active window or the screen.
 * TPedidoSenhaPorDialogo runs the dialog on the application's thread and hands back the password,
 * which is taken out of the field before the dialog is destroyed.
 */
#include "dialogs/USenha.h"

#include <QApplication>
#include <QScreen>
#include <QThread>
#include <QTimer>

#include "base/uRelogio.h"
#include "base/uTraducao.h"
#include "kit/uUIKit.h"

namespace
{
constexpr int LarguraCliente = 444;
constexpr int LarguraDoTexto = 340;
constexpr int TamanhoIcone = 40;
constexpr int AlturaRodape = 60;
constexpr int AlturaCampo = 32;
// The body's padding (22 + 22), the footer and its line, the title and the gaps.
constexpr int AlturaFixa = 44 + 61 + 26 + 8 + 14 + 22 + 6 + AlturaCampo;
// The shield the kit draws on buttons that need the administrator.
constexpr char16_t GlifoEscudo = 0xEA18;
// How often the prompt looks whether its request still stands.
constexpr int IntervaloVerificacaoMs = 250;

// Makes a top-aligned label that has an object name and only a top margin, so the text column
// stacks its labels with the given gaps.
TUIRotulo* Rotulo(QWidget* APai, const QString& ATexto, int ATamanho, TEstiloFonte AEstilo, const TCor& ACor,
                  const char* ANome, int AMargemTopo)
{
    TUIRotulo* rotulo = NovoRotulo(APai, ATexto, ATamanho, AEstilo, ACor, alTopo);
    rotulo->setObjectName(QLatin1String(ANome));
    DefinirMargens(rotulo, 0, AMargemTopo, 0, 0);
    return rotulo;
}
} // namespace

TFSenha::TFSenha(const TPedidoSenha& APedido, QWidget* ADono, TToken ADesistencia)
    : QDialog(ADono, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , FDesistencia(std::move(ADesistencia))
    , FInicio(Relogio()->Monotonico())
{
    setObjectName(QStringLiteral("fSenha"));
    setWindowTitle(Traduzir(QStringLiteral("Autenticação")));
    setFont(FonteTexto(14));
    AplicarTemaForm(this);
    const QString pedido = Preencher(Traduzir(QStringLiteral("O programa %s pede permissão para continuar.")),
                                     {APedido.Programa});
    const int largura = Escalar(this, LarguraDoTexto);
    // The height is the fixed parts plus the wrapped request and message, each measured at the
    // font size its label uses below and at the same text width as the field.
    int altura = AlturaFixa + AlturaTextoQuebrado(FonteTexto(14), largura, pedido)
                 + AlturaTextoQuebrado(FonteTexto(13), largura, APedido.Mensagem);
    if (!APedido.Erro.isEmpty())
        altura += 6 + AlturaTextoQuebrado(FonteTexto(13), largura, APedido.Erro);

    TUIPainel* rodape = NovoPainel(this, alBase, AlturaRodape, CorFundo);
    DefinirPadding(rodape, 20, 14, 20, 14);
    NovoPainel(this, alBase, 1, CorBorda);
    TUIBotao* autenticar =
        NovoBotao(rodape, Traduzir(QStringLiteral("Autenticar")), ubPrimario, [this] { accept(); }, alDireita);
    autenticar->setObjectName(QStringLiteral("botaoAutenticar"));
    // The shield tells the user that this button acts with administrator rights.
    autenticar->DefinirEscudo(true);
    // Both buttons are at least 96 scaled pixels wide, so short translations do not give tiny
    // buttons.
    autenticar->resize(qMax(autenticar->width(), Escalar(this, 96)), autenticar->height());
    TUIBotao* cancelar =
        NovoBotao(rodape, Traduzir(QStringLiteral("Cancelar")), ubNormal, [this] { reject(); }, alDireita);
    cancelar->setObjectName(QStringLiteral("botaoCancelar"));
    cancelar->resize(qMax(cancelar->width(), Escalar(this, 96)), cancelar->height());
    // Both buttons dock right; the 8-pixel right margin keeps Cancelar apart from Autenticar.
    DefinirMargens(cancelar, 0, 0, 8, 0);

    TUIPainel* corpo = NovoPainel(this, alCliente, 0, CorCartao);
    DefinirPadding(corpo, 24, 22, 24, 22);
    // At the top of its own column, beside the first line, as the message boxes put their icon.
    TUIPainel* colunaIcone = NovoPainel(corpo, alEsquerda, TamanhoIcone);
    TUIGlifo* escudo = NovoGlifo(colunaIcone, QString(QChar(GlifoEscudo)), 24, CorEscudo, alTopo, TamanhoIcone);
    escudo->setObjectName(QStringLiteral("iconeSenha"));
    TUIPainel* coluna = NovoPainel(corpo, alCliente, 0);
    DefinirMargens(coluna, 16, 0, 0, 0);
    Rotulo(coluna, pedido, 14, efNegrito, CorTexto, "textoPedido", 0);
    Rotulo(coluna, APedido.Mensagem, 13, {}, CorTextoSecundario, "textoMensagem", 8);
    const QString deQuem = Preencher(Traduzir(QStringLiteral("Senha de %s")), {APedido.Usuario});
    Rotulo(coluna, deQuem, 13, {}, CorTexto, "textoUsuario", 14);
    FSenha = NovoEdit(coluna, {}, largura, alTopo);
    FSenha->setObjectName(QStringLiteral("editSenha"));
    FSenha->setAccessibleName(deQuem);
    FSenha->setEchoMode(QLineEdit::Password);
    FSenha->resize(FSenha->width(), Escalar(this, AlturaCampo));
    DefinirMargens(FSenha, 0, 6, 0, 0);
    // Enter in the field accepts, just as the Autenticar button does.
    connect(FSenha, &QLineEdit::returnPressed, this, &QDialog::accept);
    if (!APedido.Erro.isEmpty())
        Rotulo(coluna, APedido.Erro, 13, {}, CorEstado(ueFalha), "textoErro", 6);

    // The window is fixed to the computed size, so its labels cannot reflow out of the space
    // measured for them.
    setFixedSize(Escalar(this, LarguraCliente), Escalar(this, altura));
    FSenha->setFocus();

    auto* vigia = new QTimer(this);
    vigia->setObjectName(QStringLiteral("vigiaSenha"));
    connect(vigia, &QTimer::timeout, this, &TFSenha::VerificarDesistencia);
    // Every 250 ms VerificarDesistencia runs; the timer is a child of the dialog and stops when
    // the dialog is destroyed.
    vigia->start(IntervaloVerificacaoMs);
}

void TFSenha::VerificarDesistencia()
{
    // An empty token counts as not given up, so only the deadline can close the prompt.
    const bool desistiu = FDesistencia && FDesistencia->Cancelado();
    // The isVisible check limits the rejection to a prompt that is showing; the deadline is
    // measured from construction, not from when the prompt appeared.
    if (isVisible() && (desistiu || Relogio()->Monotonico() - FInicio >= PrazoSenhaMs))
        reject();
}

QString TFSenha::TirarSenha()
{
    QString senha = FSenha->text();
    // Clearing the field leaves the typed password only in the returned string.
    FSenha->clear();
    return senha;
}

void TFSenha::showEvent(QShowEvent* AEvento)
{
    QDialog::showEvent(AEvento);
    // Over the program's window when one shows, else in the middle of the screen.
    const QWidget* dono = QApplication::activeWindow();
    // Once shown, the active window can be this prompt itself; it is excluded so the prompt is not
    // centred on its own frame.
    QRect area = dono && dono != this && dono->isVisible() ? dono->frameGeometry() : QRect();
    if (area.isEmpty() && screen())
        area = screen()->availableGeometry();
    QRect quadro = frameGeometry();
    // The frame geometry includes the title bar, so the whole window is centred and not just its
    // client area.
    quadro.moveCenter(area.center());
    move(quadro.topLeft());
    FSenha->setFocus();
}

std::optional<QString> TPedidoSenhaPorDialogo::PedirSenha(const TPedidoSenha& APedido, const TToken& ADesistencia)
{
    QCoreApplication* aplicacao = QCoreApplication::instance();
    // Without an application object no dialog can be shown, and the caller gets the same empty
    // answer as a cancel.
    if (!aplicacao)
        return std::nullopt;
    std::optional<QString> senha;
    // The lambda captures by reference, which holds because both branches below return only after
    // it has finished.
    const auto perguntar = [&APedido, &ADesistencia, &senha] {
        TFSenha dialogo(APedido, QApplication::activeWindow(), ADesistencia);
        // A rejection by the user, by the deadline or by the token leaves senha empty.
        if (dialogo.exec() == QDialog::Accepted)
            senha = dialogo.TirarSenha();
    };
    if (QThread::currentThread() == aplicacao->thread())
        perguntar();
    else
        QMetaObject::invokeMethod(aplicacao, perguntar, Qt::BlockingQueuedConnection);
    return senha;
}
