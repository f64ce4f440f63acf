#pragma once

#include <cstdint>
#include <functional>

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
