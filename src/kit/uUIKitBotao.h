#pragma once

#include "kit/uUIKitControle.h"

class QShortcut;

enum TUIBotaoTipo
{
    ubNormal,
    ubPrimario,
    ubLink,
    ubSutil
};

/// @brief A push button in four kinds (normal, primary, link, subtle) with an optional
/// glyph or the elevation shield. Enter, Space and the caption's "&" letter click it.
class TUIBotao : public TUIControleClicavel
{
    Q_OBJECT

public:
    explicit TUIBotao(QWidget* APai = nullptr);

    TUIBotaoTipo Tipo() const { return FTipo; }
    /// ubLink also turns the tab stop on.
    void DefinirTipo(TUIBotaoTipo ATipo);
    QString Glifo() const { return FGlifo; }
    void DefinirGlifo(const QString& AGlifo);
    bool Escudo() const { return FEscudo; }
    /// The elevation shield replaces the glyph.
    void DefinirEscudo(bool AEscudo);
    QString Caption() const { return FCaption; }
    void DefinirCaption(const QString& ACaption);

    /// The width that fits caption and glyph.
    int LarguraIdeal() const;
    void AjustarLargura();
    /// Raises OnClick when the button is enabled.
    void Clicar();

protected:
    void paintEvent(QPaintEvent* AEvento) override;
    void AoAcionar() override;

private:
    bool TemGlifo() const { return FEscudo || !FGlifo.isEmpty(); }

    TUIBotaoTipo FTipo = ubNormal;
    QString FGlifo;
    bool FEscudo = false;
    QString FCaption;
    QShortcut* FAtalho = nullptr;
};
