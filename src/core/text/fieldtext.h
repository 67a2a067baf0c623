#pragma once

#include <QString>

// What a detail field keeps of a text put into it: everything before the first NUL character.
// The field's widget and the load's capture both go through this one rule.
QString textBeforeNul(QString text);

// Whether c is a control character: below U+0020 (C0), U+007F, or U+0080 to U+009F (C1, where
// the bytes of a code page that has no character there decode to).
constexpr bool isControlCharacter(QChar c)
{
    return c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F);
}

// The code of a character as a message names it: "U+0009".
QString characterCode(QChar c);

// text as a message quotes it: each control character written as its code in brackets
// ("[U+0009]"), so that a tab, a bell or a NUL in a name shows instead of acting.
QString shownText(const QString &text);
