#pragma once

#include <QString>

// A tooltip that shows text as it stands: a tooltip reads a text that looks like markup as
// markup, and names from archives may look so.
QString toolTipText(const QString &text);
