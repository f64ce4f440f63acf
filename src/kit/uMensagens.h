#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <QWidget>

class TUIBotao;

// The program's message boxes: a round icon, a wrapped text and one or two buttons, in the
// kit's look. Every confirmation, warning, error and success message goes through them.

/// Kind of message: chooses the round icon and its colours.
enum class TMsgTipo
{
    Informacao,
    Alerta,
    Erro,
    Escolha
};

/// A button a message box can show.
enum TMsgBotoes
{
    mbSim,
    mbNao,
    mbOk
};

/// How a message box closed. mrCancel is the title bar's close button.
enum TMsgResultado
{
    mrCancel = QDialog::Rejected,
    mrOk = QDialog::Accepted,
    mrYes,
    mrNo
};

/// @brief The round icon of a message box: a filled circle in the kind's state colours
/// with its glyph centred on it.
class TUIIconeMensagem : public QWidget
{
    Q_OBJECT

public:
    explicit TUIIconeMensagem(QWidget* APai = nullptr);

    TMsgTipo Tipo() const { return FTipo; }
    void DefinirTipo(TMsgTipo ATipo);

protected:
    void paintEvent(QPaintEvent* AEvento) override;

private:
    TMsgTipo FTipo = TMsgTipo::Informacao;
};

/// @brief A modal message box. The static functions build one, show it over the active
/// window (or the screen's centre when there is none visible) and free it.
/// Enter presses the primary button unless a button has the focus; Esc gives the
/// cancelling result ("Não" when shown, else "OK").
class TViewMensagens : public QDialog
{
    Q_OBJECT

public:
    /// A box ready to show; callers normally use the static functions. An empty ABotoes,
    /// or one without a known button, shows "OK".
    TViewMensagens(const QString& ATitulo, const QString& ATexto, TMsgTipo ATipo, const QList<TMsgBotoes>& ABotoes,
                   QWidget* ADono = nullptr);

    /// Shows the box modally; true when it closed with "OK" or "Sim".
    static bool Mensagem(const QString& ATitulo, const QString& ATexto, TMsgTipo ATipo,
                         const QList<TMsgBotoes>& ABotoes);
    /// A question with "Sim" and "Não"; true for "Sim".
    static bool Pergunta(const QString& ATexto);
    static void Aviso(const QString& ATexto);
    static void Erro(const QString& ATexto);
    static void Sucesso(const QString& ATexto);

    /// The button Enter presses; null when none.
    TUIBotao* Principal() const { return FPrincipal; }

protected:
    void keyPressEvent(QKeyEvent* AEvento) override;
    void showEvent(QShowEvent* AEvento) override;

private:
    void CriarRodape(const QList<TMsgBotoes>& ABotoes);
    void CriarCorpo(const QString& ATexto, TMsgTipo ATipo);
    TUIBotao* CriarBotao(QWidget* ARodape, const QString& ACaption, const char* ANome, TMsgResultado AResultado,
                         bool APrimario, bool AEspacoADireita);
    void Centralizar();

    TUIBotao* FPrincipal = nullptr;
    TMsgResultado FCancelar = mrOk;
    QWidget* FDono = nullptr;
};
