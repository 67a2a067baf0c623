#pragma once

#include <QString>

class QHelpEvent;
class QRect;
class QWidget;

// Shows text in full in a tooltip where the pointer rests (help), over area of widget, for a
// text cut short there or one that tells more of what lies there; hides the tooltip when text
// is empty. The text shows as it stands: a tooltip reads a text that looks like markup as
// markup, and names from archives may look so.
void showTextToolTip(const QHelpEvent &help, QWidget *widget, const QRect &area, const QString &text);
