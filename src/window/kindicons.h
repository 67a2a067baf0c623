#pragma once

#include "core/archive/entrykind.h"

#include <QIcon>

// The icon of a kind of entry in the index window's type column: a page, its colour and its
// sign telling images, sounds, text and anything else apart. Drawn once per kind, sharp at
// any scale.
QIcon kindIcon(EntryKind kind);
