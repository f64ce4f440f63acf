/*
 * Checks the Windows probes using loopback only: ICMP echoes, numeric resolution by family, the
 * MAC sweep's callbacks and DNS queries. Winsock is started once per suite, and each test gets a
 * fresh probe object. For DNS, a local server binds UDP port 53 on 127.0.0.1. A worker thread
 * receives one query and echoes it back as a reply shaped by the chosen behaviour, so error codes,
 * stray identifiers and silence can be tested.
 */
#include <winsock2.h>
#include <ws2tcpip.h>

#include <atomic>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "platform/windows/uSondasWindows.h"
#include "uImpressaoQt.h"
#include "uWine.h"

// The Windows probes where only loopback exists: echoes, the resolver, the neighbour sweep's
// bookkeeping and DNS queries answered by a server of the test's own.

namespace
{
/// @brief Winsock started for the test's own DNS server.
class SondasWindows : public ::testing::Test
{
protected:
    // Winsock 2.2 is started once for the suite, because every socket call below needs it,
    // including the server's; a zero return means success.
    static void SetUpTestSuite()
    {
        WSADATA dados;
        ASSERT_EQ(::WSAStartup(MAKEWORD(2, 2), &dados), 0);
    }
    static void TearDownTestSuite() { ::WSACleanup(); }

    TSondasWindows FSondas;
};

/// How the test's DNS server treats the one query it receives.
enum class TRespostaServidor
{
    Aceita,
    NomeInexistente,
    FalhaDoServidor,
    // A copy with a wrong identifier is sent first, then the real reply, so the client must skip a
    // datagram that is not its own.
    OutroIdentificadorAntes,
    // The query is read but never answered, so the client can only time out.
    Silencio
};

/// @brief A DNS server on 127.0.0.1 port 53 that answers one query in one way, on a
/// thread of its own; it stops receiving after a second.
class TServidorDns
{
public:
    // The server is ready only if the socket, the bind and the one-second receive timeout all
    // succeed; only then does the answering thread start.
    explicit TServidorDns(TRespostaServidor AResposta) : FSoquete(::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP))
    {
        sockaddr_in endereco{};
        endereco.sin_family = AF_INET;
        endereco.sin_port = htons(53);
        endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The timeout bounds how long recvfrom blocks, and so bounds the destructor's join when no
        // query arrives.
        const DWORD espera = 1000;
        FPronto = FSoquete != INVALID_SOCKET &&
                  ::bind(FSoquete, reinterpret_cast<const sockaddr*>(&endereco), sizeof endereco) == 0 &&
                  ::setsockopt(FSoquete, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&espera), sizeof espera) == 0;
        if (FPronto)
            FTarefa = std::thread([this, AResposta] { Responder(AResposta); });
    }
    // The worker is joined before the socket is closed, so the thread never reads a closed handle.
    ~TServidorDns()
    {
        if (FTarefa.joinable())
            FTarefa.join();
        if (FSoquete != INVALID_SOCKET)
            ::closesocket(FSoquete);
    }
    TServidorDns(const TServidorDns&) = delete;
    TServidorDns& operator=(const TServidorDns&) = delete;

    bool Pronto() const { return FPronto; }

private:
    // Exactly one datagram is handled. A timeout (a negative count), anything shorter than the
    // 12-byte DNS header, or silent mode ends the thread with no answer.
    void Responder(TRespostaServidor AResposta)
    {
        char consulta[512];
        sockaddr_in cliente{};
        int tamanhoCliente = sizeof cliente;
        const int lidos = ::recvfrom(FSoquete, consulta, sizeof consulta, 0, reinterpret_cast<sockaddr*>(&cliente), &tamanhoCliente);
        if (lidos < 12 || AResposta == TRespostaServidor::Silencio)
            return;
        QByteArray resposta(consulta, lidos);
        // The QR flag turns the echoed query into a response, and the identifier and question are
        // kept.
        resposta[2] = static_cast<char>(resposta[2] | 0x80);
        // The whole byte is overwritten: its low bits hold the response code and its other flags
        // are cleared.
        resposta[3] = static_cast<char>(AResposta == TRespostaServidor::NomeInexistente ? 3
                                        : AResposta == TRespostaServidor::FalhaDoServidor ? 2
                                                                                          : 0);
        if (AResposta == TRespostaServidor::OutroIdentificadorAntes)
        {
            QByteArray alheia = resposta;
            // This changes the identifier's low byte, so the datagram cannot match the query.
            alheia[1] = static_cast<char>(alheia[1] ^ 0x5a);
            Enviar(alheia, cliente);
        }
        Enviar(resposta, cliente);
    }

    void Enviar(const QByteArray& ADatagrama, const sockaddr_in& ADestino)
    {
        ::sendto(FSoquete, ADatagrama.constData(), static_cast<int>(ADatagrama.size()), 0,
                 reinterpret_cast<const sockaddr*>(&ADestino), sizeof ADestino);
    }

    SOCKET FSoquete;
    bool FPronto = false;
    std::thread FTarefa;
};
} // namespace

TEST_F(SondasWindows, EcoAoLoopback)
{
    const TResultadoPing eco = FSondas.EcoIPv4(QStringLiteral("127.0.0.1"), 1000, TtlPadrao);

    EXPECT_TRUE(eco.Ok);
    EXPECT_EQ(eco.Status, StatusSucesso);
    EXPECT_EQ(eco.Endereco, "127.0.0.1");
}

TEST_F(SondasWindows, EcoIPv6AoLoopback)
{
    // EcoIPv6 takes a resolved address, not text.
    if (SobWine())
        GTEST_SKIP() << "Wine does not implement Icmp6SendEcho2";
    const TEnderecoIP loopback = FSondas.Resolver(QStringLiteral("::1"), fiIPv6);
    ASSERT_TRUE(loopback.Valido);

    const TResultadoPing eco = FSondas.EcoIPv6(loopback, 1000, TtlPadrao);

    EXPECT_TRUE(eco.Ok);
    EXPECT_EQ(eco.Status, StatusSucesso);
    EXPECT_EQ(eco.Endereco, "::1");
}

TEST_F(SondasWindows, EcoComEnderecoRuimNaoSai)
{
    // Names, bad octets, an IPv6 literal and trailing whitespace must be refused before sending,
    // reported as a timeout with no address.
    for (const char* texto : {"", "nome.talvane.test", "256.1.1.1", "::1", "127.0.0.1\n", "127.0.0.1 "})
    {
        const TResultadoPing eco = FSondas.EcoIPv4(QString::fromLatin1(texto), 300, TtlPadrao);
        EXPECT_FALSE(eco.Ok) << texto;
        EXPECT_EQ(eco.Status, StatusTempoEsgotado) << texto;
        EXPECT_TRUE(eco.Endereco.isEmpty()) << texto;
    }
    TEnderecoIP curto = FSondas.Resolver(QStringLiteral("::1"), fiIPv6);
    // A size too small for IPv6 must be refused too.
    curto.Tamanho = 4;
    const TResultadoPing eco6 = FSondas.EcoIPv6(curto, 300, TtlPadrao);
    EXPECT_FALSE(eco6.Ok);
    EXPECT_EQ(eco6.Status, StatusTempoEsgotado);
}

TEST_F(SondasWindows, ResolveEnderecosNumericosPorFamilia)
{
    // Resolution is numeric and tied to the family: the automatic family takes ::1 as IPv6, and a
    // mismatch gives an invalid result of size 0.
    const struct
    {
        const char* Host;
        TFamiliaIP Familia;
        bool Valido;
        bool IPv6;
        int Tamanho;
    } casos[] = {
        {"127.0.0.1", fiIPv4, true, false, sizeof(sockaddr_in)},
        {"::1", fiIPv6, true, true, sizeof(sockaddr_in6)},
        {"::1", fiAutomatico, true, true, sizeof(sockaddr_in6)},
        {"127.0.0.1", fiIPv6, false, false, 0},
        {"::1", fiIPv4, false, false, 0},
        {"", fiAutomatico, false, false, 0},
        {"nome com espaço", fiIPv4, false, false, 0},
    };
    for (const auto& caso : casos)
    {
        const TEnderecoIP endereco = FSondas.Resolver(QString::fromUtf8(caso.Host), caso.Familia);
        EXPECT_EQ(endereco.Valido, caso.Valido) << caso.Host;
        EXPECT_EQ(endereco.IPv6, caso.IPv6) << caso.Host;
        EXPECT_EQ(endereco.Tamanho, caso.Tamanho) << caso.Host;
        EXPECT_EQ(endereco.Texto, caso.Valido ? QString::fromUtf8(caso.Host) : QString()) << caso.Host;
    }
    EXPECT_TRUE(FSondas.NomeDoEndereco(TEnderecoIP{}).isEmpty());
}

TEST_F(SondasWindows, VarreduraRespondeCadaEnderecoNaTarefaQuePediu)
{
    // Texts that are no address are settled at once, with no request on the network.
    const QStringList enderecos{"", "x", "1.2.3", "256.0.0.1", "::1", "10.0.0.1\n"};
    const std::thread::id chamadora = std::this_thread::get_id();
    QStringList respondidos;
    // Each text is answered at once, on the calling thread, with an empty MAC.
    FSondas.ObterMACs(
        enderecos,
        [&](const QString& AIP, const QString& AMAC) {
            EXPECT_EQ(std::this_thread::get_id(), chamadora);
            EXPECT_TRUE(AMAC.isEmpty()) << AIP.toStdString();
            respondidos << AIP;
        },
        {});
    respondidos.sort();
    QStringList esperados = enderecos;
    esperados.sort();
    EXPECT_EQ(respondidos, esperados);

    int chamadas = 0;
    // If the third argument returns true from the start, nothing is answered.
    FSondas.ObterMACs(enderecos, [&](const QString&, const QString&) { ++chamadas; }, [] { return true; });
    EXPECT_EQ(chamadas, 0);
    EXPECT_TRUE(FSondas.ObterMAC(QStringLiteral("nome")).isEmpty());
}

TEST_F(SondasWindows, ConsultaDnsAoServidorDoTeste)
{
    const struct
    {
        const char* Descricao;
        TRespostaServidor Resposta;
        bool Ok;
    } casos[] = {
        {"responde", TRespostaServidor::Aceita, true},
        {"o nome não existe", TRespostaServidor::NomeInexistente, true},
        {"falha do servidor", TRespostaServidor::FalhaDoServidor, false},
        {"resposta alheia antes da certa", TRespostaServidor::OutroIdentificadorAntes, true},
        {"silêncio", TRespostaServidor::Silencio, false},
    };
    // One case at a time: each server takes port 53.
    for (const auto& caso : casos)
    {
        // The server is declared inside the loop, so its destructor frees port 53 before the next
        // case.
        TServidorDns servidor(caso.Resposta);
        ASSERT_TRUE(servidor.Pronto()) << caso.Descricao;
        // A name-not-found reply counts as success because the server answered; only a success has
        // a time of at least 1 ms.
        const TResultadoTempo resultado = FSondas.ConsultarDns(QStringLiteral("127.0.0.1"), QStringLiteral("www.talvane.test"), 500);
        EXPECT_EQ(resultado.Ok, caso.Ok) << caso.Descricao;
        EXPECT_EQ(resultado.TempoMs >= 1, caso.Ok) << caso.Descricao;
    }
    // Nobody on the port, and texts that are no server address.
    EXPECT_FALSE(FSondas.ConsultarDns(QStringLiteral("127.0.0.1"), QStringLiteral("www.talvane.test"), 500).Ok);
    // A name as the server, a zero timeout, an empty name and a control byte must each fail.
    EXPECT_FALSE(FSondas.ConsultarDns(QStringLiteral("nome"), QStringLiteral("www.talvane.test"), 500).Ok);
    EXPECT_FALSE(FSondas.ConsultarDns(QStringLiteral("127.0.0.1"), QStringLiteral("www.talvane.test"), 0).Ok);
    EXPECT_FALSE(FSondas.ResolverNome(QString()).Ok);
    EXPECT_FALSE(FSondas.ResolverNome(QStringLiteral("www.talvane\x01.test")).Ok);
}
