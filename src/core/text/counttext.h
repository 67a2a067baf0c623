#pragma once

#include <QString>

// How the index window writes counts and sizes for people to read, in English whatever the
// system's language, as the rest of the window is.

// Decimal, the thousands grouped by commas: "1,204".
QString countText(qint64 value);

// A number of bytes: below 1 KiB in bytes ("1 byte", "512 bytes"), else in KiB, MiB, GiB or TiB
// with one decimal ("1.5 KiB", "24.0 MiB").
QString sizeText(qint64 bytes);
