#pragma once

#include <QAccessible>
#include <QRect>
#include <QString>

class QWidget;

/// @brief A painted control made of items that a screen reader reads and moves through one
/// by one (tabs, rows, icons, address cells): what it needs to know about each item.
class TUIItensAcessiveis
{
public:
    virtual ~TUIItensAcessiveis() = default;

    /// The role of the control as a whole (a list, a page tab list, a table).
    virtual QAccessible::Role PapelConjunto() const = 0;
    /// The role of each item.
    virtual QAccessible::Role PapelItem() const = 0;
    virtual int QuantidadeItens() const = 0;
    /// What is said for item AIndice, in the current language.
    virtual QString NomeItem(int AIndice) const = 0;
    /// Where item AIndice is drawn, in the control's coordinates.
    virtual QRect RetanguloItem(int AIndice) const = 0;
    /// The item the keyboard is on; -1 for none.
    virtual int ItemAtual() const = 0;
    /// The item is the one selected, marked or chosen.
    virtual bool ItemMarcado(int AIndice) const = 0;
    /// The item can be chosen now.
    virtual bool ItemDisponivel(int AIndice) const
    {
        Q_UNUSED(AIndice);
        return true;
    }
    /// The item is still being worked out (a time being measured).
    virtual bool ItemOcupado(int AIndice) const
    {
        Q_UNUSED(AIndice);
        return false;
    }
    /// Does what a click on item AIndice does.
    virtual void AcionarItem(int AIndice) = 0;
};

/// Registers the kit's accessible interfaces with Qt and makes Tab follow the reading order
/// (InstalarOrdemDeLeitura); safe to call more than once. Called before the first window is
/// built.
void InstalarAcessibilidade();

/// Tells assistive technology that the keyboard moved to item AIndice of AControle.
void AnunciarItemAtual(QWidget* AControle, int AIndice);

/// Tells assistive technology that AControle was checked, unchecked, selected or unselected.
void AnunciarEstado(QWidget* AControle);

/// Tells assistive technology that the text AControle shows changed (a verdict, a status
/// line, a step's outcome), so that it is read out.
void AnunciarMudanca(QWidget* AControle);
