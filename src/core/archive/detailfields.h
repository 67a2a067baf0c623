#pragma once

#include "core/archive/arcindex.h"

#include <QString>

#include <array>

class AnsiText;

// The six detail fields, by index: what each holds of an entry.
enum DetailField : int {
    FileNameField = 0,  // "Filename:" a backslash and the entry name
    OffsetField = 1,    // "Offset:"   signed decimal
    SizeField = 2,      // "Size:"     signed decimal
    Unk1Field = 3,  // "UNK1:"     hexadecimal
    Unk2Field = 4,  // "UNK2"      hexadecimal
    Unk3Field = 5,  // "UNK3:"     hexadecimal
};

constexpr int DetailFieldCount = 6;

// The texts of the six detail fields, or of one entry-table column, by field index.
using DetailTexts = std::array<QString, DetailFieldCount>;

// The texts the load puts into the detail fields for one record.
DetailTexts recordTexts(const ArcIndex::Record &record, AnsiText &ansi);
// The first of them, the "Filename:" text, alone.
QString fileNameText(const ArcIndex::Record &record, AnsiText &ansi);

// What a capture stores of a text put into a field: the field keeps what comes before the
// first NUL, loses spaces (code 32 only) at both ends, and is read back.
QString capturedText(QString text);
