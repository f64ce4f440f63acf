#pragma once

#include <QWidgetList>

class QWidget;

/// AControles, children of one parent, in the order they read: bands from the top down (the
/// ones that share some height share a band), left to right within a band.
QWidgetList EmOrdemDeLeitura(QWidgetList AControles);

/// Chains the Tab order of AJanela's shown controls in reading order: a parent's children
/// in EmOrdemDeLeitura, each one's own controls before the next sibling's, so that a column
/// is read to its end before the one beside it.
void OrdenarTabPelaLeitura(QWidget* AJanela);

/// Makes Tab and Shift+Tab follow the reading order in the windows built by the kit, whatever
/// order their controls were created in (a footer built first, buttons docked from the right
/// edge, cards added later): each press chains the window again just before Qt moves the
/// focus. Safe to call more than once.
void InstalarOrdemDeLeitura();
