#pragma once

#include <array>
#include <functional>
#include <memory>

#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include "app/uContexto.h"
#include "kit/uUIKitPainel.h"
#include "shell/uInstalacao.h"
#include "shell/uTelas.h"

class QComboBox;
class TBandeja;
class TFormFundo;
class TMenuDesenhado;
class TPagina;
class TUIBotao;
class TUIChip;
class TUINavItem;
class TUIRotulo;

/// What the main window is given instead of the user's own files (tests, screenshots).
struct TOpcoesPrincipal
{
    /// Empty: the user's database (CaminhoDoBanco).
    QString CaminhoBanco;
    /// Empty: the user's settings; otherwise an INI file.
    QString CaminhoConfig;
    /// Folders searched for language files, first match of a name wins. Empty: PastasDeIdiomas
    /// for the program's folder and the system's data folders.
    QStringList PastasIdiomas;
    /// The pages and dialogs to open; required.
    std::shared_ptr<ITelas> Telas;
};

/// The signature of everything the pages show about the adapters of ALista, in list order;
/// it changes whenever any of that changes.
QString AssinaturaDosAdaptadores(const TListaAdaptadores& ALista);

/// @brief The program's main window: the sidebar with the five pages, help and more
/// commands, theme and language; the header with the adapter selector, its state and a
/// refresh button; the page area. It owns the context, keeps the adapters fresh (a
/// 5-second watch that notifies the pages only when something they show changed), the
/// tray icon, and rebuilds the pages when the theme or the language changes. The pages
/// reach its services through the context only.
class TFPrincipal : public TUIPainel, public IJanelaPrincipal
{
    Q_OBJECT

public:
    /// Opens the database first: a database that cannot be opened (damaged, locked,
    /// unreachable) raises an exception whose message names the file and can be shown as it is.
    explicit TFPrincipal(TOpcoesPrincipal AOpcoes = {}, QWidget* APai = nullptr);
    ~TFPrincipal() override;

    TContexto& Contexto() { return *FContexto; }

    /// Shows APagina, hides the others and tells it it is shown.
    void MostrarPagina(TPaginaId APagina);
    TPaginaId PaginaAtiva() const { return FAtiva; }
    /// APagina, built now if it never was shown.
    TPagina* Pagina(TPaginaId APagina);

    /// Reads the adapters again and selects ANome (empty: the one with the internet route).
    void CarregarAdaptadores(const QString& ANome, bool ANotificar);
    void AtualizarBarraContexto();
    /// Tells every page that the saved profiles changed, then refreshes header and tray.
    void PerfisAlterados();
    void AtualizarBandeja();
    /// Shows, restores and raises the window.
    void MostrarJanela();
    /// One round of the adapter watch (its timer calls it every 5 seconds).
    void VigiarAdaptadores();
    /// Opens the apply wizard for the selected adapter (the context's Aplicar), then reads
    /// the adapters again; true when the change was applied.
    bool ExecutarAplicacao(const TConfigIP& ANova, const QString& ANomePerfil, bool AApenasDns);

    /// Applies the theme setting; with AReconstruir the pages are built again when the
    /// look actually changes.
    void AplicarTema(bool AReconstruir);
    /// The desktop switched between light and dark: followed when the setting says so.
    void SistemaMudouTema();
    /// Sets every text of the window in the current language.
    void AtualizarTextos();
    /// The languages the selector offers, Portuguese first.
    const QList<TIdiomaDisponivel>& Idiomas() const { return FIdiomas; }

    TBandeja* Bandeja() const { return FBandeja; }
    TMenuDesenhado* MenuMais() const { return FMenuMais; }
    /// Closes without the question and ends the program (the tray's "Sair").
    void Sair();

signals:
    /// The window was closed for good: the program ends.
    void Encerrada();

protected:
    void closeEvent(QCloseEvent* AEvento) override;
    void changeEvent(QEvent* AEvento) override;
    void showEvent(QShowEvent* AEvento) override;
    bool eventFilter(QObject* AObjeto, QEvent* AEvento) override;

private:
    // What the pages ask through the context.
    void Navegar(TPaginaId APagina) override;
    bool Aplicar(const TConfigIP& ANova, const QString& ANomePerfil, bool AApenasDns) override;
    void Recarregar() override;
    QString SugerirIP() override;
    void Diagnosticar() override;
    void MedirVelocidade() override;
    void PerfisMudaram() override;

    void AbrirBanco(const QString& ACaminho);
    void ConstruirNavegacao();
    void ConstruirPainelTema(QWidget* ASidebar);
    void ConstruirPainelIdioma(QWidget* ASidebar);
    void ConstruirBarraContexto(QWidget* APrincipal);
    void ConstruirMenuMais();
    void ReconstruirPaginas();
    void EscolherPlaca(int AIndice);
    void EscolherTema(int AIndice);
    void EscolherIdioma(int AIndice);
    void ListarIdiomas();
    void CarregarIdiomaGuardado();
    void SelecionarIdiomaAtual();
    void AbrirMenuMais();
    template <typename F>
    void ParaCadaPagina(F AFazer);

    TOpcoesPrincipal FOpcoes;
    std::unique_ptr<TContexto> FContexto;
    std::array<TPagina*, pgDiagnostico + 1> FPaginas{};
    TPaginaId FAtiva = pgInicio;
    std::array<TUINavItem*, pgDiagnostico + 1> FNav{};
    TUINavItem* FNavAjuda = nullptr;
    TUINavItem* FNavSobre = nullptr;
    TUIRotulo* FLblPlaca = nullptr;
    QComboBox* FCbbPlaca = nullptr;
    TUIChip* FChip = nullptr;
    TUIRotulo* FLblInfo = nullptr;
    TUIBotao* FBtnAtualizar = nullptr;
    TFormFundo* FFundo = nullptr;
    /// The close came from the tray's "Sair": no question.
    bool FFechando = false;
    /// The apply wizard is open: the watch waits.
    bool FAplicando = false;
    QString FAssinatura;
    bool FJanelaMostrada = false;
    TUIRotulo* FLblTema = nullptr;
    QComboBox* FCbbTema = nullptr;
    bool FTemaAplicado = false;
    TUIRotulo* FLblIdioma = nullptr;
    QComboBox* FCbbIdioma = nullptr;
    QList<TIdiomaDisponivel> FIdiomas;
    /// The file of the language in force; empty for Portuguese.
    QString FIdiomaAtual;
    TMenuDesenhado* FMenuMais = nullptr;
    TBandeja* FBandeja = nullptr;
    QTimer FVigia;
    /// Modal windows shown over this one, each dimming it until it hides.
    QSet<QWidget*> FModais;
};
