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
constexpr char CaminhoDownload[] = "/__down?bytes=25000000";
constexpr char CaminhoLatencia[] = "/__down?bytes=0";
constexpr char CaminhoUpload[] = "/__up";
constexpr qsizetype BytesUpload = 10'000'000;
constexpr double SegundosDownload = 12.0;
constexpr double SegundosPrimeiroAviso = 0.3;
constexpr int64_t IntervaloAvisoMs = 250;

double Mbps(int64_t ABytes, double ASegundos)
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
        TContadorDownload contador{FCancelar, FProgresso, TCronometro(), 0, 0};
        contador.Cronometro.Iniciar();
        const TRespostaHttp resposta = FCliente.Obter(Endereco(CaminhoDownload), [&contador](int64_t ARecebidos, int64_t) {
            bool abortar = false;
            contador.AoReceber(ARecebidos, abortar);
            return abortar;
        });
        const double segundos = contador.Cronometro.Segundos();
        if (segundos > 0)
            FResultado.DownloadMbps = Mbps(contador.Bytes, segundos);
        // A transfer the counter stopped is a finished measurement, unless the server refused it.
        const bool refusada = resposta.Status != 0 && (resposta.Status < 200 || resposta.Status >= 300);
        if (refusada || (!resposta.Interrompida && !Sucesso(resposta)))
        {
            FResultado.DownloadMbps = 0;
            return Falhar(resposta);
        }
        return !Cancelado();
    }

    bool MedirUpload()
    {
        Avisar("upload");
        const QByteArray corpo(BytesUpload, '0');
        TCronometro cronometro;
        cronometro.Iniciar();
        const TRespostaHttp resposta =
            FCliente.Postar(Endereco(CaminhoUpload), corpo, [this](int64_t, int64_t) { return Cancelado(); });
        const double segundos = cronometro.Segundos();
        if (resposta.Interrompida)
            return false;
        if (!Sucesso(resposta))
            return Falhar(resposta);
        if (segundos > 0)
            FResultado.UploadMbps = Mbps(corpo.size(), segundos);
        return true;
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
    Bytes = AReadCount;
    const int64_t decorrido = Cronometro.DecorridoMs();
    const double segundos = static_cast<double>(decorrido) / 1000.0;
    if (Cancelar && Cancelar->Cancelado())
        AAbort = true;
    if (segundos > SegundosDownload)
        AAbort = true;
    if (Progresso && segundos > SegundosPrimeiroAviso && decorrido - UltimoAviso > IntervaloAvisoMs)
    {
        UltimoAviso = decorrido;
        Progresso(QStringLiteral("download"), Mbps(Bytes, segundos));
    }
}

TResultadoVelocidade TestarVelocidade(TToken ACancelar, TProgressoVelocidade AProgresso)
{
    return TTesteVelocidade(std::move(ACancelar), std::move(AProgresso)).Executar();
}
