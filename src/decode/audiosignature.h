#pragma once

#include <QByteArrayView>

// The kinds of sound file the audio view plays, as their first bytes tell them.
enum class AudioContainer { None, Wav, Ogg, Flac, Mp3 };

// How many of an entry's first bytes audioContainer() looks at, at most: an MP3 without a tag
// is known by its first two frame headers, and a frame of MPEG audio layer III takes at most
// 1441 bytes.
constexpr qsizetype AudioSignatureBytes = 1445;

// The kind of sound file that start, an entry's first bytes (AudioSignatureBytes of them,
// fewer where the entry is shorter), begins with: a RIFF file of type WAVE, an Ogg page, a FLAC
// stream, an MP3 with an ID3v2 tag or with two frame headers of MPEG audio layer III one after
// the other at its start. None where it is none of these: the decoder takes any bytes it does
// not know as MPEG audio, and plays noise.
AudioContainer audioContainer(QByteArrayView start);
