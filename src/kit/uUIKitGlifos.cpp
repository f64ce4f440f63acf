#include "kit/uUIKitGlifos.h"

#include <algorithm>

namespace
{

struct TParGlifo
{
    char16_t Projeto;
    char16_t Material;
};

// Design code point -> Material Icons code point (names as in the font's scss list).
// Both fonts use the private-use area, so an unmapped code point would draw an
// unrelated Material icon: every glyph the program uses must be listed here.
constexpr std::array<TParGlifo, 41> TabelaGlifos{{
    {0xE73E, 0xE5CA}, // check
    {0xE711, 0xE5CD}, // close
    {0xE7BA, 0xF083}, // warning_amber
    {0xE968, 0xEB2F}, // lan
    {0xE72C, 0xE5D5}, // refresh
    {0xE946, 0xE88F}, // info_outline
    {0xE774, 0xE894}, // language
    {0xEDE1, 0xE6B8}, // ios_share
    {0xEA18, 0xE9E0}, // shield
    {0xE9D9, 0xEAA2}, // monitor_heart
    {0xE895, 0xE627}, // sync
    {0xE80F, 0xE88A}, // home
    {0xE768, 0xE037}, // play_arrow
    {0xE728, 0xE98B}, // bookmarks
    {0xE71B, 0xE157}, // link
    {0xE701, 0xE63E}, // wifi
    {0xEC4A, 0xE9E4}, // speed
    {0xE7A7, 0xE166}, // undo
    {0xE74E, 0xE161}, // save
    {0xE74D, 0xE92E}, // delete_outline
    {0xE721, 0xE8B6}, // search
    {0xE71A, 0xE047}, // stop
    {0xE710, 0xE145}, // add
    {0xE977, 0xE30C}, // desktop_windows
    {0xE8EA, 0xE32C}, // smartphone
    {0xE8C8, 0xE14D}, // content_copy
    {0xE8A7, 0xE89E}, // open_in_new
    {0xE897, 0xE8FD}, // help_outline
    {0xE839, 0xE8BE}, // settings_ethernet
    {0xE825, 0xE84F}, // account_balance
    {0xE821, 0xE943}, // work_outline
    {0xE81C, 0xE889}, // history
    {0xE7E8, 0xE8AC}, // power_settings_new
    {0xE7BE, 0xE80C}, // school
    {0xE753, 0xE2C2}, // cloud_queue
    {0xE734, 0xE83A}, // star_border
    {0xE719, 0xF1CC}, // shopping_bag
    {0xE70F, 0xE3C9}, // edit
    {0xE709, 0xE539}, // flight
    {0xE707, 0xE55F}, // place
    {0x2715, 0xE5CD}, // close (the multiplication cross)
}};

constexpr std::array<TIconePerfil, 10> Icones{{
    {"trabalho", 0xE821},
    {"casa", 0xE80F},
    {"escritorio", 0xE825},
    {"escola", 0xE7BE},
    {"loja", 0xE719},
    {"viagem", 0xE709},
    {"wifi", 0xE701},
    {"cabo", 0xE839},
    {"celular", 0xE8EA},
    {"estrela", 0xE734},
}};

const TParGlifo* Procurar(char16_t ADesign)
{
    const auto* par = std::find_if(TabelaGlifos.begin(), TabelaGlifos.end(),
                                   [ADesign](const TParGlifo& APar) { return APar.Projeto == ADesign; });
    return par == TabelaGlifos.end() ? nullptr : par;
}

char16_t MinusculaAscii(char16_t ACaractere)
{
    return ACaractere >= u'A' && ACaractere <= u'Z' ? ACaractere + (u'a' - u'A') : ACaractere;
}

// Only ASCII letters fold: "ESCRITÓRIO" is not "escritorio".
bool IgualSemCaixaAscii(const QString& ATexto, const char* AAscii)
{
    const QString ascii = QString::fromLatin1(AAscii);
    return ATexto.size() == ascii.size() &&
           std::equal(ATexto.begin(), ATexto.end(), ascii.begin(), [](QChar A, QChar B) {
               return MinusculaAscii(A.unicode()) == MinusculaAscii(B.unicode());
           });
}

} // namespace

QString FonteGlifos()
{
    return QStringLiteral("Material Icons");
}

char16_t GlifoMaterial(char16_t ADesign)
{
    const TParGlifo* par = Procurar(ADesign);
    return par ? par->Material : FalhaGlifo;
}

QString TextoGlifoMaterial(const QString& ADesign)
{
    QString material;
    material.reserve(ADesign.size());
    for (QChar caractere : ADesign)
        material.append(QChar(GlifoMaterial(caractere.unicode())));
    return material;
}

bool GlifoConhecido(char16_t ADesign)
{
    return Procurar(ADesign) != nullptr;
}

QList<char16_t> GlifosDoProjeto()
{
    QList<char16_t> glifos;
    for (const TParGlifo& par : TabelaGlifos)
        glifos.append(par.Projeto);
    return glifos;
}

QString GlifoEstado(TUIEstado AEstado)
{
    switch (AEstado)
    {
    case ueOk:
        return QString(QChar(0xE73E));
    case ueAviso:
        return QStringLiteral("!");
    case ueFalha:
        return QString(QChar(0xE711));
    case ueExecutando:
        return QString(QChar(0x2026));
    case ueInfo:
        return QStringLiteral("i");
    case ueNenhum:
    case uePendente:
        break;
    }
    return {};
}

const std::array<TIconePerfil, 10>& IconesPerfil()
{
    return Icones;
}

int IndiceIcone(const QString& ANome)
{
    for (std::size_t i = 0; i < Icones.size(); ++i)
        if (IgualSemCaixaAscii(ANome, Icones[i].Nome))
            return static_cast<int>(i);
    return -1;
}

QString GlifoIcone(const QString& ANome, bool AAutomatico)
{
    const int indice = IndiceIcone(ANome);
    if (indice >= 0)
        return QString(QChar(Icones[static_cast<std::size_t>(indice)].Glifo));
    return QString(QChar(AAutomatico ? char16_t(0xE895) : char16_t(0xE968)));
}
