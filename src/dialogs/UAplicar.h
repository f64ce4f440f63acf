#pragma once

#include <optional>
#include <vector>

#include <QDialog>
#include <QStringList>

#include "app/uAplicacao.h"
#include "base/uTarefas.h"
#include "kit/uUIKitAcessivel.h"
#include "kit/uUIKitPaleta.h"
#include "network/uRede.h"

class TContexto;
class TUIAviso;
class TUIBotao;
class TUIListaResultados;
class TUIPainel;
class TUIRotulo;
class TUITabela;

/// @brief The wizard's step indicator: numbered circles with captions joined by lines;
/// done steps carry a check mark. Atual equal to the number of steps means all are done.
class TUIPassos : public QWidget, public TUIItensAcessiveis
{
    Q_OBJECT

public:
    explicit TUIPassos(QWidget* APai = nullptr);

    QStringList Passos() const { return FPassos; }
    void DefinirPassos(const QStringList& APassos);
    int Atual() const { return FAtual; }
    void DefinirAtual(int AAtual);
    bool Problema() const { return FProblema; }
    /// The last step finished with a problem: it is drawn as a warning, not as passed.
    void DefinirProblema(bool AProblema);

    QAccessible::Role PapelConjunto() const override { return QAccessible::List; }
    QAccessible::Role PapelItem() const override { return QAccessible::ListItem; }
    int QuantidadeItens() const override { return static_cast<int>(FPassos.size()); }
    QString NomeItem(int AIndice) const override { return FPassos.value(AIndice); }
    QRect RetanguloItem(int) const override { return rect(); }
    int ItemAtual() const override { return -1; }
    /// The step in progress is the selected one.
    bool ItemMarcado(int AIndice) const override { return AIndice == FAtual; }
    void AcionarItem(int) override {}

protected:
    void paintEvent(QPaintEvent* AEvento) override;

private:
    QStringList FPassos;
    int FAtual = 0;
    bool FProblema = false;
};

/// @brief The one window through which the program changes an adapter: it shows what will
/// change, applies it with administrator rights, waits until the adapter carries the new
/// configuration, checks the connection and offers to undo. Optionally it saves the new
/// configuration as a profile. It cannot be closed while it is working.
class TFAplicar : public QDialog
{
    Q_OBJECT

public:
    /// The wizard for changing AAdaptador to ANova, in the review phase. AAplicar and
    /// AEspera reach the system; tests pass fakes.
    TFAplicar(QWidget* AOwner, TContexto& AContexto, const TAdaptador& AAdaptador, const TConfigIP& ANova,
              const QString& ANomePerfil, bool AApenasDns, TOperacaoAplicar AAplicar = OperacaoAplicarPadrao(),
              TEsperaAdaptador AEspera = {});
    /// Cancels the window's background work: late results are dropped.
    ~TFAplicar() override;

    /// Shows the wizard modally; true when some apply succeeded, even if it was undone.
    /// An empty ANomePerfil saves no profile; AApenasDns changes only the DNS servers.
    static bool Executar(QWidget* AOwner, TContexto& AContexto, const TAdaptador& AAdaptador, const TConfigIP& ANova,
                         const QString& ANomePerfil, bool AApenasDns);

    TFaseAplicar Fase() const { return FFase; }
    bool Aplicou() const { return FAplicou; }

    /// Esc: ignored while working.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* AEvento) override;

private:
    void CriarRodape();
    void CriarCorpo();
    void CriarRevisao(QWidget* ACorpo);
    void CriarProgresso(QWidget* ACorpo);
    TUIPainel* CriarNota(QWidget* APai, char16_t AGlifo, TCorPaleta ACor, const QString& ATexto);

    bool Trabalhando() const;
    void MostrarFase(TFaseAplicar AFase);
    void DefinirTitulos(const QString& ATitulo, const QString& ASubtitulo);
    void MontarRevisao();

    void Aplicar();
    void AoAplicar(const TResultadoAplicar& AResultado);
    void SalvarPerfil();
    void AguardarEVerificar();
    void Verificar();
    void MostrarResultados();
    void MostrarConclusao();
    void MostrarFalha(const TResultadoAplicar& AResultado);
    void MostrarAviso(const TFalhaAplicar& AFalha);
    /// Stops waiting for the elevated copy; what it answers later is dropped.
    void PararDeEsperar();
    void Desfazer();

    void AoClicarPrincipal();
    void AoClicarSecundario();

    TContexto& FContexto;
    QString FNomeAdaptador;
    /// The adapter as it was when the window opened: the review's current values.
    TAdaptador FAdaptadorInicial;
    TConfigIP FAntes;
    TConfigIP FNova;
    bool FApenasDns;
    QString FNomePerfil;
    TOperacaoAplicar FOperacao;
    TEsperaAdaptador FEspera;
    TFaseAplicar FFase = faRevisar;
    bool FAplicou = false;
    bool FDesfazendo = false;
    /// Why the profile could not be saved; empty when it was (or none was asked for).
    QString FErroPerfil;
    bool FPerfilSalvo = false;
    TToken FToken;
    /// The elevated copy keeps the change only once the user has seen its outcome; until
    /// then, losing the window puts the previous configuration back.
    std::shared_ptr<IConfirmacaoPendente> FConfirmacao;
    TResultadosEtapas FResultados;
    TEtapas FEtapas;
    /// What the system shows against what was asked, and whether what was asked will last.
    std::vector<TItemVerificacao> FConferencia;
    /// The DNS servers the adapter used before the change being verified.
    QStringList FDnsAntes;
    /// The configuration the change being verified replaced.
    TConfigIP FAnterior;
    /// How the system manages the adapter, read after the wait; none when it cannot tell.
    std::optional<TSistemaRede> FSistemaRede;

    TUIPassos* FPassos = nullptr;
    TUIRotulo* FLblTitulo = nullptr;
    TUIRotulo* FLblSub = nullptr;
    TUIPainel* FPainelRevisar = nullptr;
    TUITabela* FTabela = nullptr;
    TUIPainel* FPainelProgresso = nullptr;
    QWidget* FIndicador = nullptr;
    TUIRotulo* FLblProgresso = nullptr;
    TUIListaResultados* FLista = nullptr;
    TUIAviso* FAvisoErro = nullptr;
    TUIAviso* FAvisoPerfil = nullptr;
    TUIBotao* FBtnPrincipal = nullptr;
    TUIBotao* FBtnSecundario = nullptr;
    TUIBotao* FBtnTerciario = nullptr;
};
