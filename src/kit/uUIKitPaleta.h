#pragma once

#include <memory>

#include <QColor>

#include "base/uEstado.h"

// The named colours of the user interface, in a light and a dark set, and the choice
// between them.

/// The palette's named colours. Painting reads them through Cor() at paint time.
enum TCorPaleta
{
    CorJanela,
    CorFundo,
    CorCartao,
    CorBorda,
    CorBordaControle,
    CorTexto,
    CorTextoSecundario,
    CorTextoTerciario,
    CorNeutroFundo,
    CorHover,
    CorSelecao,
    CorAcento,
    CorAcentoHover,
    CorAcentoTexto,
    CorAcentoFundo,
    CorAcentoBorda,
    CorSucesso,
    CorSucessoTexto,
    CorSucessoFundo,
    CorSucessoSuave,
    CorSucessoBorda,
    CorAlerta,
    CorAlertaTexto,
    CorAlertaFundo,
    CorAlertaSuave,
    CorAlertaBorda,
    CorErro,
    CorErroFundo,
    CorErroSuave,
    CorErroBorda,
    CorEscudo,
    CorEsteComputador,
    CorTextoSobreAcento,
    CorBotao,
    CorBotaoHover,
    CorBotaoPressionado,
    CorBotaoDesabilitado,
    CorTextoBotaoDesabilitado,
    CorCabecalho,
    CorSeparador,
    CorHoverSuave,
    CorInativo,
    CorCampo,
    CorCampoSomenteLeitura
};

inline constexpr int QuantidadeCoresPaleta = CorCampoSomenteLeitura + 1;

/// The named colour in the palette now in force.
QColor Cor(TCorPaleta ANome);
/// The named colour in the light or the dark set, whichever is in force.
QColor Cor(TCorPaleta ANome, bool AEscuro);

/// @brief A colour property of a control: nothing, the control's default, a palette
/// name (which follows theme switches) or a fixed colour.
class TCor
{
public:
    /// The control's default colour (for a label: CorTexto).
    TCor() = default;
    TCor(TCorPaleta ANome);
    TCor(const QColor& AFixa);

    /// Nothing is filled or stroked; a panel takes its parent's colour.
    static TCor Nenhuma();

    bool EhNenhuma() const { return FTipo == tcNenhuma; }
    bool EhPadrao() const { return FTipo == tcPadrao; }
    /// The colour to paint with; an invalid colour for none, APadrao for the default.
    QColor Resolver(TCorPaleta APadrao) const;
    /// The colour to paint with; an invalid colour for none and for the default.
    QColor Valor() const;

    bool operator==(const TCor& AOutra) const = default;

private:
    enum TTipo
    {
        tcPadrao,
        tcNenhuma,
        tcPaleta,
        tcFixa
    };
    TTipo FTipo = tcPadrao;
    TCorPaleta FNome = CorTexto;
    QRgb FFixa = 0;
};

/// Installs the light or the dark set. The light set is in force until the first call.
void DefinirPaleta(bool AEscuro);
bool TemaEscuroAtivo();

/// The installed theme source's answer; without one, the lightness of the desktop's widget
/// palette.
bool SistemaUsaTemaEscuro();

/// The theme setting (0 follow the system, 1 light, 2 dark) made a decision.
bool ResolverTemaEscuro(int ATema);

// A state's strong, background and text colours, as palette names so that whoever keeps
// one follows theme switches.
TCorPaleta CorEstado(TUIEstado AEstado);
TCorPaleta CorFundoEstado(TUIEstado AEstado);
TCorPaleta CorTextoEstado(TUIEstado AEstado);
