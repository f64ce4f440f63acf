#pragma once

#include <functional>

#include <QString>

#include "storage/uDnsList.h"
#include "storage/uPerfis.h"

// The rules of the profile editor and the profiles page without their widgets: how a
// profile reads into the form, which rule the form breaks first, how the form becomes a
// profile, the name a copy proposes and how the page's cards share its width.

/// The first and last prefix length the editor offers.
inline constexpr int PrefixoMinimoEditor = 8;
inline constexpr int PrefixoMaximoEditor = 30;
/// The prefix the editor keeps for a mask it cannot offer.
inline constexpr int PrefixoPadraoEditor = 24;

/// Where the editor's DNS servers come from.
enum TFonteDns
{
    fdRoteador,
    fdProvedor,
    fdPersonalizado
};

/// @brief What the editor's fields hold, as typed (the rules trim them).
struct TFormPerfil
{
    QString Nome;
    /// Key of the icon, as the profile stores it.
    QString Icone;
    /// "Manual (IP fixo)" marked; neither option marked counts as automatic.
    bool Manual = false;
    bool Automatico = false;
    QString IP;
    int Prefixo = PrefixoPadraoEditor;
    QString Gateway;
    TFonteDns Dns = fdRoteador;
    /// The chosen provider, for fdProvedor; a provider of the catalogue, which outlives the form.
    const TDns* Provedor = nullptr;
    QString Dns1;
    QString Dns2;
};

/// The icon a profile without a known icon of its own shows in the editor.
QString IconeSubstituto(TModoIP AModo);
/// The prefix the editor shows for AMascara: its length when the editor offers it, else 24.
int PrefixoDoEditor(const QString& AMascara);

/// The form filled with APerfil. A DNS server that a provider of ACatalogo has as its
/// primary address selects that provider; other fixed servers are custom.
TFormPerfil FormDoPerfil(const TPerfil& APerfil, const TDnsList& ACatalogo);

/// The message of the first rule the form breaks (translated); empty when it breaks none.
/// ANomeOriginal is the name of the profile being edited (empty for a new one or a copy);
/// AExiste tells whether the store has a profile of that name in any letter case.
QString ValidarFormPerfil(const TFormPerfil& AForm, const QString& ANomeOriginal,
                          const std::function<bool(const QString&)>& AExiste);

/// The profile the form describes, never used. The form must have passed ValidarFormPerfil.
TPerfil PerfilDoForm(const TFormPerfil& AForm);

/// The name a copy of the profile ANome proposes.
QString NomeDaCopia(const QString& ANome);

/// @brief How the profiles page lays out its cards: columns, card width and grid height.
struct TGradeCartoes
{
    int Colunas = 1;
    int Largura = 0;
    int Altura = 0;
};

/// The layout of AQuantidade cards AAlturaCartao high in a grid ALargura wide, cards at
/// least ALarguraMinima wide (1 to 3 columns), AEspaco between them.
TGradeCartoes DisporGrade(int ALargura, int AQuantidade, int ALarguraMinima, int AAlturaCartao, int AEspaco);
