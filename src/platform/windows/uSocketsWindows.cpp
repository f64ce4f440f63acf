/*
 * Keeps Winsock started for the life of the process and turns IPv4 and IPv6 socket addresses into
 * numeric text.
 */
#include "platform/windows/uSocketsWindows.h"

namespace
{
constexpr int TamanhoTextoEndereco = 64;

/// @brief Winsock kept started while the process lives.
class TWinsock
{
public:
    TWinsock() { FIniciado = ::WSAStartup(MAKEWORD(2, 2), &FDados) == 0; }
    ~TWinsock()
    {
        if (FIniciado)
            ::WSACleanup();
    }
    TWinsock(const TWinsock&) = delete;
    TWinsock& operator=(const TWinsock&) = delete;

private:
    WSADATA FDados{};
    bool FIniciado = false;
};
} // namespace

void IniciarWinsock()
{
    // A function-local static is built once, on the first call, even across threads. Its
    // destructor calls WSACleanup at process exit.
    static const TWinsock winsock;
}

QString TextoDoEndereco(const sockaddr* AEndereco, int ATamanho)
{
    if (!AEndereco || ATamanho <= 0)
        return {};
    if (AEndereco->sa_family != AF_INET && AEndereco->sa_family != AF_INET6)
        return {};
    IniciarWinsock();
    wchar_t texto[TamanhoTextoEndereco] = {};
    // NI_NUMERICHOST writes the address itself and never asks DNS for a name.
    if (::GetNameInfoW(AEndereco, ATamanho, texto, TamanhoTextoEndereco, nullptr, 0, NI_NUMERICHOST) != 0)
        return {};
    return QString::fromWCharArray(texto);
}
