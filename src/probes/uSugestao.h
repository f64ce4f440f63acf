#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <vector>

#include <QList>
#include <QString>

#include "base/uTarefas.h"
#include "network/uRede.h"

// The free-address finder without its window: which part of the adapter's /24 is swept,
// what each of the 256 map cells shows, the devices found in address order, the
// suggested address, and the probes that feed it.

/// The state of one cell of the subnet map; a cell is indexed by the last byte of its address.
enum TTipoCelula
{
    tcFora,
    tcPendente,
    tcLivre,
    tcUsado,
    tcGateway,
    tcEste,
    tcSelecionado
};

inline constexpr int CelulasSubrede = 256;

/// @brief The part of the adapter's /24 that is swept. A longer prefix narrows it to the
/// usable hosts of the smaller network; a shorter one still sweeps only this /24.
struct TFaixaSubrede
{
    /// The adapter's address with its last byte cleared.
    uint32_t Base = 0;
    /// The network of the adapter's prefix, as the network line shows it.
    uint32_t Rede = 0;
    int Prefixo = 24;
    int Primeiro = 1;
    int Ultimo = 254;
    /// This computer's index.
    int Proprio = -1;
    /// The router's index; -1 when there is no router in this /24.
    int Roteador = -1;

    bool Contem(int AIndice) const { return AIndice >= Primeiro && AIndice <= Ultimo; }
    int Quantidade() const { return Ultimo - Primeiro + 1; }
    /// The dotted address of a cell.
    QString Endereco(int AIndice) const;
};

/// The range swept around AAdaptador's first IPv4 address; a prefix of 0 or less or above
/// 30 counts as 24.
TFaixaSubrede FaixaDoAdaptador(const TAdaptador& AAdaptador);

/// @brief The 256 cell states of the map and the chosen cell.
class TCelulasSubrede
{
public:
    TCelulasSubrede();

    /// tcFora for an index outside 0 to 255.
    TTipoCelula Tipo(int AIndice) const;
    void Definir(int AIndice, TTipoCelula ATipo);
    int Escolhido() const { return FEscolhido; }
    /// Gives the previous choice back (tcLivre, when it is still tcSelecionado), records
    /// AIndice (-1 for none) and marks that cell tcSelecionado.
    void Escolher(int AIndice);
    /// Whether the user may choose the cell: a free one, or the one already chosen.
    bool PodeEscolher(int AIndice) const;

private:
    std::array<TTipoCelula, CelulasSubrede> FTipos;
    int FEscolhido = -1;
};

/// The first free cell of the range, looking at 200 to 250, then 50 to 99, then the whole
/// range, each ascending; -1 when none is free.
int EscolherSugestao(const TCelulasSubrede& ACelulas, const TFaixaSubrede& AFaixa);

/// What the probe of one address found: a hardware address when something answered, and
/// then its reverse name when it has one.
struct TRespostaEndereco
{
    int Indice = -1;
    QString MAC;
    QString Nome;

    bool Respondeu() const { return !MAC.isEmpty(); }
};

/// One row of the devices found.
struct TAparelho
{
    int Indice = -1;
    QString MAC;
    QString Nome;
    bool Proprio = false;
    bool Roteador = false;
};

/// What the finder tells of a sweep, every figure over the addresses of the range, this
/// computer included (its own address is in use).
struct TContagemVarredura
{
    int Enderecos = 0;
    int EmUso = 0;
    int Livres = 0;
};

/// @brief One sweep as the finder shows it: cells, devices in address order, counters and
/// the choice. Fed one probe report at a time, in any order, on one thread.
class TVarreduraSubrede
{
public:
    /// Starts over around AAdaptador: every cell of the range pending, this computer's
    /// and the router's marked, the device list holding this computer only.
    void Iniciar(const TAdaptador& AAdaptador);
    /// The indexes to probe, ascending: the range without this computer, router included.
    QList<int> IndicesASondar() const;
    /// Applies one report. Returns the position of the device row it added, else -1.
    /// Reports outside the range, of this computer or repeated are ignored.
    int Relatar(const TRespostaEndereco& AResposta);
    /// Every probe has reported.
    bool Concluida() const { return FPendentes < 1; }
    /// Chooses the suggestion on the cells (replacing a choice made meanwhile); -1 when none.
    int Sugerir();
    /// The user's pick: accepted only on a free cell or the chosen one.
    bool Escolher(int AIndice);
    /// The chosen address as dotted text; empty when none.
    QString IPEscolhido() const;

    const TFaixaSubrede& Faixa() const { return FFaixa; }
    const TCelulasSubrede& Celulas() const { return FCelulas; }
    const std::vector<TAparelho>& Aparelhos() const { return FAparelhos; }
    /// Probes still to report.
    int Pendentes() const { return FPendentes; }
    /// Probes of the sweep.
    int Total() const { return FTotal; }
    /// Devices that answered in this sweep (this computer not counted).
    int EmUso() const { return FEmUso; }
    /// Cells of the range that are free or chosen.
    int Livres() const;
    /// The figures the finder shows, during the sweep and after it.
    TContagemVarredura Contagem() const;

private:
    int AdicionarAparelho(TAparelho AAparelho);

    TFaixaSubrede FFaixa;
    TCelulasSubrede FCelulas;
    std::vector<TAparelho> FAparelhos;
    std::bitset<CelulasSubrede> FRelatados;
    int FPendentes = 0;
    int FTotal = 0;
    int FEmUso = 0;
};

using TAoRelatarEndereco = std::function<void(const TRespostaEndereco& AResposta)>;

/// Probes the cells AIndices of AFaixa in the background and queues each result to the
/// user-interface thread (NaTela with AToken) as soon as that address is settled, in the
/// order they settle; nothing is reported once AToken is cancelled. Returns at once.
void SondarEnderecos(TToken AToken, const TFaixaSubrede& AFaixa, const QList<int>& AIndices,
                     TAoRelatarEndereco AAoRelatar);
