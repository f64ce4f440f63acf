#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include <QByteArray>
#include <QString>

/// Called while a transfer runs with the bytes received and sent so far; true stops it.
using TAoTransferir = std::function<bool(int64_t ARecebidos, int64_t AEnviados)>;

/// The outcome of one request. Failures are data, never exceptions.
struct TRespostaHttp
{
    bool Respondeu = false;    // a complete answer arrived, whatever its status
    bool Interrompida = false; // AoTransferir stopped the transfer
    long Status = 0;
    QByteArray Corpo;
    QString Erro; // empty when Respondeu
};

/// @brief A blocking HTTP client over one libcurl handle, reused between requests so that
/// the connection is kept. Certificates are verified, redirects are not followed, only
/// http and https are spoken, bodies kept in memory are capped, and an answer that stalls
/// for longer than the response time-out fails.
class TClienteHttp
{
public:
    TClienteHttp(int ATempoConexaoMs, int ATempoRespostaMs);
    ~TClienteHttp();
    TClienteHttp(const TClienteHttp&) = delete;
    TClienteHttp& operator=(const TClienteHttp&) = delete;

    /// Bytes of body kept in memory; a longer body fails the request. 0 discards the body.
    void DefinirLimiteCorpo(int64_t ABytes);
    /// A bound on a whole request, so that a trickling server cannot hold it; 0 for none.
    void DefinirTempoTotal(int AMs);

    TRespostaHttp Obter(const QString& AUrl, const TAoTransferir& AAoTransferir = {});
    TRespostaHttp Postar(const QString& AUrl, const QByteArray& ACorpo, const TAoTransferir& AAoTransferir = {});

private:
    TRespostaHttp Executar(const QString& AUrl, const QByteArray* ACorpo, const TAoTransferir& AAoTransferir);

    void* FCurl; // the libcurl handle, opaque so that curl's header stays out of callers
    int FTempoConexaoMs;
    int FTempoRespostaMs;
    int64_t FLimiteCorpo = 64 * 1024;
    int FTempoTotalMs = 0;
};

/// One request of a parallel transfer: its address and, for a POST, the length of its body
/// of '0' characters (0: a GET).
struct TPedidoParalelo
{
    QString Url;
    int64_t BytesCorpo = 0;
};

/// @brief Several connections to one server at once, each running requests back to back.
/// The bodies of answers are discarded.
struct TPlanoParalelo
{
    int Conexoes = 1;
    int TempoConexaoMs = 0;
    int TempoRespostaMs = 0;
    /// What the bodies of all the requests together may send (0: no bound). A body waits
    /// once the allowance is spent, and the transfer ends when every body still open waits.
    int64_t LimiteEnviados = 0;
    /// The next request of a connection that has just finished one; false: it has no more.
    std::function<bool(TPedidoParalelo& APedido)> Proximo;
    /// The bytes received and sent so far by every connection together, at least every 50 ms
    /// and after each finished request; true stops them all.
    TAoTransferir AoTransferir;
};

/// How a parallel transfer ended. The first request that fails stops the others.
struct TResultadoParalelo
{
    bool Interrompida = false; // AoTransferir stopped it
    QString Erro;              // why a request failed; empty otherwise
};

/// @brief Runs parallel transfers; fakes in tests.
class ITransferenciaParalela
{
public:
    virtual ~ITransferenciaParalela() = default;
    virtual TResultadoParalelo Transferir(const TPlanoParalelo& APlano) = 0;
};

/// The installed implementation, else libcurl's, with the same guards as TClienteHttp
/// (verified certificates, no redirects, the stall time-out).
std::shared_ptr<ITransferenciaParalela> TransferenciaParalela();
