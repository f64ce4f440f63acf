#pragma once

class QObject;
class QEvent;

/// Wheel scrolling for the program's scroll areas, for an application-wide event
/// filter: a wheel notch (120) over any control inside a scroll area with a visible
/// vertical scroll bar moves that area by 60 pixels, even over a closed combo box, which
/// would otherwise take the notch to change its choice. Multi-line edit boxes and open
/// combo lists keep their own scrolling. Returns whether the event was handled.
bool RolarComRoda(QObject* AAlvo, QEvent* AEvento);
