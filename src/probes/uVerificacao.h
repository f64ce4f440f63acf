#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>

#include <QString>

#include "base/uEstado.h"
#include "base/uTarefas.h"
#include "network/uRede.h"

/// The links of a connection, checked in this order.
enum TEtapa
{
    etPlaca,
    etRoteador,
    etProvedor,
    etDns1,
    etDns2,
    etInternet,
    etNomes
};

/// A set of steps: one bit per step, bit 0 for etPlaca.
class TEtapas
{
public:
    constexpr TEtapas() = default;
    constexpr TEtapas(std::initializer_list<TEtapa> AEtapas)
    {
        for (const TEtapa etapa : AEtapas)
            Incluir(etapa);
    }

    constexpr TEtapas& Incluir(TEtapa AEtapa)
    {
        FBits = static_cast<uint8_t>(FBits | Bit(AEtapa));
        return *this;
    }
    constexpr bool Contem(TEtapa AEtapa) const { return (FBits & Bit(AEtapa)) != 0; }
    constexpr uint8_t Bits() const { return FBits; }

private:
    static constexpr uint8_t Bit(TEtapa AEtapa) { return static_cast<uint8_t>(1u << AEtapa); }

    uint8_t FBits = 0;
};

/// The verdict of one step: ueNenhum (not tested), ueOk, ueAviso or ueFalha.
struct TResultadoEtapa
{
    TEtapa Etapa = etPlaca;
    TUIEstado Estado = ueNenhum;
    QString Alvo;    // the address or name tested
    QString Detalhe; // a sentence for the user, already translated
    int TempoMs = -1;
};

using TAoConcluirEtapa = std::function<void(const TResultadoEtapa&)>;

/// The latest result of every step, indexed by TEtapa.
using TResultadosEtapas = std::array<TResultadoEtapa, etNomes + 1>;
/// Every step in AEstado, nothing known of it yet.
TResultadosEtapas ResultadosIniciais(TUIEstado AEstado);

/// Checks AAdaptador link by link in the background and returns at once. AAoConcluir
/// receives each requested step's verdict on the user-interface thread, in step order, as
/// soon as it is known; AAoTerminar (may be empty) follows the last one. Once a step the
/// rest depends on fails, later steps are reported as not tested without probing. A
/// cancelled token drops whatever has not reached the screen and ends the probing.
void VerificarConexao(TToken AToken, const TAdaptador& AAdaptador, TEtapas AEtapas, TProc AAoTerminar,
                      TAoConcluirEtapa AAoConcluir);
