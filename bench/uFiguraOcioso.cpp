#include "uFiguras.h"

#include <algorithm>
#include <functional>
#include <memory>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include "app/uSistema.h"
#include "network/uRede.h"
#include "platform/linux/uPlataformaLinux.h"
#include "platform/linux/uSocketsLinux.h"
#include "shell/UPrincipal.h"
#include "uMedicao.h"
#include "uTelas.h"

namespace
{

constexpr int CicloMs = 10000;
constexpr int CiclosPorTroca = 6;
// How long the window may take to show a change before it counts as missed.
constexpr int SeguirMs = 5000;

/// Lets the event loop run until ACondicao holds or ALimiteMs pass; true when it held.
bool AguardarAte(const std::function<bool()>& ACondicao, int ALimiteMs)
{
    const double fim = RelogioMs() + ALimiteMs;
    while (!ACondicao())
    {
        if (RelogioMs() >= fim)
            return false;
        QEventLoop laco;
        QTimer::singleShot(50, &laco, &QEventLoop::quit);
        laco.exec();
    }
    return true;
}

void Ip(const QStringList& AArgumentos)
{
    const TSaidaPrograma saida = ExecutarPrograma(QStringLiteral("ip"), AArgumentos, 5000);
    if (saida.Codigo != 0)
        Avisar(QStringLiteral("ip %1 falhou").arg(AArgumentos.join(u' ')));
}

/// @brief The main window as the user leaves it open, and the adapter it shows.
class TJanelaAberta
{
public:
    TJanelaAberta()
    {
        InstalarSistema(NovoSistemaLinux());
        TOpcoesPrincipal opcoes;
        opcoes.CaminhoBanco = FDados.filePath(QStringLiteral("db.sdb"));
        opcoes.CaminhoConfig = FDados.filePath(QStringLiteral("talvane.ini"));
        opcoes.Telas = std::make_shared<TTelasDoPrograma>();
        FJanela = std::make_unique<TFPrincipal>(opcoes);
        FJanela->show();
    }
    ~TJanelaAberta()
    {
        FJanela.reset();
        InstalarSistema({});
    }
    TJanelaAberta(const TJanelaAberta&) = delete;
    TJanelaAberta& operator=(const TJanelaAberta&) = delete;

    const TAdaptador* Placa() const { return FJanela->Contexto().Atual(); }

    /// Waits until the window shows the adapter connected (or not) with AIP; says what it
    /// showed instead when it does not.
    bool Mostra(bool AConectado, const QString& AIP) const
    {
        const bool seguiu = AguardarAte(
            [&] {
                const TAdaptador* placa = Placa();
                return placa && placa->Conectado == AConectado && placa->IP() == AIP;
            },
            SeguirMs);
        if (!seguiu)
        {
            const TAdaptador* placa = Placa();
            Avisar(QStringLiteral("ocioso: esperava %1 %2, a janela mostra %3")
                       .arg(AConectado ? QStringLiteral("conectada") : QStringLiteral("desconectada"), AIP,
                            !placa ? QStringLiteral("nenhuma placa")
                                   : QStringLiteral("%1 %2").arg(placa->Conectado ? QStringLiteral("conectada")
                                                                                  : QStringLiteral("desconectada"),
                                                                 placa->IP())));
        }
        return seguiu;
    }

private:
    QTemporaryDir FDados;
    std::unique_ptr<TFPrincipal> FJanela;
};

} // namespace

int MedirOcioso(int AMinutos)
{
    TJanelaAberta janela;
    if (!AguardarAte([&] { return janela.Placa() && !janela.Placa()->Gateway.isEmpty(); }, 15000))
    {
        Avisar(QStringLiteral("ocioso: a janela não mostrou a placa do cliente"));
        return 1;
    }
    const TAdaptador inicial = *janela.Placa();
    const QString rede = InteiroParaIP(IPParaInteiro(inicial.IP()) & 0xFFFFFF00u);
    const uint32_t host = IPParaInteiro(inicial.IP()) & 0xFFu;
    // The address moves between the leased one and a neighbour of it in the same /24.
    const QStringList enderecos{inicial.IP(), InteiroParaIP(IPParaInteiro(rede) | (host == 201 ? 202u : 201u))};
    const QString prefixo = QStringLiteral("/%1").arg(inicial.Prefixo);
    // Settle first: the first minute's allocations (fonts, caches, the first checks) are not growth.
    AguardarAte([] { return false; }, CicloMs);
    const double memoriaInicial = MemoriaResidenteMiB(QCoreApplication::applicationPid());

    int mudancas = 0;
    int seguidas = 0;
    size_t atual = 0;
    const int ciclos = AMinutos * 60000 / CicloMs;
    for (int ciclo = 1; ciclo <= ciclos; ++ciclo)
    {
        const double inicio = RelogioMs();
        const QString& ip = enderecos[atual];
        Ip({QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("dev"), inicial.Nome, QStringLiteral("down")});
        seguidas += janela.Mostra(false, ip) ? 1 : 0;
        Ip({QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("dev"), inicial.Nome, QStringLiteral("up")});
        seguidas += janela.Mostra(true, ip) ? 1 : 0;
        mudancas += 2;
        if (ciclo % CiclosPorTroca == 0)
        {
            const size_t proximo = 1 - atual;
            // Removed first: taking away a primary address also takes its subnet's secondaries.
            Ip({QStringLiteral("addr"), QStringLiteral("del"), ip + prefixo, QStringLiteral("dev"), inicial.Nome});
            Ip({QStringLiteral("addr"), QStringLiteral("add"), enderecos[proximo] + prefixo, QStringLiteral("dev"),
                inicial.Nome});
            atual = proximo;
            seguidas += janela.Mostra(true, enderecos[atual]) ? 1 : 0;
            ++mudancas;
        }
        // A link that went down, or an address that went, took the default route with it.
        Ip({QStringLiteral("route"), QStringLiteral("replace"), QStringLiteral("default"), QStringLiteral("via"),
            inicial.Gateway, QStringLiteral("dev"), inicial.Nome});
        AguardarAte([] { return false; }, static_cast<int>(std::max(0.0, inicio + CicloMs - RelogioMs())));
    }
    const double crescimento = MemoriaResidenteMiB(QCoreApplication::applicationPid()) - memoriaInicial;
    ImprimirFigura(QStringLiteral("ocioso-%1min").arg(AMinutos), Medida(crescimento, QStringLiteral("MiB"), 1),
                   crescimento / 5,
                   QStringLiteral("meta de 5 MiB de memória residente a mais; a janela acompanhou %1 de %2 mudanças")
                       .arg(seguidas)
                       .arg(mudancas));
    return seguidas == mudancas ? 0 : 1;
}
