/*
 * Holds the light and dark colour sets for every TCorPaleta name, together with the process-wide
 * flag that picks between them. Cor() reads the table at call time, so a DefinirPaleta switch
 * takes effect on the next paint without touching stored TCor values. TCor tags a colour as none,
 * default, palette name or fixed RGB and resolves it at paint time. The state helpers map each
 * TUIEstado to palette names.
 */
#include "kit/uUIKitPaleta.h"

#include <array>

#include "base/uFonteTema.h"
#include "base/uServico.h"
#include "kit/uUIKitTema.h"

namespace
{

struct TValores
{
    QRgb Claro;
    QRgb Escuro;
};

// In the order of TCorPaleta.
constexpr std::array<TValores, QuantidadeCoresPaleta> Valores{{
    {0xF3F3F3, 0x202020}, // CorJanela
    {0xF9F9F9, 0x1C1C1C}, // CorFundo
    {0xFFFFFF, 0x2B2B2B}, // CorCartao
    {0xE5E5E5, 0x3A3A3A}, // CorBorda
    {0xD1D1D1, 0x555555}, // CorBordaControle
    {0x1A1A1A, 0xF2F2F2}, // CorTexto
    {0x4A4A4A, 0xC5C5C5}, // CorTextoSecundario
    {0x8A8A8A, 0x9A9A9A}, // CorTextoTerciario
    {0xF0F0F0, 0x3A3A3A}, // CorNeutroFundo
    {0xEAEAEA, 0x2D2D2D}, // CorHover
    {0xE3E3E3, 0x353535}, // CorSelecao
    {0x005FB8, 0x4CC2FF}, // CorAcento
    {0x0A68C4, 0x47B1E8}, // CorAcentoHover
    {0x004C93, 0x60CDFF}, // CorAcentoTexto
    {0xEBF3FC, 0x1F3A4D}, // CorAcentoFundo
    {0xC2D9F0, 0x30526B}, // CorAcentoBorda
    {0x0F7B0F, 0x6CCB5F}, // CorSucesso
    {0x0B5A0B, 0x8BD97F}, // CorSucessoTexto
    {0xDFF6DD, 0x1E3A1E}, // CorSucessoFundo
    {0xF1FAF1, 0x1C2B1C}, // CorSucessoSuave
    {0xBFE5BF, 0x2E5A2E}, // CorSucessoBorda
    {0x9D5D00, 0xFCE100}, // CorAlerta
    {0x7A4A00, 0xFCE66E}, // CorAlertaTexto
    {0xFFF4CE, 0x433519}, // CorAlertaFundo
    {0xFFF8E1, 0x312A17}, // CorAlertaSuave
    {0xF2D27A, 0x6B5824}, // CorAlertaBorda
    {0xA4262C, 0xFF99A4}, // CorErro
    {0xFDE7E9, 0x442726}, // CorErroFundo
    {0xFDF3F4, 0x331F1F}, // CorErroSuave
    {0xF1BBC0, 0x6B3D3D}, // CorErroBorda
    {0xFFB900, 0xFFD700}, // CorEscudo
    {0x6B2FA3, 0xD6A8FF}, // CorEsteComputador
    {0xFFFFFF, 0x101010}, // CorTextoSobreAcento
    {0xFBFBFB, 0x2D2D2D}, // CorBotao
    {0xF3F3F3, 0x323232}, // CorBotaoHover
    {0xEDEDED, 0x272727}, // CorBotaoPressionado
    {0xC8C8C8, 0x3A3A3A}, // CorBotaoDesabilitado
    {0xFFFFFF, 0x8A8A8A}, // CorTextoBotaoDesabilitado
    {0xF7F7F7, 0x262626}, // CorCabecalho
    {0xF0F0F0, 0x333333}, // CorSeparador
    {0xF7F7F7, 0x323232}, // CorHoverSuave
    {0xC8C8C8, 0x505050}, // CorInativo
    {0xFFFFFF, 0x2D2D2D}, // CorCampo
    {0xF5F5F5, 0x262626}, // CorCampoSomenteLeitura
}};

// Starts false, so the light set applies until DefinirPaleta runs.
bool Escuro = false;

struct TCoresEstado
{
    TCorPaleta Forte;
    TCorPaleta Fundo;
    TCorPaleta Texto;
};

TCoresEstado CoresEstado(TUIEstado AEstado)
{
    switch (AEstado)
    {
    case ueOk:
        return {CorSucesso, CorSucessoFundo, CorSucessoTexto};
    case ueAviso:
        return {CorAlerta, CorAlertaFundo, CorAlertaTexto};
    case ueFalha:
        // Failure uses the strong error colour for text as well, since the table has no separate
        // error text entry.
        return {CorErro, CorErroFundo, CorErro};
    case ueExecutando:
    // Running and informational states share the accent colours.
    case ueInfo:
        return {CorAcento, CorAcentoFundo, CorAcentoTexto};
    case ueNenhum:
    case uePendente:
        break;
    }
    // Neutral colours cover ueNenhum, uePendente and any value the switch does not list.
    return {CorTextoTerciario, CorNeutroFundo, CorTextoSecundario};
}

} // namespace

QColor Cor(TCorPaleta ANome)
{
    return Cor(ANome, Escuro);
}

QColor Cor(TCorPaleta ANome, bool AEscuro)
{
    // at() throws std::out_of_range for a value outside the table.
    const TValores& valores = Valores.at(static_cast<std::size_t>(ANome));
    return QColor::fromRgb(AEscuro ? valores.Escuro : valores.Claro);
}

TCor::TCor(TCorPaleta ANome)
    : FTipo(tcPaleta)
    , FNome(ANome)
{
}

// An invalid QColor becomes none rather than a fixed colour. Only the RGB value is kept.
TCor::TCor(const QColor& AFixa)
    : FTipo(AFixa.isValid() ? tcFixa : tcNenhuma)
    , FFixa(AFixa.rgb())
{
}

TCor TCor::Nenhuma()
{
    TCor cor;
    cor.FTipo = tcNenhuma;
    return cor;
}

QColor TCor::Resolver(TCorPaleta APadrao) const
{
    switch (FTipo)
    {
    case tcNenhuma:
        return {};
    case tcPaleta:
        return Cor(FNome);
    case tcFixa:
        return QColor::fromRgb(FFixa);
    case tcPadrao:
        break;
    }
    // The default kind resolves to the colour the caller passes in.
    return Cor(APadrao);
}

QColor TCor::Valor() const
{
    return EhPadrao() ? QColor() : Resolver(CorTexto);
}

void DefinirPaleta(bool AEscuro)
{
    Escuro = AEscuro;
}

bool TemaEscuroAtivo()
{
    return Escuro;
}

bool SistemaUsaTemaEscuro()
{
    if (const auto fonte = TServico<IFonteTema>::Atual())
        return fonte->SistemaUsaTemaEscuro();
    // Without a theme service, a desktop window colour whose lightness is below 128 on Qt's 0 to
    // 255 scale counts as dark.
    return PaletaDoSistema().color(QPalette::Window).lightness() < 128;
}

bool ResolverTemaEscuro(int ATema)
{
    switch (ATema)
    {
    case 1:
        return false;
    case 2:
        return true;
    // Any value other than 1 or 2, including out-of-range ones, follows the system.
    default:
        return SistemaUsaTemaEscuro();
    }
}

TCorPaleta CorEstado(TUIEstado AEstado)
{
    return CoresEstado(AEstado).Forte;
}

TCorPaleta CorFundoEstado(TUIEstado AEstado)
{
    return CoresEstado(AEstado).Fundo;
}

TCorPaleta CorTextoEstado(TUIEstado AEstado)
{
    return CoresEstado(AEstado).Texto;
}
