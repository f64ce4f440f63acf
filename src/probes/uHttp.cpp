#include "probes/uHttp.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

// The calls go through the table below, not the header's checking macros.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>
#if __has_include(<netinet/tcp.h>)
#include <netinet/in.h>
#include <netinet/tcp.h>
#endif

#include "base/uServico.h"

#ifdef TALVANE_CURL_SOB_DEMANDA
#include <QLibrary>
#endif

namespace
{
#define TALVANE_FUNCOES_CURL(X)                                                                               \
    X(global_init) X(easy_init) X(easy_cleanup) X(easy_reset) X(easy_setopt) X(easy_getinfo) X(easy_perform) \
    X(easy_strerror) X(multi_init) X(multi_cleanup) X(multi_setopt) X(multi_add_handle) X(multi_remove_handle) \
    X(multi_perform) X(multi_poll) X(multi_info_read) X(slist_append) X(slist_free_all)

/// libcurl's functions this file calls. On Linux the shared libcurl is loaded at the first
/// request rather than with the program: mapping it and the thirty libraries it brings was
/// most of what the program's start added to the dynamic loader's work.
struct TLibcurl
{
#define TALVANE_MEMBRO(ANome) decltype(&::curl_##ANome) ANome = nullptr;
    TALVANE_FUNCOES_CURL(TALVANE_MEMBRO)
#undef TALVANE_MEMBRO
    /// False when the library or one of its functions could not be found.
    bool Carregada = false;
};

TLibcurl CarregarLibcurl()
{
    TLibcurl libcurl;
#ifdef TALVANE_CURL_SOB_DEMANDA
    // Never unloaded: its handles live as long as the program.
    static QLibrary Biblioteca(QStringLiteral("curl"), 4);
    if (!Biblioteca.load())
        return libcurl;
    libcurl.Carregada = true;
#define TALVANE_RESOLVER(ANome)                                                                \
    libcurl.ANome = reinterpret_cast<decltype(libcurl.ANome)>(Biblioteca.resolve("curl_" #ANome)); \
    libcurl.Carregada = libcurl.Carregada && libcurl.ANome;
    TALVANE_FUNCOES_CURL(TALVANE_RESOLVER)
#undef TALVANE_RESOLVER
#else
#define TALVANE_LIGAR(ANome) libcurl.ANome = &::curl_##ANome;
    TALVANE_FUNCOES_CURL(TALVANE_LIGAR)
#undef TALVANE_LIGAR
    libcurl.Carregada = true;
#endif
    // libcurl's global start-up is not safe to race with the first handles of other threads:
    // it runs here, once, under the static's guard.
    if (libcurl.Carregada)
        libcurl.global_init(CURL_GLOBAL_DEFAULT);
    return libcurl;
}

const TLibcurl& Libcurl()
{
    static const TLibcurl Carregada = CarregarLibcurl();
    return Carregada;
}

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
    Libcurl().easy_getinfo(acompanhamento->Curl, CURLINFO_PRETRANSFER_TIME_T, &conectado);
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

// The options every request shares: the guards, the time-outs, the body sink and the watch.
void Preparar(CURL* ACurl, const QByteArray& AUrl, char* ADetalhe, int ATempoConexaoMs, TRecepcao* ARecepcao,
              TAcompanhamento* AAcompanhamento)
{
    Libcurl().easy_setopt(ACurl, CURLOPT_URL, AUrl.constData());
    Libcurl().easy_setopt(ACurl, CURLOPT_PROTOCOLS_STR, "http,https");
    Libcurl().easy_setopt(ACurl, CURLOPT_FOLLOWLOCATION, 0L);
    Libcurl().easy_setopt(ACurl, CURLOPT_SSL_VERIFYPEER, 1L);
    Libcurl().easy_setopt(ACurl, CURLOPT_SSL_VERIFYHOST, 2L);
    Libcurl().easy_setopt(ACurl, CURLOPT_NOSIGNAL, 1L);
    // When a name lookup outlasts the connection time-out, the system resolver's thread is
    // left to end on its own; by default libcurl would wait for it, past the time-out.
    Libcurl().easy_setopt(ACurl, CURLOPT_QUICK_EXIT, 1L);
    Libcurl().easy_setopt(ACurl, CURLOPT_USERAGENT, "Talvane/" TALVANE_VERSAO);
    Libcurl().easy_setopt(ACurl, CURLOPT_ERRORBUFFER, ADetalhe);
    Libcurl().easy_setopt(ACurl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(ATempoConexaoMs));
    Libcurl().easy_setopt(ACurl, CURLOPT_WRITEFUNCTION, AoEscrever);
    Libcurl().easy_setopt(ACurl, CURLOPT_WRITEDATA, ARecepcao);
    // libcurl calls this at least about once a second, even while nothing moves.
    Libcurl().easy_setopt(ACurl, CURLOPT_NOPROGRESS, 0L);
    Libcurl().easy_setopt(ACurl, CURLOPT_XFERINFOFUNCTION, AoProgredir);
    Libcurl().easy_setopt(ACurl, CURLOPT_XFERINFODATA, AAcompanhamento);
}

// A POST of ABytes from ADados, or from the read callback when ADados is null; returns the
// header list, to be freed after the request.
curl_slist* PrepararCorpo(CURL* ACurl, const char* ADados, int64_t ABytes)
{
    // Without an empty Expect, libcurl waits for a "100 Continue" before a large body.
    curl_slist* cabecalhos = Libcurl().slist_append(nullptr, "Expect:");
    cabecalhos = Libcurl().slist_append(cabecalhos, "Content-Type: application/octet-stream");
    Libcurl().easy_setopt(ACurl, CURLOPT_HTTPHEADER, cabecalhos);
    Libcurl().easy_setopt(ACurl, CURLOPT_POST, 1L);
    Libcurl().easy_setopt(ACurl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(ABytes));
    if (ADados)
        Libcurl().easy_setopt(ACurl, CURLOPT_POSTFIELDS, ADados);
    return cabecalhos;
}

QString ErroDe(CURLcode ACodigo, const TAcompanhamento& AAcompanhamento, const TRecepcao& ARecepcao,
               const char* ADetalhe, int ATempoRespostaMs)
{
    if (AAcompanhamento.Parada)
        return QStringLiteral("O servidor parou de responder por mais de %1 ms").arg(ATempoRespostaMs);
    if (ARecepcao.Excedeu)
        return QStringLiteral("Resposta maior que %1 bytes").arg(ARecepcao.Limite);
    if (ADetalhe[0] != '\0')
        return QString::fromUtf8(ADetalhe).trimmed();
    return QString::fromUtf8(Libcurl().easy_strerror(ACodigo));
}
} // namespace

TClienteHttp::TClienteHttp(int ATempoConexaoMs, int ATempoRespostaMs)
    : FCurl(nullptr),
      FTempoConexaoMs(ATempoConexaoMs),
      FTempoRespostaMs(ATempoRespostaMs)
{
    if (Libcurl().Carregada)
        FCurl = Libcurl().easy_init();
}

TClienteHttp::~TClienteHttp()
{
    if (FCurl)
        Libcurl().easy_cleanup(static_cast<CURL*>(FCurl));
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
    Libcurl().easy_reset(curl);

    const QByteArray url = AUrl.toUtf8();
    char detalhe[CURL_ERROR_SIZE] = {};
    TRecepcao recepcao{&resposta.Corpo, FLimiteCorpo};
    TAcompanhamento acompanhamento{curl, &AAoTransferir, std::chrono::milliseconds(FTempoRespostaMs)};
    Preparar(curl, url, detalhe, FTempoConexaoMs, &recepcao, &acompanhamento);
    Libcurl().easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(FTempoTotalMs));
    curl_slist* cabecalhos = ACorpo ? PrepararCorpo(curl, ACorpo->constData(), ACorpo->size()) : nullptr;

    const CURLcode codigo = Libcurl().easy_perform(curl);
    // The handle keeps these pointers; they must not outlive this call.
    Libcurl().easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
    Libcurl().easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
    Libcurl().slist_free_all(cabecalhos);

    long status = 0;
    Libcurl().easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    resposta.Status = status;
    resposta.Interrompida = acompanhamento.Interrompida;
    resposta.Respondeu = codigo == CURLE_OK;
    if (resposta.Respondeu)
        return resposta;
    resposta.Erro = ErroDe(codigo, acompanhamento, recepcao, detalhe, FTempoRespostaMs);
    resposta.Corpo.clear();
    return resposta;
}

namespace
{
/// @brief One connection of a parallel transfer and the request it is running.
struct TConexaoParalela
{
    /// Feeds a body of '0' characters from the transfer's shared allowance; without
    /// allowance the body waits (paused) for the transfer to end.
    static size_t LerCorpo(char* ADestino, size_t ATamanho, size_t AQuantidade, void* AContexto)
    {
        auto* conexao = static_cast<TConexaoParalela*>(AContexto);
        const int64_t bytes = std::min({static_cast<int64_t>(ATamanho * AQuantidade), conexao->FaltaCorpo,
                                        *conexao->Permitidos});
        if (bytes <= 0 && conexao->FaltaCorpo > 0)
        {
            conexao->Esperando = true;
            return CURL_READFUNC_PAUSE;
        }
        std::fill_n(ADestino, bytes, '0');
        conexao->FaltaCorpo -= bytes;
        *conexao->Permitidos -= bytes;
        return static_cast<size_t>(bytes);
    }

    /// What a body counts as sent is what the socket took. Its send buffer grows with the
    /// line's queue, and at 20 Mbit/s that growth read as up to 6 % more upload than iperf3
    /// saw arrive; keeping little unsent data in the socket keeps the count to what left.
    /// Where the option does not exist the count stays as it was.
    static int AoCriarSocket(void*, curl_socket_t ASocket, curlsocktype ATipo)
    {
#ifdef TCP_NOTSENT_LOWAT
        if (ATipo == CURLSOCKTYPE_IPCXN)
        {
            const int naoEnviados = 128 * 1024;
            setsockopt(ASocket, IPPROTO_TCP, TCP_NOTSENT_LOWAT, &naoEnviados, sizeof naoEnviados);
        }
#else
        Q_UNUSED(ASocket);
        Q_UNUSED(ATipo);
#endif
        return CURL_SOCKOPT_OK;
    }

    explicit TConexaoParalela(int ATempoRespostaMs)
        : Curl(Libcurl().easy_init()),
          Recepcao{&Descarte, 0},
          Acompanhamento{Curl, &SemObservador, std::chrono::milliseconds(ATempoRespostaMs)}
    {
    }
    ~TConexaoParalela()
    {
        Libcurl().slist_free_all(Cabecalhos);
        Libcurl().easy_cleanup(Curl);
    }
    TConexaoParalela(const TConexaoParalela&) = delete;
    TConexaoParalela& operator=(const TConexaoParalela&) = delete;

    CURL* Curl;
    QByteArray Url;
    QByteArray Descarte; // never filled: the sink's limit is 0
    TRecepcao Recepcao;
    TAoTransferir SemObservador; // the transfer as a whole is watched, not each request
    TAcompanhamento Acompanhamento;
    curl_slist* Cabecalhos = nullptr;
    char Detalhe[CURL_ERROR_SIZE] = {};
    bool Ativa = false;
    int64_t FaltaCorpo = 0;
    int64_t* Permitidos = nullptr; // the transfer's allowance left
    bool Esperando = false;        // its body is paused for want of allowance
};

class TTransferenciaCurl final : public ITransferenciaParalela
{
public:
    TResultadoParalelo Transferir(const TPlanoParalelo& APlano) override
    {
        TResultadoParalelo resultado;
        if (!Libcurl().Carregada)
        {
            resultado.Erro = QStringLiteral("Cliente HTTP indisponível");
            return resultado;
        }
        CURLM* multi = Libcurl().multi_init();
        // One TCP connection per request at a time: several transfers multiplexed on one
        // HTTP/2 connection would share its congestion window, which is what the parallel
        // connections are there to avoid.
        Libcurl().multi_setopt(multi, CURLMOPT_PIPELINING, static_cast<long>(CURLPIPE_NOTHING));
        std::vector<std::unique_ptr<TConexaoParalela>> conexoes;
        int64_t recebidosConcluidos = 0;
        int64_t enviadosConcluidos = 0;
        int64_t permitidos = APlano.LimiteEnviados > 0 ? APlano.LimiteEnviados : INT64_MAX;
        for (int i = 0; i < APlano.Conexoes; ++i)
        {
            conexoes.push_back(std::make_unique<TConexaoParalela>(APlano.TempoRespostaMs));
            conexoes.back()->Permitidos = &permitidos;
            if (!conexoes.back()->Curl)
                resultado.Erro = QStringLiteral("Cliente HTTP indisponível");
            else if (!Iniciar(multi, APlano, *conexoes.back()))
                break;
        }
        while (resultado.Erro.isEmpty())
        {
            int rodando = 0;
            Libcurl().multi_perform(multi, &rodando);
            int naFila = 0;
            while (CURLMsg* mensagem = Libcurl().multi_info_read(multi, &naFila))
            {
                if (mensagem->msg != CURLMSG_DONE)
                    continue;
                TConexaoParalela& conexao = De(conexoes, mensagem->easy_handle);
                resultado.Erro = Concluir(multi, APlano, mensagem->data.result, conexao);
                if (!resultado.Erro.isEmpty())
                    break;
                recebidosConcluidos += Contado(conexao.Curl, CURLINFO_SIZE_DOWNLOAD_T);
                enviadosConcluidos += Contado(conexao.Curl, CURLINFO_SIZE_UPLOAD_T);
                Iniciar(multi, APlano, conexao);
            }
            if (!resultado.Erro.isEmpty())
                break;
            int64_t recebidos = recebidosConcluidos;
            int64_t enviados = enviadosConcluidos;
            bool alguma = false;
            bool todasEsperam = true;
            for (const auto& conexao : conexoes)
                if (conexao->Ativa)
                {
                    alguma = true;
                    todasEsperam = todasEsperam && conexao->Esperando;
                    recebidos += Contado(conexao->Curl, CURLINFO_SIZE_DOWNLOAD_T);
                    enviados += Contado(conexao->Curl, CURLINFO_SIZE_UPLOAD_T);
                }
            if (APlano.AoTransferir && APlano.AoTransferir(recebidos, enviados))
            {
                resultado.Interrompida = true;
                break;
            }
            // The allowance is spent and nothing but waiting bodies is left: done.
            if (!alguma || todasEsperam)
                break;
            Libcurl().multi_poll(multi, nullptr, 0, EsperaMaximaMs, nullptr);
        }
        for (const auto& conexao : conexoes)
            if (conexao->Ativa)
                Libcurl().multi_remove_handle(multi, conexao->Curl);
        conexoes.clear();
        Libcurl().multi_cleanup(multi);
        return resultado;
    }

private:
    static constexpr int EsperaMaximaMs = 50;

    static int64_t Contado(CURL* ACurl, CURLINFO AInfo)
    {
        curl_off_t bytes = 0;
        Libcurl().easy_getinfo(ACurl, AInfo, &bytes);
        return bytes;
    }

    static TConexaoParalela& De(const std::vector<std::unique_ptr<TConexaoParalela>>& AConexoes, CURL* ACurl)
    {
        return **std::find_if(AConexoes.begin(), AConexoes.end(),
                              [ACurl](const auto& AConexao) { return AConexao->Curl == ACurl; });
    }

    // Starts the connection's next request; false when the plan has none for it.
    static bool Iniciar(CURLM* AMulti, const TPlanoParalelo& APlano, TConexaoParalela& AConexao)
    {
        TPedidoParalelo pedido;
        if (!APlano.Proximo(pedido) || (pedido.BytesCorpo > 0 && *AConexao.Permitidos <= 0))
            return false;
        CURL* curl = AConexao.Curl;
        // A reset keeps the connection, so the next request goes out on it at once.
        Libcurl().easy_reset(curl);
        AConexao.Url = pedido.Url.toUtf8();
        AConexao.Detalhe[0] = '\0';
        AConexao.Acompanhamento = TAcompanhamento{curl, &AConexao.SemObservador,
                                                  AConexao.Acompanhamento.TempoResposta};
        Preparar(curl, AConexao.Url, AConexao.Detalhe, APlano.TempoConexaoMs, &AConexao.Recepcao,
                 &AConexao.Acompanhamento);
        Libcurl().easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
        // Larger reads and writes than libcurl's defaults cost fewer calls on a fast line.
        Libcurl().easy_setopt(curl, CURLOPT_BUFFERSIZE, 512L * 1024);
        Libcurl().easy_setopt(curl, CURLOPT_UPLOAD_BUFFERSIZE, 512L * 1024);
        Libcurl().slist_free_all(AConexao.Cabecalhos);
        AConexao.Cabecalhos = nullptr;
        AConexao.FaltaCorpo = pedido.BytesCorpo;
        AConexao.Esperando = false;
        if (pedido.BytesCorpo > 0)
        {
            AConexao.Cabecalhos = PrepararCorpo(curl, nullptr, pedido.BytesCorpo);
            Libcurl().easy_setopt(curl, CURLOPT_READFUNCTION, TConexaoParalela::LerCorpo);
            Libcurl().easy_setopt(curl, CURLOPT_READDATA, &AConexao);
            Libcurl().easy_setopt(curl, CURLOPT_SOCKOPTFUNCTION, TConexaoParalela::AoCriarSocket);
        }
        Libcurl().multi_add_handle(AMulti, curl);
        AConexao.Ativa = true;
        return true;
    }

    // Takes a finished request off the transfer; its error, empty when it succeeded.
    static QString Concluir(CURLM* AMulti, const TPlanoParalelo& APlano, CURLcode ACodigo,
                            TConexaoParalela& AConexao)
    {
        Libcurl().multi_remove_handle(AMulti, AConexao.Curl);
        AConexao.Ativa = false;
        if (ACodigo != CURLE_OK)
            return ErroDe(ACodigo, AConexao.Acompanhamento, AConexao.Recepcao, AConexao.Detalhe,
                          APlano.TempoRespostaMs);
        long status = 0;
        Libcurl().easy_getinfo(AConexao.Curl, CURLINFO_RESPONSE_CODE, &status);
        if (status < 200 || status >= 300)
            return QStringLiteral("HTTP %1").arg(status);
        return {};
    }
};
} // namespace

std::shared_ptr<ITransferenciaParalela> TransferenciaParalela()
{
    static const auto DoCurl = std::make_shared<TTransferenciaCurl>();
    auto instalada = TServico<ITransferenciaParalela>::Atual();
    return instalada ? instalada : DoCurl;
}
