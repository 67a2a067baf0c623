#pragma once

#include <QRegularExpression>
#include <QString>

// What a text typed to find entries finds among their "Filename:" texts, without regard to
// case. A plain text finds the names that hold it anywhere. A text with "*" (any characters,
// none as well, backslashes included) or "?" (any one character) describes a whole name, with
// or without its leading backslash: "*.tga", "\textures\*" and "textures\*". An empty text finds
// every name.
QRegularExpression namePattern(const QString &typed);
