#pragma once

#include <functional>
#include <memory>

#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>

#include "app/uContexto.h"
#include "base/uEstado.h"

class QProxyStyle;

// The tray icon and its menu, and the menu look shared with the main window's menus.

/// Roles of menu items, kept in each action's data.
enum TPapelItemMenu
{
    /// Product name, adapter summary and a state dot; disabled.
    imCabecalho = -100,
    /// A section title; disabled.
    imSecao = -101,
    /// A command with a glyph (the design code point in the action's "glifo" property).
    imComando = -103,
    /// "Automático (DHCP)".
    imAutomatico = -1
    // 0 or more: a saved profile, by its index in the list read when the menu opened.
};

/// @brief A popup menu drawn in the kit's look: header, section titles, commands with a
/// glyph, checked entries with a right-aligned hint ("dica" property), in the palette in
/// force. Where the menu is exported to a tray host over D-Bus, the host draws it from the
/// same actions (texts, checks, enabled states) and this look does not apply.
class TMenuDesenhado : public QMenu
{
    Q_OBJECT

public:
    explicit TMenuDesenhado(QWidget* APai = nullptr);
    ~TMenuDesenhado() override;

    /// The state whose colour the header's dot shows.
    TUIEstado EstadoCabecalho() const { return FEstadoCabecalho; }
    void DefinirEstadoCabecalho(TUIEstado AEstado) { FEstadoCabecalho = AEstado; }

    /// Adds an item of the role APapel (a TPapelItemMenu or a profile's index), enabled
    /// exactly when it has something to do on a click.
    QAction* AdicionarItem(int APapel, const QString& ACaption, const QString& ADica = {},
                           const QString& AGlifo = {}, std::function<void()> AAoClicar = {});

    /// Exported to a tray host over D-Bus, items carry their hint in their text instead,
    /// since the host draws plain items.
    bool Exportado() const { return FExportado; }
    void DefinirExportado(bool AExportado) { FExportado = AExportado; }

protected:
    void initStyleOption(QStyleOptionMenuItem* AOpcao, const QAction* AAcao) const override;

private:
    std::unique_ptr<QProxyStyle> FEstilo;
    TUIEstado FEstadoCabecalho = ueNenhum;
    bool FExportado = false;
};

/// @brief What the tray asks of the main window.
struct TAcoesBandeja
{
    /// Show, restore and raise the main window.
    std::function<void()> MostrarJanela;
    /// Close the main window without the closing question; the program ends.
    std::function<void()> Sair;
    /// The profiles changed (one was marked as used).
    std::function<void()> PerfisAlterados;
};

/// @brief The tray icon: shown while the setting asks for it and a tray exists; its menu,
/// rebuilt on each opening, applies a saved profile or automatic addressing to the selected
/// adapter, checks the connection, brings the window back or quits.
class TBandeja : public QObject
{
    Q_OBJECT

public:
    TBandeja(TContexto& AContexto, TAcoesBandeja AAcoes, const QIcon& AIcone, QObject* APai = nullptr);
    ~TBandeja() override;

    /// Shows or hides the icon after the setting and refreshes its tooltip.
    void Atualizar();
    /// The icon is on screen: the setting is on and the desktop has a tray.
    bool Visivel() const;
    /// The tooltip as it is now.
    QString Dica() const;

    /// Rebuilds the menu from a fresh profile list (also done on each opening).
    void MontarMenu();
    TMenuDesenhado* Menu() const { return FMenu.get(); }
    /// The profile list the open menu's entries refer to.
    const TListaPerfis& Perfis() const { return FPerfis; }

private:
    void AplicarPerfil(int AIndice);
    void Ativado(QSystemTrayIcon::ActivationReason AMotivo);

    TContexto& FContexto;
    TAcoesBandeja FAcoes;
    std::unique_ptr<TMenuDesenhado> FMenu;
    QSystemTrayIcon* FIcone;
    TListaPerfis FPerfis;
};
