#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include <QtGlobal>

#ifdef Q_OS_WIN
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include "probes/uConectividade.h"
#include "probes/uHttp.h"

namespace
{
// Bound on every wait on the server side, so a client that stops talking holds a test for at most
// 5 s per read.
constexpr int EsperaMaximaMs = 5000;

#ifdef Q_OS_WIN
// Winsock: sockets are handles of their own, started per process and closed apart.
using TSoquete = SOCKET;
constexpr TSoquete SoqueteInvalido = INVALID_SOCKET;
constexpr int SemSinal = 0;
bool Pronto(TSoquete ASocket, int AMs)
{
    WSAPOLLFD evento{ASocket, POLLRDNORM, 0};
    // WSAPoll gives the number of ready sockets, 0 on timeout and a negative value on error; only
    // a positive count means readable.
    return WSAPoll(&evento, 1, AMs) > 0;
}
void Fechar(TSoquete ASocket)
{
    closesocket(ASocket);
}
struct TRedeDoSistema
{
    // Winsock must be started before any socket call; as the server's first member this runs
    // before the listening socket is made, and its cleanup runs last, after the destructor body
    // has closed that socket.
    TRedeDoSistema()
    {
        WSADATA dados{};
        WSAStartup(MAKEWORD(2, 2), &dados);
    }
    ~TRedeDoSistema() { WSACleanup(); }
};
#else
using TSoquete = int;
constexpr TSoquete SoqueteInvalido = -1;
// With MSG_NOSIGNAL, a send to a peer that has closed returns an error instead of raising SIGPIPE,
// which would end the whole test process.
constexpr int SemSinal = MSG_NOSIGNAL;
bool Pronto(TSoquete ASocket, int AMs)
{
    pollfd evento{ASocket, POLLIN, 0};
    // A peer that closes also makes the socket readable, so the next recv returns 0 and the
    // reading loops end.
    return poll(&evento, 1, AMs) > 0;
}
void Fechar(TSoquete ASocket)
{
    close(ASocket);
}
struct TRedeDoSistema
{
};
#endif

/// @brief A small HTTP server on 127.0.0.1, one connection at a time. The handler owns
/// each accepted connection; every wait is bounded and the destructor stops the server.
class TServidorLocal
{
public:
    using TAtendimento = std::function<void(TSoquete ASocket)>;

    explicit TServidorLocal(TAtendimento AAtendimento)
        : FAtendimento(std::move(AAtendimento))
    {
        FEscuta = socket(AF_INET, SOCK_STREAM, 0);
        // The zeroed address has port 0, so the system picks a free port; getsockname then writes
        // the chosen one back into endereco.
        sockaddr_in endereco{};
        endereco.sin_family = AF_INET;
        endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t tamanho = sizeof endereco;
        // A failure is recorded as a test failure but construction goes on, so the test fails with
        // a message instead of stopping the run.
        if (bind(FEscuta, reinterpret_cast<sockaddr*>(&endereco), tamanho) != 0 || listen(FEscuta, 4) != 0 ||
            getsockname(FEscuta, reinterpret_cast<sockaddr*>(&endereco), &tamanho) != 0)
            ADD_FAILURE() << "no loopback socket";
        FPorta = ntohs(endereco.sin_port);
        // The thread starts last, after FEscuta and FPorta are set, because Servir reads both.
        FLinha = std::thread([this] { Servir(); });
    }

    ~TServidorLocal()
    {
        // Servir checks FParar at least every 50 ms, so join returns soon unless a handler is
        // still inside one of its bounded waits.
        FParar = true;
        FLinha.join();
        // The listening socket is closed only after the join, so Servir never polls a closed
        // socket.
        Fechar(FEscuta);
    }

    QString Url(const char* ACaminho) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(FPorta).arg(QLatin1String(ACaminho));
    }
    int Conexoes() const { return FConexoes.load(); }

    /// The request line and headers of the next request; empty at the end of the connection.
    static std::string LerCabecalho(TSoquete ASocket)
    {
        std::string cabecalho;
        char c = 0;
        // Reads one byte at a time so nothing past the blank line is taken: a body that follows
        // stays in the socket for LerCorpo. A timeout or a closed connection gives an empty
        // string, even after part of a header.
        while (cabecalho.find("\r\n\r\n") == std::string::npos)
        {
            if (!Pronto(ASocket, EsperaMaximaMs) || recv(ASocket, &c, 1, 0) != 1)
                return {};
            cabecalho += c;
        }
        return cabecalho;
    }

    /// Up to ABytes of body; returns how many arrived.
    static size_t LerCorpo(TSoquete ASocket, size_t ABytes)
    {
        char bloco[65536];
        size_t lidos = 0;
        // Stops once ABytes have arrived, after 5 s of silence, or when the peer closes or fails;
        // the returned count lets the test compare what arrived with what was sent.
        while (lidos < ABytes && Pronto(ASocket, EsperaMaximaMs))
        {
            // Each recv asks for no more than what is still missing, so bytes beyond ABytes stay
            // in the socket.
            const ssize_t n = recv(ASocket, bloco, std::min(sizeof bloco, ABytes - lidos), 0);
            if (n <= 0)
                break;
            lidos += static_cast<size_t>(n);
        }
        return lidos;
    }

    static void Enviar(TSoquete ASocket, const std::string& ATexto)
    {
        // The result is not checked: a failed send shows up on the client's side of the test.
        send(ASocket, ATexto.data(), ATexto.size(), SemSinal);
    }

    /// Sends nothing until the peer closes the connection (at most 5 s).
    static void Calar(TSoquete ASocket)
    {
        char bloco[256];
        // Reads and throws away until the peer closes or 5 s pass with nothing, keeping the
        // connection open without ever answering.
        while (Pronto(ASocket, EsperaMaximaMs) && recv(ASocket, bloco, sizeof bloco, 0) > 0)
        {
        }
    }

private:
    void Servir()
    {
        while (!FParar)
        {
            // The short 50 ms poll is what lets the loop notice FParar soon after the destructor
            // sets it.
            if (!Pronto(FEscuta, 50))
                continue;
            const TSoquete conexao = accept(FEscuta, nullptr, nullptr);
            if (conexao == SoqueteInvalido)
                continue;
            ++FConexoes;
            // The handler runs on the server thread, and the connection closes as soon as it
            // returns, so a handler that returns early ends the connection for the client.
            FAtendimento(conexao);
            Fechar(conexao);
        }
    }

    TRedeDoSistema FRede; // first: the sockets below need it
    TAtendimento FAtendimento;
    TSoquete FEscuta = SoqueteInvalido;
    int FPorta = 0;
    // Atomic because the test thread writes it and the server thread reads it; FConexoes likewise
    // is written by the server and read by the test.
    std::atomic<bool> FParar{false};
    std::atomic<int> FConexoes{0};
    std::thread FLinha;
};

std::string Resposta(int AStatus, const std::string& ACorpo, const std::string& AExtra = {})
{
    // Content-Length always matches the body, so the client can keep the connection for the next
    // request. AExtra must end in CRLF, as in "Location: /portal\r\n". With status 200 and "ok"
    // the text is "HTTP/1.1 200 X\r\nContent-Length: 2\r\n\r\nok".
    return "HTTP/1.1 " + std::to_string(AStatus) + " X\r\nContent-Length: " + std::to_string(ACorpo.size()) +
           "\r\n" + AExtra + "\r\n" + ACorpo;
}

// Answers every request of a connection with AResposta.
TServidorLocal::TAtendimento Sempre(const std::string& AResposta)
{
    // The answer is captured by value, so it outlives the call that built the handler.
    return [AResposta](TSoquete ASocket) {
        // Keeps answering on the same connection until a header read comes back empty, which is
        // what lets a client send several requests over one accepted connection.
        while (!TServidorLocal::LerCabecalho(ASocket).empty())
            TServidorLocal::Enviar(ASocket, AResposta);
    };
}
} // namespace

TEST(ClienteHttp, ObtemCorpoEStatus)
{
    TServidorLocal servidor(Sempre(Resposta(200, "Microsoft Connect Test")));
    TClienteHttp cliente(2000, 2000);
    const TRespostaHttp resposta = cliente.Obter(servidor.Url("/connecttest.txt"));
    EXPECT_TRUE(resposta.Respondeu) << resposta.Erro.toStdString();
    EXPECT_EQ(resposta.Status, 200);
    EXPECT_EQ(resposta.Corpo, "Microsoft Connect Test");
    EXPECT_TRUE(resposta.Erro.isEmpty());
}

TEST(ClienteHttp, ReaproveitaAConexao)
{
    TServidorLocal servidor(Sempre(Resposta(200, "")));
    TClienteHttp cliente(2000, 2000);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(cliente.Obter(servidor.Url("/__down?bytes=0")).Respondeu);
    // Three answered requests over a single accepted connection show the client reuses it.
    EXPECT_EQ(servidor.Conexoes(), 1);
}

TEST(ClienteHttp, NaoSegueRedirecionamento)
{
    TServidorLocal servidor(Sempre(Resposta(302, "Microsoft", "Location: /portal\r\n")));
    TClienteHttp cliente(2000, 2000);
    const TRespostaHttp resposta = cliente.Obter(servidor.Url("/connecttest.txt"));
    EXPECT_TRUE(resposta.Respondeu);
    EXPECT_EQ(resposta.Status, 302);
    // Status 302 comes back as it is, and a single connection shows no request was made for
    // "/portal".
    EXPECT_EQ(servidor.Conexoes(), 1);
}

TEST(ClienteHttp, ServidorMudoFalhaNoTempoDeResposta)
{
    TServidorLocal servidor([](TSoquete ASocket) {
        TServidorLocal::LerCabecalho(ASocket);
        TServidorLocal::Calar(ASocket);
    });
    // With 1000 ms limits the client gives up on the silent server well before Calar's 5 s run
    // out.
    TClienteHttp cliente(1000, 1000);
    const TRespostaHttp resposta = cliente.Obter(servidor.Url("/json"));
    EXPECT_FALSE(resposta.Respondeu);
    EXPECT_TRUE(resposta.Erro.contains(QLatin1String("parou de responder"))) << resposta.Erro.toStdString();
}

TEST(ClienteHttp, CorpoQueParaNoMeioFalha)
{
    TServidorLocal servidor([](TSoquete ASocket) {
        TServidorLocal::LerCabecalho(ASocket);
        // The header promises 100 bytes but only 10 arrive before the silence, so the client must
        // fail and keep no partial body.
        TServidorLocal::Enviar(ASocket, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"status\":");
        TServidorLocal::Calar(ASocket);
    });
    TClienteHttp cliente(1000, 1000);
    const TRespostaHttp resposta = cliente.Obter(servidor.Url("/json"));
    EXPECT_FALSE(resposta.Respondeu);
    EXPECT_TRUE(resposta.Corpo.isEmpty());
}

TEST(ClienteHttp, GotejamentoParaNoTempoTotal)
{
    TServidorLocal servidor([](TSoquete ASocket) {
        TServidorLocal::LerCabecalho(ASocket);
        TServidorLocal::Enviar(ASocket, "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n");
        // One byte every 200 ms never looks stalled; only the bound on the request ends it.
        for (int i = 0; i < 50 && !Pronto(ASocket, 200); ++i)
            TServidorLocal::Enviar(ASocket, "a");
    });
    TClienteHttp cliente(1000, 1000);
    // Each byte arrives within the 1000 ms limit, so only the 1500 ms total bound can end the
    // request; left alone, the handler would drip for about 10 s.
    cliente.DefinirTempoTotal(1500);
    EXPECT_FALSE(cliente.Obter(servidor.Url("/json")).Respondeu);
}

TEST(ClienteHttp, CorpoAlemDoLimiteFalha)
{
    TServidorLocal servidor(Sempre(Resposta(200, std::string(5000, 'x'))));
    TClienteHttp cliente(2000, 2000);
    // A limit one byte under the 5000-byte body must fail and name the limit in the error; at
    // exactly 5000 the whole body is kept.
    cliente.DefinirLimiteCorpo(4999);
    TRespostaHttp resposta = cliente.Obter(servidor.Url("/json"));
    EXPECT_FALSE(resposta.Respondeu);
    EXPECT_TRUE(resposta.Corpo.isEmpty());
    EXPECT_TRUE(resposta.Erro.contains(QLatin1String("4999"))) << resposta.Erro.toStdString();

    cliente.DefinirLimiteCorpo(5000);
    EXPECT_EQ(cliente.Obter(servidor.Url("/json")).Corpo.size(), 5000);

    // A discarded body is counted by the transfer but never kept.
    cliente.DefinirLimiteCorpo(0);
    // With limit 0 the body is thrown away, yet the progress callback still reports 5000 bytes
    // received; returning false lets the transfer go on.
    int64_t recebidos = 0;
    resposta = cliente.Obter(servidor.Url("/__down?bytes=5000"), [&recebidos](int64_t ARecebidos, int64_t) {
        recebidos = ARecebidos;
        return false;
    });
    EXPECT_TRUE(resposta.Respondeu);
    EXPECT_TRUE(resposta.Corpo.isEmpty());
    EXPECT_EQ(recebidos, 5000);
}

TEST(ClienteHttp, AcompanhamentoInterrompe)
{
    TServidorLocal servidor([](TSoquete ASocket) {
        TServidorLocal::LerCabecalho(ASocket);
        // The announced 10000000 bytes are far more than the callback waits for: it returns true
        // at the first bytes, so the request ends as interrupted, not answered, with status 200
        // already read from the header.
        TServidorLocal::Enviar(ASocket, "HTTP/1.1 200 OK\r\nContent-Length: 10000000\r\n\r\n");
        const std::string bloco(65536, 'x');
        for (int i = 0; i < 150; ++i)
            TServidorLocal::Enviar(ASocket, bloco);
    });
    TClienteHttp cliente(2000, 2000);
    cliente.DefinirLimiteCorpo(0);
    const TRespostaHttp resposta =
        cliente.Obter(servidor.Url("/__down?bytes=10000000"), [](int64_t ARecebidos, int64_t) { return ARecebidos > 0; });
    EXPECT_FALSE(resposta.Respondeu);
    EXPECT_TRUE(resposta.Interrompida);
    EXPECT_EQ(resposta.Status, 200);
}

TEST(ClienteHttp, PostaOCorpoInteiroSemEsperarContinuacao)
{
    std::string cabecalho;
    std::atomic<size_t> recebidos{0};
    TServidorLocal servidor([&](TSoquete ASocket) {
        cabecalho = TServidorLocal::LerCabecalho(ASocket);
        // Reads exactly 3000000 bytes; a smaller count would mean the client stopped early or held
        // the body back waiting for a continue reply.
        recebidos = TServidorLocal::LerCorpo(ASocket, 3'000'000);
        TServidorLocal::Enviar(ASocket, Resposta(200, "{}"));
    });
    TClienteHttp cliente(2000, 2000);
    const QByteArray corpo(3'000'000, '0');
    const TRespostaHttp resposta = cliente.Postar(servidor.Url("/__up"), corpo);
    EXPECT_TRUE(resposta.Respondeu) << resposta.Erro.toStdString();
    EXPECT_EQ(recebidos.load(), 3'000'000u);
    // rfind at position 0 checks that the header starts with the POST request line, and the
    // missing Expect header shows the body follows at once.
    EXPECT_EQ(cabecalho.rfind("POST /__up ", 0), 0u);
    EXPECT_EQ(cabecalho.find("Expect:"), std::string::npos);
}

// The bodies share the plan's allowance: the first is sent whole, the next only up to what
// is left, and the transfer ends there instead of waiting for an answer that cannot come.
TEST(TransferenciaParalela, CorposDividemOLimiteEnviado)
{
    std::vector<size_t> corpos;
    bool soZeros = true;
    int pedidos = 0;
    int64_t enviados = 0;
    TResultadoParalelo resultado;
    {
        // For each request the handler reads up to 3000000 bytes, checks they are all '0', and
        // stops at the first shorter body, which ends the connection instead of answering it.
        TServidorLocal servidor([&](int ASocket) {
            while (!TServidorLocal::LerCabecalho(ASocket).empty())
            {
                char bloco[65536];
                size_t lidos = 0;
                while (lidos < 3'000'000 && Pronto(ASocket, EsperaMaximaMs))
                {
                    // Asks for no more than what is missing from 3000000, so bytes of a following
                    // request are not taken into this one.
                    const ssize_t n = recv(ASocket, bloco, std::min(sizeof bloco, 3'000'000 - lidos), 0);
                    if (n <= 0)
                        break;
                    soZeros = soZeros && std::all_of(bloco, bloco + n, [](char c) { return c == '0'; });
                    lidos += static_cast<size_t>(n);
                }
                corpos.push_back(lidos);
                if (lidos < 3'000'000)
                    return;
                TServidorLocal::Enviar(ASocket, Resposta(200, "ok"));
            }
        });
        TPlanoParalelo plano;
        plano.TempoConexaoMs = 2000;
        plano.TempoRespostaMs = 2000;
        // Allowance of 5000000 bytes: the first 3000000-byte body goes whole, the second only up
        // to the 2000000 left, and the third is not sent.
        plano.LimiteEnviados = 5'000'000;
        plano.Proximo = [&](TPedidoParalelo& APedido) {
            APedido.Url = servidor.Url("/__up");
            APedido.BytesCorpo = 3'000'000;
            // The counter records how often the transfer asks for a request; the test expects two
            // calls, since the transfer stops asking once the allowance is used.
            return ++pedidos <= 3;
        };
        plano.AoTransferir = [&](int64_t, int64_t AEnviados) {
            enviados = AEnviados;
            return false;
        };
        // The block ends right after this call, so the server's destructor joins its thread before
        // the vectors it filled are read below.
        resultado = TransferenciaParalela()->Transferir(plano);
    } // the server has read what the closed connection held once it is gone
    EXPECT_TRUE(resultado.Erro.isEmpty()) << resultado.Erro.toStdString();
    EXPECT_FALSE(resultado.Interrompida);
    EXPECT_EQ(enviados, 5'000'000);
    EXPECT_EQ(pedidos, 2);
    // 3000000 plus 2000000 uses LimiteEnviados exactly.
    EXPECT_EQ(corpos, (std::vector<size_t>{3'000'000, 2'000'000}));
    EXPECT_TRUE(soZeros);
}

TEST(ClienteHttp, RecusaOutrosProtocolosESemServidor)
{
    TClienteHttp cliente(1000, 1000);
    // The other schemes are refused and port 1 on loopback has no listener, so each URL fails with
    // an error text.
    for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/x", "gopher://127.0.0.1/", "http://127.0.0.1:1/"})
    {
        const TRespostaHttp resposta = cliente.Obter(QString::fromLatin1(url));
        EXPECT_FALSE(resposta.Respondeu) << url;
        EXPECT_FALSE(resposta.Erro.isEmpty()) << url;
    }
}

TEST(AvaliarConectividade, StatusMarcaETempo)
{
    // Builds a response with only the three fields the verdict reads.
    const auto resposta = [](bool ARespondeu, long AStatus, const char* ACorpo) {
        TRespostaHttp r;
        r.Respondeu = ARespondeu;
        r.Status = AStatus;
        r.Corpo = ACorpo;
        return r;
    };
    const struct
    {
        TRespostaHttp Resposta;
        int64_t Decorrido;
        bool Ok;
        int TempoMs;
        const char* Caso;
    } casos[] = {
        {resposta(true, 200, "Microsoft Connect Test"), 42, true, 42, "the endpoint"},
        {resposta(true, 200, "Microsoft Connect Test"), 0, true, 1, "under a millisecond"},
        {resposta(true, 200, "<html>Entre na rede do hotel</html>"), 30, false, 30, "captive portal"},
        {resposta(true, 200, "microsoft connect test"), 30, false, 30, "mark in lower case"},
        {resposta(true, 302, "Microsoft"), 12, false, 12, "redirect"},
        {resposta(true, 500, "Microsoft"), 12, false, 12, "server error"},
        {resposta(false, 0, ""), 5000, false, -1, "no answer"},
    };
    for (const auto& caso : casos)
    {
        // Ok needs status 200 and the marker in its exact letter case; the time is the elapsed
        // value, 0 raised to 1, even when Ok is false, and -1 when there was no answer.
        const TResultadoTempo resultado = AvaliarConectividade(caso.Resposta, caso.Decorrido);
        EXPECT_EQ(resultado.Ok, caso.Ok) << caso.Caso;
        EXPECT_EQ(resultado.TempoMs, caso.TempoMs) << caso.Caso;
    }
}
