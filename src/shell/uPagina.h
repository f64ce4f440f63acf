#pragma once

#include <QString>

#include "app/uContexto.h"
#include "base/uTarefas.h"
#include "kit/uUIKitPainel.h"

class QScrollArea;
class TUIRotulo;

/// @brief Base of the main window's five pages: a panel filling the page area that works
/// against the context only, owns a cancellation token for its background work (cancelled
/// when the page goes away, so late results are dropped), builds its controls once when
/// mounted and hears three notifications. A page keeps nothing it cannot rebuild from the
/// context, the stores and the settings: the main window throws pages away on every theme
/// or language change.
class TPagina : public TUIPainel
{
    Q_OBJECT

public:
    explicit TPagina(TContexto& AContexto, QWidget* APai = nullptr);
    ~TPagina() override;

    /// Docks the page in AParent, filling it, and builds its controls (once).
    void Montar(QWidget* AParent);

    /// The page has just become visible (also right after the pages were rebuilt).
    virtual void AoMostrar() {}
    /// The adapters were read again, or another adapter was chosen: re-read Atual().
    virtual void AoMudarAdaptador() {}
    /// The saved profiles changed.
    virtual void AoMudarPerfis() {}
    /// Another screen asked for a connection test; only the page that runs it answers.
    virtual void AoPedirDiagnostico() {}
    /// Another screen asked for a speed test; only the page that runs it answers.
    virtual void AoPedirVelocidade() {}

    const TToken& Token() const { return FToken; }

protected:
    virtual void Construir() = 0;

    TContexto& Contexto() const { return FContexto; }

    /// A scroll area filling AParent with a content panel inside (top-aligned, height of its
    /// content, CorFundo, padding 24/16/24/16); returns the panel for the page's content.
    TUIPainel* CriarConteudo(QWidget* AParent);
    /// The page's scroll area filling AParent (NovaRolagem), in AParent's colour.
    QScrollArea* CriarRolagem(QWidget* AParent);
    /// The page header at the top of AParent: title, description (may be empty) and an area
    /// on the right for the page's action buttons. The header grows when the description
    /// needs more lines than fit.
    TUIPainel* CriarCabecalho(QWidget* AParent, const QString& ATitulo, const QString& ADescricao);
    /// Asks for a name (under ATitulo) and saves what the selected adapter has now as a
    /// profile, asking before replacing one of the same name. Returns the name saved, empty
    /// when nothing was.
    QString SalvarAtualComoPerfil(const QString& ATitulo);
    /// A section title at the top of AParent.
    TUIRotulo* CriarTituloSecao(QWidget* AParent, const QString& ATexto);

    TUIPainel* Cabecalho() const { return FCabecalho; }
    TUIRotulo* RotuloTitulo() const { return FLblTitulo; }
    TUIRotulo* RotuloDescricao() const { return FLblDescricao; }
    TUIPainel* AreaDireita() const { return FAreaDireita; }

    bool eventFilter(QObject* AObjeto, QEvent* AEvento) override;

private:
    void AjustarCabecalho();

    TContexto& FContexto;
    TToken FToken;
    bool FConstruida = false;
    TUIPainel* FCabecalho = nullptr;
    TUIRotulo* FLblTitulo = nullptr;
    TUIRotulo* FLblDescricao = nullptr;
    TUIPainel* FAreaDireita = nullptr;
};
