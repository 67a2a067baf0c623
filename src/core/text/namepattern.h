#pragma once

#include <QString>
#include <QStringView>

// What a text typed to find entries finds among their "Filename:" texts, without regard to
// case. A plain text finds the names that hold it anywhere. A text with "*" (any characters,
// none as well, backslashes included) or "?" (any one character) describes a whole name, with
// or without its leading backslash: "*.tga", "\textures\*" and "textures\*". An empty text finds
// every name. A match takes at most the name's length times the pattern's steps, however many
// stars the pattern holds: it never backtracks further than to the last star.
class NamePattern
{
public:
    explicit NamePattern(const QString &typed = {});

    bool isEmpty() const { return m_empty; }
    bool matches(QStringView name) const;

private:
    bool m_empty = true;
    QString m_folded;  // the whole name's pattern, case-folded
    bool m_backslashOptional = false;  // may the name's leading backslash be left out
};
