#pragma once

#include <functional>
#include <optional>

#include <QObject>
#include <QString>

#include "base/uFonteTema.h"

class QWinEventNotifier;

/// Where Windows keeps the apps' light or dark preference, under HKEY_CURRENT_USER.
inline constexpr const char* ChaveTemaWindows = "Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

/// @brief The theme source of Windows: the value AppsUseLightTheme (0 asks for dark), followed
/// while the program runs through the registry's change notification.
class TFonteTemaWindows : public QObject, public IFonteTema
{
    Q_OBJECT

public:
    /// APaletaEscura answers while the value is absent; AChave is the key under
    /// HKEY_CURRENT_USER that holds it (the system's own unless a test gives another).
    explicit TFonteTemaWindows(std::function<bool()> APaletaEscura,
                               const QString& AChave = QString::fromLatin1(ChaveTemaWindows));
    ~TFonteTemaWindows() override;

    bool SistemaUsaTemaEscuro() const override;

signals:
    /// The system's preference changed while the program runs.
    void MudouTema();

private:
    /// Asks the registry to signal FEvento at the key's next change.
    void Vigiar();
    void AoMudarChave();
    std::optional<bool> LerEscuro() const;

    std::function<bool()> FPaletaEscura;
    Qt::HANDLE FChave = nullptr;
    Qt::HANDLE FEvento = nullptr;
    QWinEventNotifier* FAviso = nullptr;
    std::optional<bool> FEscuro;
};
