#pragma once

#include <QString>

// What a detail field keeps of a text put into it: everything before the first NUL character.
// The field's widget and the load's capture both go through this one rule.
QString textBeforeNul(QString text);
