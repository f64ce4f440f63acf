#pragma once

#include <algorithm>
#include <map>
#include <utility>

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include "dialogs/USugerirIP.h"
#include "kit/uUIKit.h"

/// The role a screen reader must hear for an interactive widget of the program's kinds;
/// NoRole for a kind the walk does not know.
inline QAccessible::Role PapelEsperado(const QWidget* AControle)
{
    if (qobject_cast<const TUIBotao*>(AControle) || qobject_cast<const TUIAcao*>(AControle))
        return QAccessible::Button;
    if (qobject_cast<const TUINavItem*>(AControle))
        return QAccessible::PageTab;
    if (qobject_cast<const TUIOpcao*>(AControle))
        return QAccessible::RadioButton;
    if (qobject_cast<const TUICaixa*>(AControle))
        return QAccessible::CheckBox;
    if (qobject_cast<const TUIAbas*>(AControle))
        return QAccessible::PageTabList;
    if (qobject_cast<const TUIListaDns*>(AControle) || qobject_cast<const TUISeletorIcone*>(AControle))
        return QAccessible::List;
    if (qobject_cast<const TUIMapaSubrede*>(AControle))
        return QAccessible::Table;
    if (qobject_cast<const QLineEdit*>(AControle))
        return QAccessible::EditableText;
    if (qobject_cast<const QComboBox*>(AControle))
        return QAccessible::ComboBox;
    return QAccessible::NoRole;
}

/// Whether the keyboard can reach AControle: shown, and on the Tab chain. Scrolling frames
/// are left out: they hold controls, they are not one.
inline bool Interativo(const QWidget* AControle)
{
    return AControle->isVisible() && (AControle->focusPolicy() & Qt::TabFocus) &&
           !qobject_cast<const QAbstractScrollArea*>(AControle) && !AControle->isWindow();
}

/// Whether AInterface has a label relation to something that reads as a non-empty text.
inline bool TemRotulo(QAccessibleInterface* AInterface)
{
    const auto rotulos = AInterface->relations(QAccessible::Label);
    return std::any_of(rotulos.begin(), rotulos.end(), [](const auto& ARelacao) {
        return ARelacao.first && !ARelacao.first->text(QAccessible::Name).trimmed().isEmpty();
    });
}

/// Walks the widgets of AJanela as a screen reader would meet them: every interactive one
/// must have a name and its kind's role, a list its caption as a label, and no two of the
/// same role may share a name. A hidden control stays in the tree a screen reader gets,
/// marked unseen: it must have a name too. One line per problem; empty when there is none.
inline QStringList ProblemasDeAcessibilidade(QWidget* AJanela)
{
    QStringList problemas;
    std::map<std::pair<int, QString>, QString> vistos;
    for (QWidget* controle : AJanela->findChildren<QWidget*>())
    {
        if (controle->window() != AJanela)
            continue;
        const QString quem = QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(controle->metaObject()->className()),
                                                             controle->objectName());
        if (!Interativo(controle))
        {
            QAccessibleInterface* escondido = QAccessible::queryAccessibleInterface(controle);
            if (!controle->isVisible() && PapelEsperado(controle) != QAccessible::NoRole && escondido &&
                escondido->text(QAccessible::Name).trimmed().isEmpty())
                problemas << quem + QStringLiteral(": escondido e sem nome");
            continue;
        }
        QAccessibleInterface* interface = QAccessible::queryAccessibleInterface(controle);
        if (!interface)
        {
            problemas << quem + QStringLiteral(": sem interface");
            continue;
        }
        const QString nome = interface->text(QAccessible::Name);
        const QAccessible::Role esperado = PapelEsperado(controle);
        if (nome.trimmed().isEmpty())
            problemas << quem + QStringLiteral(": sem nome");
        if (esperado == QAccessible::NoRole)
            problemas << quem + QStringLiteral(": tipo desconhecido");
        else if (interface->role() != esperado)
            problemas << quem + QStringLiteral(": papel %1, esperado %2").arg(interface->role()).arg(esperado);
        if (qobject_cast<const QComboBox*>(controle) && !TemRotulo(interface))
            problemas << quem + QStringLiteral(": lista sem rótulo");
        if (nome.isEmpty())
            continue;
        const auto [item, novo] = vistos.emplace(std::pair(static_cast<int>(interface->role()), nome), quem);
        if (!novo)
            problemas << quem + QStringLiteral(": mesmo nome \"%1\" que %2").arg(nome, item->second);
    }
    return problemas;
}

/// The widget among AComum's children that holds AControle.
inline QWidget* FilhoQueContem(const QWidget* AComum, QWidget* AControle)
{
    QWidget* filho = AControle;
    while (filho && filho->parentWidget() != AComum)
        filho = filho->parentWidget();
    return filho;
}

/// Whether ADepois reads before AAntes. They are compared as the children of their closest
/// common parent that hold them, so a column is read to its end before the next one: one
/// wholly above the other reads first, and on the same band the one to the left.
inline bool LeAntes(QWidget* ADepois, QWidget* AAntes)
{
    QWidget* comum = AAntes->parentWidget();
    while (comum && !comum->isAncestorOf(ADepois))
        comum = comum->parentWidget();
    if (!comum || AAntes->isAncestorOf(ADepois) || ADepois->isAncestorOf(AAntes))
        return false;
    const QRect antes = FilhoQueContem(comum, AAntes)->geometry();
    const QRect depois = FilhoQueContem(comum, ADepois)->geometry();
    if (depois.bottom() < antes.top())
        return true;
    if (antes.bottom() < depois.top())
        return false;
    return depois.right() < antes.left();
}

/// The steps of a Tab ring (its controls in the order Tab reached them, back to the first)
/// that go back against the reading order, as "from → to". A ring that reads like the window
/// goes back once, from its last control to its first, wherever the walk began: that step is
/// left out, and the result is empty.
inline QStringList ForaDaOrdemDeLeitura(const QWidgetList& APercurso)
{
    const auto nome = [](const QWidget* AControle) {
        QAccessibleInterface* interface = QAccessible::queryAccessibleInterface(const_cast<QWidget*>(AControle));
        return QStringLiteral("%1 \"%2\"").arg(AControle->objectName(),
                                                interface ? interface->text(QAccessible::Name) : QString());
    };
    QStringList voltas;
    for (qsizetype i = 0; i < APercurso.size(); ++i)
    {
        QWidget* seguinte = APercurso[(i + 1) % APercurso.size()];
        if (LeAntes(seguinte, APercurso[i]))
            voltas << nome(APercurso[i]) + QStringLiteral(" → ") + nome(seguinte);
    }
    if (voltas.size() == 1)
        voltas.clear();
    return voltas;
}

/// The controls Tab reaches from AInicio, in order, until it comes back to AInicio (at most
/// 200 steps; the walk then stops where it is). The keys go to AInicio's window, whichever
/// window the platform holds active.
inline QWidgetList PercursoDoTab(QWidget* AInicio)
{
    QWidget* janela = AInicio->window();
    AInicio->setFocus(Qt::TabFocusReason);
    QWidgetList percurso;
    for (int passo = 0; passo < 200; ++passo)
    {
        QWidget* atual = janela->focusWidget();
        if (!atual || percurso.contains(atual))
            break;
        percurso << atual;
        QTest::keyClick(atual, Qt::Key_Tab);
    }
    return percurso;
}
