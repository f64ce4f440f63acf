#include "probes/uSugestao.h"

#include <algorithm>
#include <memory>

#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QThreadPool>

#include "probes/uNetTools.h"

namespace
{
constexpr uint32_t MascaraDaBase = 0xFFFFFF00u;
constexpr int PrefixoPadrao = 24;
constexpr int PrefixoMaximo = 30;
constexpr int PrimeiroHost = 1;
constexpr int UltimoHost = 254;

/// Parts of the range tried for the suggestion before the whole of it.
struct TTrecho
{
    int De;
    int Ate;
};
constexpr TTrecho TrechosPreferidos[] = {{200, 250}, {50, 99}};

// The neighbour lookup takes a whole /24 in one batch: one worker waits while the kernel
// resolves every address at once (a silent address costs the kernel's resolution time, all
// of them together). The other workers look up the names of the devices that answered, so
// that a slow reverse lookup holds back only its own report. Sixteen threads are enough
// for that; the pool is the finder's own so that its waits never starve the program's
// other background work.
constexpr int ThreadsDoLocalizador = 16;

bool IndiceValido(int AIndice)
{
    return AIndice >= 0 && AIndice < CelulasSubrede;
}

// Created on the user-interface thread on first use; freed with the application, which
// waits for its workers (a cancelled sweep stops within the lookup's polling interval).
QThreadPool* PoolDoLocalizador()
{
    static QPointer<QThreadPool> pool;
    if (!pool && QCoreApplication::instance())
    {
        pool = new QThreadPool(QCoreApplication::instance());
        pool->setObjectName(QStringLiteral("poolDoLocalizador"));
        pool->setMaxThreadCount(ThreadsDoLocalizador);
    }
    return pool;
}

/// What the batch worker needs, copied before it starts.
struct TLote
{
    TToken Token;
    QStringList IPs;
    QHash<QString, int> Indices;
    TAoRelatarEndereco AoRelatar;
    // Outlives every task it runs: its destructor waits for them.
    QThreadPool* Pool = nullptr;

    bool Cancelado() const { return Token && Token->Cancelado(); }

    void Relatar(const TRespostaEndereco& AResposta) const
    {
        NaTela(Token, [AoRelatar = AoRelatar, AResposta] { AoRelatar(AResposta); });
    }

    // A device's report waits for its name, on another worker.
    void RelatarComNome(TRespostaEndereco AResposta, const QString& AIP) const
    {
        auto tarefa = [Lote = *this, AResposta, AIP]() mutable {
            if (Lote.Cancelado())
                return;
            try
            {
                AResposta.Nome = NomeReverso(AIP);
            }
            catch (...)
            {
                // Without a name the device is still reported.
            }
            Lote.Relatar(AResposta);
        };
        Pool->start(std::move(tarefa));
    }

    void Executar() const
    {
        QSet<QString> relatados;
        const auto aoResponder = [&](const QString& AIP, const QString& AMAC) {
            const int indice = Indices.value(AIP, -1);
            if (indice < 0 || relatados.contains(AIP) || Cancelado())
                return;
            relatados.insert(AIP);
            TRespostaEndereco resposta;
            resposta.Indice = indice;
            resposta.MAC = AMAC;
            if (resposta.Respondeu())
                RelatarComNome(resposta, AIP);
            else
                Relatar(resposta);
        };
        try
        {
            Sondas()->ObterMACs(IPs, aoResponder, [this] { return Cancelado(); });
        }
        catch (...)
        {
            // What the lookup left unsettled is reported below, as nobody answering.
        }
        // Every address reports once, so that the sweep always ends: one the lookup did not
        // settle counts as free.
        for (const QString& ip : IPs)
            aoResponder(ip, QString());
    }
};
} // namespace

QString TFaixaSubrede::Endereco(int AIndice) const
{
    return InteiroParaIP(Base + static_cast<uint32_t>(AIndice));
}

TFaixaSubrede FaixaDoAdaptador(const TAdaptador& AAdaptador)
{
    TFaixaSubrede faixa;
    const uint32_t endereco = IPParaInteiro(AAdaptador.IP());
    faixa.Prefixo = AAdaptador.Prefixo <= 0 || AAdaptador.Prefixo > PrefixoMaximo ? PrefixoPadrao : AAdaptador.Prefixo;
    const uint32_t mascara = IPParaInteiro(PrefixoParaMascara(faixa.Prefixo));
    faixa.Rede = endereco & mascara;
    faixa.Base = endereco & MascaraDaBase;
    if (faixa.Prefixo > PrefixoPadrao)
    {
        faixa.Primeiro = static_cast<int>(faixa.Rede - faixa.Base) + 1;
        faixa.Ultimo = static_cast<int>((faixa.Rede | ~mascara) - faixa.Base) - 1;
    }
    else
    {
        faixa.Primeiro = PrimeiroHost;
        faixa.Ultimo = UltimoHost;
    }
    faixa.Proprio = static_cast<int>(endereco & ~MascaraDaBase);
    if (IPValido(AAdaptador.Gateway))
    {
        const uint32_t roteador = IPParaInteiro(AAdaptador.Gateway);
        if ((roteador & MascaraDaBase) == faixa.Base)
            faixa.Roteador = static_cast<int>(roteador & ~MascaraDaBase);
    }
    return faixa;
}

TCelulasSubrede::TCelulasSubrede()
{
    FTipos.fill(tcFora);
}

TTipoCelula TCelulasSubrede::Tipo(int AIndice) const
{
    return IndiceValido(AIndice) ? FTipos[static_cast<size_t>(AIndice)] : tcFora;
}

void TCelulasSubrede::Definir(int AIndice, TTipoCelula ATipo)
{
    if (IndiceValido(AIndice))
        FTipos[static_cast<size_t>(AIndice)] = ATipo;
}

void TCelulasSubrede::Escolher(int AIndice)
{
    if (Tipo(FEscolhido) == tcSelecionado)
        Definir(FEscolhido, tcLivre);
    FEscolhido = IndiceValido(AIndice) ? AIndice : -1;
    Definir(FEscolhido, tcSelecionado);
}

bool TCelulasSubrede::PodeEscolher(int AIndice) const
{
    const TTipoCelula tipo = Tipo(AIndice);
    return tipo == tcLivre || tipo == tcSelecionado;
}

int EscolherSugestao(const TCelulasSubrede& ACelulas, const TFaixaSubrede& AFaixa)
{
    // A cell the user picked is as free as the others: it must not hide itself.
    const auto primeiroLivre = [&](int ADe, int AAte) {
        for (int indice = std::max(ADe, AFaixa.Primeiro); indice <= std::min(AAte, AFaixa.Ultimo); ++indice)
            if (ACelulas.PodeEscolher(indice))
                return indice;
        return -1;
    };
    for (const TTrecho& trecho : TrechosPreferidos)
        if (const int indice = primeiroLivre(trecho.De, trecho.Ate); indice >= 0)
            return indice;
    return primeiroLivre(AFaixa.Primeiro, AFaixa.Ultimo);
}

void TVarreduraSubrede::Iniciar(const TAdaptador& AAdaptador)
{
    FFaixa = FaixaDoAdaptador(AAdaptador);
    FCelulas = TCelulasSubrede();
    for (int indice = FFaixa.Primeiro; indice <= FFaixa.Ultimo; ++indice)
        FCelulas.Definir(indice, tcPendente);
    FCelulas.Definir(FFaixa.Proprio, tcEste);
    if (FFaixa.Roteador >= 0 && FFaixa.Roteador != FFaixa.Proprio)
        FCelulas.Definir(FFaixa.Roteador, tcGateway);

    FAparelhos.clear();
    TAparelho este;
    este.Indice = FFaixa.Proprio;
    este.MAC = AAdaptador.MAC;
    este.Proprio = true;
    FAparelhos.push_back(este);

    FRelatados.reset();
    FTotal = static_cast<int>(IndicesASondar().size());
    FPendentes = FTotal;
    FEmUso = 0;
}

QList<int> TVarreduraSubrede::IndicesASondar() const
{
    QList<int> indices;
    for (int indice = FFaixa.Primeiro; indice <= FFaixa.Ultimo; ++indice)
        if (indice != FFaixa.Proprio)
            indices << indice;
    return indices;
}

int TVarreduraSubrede::Relatar(const TRespostaEndereco& AResposta)
{
    const int indice = AResposta.Indice;
    if (!FFaixa.Contem(indice) || indice == FFaixa.Proprio || FRelatados.test(static_cast<size_t>(indice)))
        return -1;
    FRelatados.set(static_cast<size_t>(indice));
    --FPendentes;
    const bool roteador = indice == FFaixa.Roteador;
    if (!AResposta.Respondeu())
    {
        if (FCelulas.Tipo(indice) == tcPendente)
            FCelulas.Definir(indice, tcLivre);
        return -1;
    }
    ++FEmUso;
    if (!roteador)
        FCelulas.Definir(indice, tcUsado);
    TAparelho aparelho;
    aparelho.Indice = indice;
    aparelho.MAC = AResposta.MAC;
    aparelho.Nome = AResposta.Nome;
    aparelho.Roteador = roteador;
    return AdicionarAparelho(std::move(aparelho));
}

// In place, before the first device of a higher address: the list stays in address order
// whatever order the reports come in.
int TVarreduraSubrede::AdicionarAparelho(TAparelho AAparelho)
{
    const auto depois = std::find_if(FAparelhos.begin(), FAparelhos.end(),
                                     [&](const TAparelho& AOutro) { return AOutro.Indice > AAparelho.Indice; });
    const auto posicao = FAparelhos.insert(depois, std::move(AAparelho));
    return static_cast<int>(posicao - FAparelhos.begin());
}

int TVarreduraSubrede::Sugerir()
{
    FCelulas.Escolher(EscolherSugestao(FCelulas, FFaixa));
    return FCelulas.Escolhido();
}

bool TVarreduraSubrede::Escolher(int AIndice)
{
    if (!FCelulas.PodeEscolher(AIndice))
        return false;
    FCelulas.Escolher(AIndice);
    return true;
}

QString TVarreduraSubrede::IPEscolhido() const
{
    return FCelulas.Escolhido() >= 0 ? FFaixa.Endereco(FCelulas.Escolhido()) : QString();
}

int TVarreduraSubrede::Livres() const
{
    int livres = 0;
    for (int indice = FFaixa.Primeiro; indice <= FFaixa.Ultimo; ++indice)
        livres += FCelulas.PodeEscolher(indice) ? 1 : 0;
    return livres;
}

TContagemVarredura TVarreduraSubrede::Contagem() const
{
    const int proprio = FFaixa.Contem(FFaixa.Proprio) ? 1 : 0;
    return {FFaixa.Quantidade(), FEmUso + proprio, Livres()};
}

void SondarEnderecos(TToken AToken, const TFaixaSubrede& AFaixa, const QList<int>& AIndices,
                     TAoRelatarEndereco AAoRelatar)
{
    QThreadPool* pool = PoolDoLocalizador();
    if (!pool || !AAoRelatar || AIndices.isEmpty())
        return;
    TLote lote;
    lote.Token = std::move(AToken);
    lote.AoRelatar = std::move(AAoRelatar);
    lote.Pool = pool;
    for (int indice : AIndices)
    {
        const QString ip = AFaixa.Endereco(indice);
        lote.IPs << ip;
        lote.Indices.insert(ip, indice);
    }
    pool->start([lote = std::move(lote)] { lote.Executar(); });
}
