/*
 * Reports whether apps should use a dark theme by reading AppsUseLightTheme under a key in
 * HKEY_CURRENT_USER, and falls back on the palette function when the key or value cannot be read.
 * The constructor opens the key, caches its current reading and arms a registry change
 * notification that signals an event. QWinEventNotifier turns that event into a call to
 * AoMudarChave on the object's thread. AoMudarChave re-arms the notification and emits MudouTema
 * only when the new reading differs from the cached one.
 */
#include "platform/windows/uTemaWindows.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <QWinEventNotifier>

namespace
{
HKEY Chave(Qt::HANDLE AValor)
{
    return static_cast<HKEY>(AValor);
}
} // namespace

TFonteTemaWindows::TFonteTemaWindows(std::function<bool()> APaletaEscura, const QString& AChave)
    : FPaletaEscura(std::move(APaletaEscura))
{
    HKEY chave = nullptr;
    // Without the key there is nothing to follow: the palette answers.
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, reinterpret_cast<LPCWSTR>(AChave.utf16()), 0, KEY_QUERY_VALUE | KEY_NOTIFY,
                        &chave)
        != ERROR_SUCCESS)
        return;
    FChave = chave;
    FEscuro = LerEscuro();
    // The event is auto-reset and starts unsignalled, so each registry notification activates the
    // notifier once.
    FEvento = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!FEvento)
        return;
    FAviso = new QWinEventNotifier(FEvento, this);
    connect(FAviso, &QWinEventNotifier::activated, this, &TFonteTemaWindows::AoMudarChave);
    Vigiar();
}

TFonteTemaWindows::~TFonteTemaWindows()
{
    // The notifier is deleted before the event handle is closed, so it no longer watches the
    // handle when CloseHandle runs.
    delete FAviso;
    if (FChave)
        ::RegCloseKey(Chave(FChave));
    if (FEvento)
        ::CloseHandle(FEvento);
}

bool TFonteTemaWindows::SistemaUsaTemaEscuro() const
{
    const std::optional<bool> escuro = LerEscuro();
    // The registry is read again on every call; the cached FEscuro is only used to detect changes.
    return escuro ? *escuro : FPaletaEscura && FPaletaEscura();
}

void TFonteTemaWindows::Vigiar()
{
    ::RegNotifyChangeKeyValue(Chave(FChave), FALSE, REG_NOTIFY_CHANGE_LAST_SET, FEvento, TRUE);
}

void TFonteTemaWindows::AoMudarChave()
{
    // One notification per request: the next change needs a new one.
    Vigiar();
    const std::optional<bool> escuro = LerEscuro();
    // The values being compared are optionals, so a readable value that becomes unreadable
    // (nullopt) also counts as a change.
    if (escuro == FEscuro)
        return;
    FEscuro = escuro;
    emit MudouTema();
}

std::optional<bool> TFonteTemaWindows::LerEscuro() const
{
    if (!FChave)
        return std::nullopt;
    DWORD claro = 0;
    DWORD tamanho = sizeof claro;
    if (::RegGetValueW(Chave(FChave), nullptr, L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &claro, &tamanho)
        != ERROR_SUCCESS)
        return std::nullopt;
    return claro == 0;
}
