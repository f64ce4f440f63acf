#pragma once

#include "kit/uUIKitAcessivel.h"
#include "kit/uUIKitControle.h"

/// @brief The icon picker of a profile: the ten icons of IconesPerfil in a row of squares,
/// one selected. A press selects the icon under the pointer; Left, Right, Home and End move
/// the selection without wrapping around.
class TUISeletorIcone : public TUIControleFocavel, public TUIItensAcessiveis
{
    Q_OBJECT

public:
    explicit TUISeletorIcone(QWidget* APai = nullptr);

    int Indice() const { return FIndice; }
    /// Stores AIndice clamped to the icons and repaints when it changed.
    void DefinirIndice(int AIndice);
    /// The icon under the mouse; -1 for none.
    int IndiceHover() const { return FHover; }

    /// The square of icon AIndice.
    QRect RetanguloIcone(int AIndice) const;
    /// The icon whose square holds APonto; -1 between and outside the squares.
    int IconeEm(const QPoint& APonto) const;

    QAccessible::Role PapelConjunto() const override { return QAccessible::List; }
    QAccessible::Role PapelItem() const override { return QAccessible::ListItem; }
    int QuantidadeItens() const override;
    /// The icon's name in the current language ("Casa", "Trabalho"…).
    QString NomeItem(int AIndice) const override;
    QRect RetanguloItem(int AIndice) const override { return RetanguloIcone(AIndice); }
    int ItemAtual() const override { return FIndice; }
    bool ItemMarcado(int AIndice) const override { return AIndice == FIndice; }
    void AcionarItem(int AIndice) override { Selecionar(AIndice); }

signals:
    void OnMudou();

protected:
    void paintEvent(QPaintEvent* AEvento) override;
    void mousePressEvent(QMouseEvent* AEvento) override;
    void mouseMoveEvent(QMouseEvent* AEvento) override;
    void keyPressEvent(QKeyEvent* AEvento) override;
    void AoSairMouse() override;

private:
    void Selecionar(int AIndice);
    void DefinirHover(int AIndice);

    int FIndice = 0;
    int FHover = -1;
};
