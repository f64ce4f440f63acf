#pragma once

#include <functional>

#include <QString>

#include "kit/uUIKitBotao.h"
#include "kit/uUIKitFontes.h"
#include "kit/uUIKitLayout.h"
#include "kit/uUIKitPaleta.h"

class QComboBox;
class QScrollArea;
class QWidget;
class TUICard;
class TUIEdit;
class TUIGlifo;
class TUIOpcao;
class TUIPainel;
class TUIRotulo;

// The builders with which pages and dialogs assemble their controls. Each creates the
// control docked in its parent (InserirNaOrdem) and returns it. Sizes are set as given;
// only padding and margins pass through Escalar.

/// A plain panel. ATamanho > 0 is the width when docked left or right, else the height.
/// Colour none: the parent's colour shows through.
TUIPainel* NovoPainel(QWidget* APai, TAlinhamento AAlinhamento, int ATamanho, const TCor& ACor = TCor::Nenhuma());

/// A card with the same inner padding on all sides.
TUICard* NovoCard(QWidget* APai, TAlinhamento AAlinhamento, int ATamanho, int APadding);

/// A label in the text font; docked to the top, bottom or client area it wraps its words
/// and takes the height of its text. Colour default: CorTexto.
TUIRotulo* NovoRotulo(QWidget* APai, const QString& ATexto, int ATamanho, TEstiloFonte AEstilo = {},
                      const TCor& ACor = {}, TAlinhamento AAlinhamento = alNenhum);

/// A glyph centred in a box of ACaixa × ACaixa pixels.
TUIGlifo* NovoGlifo(QWidget* APai, const QString& AGlifo, int ATamanho, const TCor& ACor, TAlinhamento AAlinhamento,
                    int ACaixa);

/// A button of the kind, sized to its caption and glyph, running AAoClicar on click.
TUIBotao* NovoBotao(QWidget* APai, const QString& ACaption, TUIBotaoTipo ATipo, std::function<void()> AAoClicar,
                    TAlinhamento AAlinhamento = alNenhum, const QString& AGlifo = {});

/// A single-line edit box ALargura wide.
TUIEdit* NovoEdit(QWidget* APai, const QString& ATexto, int ALargura, TAlinhamento AAlinhamento = alNenhum);

/// A drop-down list ALargura wide, of the fields' height, in the text font.
QComboBox* NovaLista(QWidget* APai, const QString& ANome, int ALargura, TAlinhamento AAlinhamento);

/// An option tile of the choice group AGrupo (tiles of one group exclude each other), named
/// ANome for tests and the accessibility layer.
TUIOpcao* NovaOpcao(QWidget* APai, const QString& ANome, const QString& ATitulo, const QString& ADetalhe, int AGrupo,
                    TAlinhamento AAlinhamento);

/// A borderless area filling APai that scrolls vertically only, its content kept as wide as
/// the area. Only the content paints: the parent shows through around it.
QScrollArea* NovaRolagem(QWidget* APai);
