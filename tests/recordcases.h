/*
 * Pairs index records with the texts expected of them, and builds one archive from the same table.
 * As the archive takes the records in table order, the case at a position describes the entry at
 * that position, and tests can compare the two by index.
 */
#pragma once

#include "arcwriter.h"
#include "core/archive/detailfields.h"

#include <QString>

#include <vector>

// Index records and the six texts the load captures of each, by field index: the cases of
// the load's formats, shared by the tests of what shows them.
struct RecordCase
{
    const char *name;
    ArcWriter::Record record;
    // In another order than the record's members: the offset, last in the record, is the second
    // text, and the size the third.
    DetailTexts texts;
};

inline const std::vector<RecordCase> &recordCases()
{
    using namespace Qt::StringLiterals;
    // Built once, at the first call, so references to it stay valid. In the plain entry, offset
    // 8000 and size 500 are expected in decimal, 0x1234 and 0xAB in hexadecimal without a prefix.
    // The code page case is left out on Windows, which moves the later ones up by one: take
    // positions from this table, not from fixed numbers.
    static const std::vector<RecordCase> cases = {
        {"plain entry", {"data\\a.bin", 0x1234u, 500, 7, 0xAB, 8000},
         {u"\\data\\a.bin"_s, u"8000"_s, u"500"_s, u"1234"_s, u"7"_s, u"AB"_s}},
        {"name of 64 characters without NUL", {QByteArray(64, 'x')},
         {u"\\"_s + QString(64, u'x'), u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s}},
        {"name without NUL loses trailing spaces", {QByteArray(60, 'x') + "    "},
         {u"\\"_s + QString(60, u'x'), u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s}},
        {"NUL first: empty name", {QByteArray()},
         {u"\\"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s}},
        {"spaces before the NULs go", {"abc  "},
         {u"\\abc"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s}},
        {"leading spaces stay behind the backslash", {"  abc"},
         {u"\\  abc"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s}},
        {"bytes after the first NUL are not the name", {QByteArray("ab\0cd", 5)},
         {u"\\ab"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s}},
#ifndef Q_OS_WIN
        {"non-ASCII bytes through the code page", {"M\xFC" "ll\x80"},
         {u"\\Müll€"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s}},
#endif
        {"hexadecimal without leading zeros", {"h", 0x00000ABCu, 0, 0x0001, 0x00F0, 0},
         {u"\\h"_s, u"0"_s, u"0"_s, u"ABC"_s, u"1"_s, u"F0"_s}},
        {"top bits set", {"t", 0x80000000u, 0, 0x8000, 0xFFFF, 0},
         {u"\\t"_s, u"0"_s, u"0"_s, u"80000000"_s, u"8000"_s, u"FFFF"_s}},
        {"size and offset from 2^31 on are negative", {"n", 0u, qint32(0x80000000), 0, 0, -1},
         {u"\\n"_s, u"-1"_s, u"-2147483648"_s, u"0"_s, u"0"_s, u"0"_s}},
        {"largest size and offset", {"m", 0xFFFFFFFFu, 0x7FFFFFFF, 0, 0, 0x7FFFFFFF},
         {u"\\m"_s, u"2147483647"_s, u"2147483647"_s, u"FFFFFFFF"_s, u"0"_s, u"0"_s}},
    };
    return cases;
}

// An archive of every case's record, in the order of recordCases().
inline QByteArray recordCasesArchive()
{
    ArcWriter writer;
    for (const RecordCase &recordCase : recordCases())
        writer.record(recordCase.record);
    return writer.bytes();
}
