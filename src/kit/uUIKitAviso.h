#pragma once

#include "base/uEstado.h"
#include "kit/uUIKitPainel.h"

class TUIGlifo;
class TUIRotulo;

/// @brief A notice: a state glyph, a bold title and a text on a tinted, bordered panel.
/// Pages may add their own controls (buttons) to AreaTexto.
class TUIAviso : public TUIPainel
{
    Q_OBJECT

public:
    explicit TUIAviso(QWidget* APai = nullptr);

    TUIEstado Estado() const { return FEstado; }
    /// ueOk, ueAviso and ueFalha have their own colours and glyph; any other state is
    /// shown as information.
    void DefinirEstado(TUIEstado AEstado);
    /// Title and text (each hidden when empty), then the state.
    void Definir(TUIEstado AEstado, const QString& ATitulo, const QString& ATexto);

    TUIPainel* AreaTexto() const { return FAreaTexto; }
    TUIRotulo* RotuloTitulo() const { return FTitulo; }
    TUIRotulo* RotuloTexto() const { return FTexto; }

protected:
    void paintEvent(QPaintEvent* AEvento) override;

private:
    TUIEstado FEstado = ueInfo;
    TUIGlifo* FGlifo;
    TUIPainel* FAreaTexto;
    TUIRotulo* FTitulo;
    TUIRotulo* FTexto;
};
