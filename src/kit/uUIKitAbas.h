#pragma once

#include <QRect>
#include <QStringList>
#include <QWidget>

#include "kit/uUIKitAcessivel.h"

/// @brief A strip of tabs on a card: a grey title, then the tabs; the selected one bold
/// with an accent bar under it. A click on a tab, or Left, Right, Home and End while the
/// strip has the focus, selects one.
class TUIAbas : public QWidget, public TUIItensAcessiveis
{
    Q_OBJECT

public:
    explicit TUIAbas(QWidget* APai = nullptr);

    QString Titulo() const { return FTitulo; }
    void DefinirTitulo(const QString& ATitulo);
    QStringList Abas() const { return FAbas; }
    void DefinirAbas(const QStringList& AAbas);
    int Indice() const { return FIndice; }
    /// A different index repaints and raises OnMudou; the same index does nothing.
    void DefinirIndice(int AIndice);

    /// Where tab AIndice is drawn and clicked; empty for an index out of range.
    QRect RetanguloAba(int AIndice) const;

    QAccessible::Role PapelConjunto() const override { return QAccessible::PageTabList; }
    QAccessible::Role PapelItem() const override { return QAccessible::PageTab; }
    int QuantidadeItens() const override { return static_cast<int>(FAbas.size()); }
    QString NomeItem(int AIndice) const override { return FAbas.value(AIndice); }
    QRect RetanguloItem(int AIndice) const override { return RetanguloAba(AIndice); }
    int ItemAtual() const override { return FIndice; }
    bool ItemMarcado(int AIndice) const override { return AIndice == FIndice; }
    void AcionarItem(int AIndice) override { DefinirIndice(AIndice); }

signals:
    void OnMudou();

protected:
    void paintEvent(QPaintEvent* AEvento) override;
    void mousePressEvent(QMouseEvent* AEvento) override;
    void keyPressEvent(QKeyEvent* AEvento) override;
    void focusInEvent(QFocusEvent* AEvento) override;
    void focusOutEvent(QFocusEvent* AEvento) override;

private:
    QString FTitulo;
    QStringList FAbas;
    int FIndice = 0;
};
