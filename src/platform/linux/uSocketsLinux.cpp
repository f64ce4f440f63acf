/*
 * Implements the shared socket helpers: closing an owned descriptor, reading the monotonic clock
 * in fractional milliseconds, drawing random numbers from one generator per thread, and turning
 * socket addresses into numeric text.
 */
#include "platform/linux/uSocketsLinux.h"

#include <ctime>
#include <random>

#include <netdb.h>
#include <unistd.h>

TDescritor::~TDescritor()
{
    if (FDescritor >= 0)
        ::close(FDescritor);
}

double RelogioMs()
{
    timespec agora{};
    clock_gettime(CLOCK_MONOTONIC, &agora);
    // For example, 3 s and 250000 ns give 3000.25 ms.
    return static_cast<double>(agora.tv_sec) * 1000.0 + static_cast<double>(agora.tv_nsec) / 1e6;
}

uint16_t Aleatorio(uint16_t AMaximo)
{
    thread_local std::mt19937 gerador{std::random_device{}()};
    return static_cast<uint16_t>(std::uniform_int_distribution<uint32_t>(0, AMaximo)(gerador));
}

QString TextoDoEndereco(const sockaddr* AEndereco, socklen_t ATamanho)
{
    char texto[NI_MAXHOST] = {};
    if (!AEndereco || ::getnameinfo(AEndereco, ATamanho, texto, sizeof texto, nullptr, 0, NI_NUMERICHOST) != 0)
        return {};
    return QString::fromLatin1(texto);
}
