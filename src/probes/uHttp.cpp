#include "probes/uHttp.h"

#include <chrono>
#include <mutex>

#include <curl/curl.h>

namespace
{
struct TRecepcao
{
    QByteArray* Corpo;
    int64_t Limite;
    bool Excedeu = false;
};

// Watches a transfer: the caller's callback, and a stall (no byte in either direction)
// longer than the response time-out once the connection is made.
struct TAcompanhamento
{
    CURL* Curl;
    const TAoTransferir* AoTransferir;
    std::chrono::milliseconds TempoResposta;
    curl_off_t UltimoTotal = -1;
    std::chrono::steady_clock::time_point UltimoMovimento{};
    bool Interrompida = false;
    bool Parada = false;
};

size_t AoEscrever(char* ADados, size_t ATamanho, size_t AQuantidade, void* AContexto)
{
    auto* recepcao = static_cast<TRecepcao*>(AContexto);
    const size_t bytes = ATamanho * AQuantidade;
    if (recepcao->Limite == 0)
        return bytes;
    if (recepcao->Corpo->size() + static_cast<int64_t>(bytes) > recepcao->Limite)
    {
        recepcao->Excedeu = true;
        return 0; // libcurl ends the transfer with a write error
    }
    recepcao->Corpo->append(ADados, static_cast<qsizetype>(bytes));
    return bytes;
}

int AoProgredir(void* AContexto, curl_off_t, curl_off_t ARecebidos, curl_off_t, curl_off_t AEnviados)
{
    auto* acompanhamento = static_cast<TAcompanhamento*>(AContexto);
    if (*acompanhamento->AoTransferir && (*acompanhamento->AoTransferir)(ARecebidos, AEnviados))
    {
        acompanhamento->Interrompida = true;
        return 1;
    }
    // Connecting has its own time-out: the stall clock starts once the request can go out.
    curl_off_t conectado = 0;
    curl_easy_getinfo(acompanhamento->Curl, CURLINFO_PRETRANSFER_TIME_T, &conectado);
    const auto agora = std::chrono::steady_clock::now();
    if (conectado == 0 || ARecebidos + AEnviados != acompanhamento->UltimoTotal)
    {
        acompanhamento->UltimoTotal = ARecebidos + AEnviados;
        acompanhamento->UltimoMovimento = agora;
        return 0;
    }
    if (agora - acompanhamento->UltimoMovimento > acompanhamento->TempoResposta)
    {
        acompanhamento->Parada = true;
        return 1;
    }
    return 0;
}

// libcurl's global start-up is not safe to race with the first handles of other threads.
void IniciarCurl()
{
    static std::once_flag iniciado;
    std::call_once(iniciado, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}
} // namespace

TClienteHttp::TClienteHttp(int ATempoConexaoMs, int ATempoRespostaMs)
    : FCurl(nullptr),
      FTempoConexaoMs(ATempoConexaoMs),
      FTempoRespostaMs(ATempoRespostaMs)
{
    IniciarCurl();
    FCurl = curl_easy_init();
}

TClienteHttp::~TClienteHttp()
{
    if (FCurl)
        curl_easy_cleanup(static_cast<CURL*>(FCurl));
}

void TClienteHttp::DefinirLimiteCorpo(int64_t ABytes)
{
    FLimiteCorpo = ABytes;
}

void TClienteHttp::DefinirTempoTotal(int AMs)
{
    FTempoTotalMs = AMs;
}

TRespostaHttp TClienteHttp::Obter(const QString& AUrl, const TAoTransferir& AAoTransferir)
{
    return Executar(AUrl, nullptr, AAoTransferir);
}

TRespostaHttp TClienteHttp::Postar(const QString& AUrl, const QByteArray& ACorpo, const TAoTransferir& AAoTransferir)
{
    return Executar(AUrl, &ACorpo, AAoTransferir);
}

TRespostaHttp TClienteHttp::Executar(const QString& AUrl, const QByteArray* ACorpo, const TAoTransferir& AAoTransferir)
{
    TRespostaHttp resposta;
    auto* curl = static_cast<CURL*>(FCurl);
    if (!curl)
    {
        resposta.Erro = QStringLiteral("Cliente HTTP indisponível");
        return resposta;
    }
    // A reset keeps the open connections, so repeated requests reuse them.
    curl_easy_reset(curl);

    const QByteArray url = AUrl.toUtf8();
    char detalhe[CURL_ERROR_SIZE] = {};
    TRecepcao recepcao{&resposta.Corpo, FLimiteCorpo};
    TAcompanhamento acompanhamento{curl, &AAoTransferir, std::chrono::milliseconds(FTempoRespostaMs)};
    curl_slist* cabecalhos = nullptr;

    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // When a name lookup outlasts the connection time-out, the system resolver's thread is
    // left to end on its own; by default libcurl would wait for it, past the time-out.
    curl_easy_setopt(curl, CURLOPT_QUICK_EXIT, 1L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Talvane/" TALVANE_VERSAO);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, detalhe);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(FTempoConexaoMs));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(FTempoTotalMs));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, AoEscrever);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &recepcao);
    // libcurl calls this at least about once a second, even while nothing moves.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, AoProgredir);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &acompanhamento);
    if (ACorpo)
    {
        // Without an empty Expect, libcurl waits for a "100 Continue" before a large body.
        cabecalhos = curl_slist_append(cabecalhos, "Expect:");
        cabecalhos = curl_slist_append(cabecalhos, "Content-Type: application/octet-stream");
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, cabecalhos);
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(ACorpo->size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, ACorpo->constData());
    }

    const CURLcode codigo = curl_easy_perform(curl);
    // The handle keeps these pointers; they must not outlive this call.
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
    curl_slist_free_all(cabecalhos);

    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    resposta.Status = status;
    resposta.Interrompida = acompanhamento.Interrompida;
    resposta.Respondeu = codigo == CURLE_OK;
    if (resposta.Respondeu)
        return resposta;
    if (acompanhamento.Parada)
        resposta.Erro = QStringLiteral("O servidor parou de responder por mais de %1 ms").arg(FTempoRespostaMs);
    else if (recepcao.Excedeu)
        resposta.Erro = QStringLiteral("Resposta maior que %1 bytes").arg(FLimiteCorpo);
    else if (detalhe[0] != '\0')
        resposta.Erro = QString::fromUtf8(detalhe).trimmed();
    else
        resposta.Erro = QString::fromUtf8(curl_easy_strerror(codigo));
    resposta.Corpo.clear();
    return resposta;
}
