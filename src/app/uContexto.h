#pragma once

#include <memory>
#include <optional>

#include <QString>

#include "network/uRede.h"
#include "storage/uConfiguracoes.h"
#include "storage/uDnsList.h"
#include "storage/uPerfis.h"
#include "storage/uVelocidades.h"

enum TPaginaId
{
    pgInicio,
    pgConfigIP,
    pgPerfis,
    pgDns,
    pgDiagnostico
};

/// @brief What the main window does for the pages, dialogs and tray, which reach it only
/// through the context.
class IJanelaPrincipal
{
public:
    virtual ~IJanelaPrincipal() = default;

    /// Shows APagina.
    virtual void Navegar(TPaginaId APagina) = 0;
    /// Opens the apply wizard for the selected adapter; true when the change was applied.
    /// An empty ANomePerfil saves no profile.
    virtual bool Aplicar(const TConfigIP& ANova, const QString& ANomePerfil, bool AApenasDns) = 0;
    /// Reads the adapters again, keeping the selected one.
    virtual void Recarregar() = 0;
    /// Lets the user pick a free address on the selected adapter's network; empty when none was picked.
    virtual QString SugerirIP() = 0;
    /// Shows what is wrong with the connection.
    virtual void Diagnosticar() = 0;
    /// Measures the connection's speed.
    virtual void MedirVelocidade() = 0;
    /// The saved profiles changed: everything that shows them reads them again.
    virtual void PerfisMudaram() = 0;
};

/// @brief What every page works against: the adapters and the selected one, the stores, the
/// settings and the main window's services, so pages never see the main window.
/// Used on the user-interface thread only.
class TContexto
{
public:
    TContexto();
    /// Keeps the settings in the INI file at ACaminhoIni (tests).
    explicit TContexto(const QString& ACaminhoIni);
    ~TContexto();
    TContexto(const TContexto&) = delete;
    TContexto& operator=(const TContexto&) = delete;

    const TListaAdaptadores& Adaptadores() const { return FAdaptadores; }
    /// The selected adapter; nullptr when there is none. Invalid after the next DefinirAdaptadores.
    const TAdaptador* Atual() const { return FAtual; }

    std::unique_ptr<TRepositorioPerfis> Perfis;
    std::unique_ptr<TRepositorioVelocidades> Velocidades;
    const TDnsList ListaDns;
    TConfiguracoes Config;

    /// Replaces the adapter list as a whole, then selects ASelecionado.
    void DefinirAdaptadores(TListaAdaptadores ALista, const QString& ASelecionado);
    /// The adapter named ANome in any letter case, else the first one, else none.
    void Selecionar(const QString& ANome);

    /// The window that serves the calls below, set once by the main window itself; it must
    /// outlive every call.
    void DefinirJanela(IJanelaPrincipal& AJanela) { FJanela = &AJanela; }
    /// Whether a window serves the calls below. Without one (a page or the tray on its own)
    /// they do nothing, so nothing that needs them is offered.
    bool TemJanela() const { return FJanela != nullptr; }

    // The main window's services (IJanelaPrincipal); without a window Aplicar returns false
    // and SugerirIP an empty text.
    void Navegar(TPaginaId APagina) const;
    bool Aplicar(const TConfigIP& ANova, const QString& ANomePerfil, bool AApenasDns) const;
    void Recarregar() const;
    QString SugerirIP() const;
    void Diagnosticar() const;
    void MedirVelocidade() const;
    void PerfisMudaram() const;

    /// Applies APerfil's configuration through the wizard; after a successful apply marks the
    /// profile as used and tells everything that shows profiles. A store error arrives as
    /// an exception, after the change was applied.
    bool AplicarPerfil(const TPerfil& APerfil) const;

    QString NomeDoServidorDns(const QString& AIp) const;
    QString NomeDoDns(const TConfigIP& AConfig) const;
    static QString DescreverModo(const TConfigIP& AConfig);
    /// The first profile of APerfis equal to the selected adapter's configuration; nullptr when none.
    const TPerfil* PerfilEmUso(const TListaPerfis& APerfis) const;

private:
    TListaAdaptadores FAdaptadores;
    const TAdaptador* FAtual = nullptr;
    IJanelaPrincipal* FJanela = nullptr;
};
