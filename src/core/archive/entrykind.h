#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

// The kind of data an entry holds, as the index window's type column shows it: images and
// sounds of the formats games use, text, and anything else.
enum class EntryKind : quint8 { Dds, Png, Tga, Jpeg, Bmp, Ogg, Wav, Mp3, Text, Unknown };
constexpr int EntryKindCount = int(EntryKind::Unknown) + 1;

// "DDS", "PNG", "TGA", "JPEG", "BMP", "OGG", "WAV", "MP3", "Text", "Unknown".
QString kindName(EntryKind kind);

// The kind a "Filename:" text says by its extension, without regard to case and to the dots and
// spaces at its end: .dds, .png, .tga, .jpg (.jpeg, .jpe, .jfif), .bmp (.dib), .ogg (.oga),
// .wav, .mp3 and .txt; none where it says nothing of these.
std::optional<EntryKind> kindOfName(QStringView fileNameText);

// How many of an entry's first bytes its kind is told from, at most.
constexpr qsizetype SniffedBytes = 64;

// The kind that start, the first bytes of an entry (all of them where it is shorter than
// SniffedBytes), shows: the marks that DDS, PNG, JPEG, BMP, OGG, WAV and MP3 (an ID3 tag or a
// frame of MPEG layer III) begin with; a TGA header of a known image type whose fields fit
// together, as TGA has no mark at its start; text as the text view takes it (looksLikeText);
// else Unknown.
EntryKind kindOfBytes(QByteArrayView start);
