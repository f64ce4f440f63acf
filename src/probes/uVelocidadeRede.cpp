#include "probes/uVelocidadeRede.h"

#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

#include "base/uRelogio.h"
#include "probes/uEnderecos.h"
#include "probes/uHttp.h"
#include "probes/uNetTools.h"

namespace
{
constexpr int TempoConexao = 8000;
constexpr int TempoResposta = 15000;
constexpr int AmostrasLatencia = 5;
constexpr uint32_t TempoEcoLatencia = 1000;
constexpr char CaminhoLatencia[] = "/__down?bytes=0";
constexpr char CaminhoDownload[] = "/__down?bytes=";
constexpr char CaminhoUpload[] = "/__up";
// A metered line must not pay for a gigabyte: on a fast line the data ends a direction
// before its time does.
constexpr int64_t LimiteDownload = 250'000'000;
constexpr int64_t LimiteUpload = 100'000'000;
// One TCP connection does not fill a fast line: through the test network's delay line, one
// connection read 0.40x / 0.45x of iperf3 (download / upload) unshaped at about 1 Gbit/s,
// and 0.76x of iperf3 uploading at 500 Mbit/s, where the pause between two requests (the
// server's answer, the next request's round trip) leaves the line idle. Two connections
// still fell short uploading (0.73x unshaped); four came within 5 % at 100 and 500 Mbit/s
// both ways and to 0.84-0.95x unshaped, where the machine's CPU was the limit; eight gained
// nothing more and cost handshakes and CPU. A slow line loses nothing to the four sharing it.
constexpr int Conexoes = 4;
// Each request keeps to the size the service has always been asked for downloads; a
// connection runs its requests back to back. The uploads' bodies share the direction's
// data instead of each having its own: what counts going up is what the socket took, and a
// connection whose body ended stops counting while its buffer still drains onto the line.
// Ending the upload with the connection that ran out first read 0.91-0.95x of iperf3 at
// 500 Mbit/s, where 100 MB lasts under two seconds; with a shared allowance every connection
// sends until the data is spent, all of them still busy at the end as at the start.
constexpr int64_t BytesPorPedido = 25'000'000;
// Each direction runs at most this long after its first byte; the first second (or the
// first quarter of its data, on a line fast enough to spend it sooner) is the warm-up:
// slow start and the socket buffers filling up would otherwise read as a slower line.
constexpr int64_t DuracaoMs = 10'000;
constexpr int64_t AquecimentoMs = 1000;
constexpr int64_t PrimeiroAvisoMs = 300;
constexpr int64_t IntervaloAvisoMs = 250;

double TaxaMbps(int64_t ABytes, double ASegundos)
{
    return static_cast<double>(ABytes) * 8.0 / ASegundos / 1'000'000.0;
}

QString Endereco(const char* ACaminho)
{
    return QString::fromLatin1(ServidorVelocidade) + QLatin1String(ACaminho);
}

bool Sucesso(const TRespostaHttp& AResposta)
{
    return AResposta.Respondeu && AResposta.Status >= 200 && AResposta.Status < 300;
}

QString ErroDe(const TRespostaHttp& AResposta)
{
    return AResposta.Erro.isEmpty() ? QStringLiteral("HTTP %1").arg(AResposta.Status) : AResposta.Erro;
}

/// @brief One speed test: its client, its result and the way it ends early.
class TTesteVelocidade
{
public:
    TTesteVelocidade(TToken ACancelar, TProgressoVelocidade AProgresso)
        : FCancelar(std::move(ACancelar)),
          FProgresso(std::move(AProgresso)),
          FCliente(TempoConexao, TempoResposta)
    {
        // The test counts bytes; it never needs to keep them.
        FCliente.DefinirLimiteCorpo(0);
    }

    TResultadoVelocidade Executar()
    {
        FResultado.Ok = MedirLatencia() && MedirDownload() && MedirUpload();
        return FResultado;
    }

private:
    bool Cancelado() const { return FCancelar && FCancelar->Cancelado(); }

    void Avisar(const char* AFase)
    {
        if (FProgresso)
            FProgresso(QString::fromLatin1(AFase), 0);
    }

    bool Falhar(const TRespostaHttp& AResposta)
    {
        FResultado.Erro = ErroDe(AResposta);
        return false;
    }

    bool MedirLatencia()
    {
        Avisar("latencia");
        std::vector<int> amostras;
        for (int i = 0; i < AmostrasLatencia; ++i)
        {
            if (Cancelado())
                return false;
            const TResultadoPing eco = Pingar(QString::fromLatin1(IPInternetSecundario), TempoEcoLatencia, TtlPadrao);
            if (eco.Ok)
                amostras.push_back(std::max<int>(static_cast<int>(eco.TempoMs), 1));
        }
        if (amostras.empty() && !AmostrasPorHttp(amostras))
            return false;
        FResultado.LatenciaMs = *std::min_element(amostras.begin(), amostras.end());
        return true;
    }

    // With ICMP filtered, an empty download on an open connection stands in for the echo.
    bool AmostrasPorHttp(std::vector<int>& AAmostras)
    {
        if (Cancelado())
            return false;
        const TRespostaHttp abertura = FCliente.Obter(Endereco(CaminhoLatencia));
        if (!Sucesso(abertura))
            return Falhar(abertura);
        for (int i = 0; i < AmostrasLatencia; ++i)
        {
            if (Cancelado())
                return false;
            TCronometro cronometro;
            cronometro.Iniciar();
            const TRespostaHttp resposta = FCliente.Obter(Endereco(CaminhoLatencia));
            if (!Sucesso(resposta))
                return Falhar(resposta);
            AAmostras.push_back(static_cast<int>(std::clamp<int64_t>(cronometro.DecorridoMs(), 1, INT_MAX)));
        }
        return true;
    }

    bool MedirDownload()
    {
        if (Cancelado())
            return false;
        Avisar("download");
        return Medir("download", LimiteDownload, FResultado.DownloadMbps);
    }

    bool MedirUpload()
    {
        if (Cancelado())
            return false;
        Avisar("upload");
        return Medir("upload", LimiteUpload, FResultado.UploadMbps);
    }

    // One direction over several connections, its requests handed out until its data runs
    // out. The rate is kept when the user cancels (it is over what moved), not on an error.
    bool Medir(const char* AFase, int64_t ALimite, double& AMbps)
    {
        const bool subida = qstrcmp(AFase, "upload") == 0;
        TContadorDownload contador;
        contador.Cancelar = FCancelar;
        contador.Progresso = FProgresso;
        contador.Fase = QString::fromLatin1(AFase);
        contador.LimiteBytes = ALimite;
        int64_t pedidos = 0;
        TPlanoParalelo plano;
        plano.Conexoes = Conexoes;
        plano.TempoConexaoMs = TempoConexao;
        plano.TempoRespostaMs = TempoResposta;
        if (subida)
        {
            plano.LimiteEnviados = ALimite;
            plano.Proximo = [&](TPedidoParalelo& APedido) {
                APedido.Url = Endereco(CaminhoUpload);
                APedido.BytesCorpo = BytesPorPedido;
                return true;
            };
        }
        else
            plano.Proximo = [&](TPedidoParalelo& APedido) {
                const int64_t bytes = std::min(BytesPorPedido, ALimite - pedidos);
                if (bytes <= 0)
                {
                    // A connection left without work would lower the rate of the rest.
                    contador.Esgotado = true;
                    return false;
                }
                pedidos += bytes;
                APedido.Url = Endereco(CaminhoDownload) + QString::number(bytes);
                return true;
            };
        plano.AoTransferir = [&](int64_t ARecebidos, int64_t AEnviados) {
            bool abortar = false;
            contador.AoReceber(subida ? AEnviados : ARecebidos, abortar);
            return abortar;
        };
        const TResultadoParalelo resultado = TransferenciaParalela()->Transferir(plano);
        if (!resultado.Erro.isEmpty())
        {
            FResultado.Erro = resultado.Erro;
            return false;
        }
        AMbps = contador.Mbps();
        return !Cancelado();
    }

    TToken FCancelar;
    TProgressoVelocidade FProgresso;
    TClienteHttp FCliente;
    TResultadoVelocidade FResultado;
};
} // namespace

void TCronometro::Iniciar()
{
    FInicio = Relogio()->Monotonico();
}

int64_t TCronometro::DecorridoMs() const
{
    return Relogio()->Monotonico() - FInicio;
}

double TCronometro::Segundos() const
{
    return static_cast<double>(DecorridoMs()) / 1000.0;
}

void TContadorDownload::AoReceber(int64_t AReadCount, bool& AAbort)
{
    if (Cancelar && Cancelar->Cancelado())
        AAbort = true;
    if (!FFluindo)
    {
        // Still connecting or waiting for the answer: nothing is timed yet.
        if (AReadCount <= 0)
            return;
        FFluindo = true;
        Cronometro.Iniciar();
        FInicioJanelaMs = 0;
        FBytesInicioJanela = AReadCount;
        Bytes = AReadCount;
    }
    const int64_t decorrido = Cronometro.DecorridoMs();
    if (AReadCount > Bytes)
        FUltimoMs = decorrido;
    Bytes = AReadCount;
    if (!FAquecido && (decorrido >= AquecimentoMs || (LimiteBytes > 0 && Bytes * 4 >= LimiteBytes)))
    {
        FAquecido = true;
        FInicioJanelaMs = decorrido;
        FBytesInicioJanela = Bytes;
    }
    if (Esgotado || decorrido > DuracaoMs)
        AAbort = true;
    // Right after the warm-up the window has no length yet: that report waits.
    if (Progresso && decorrido > PrimeiroAvisoMs && decorrido - UltimoAviso > IntervaloAvisoMs &&
        FUltimoMs > FInicioJanelaMs)
    {
        UltimoAviso = decorrido;
        Progresso(Fase, Mbps());
    }
}

double TContadorDownload::Mbps() const
{
    if (FUltimoMs <= FInicioJanelaMs)
        return 0;
    return TaxaMbps(Bytes - FBytesInicioJanela, static_cast<double>(FUltimoMs - FInicioJanelaMs) / 1000.0);
}

TResultadoVelocidade TestarVelocidade(TToken ACancelar, TProgressoVelocidade AProgresso)
{
    return TTesteVelocidade(std::move(ACancelar), std::move(AProgresso)).Executar();
}
