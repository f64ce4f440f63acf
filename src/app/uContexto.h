#pragma once

#include <functional>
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

using TAplicarFunc = std::function<bool(const TConfigIP& ANova, const QString& ANomePerfil, bool AApenasDns)>;

/// @brief What every page works against: the adapters and the selected one, the stores, the
/// settings and the main window's services as callbacks, so pages never see the main window.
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

    std::function<void(TPaginaId)> OnNavegar;
    TAplicarFunc OnAplicar;
    std::function<void()> OnRecarregar;
    std::function<QString()> OnSugerirIP;
    std::function<void()> OnDiagnosticar;
    std::function<void()> OnMedirVelocidade;
    std::function<void()> OnPerfisMudaram;

    /// Replaces the adapter list as a whole, then selects ASelecionado.
    void DefinirAdaptadores(TListaAdaptadores ALista, const QString& ASelecionado);
    /// The adapter named ANome in any letter case, else the first one, else none.
    void Selecionar(const QString& ANome);

    void Navegar(TPaginaId APagina) const;
    /// Opens the apply wizard; false when no one handles it. An empty ANomePerfil saves no profile.
    bool Aplicar(const TConfigIP& ANova, const QString& ANomePerfil, bool AApenasDns) const;
    void Recarregar() const;
    void PerfisMudaram() const;

    QString NomeDoServidorDns(const QString& AIp) const;
    QString NomeDoDns(const TConfigIP& AConfig) const;
    static QString DescreverModo(const TConfigIP& AConfig);
    /// The first profile of APerfis equal to the selected adapter's configuration; nullptr when none.
    const TPerfil* PerfilEmUso(const TListaPerfis& APerfis) const;

private:
    TListaAdaptadores FAdaptadores;
    const TAdaptador* FAtual = nullptr;
};
