#include "core/platform/ansitext.h"

#ifdef Q_OS_WIN
#include <qt_windows.h>
#else
#include "core/text/windows1252.h"
#endif

using namespace Qt::StringLiterals;

QString AnsiText::decode(QByteArrayView bytes)
{
    QString text(roomFor(bytes), Qt::Uninitialized);
    text.truncate(decodeInto(text.data(), bytes) - text.constData());
    return text;
}

#ifdef Q_OS_WIN
// The system's own conversion, call by call: Qt's decoder for the ANSI code page keeps a lead
// byte from one call for the next, and drops a NUL at the end of the bytes.
AnsiText::AnsiText() = default;

AnsiText::AnsiText(unsigned codePage)
    : m_codePage(codePage)
{
}

bool AnsiText::isAvailable(unsigned codePage)
{
    return codePage == CP_ACP || ::IsValidCodePage(codePage);
}

qsizetype AnsiText::roomFor(QByteArrayView bytes)
{
    // No ANSI code page makes more UTF-16 units than bytes; a chosen one is asked.
    if (m_codePage == CP_ACP || bytes.isEmpty())
        return bytes.size();
    return ::MultiByteToWideChar(m_codePage, 0, bytes.data(), int(bytes.size()), nullptr, 0);
}

QChar *AnsiText::decodeInto(QChar *out, QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return out;
    // With the room given the conversion cannot fail; bytes that are no character become the
    // code page's default character. The names and signatures are a few dozen bytes long.
    const int room = int(roomFor(bytes));
    return out + ::MultiByteToWideChar(m_codePage, 0, bytes.data(), int(bytes.size()),
                                       reinterpret_cast<wchar_t *>(out), room);
}

std::optional<QString> AnsiText::decodeStrictly(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return QString();
    const int size = int(bytes.size());
    const int length = ::MultiByteToWideChar(m_codePage, MB_ERR_INVALID_CHARS, bytes.data(),
                                             size, nullptr, 0);
    if (length == 0)
        return std::nullopt;
    QString text(length, Qt::Uninitialized);
    ::MultiByteToWideChar(m_codePage, MB_ERR_INVALID_CHARS, bytes.data(), size,
                          reinterpret_cast<wchar_t *>(text.data()), length);
    return text;
}

unsigned AnsiText::codePage()
{
    return ::GetACP();
}
#else
namespace {

// Makes decoder Qt's converter for the Windows code page of that number, each text on its own;
// an invalid one where it has none. ICU knows most of them as "windows-" and the number, the
// DOS ones as "cp". Made in its place and never moved: Qt 6.4's converter of ICU tells the
// errors it meets to the address its state had when it was made, which a move leaves behind.
void openDecoder(std::optional<QStringDecoder> &decoder, unsigned codePage)
{
    if (codePage == 65001) {
        decoder.emplace(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        return;
    }
    for (const QString &name : {u"windows-%1"_s, u"cp%1"_s}) {
        decoder.emplace(name.arg(codePage).toLatin1().constData(), QStringDecoder::Flag::Stateless);
        if (decoder->isValid())
            return;
    }
}

} // namespace

// A table rather than the system's converters for Windows-1252: they need ICU for it, which a
// Qt may be built without.
AnsiText::AnsiText() = default;

AnsiText::AnsiText(unsigned codePage)
    : m_codePage(codePage == 0 ? 1252 : codePage)
{
    if (m_codePage != 1252)
        openDecoder(m_decoder, m_codePage);
}

bool AnsiText::isAvailable(unsigned codePage)
{
    if (codePage == 0 || codePage == 1252)
        return true;
    std::optional<QStringDecoder> decoder;
    openDecoder(decoder, codePage);
    return decoder->isValid();
}

qsizetype AnsiText::roomFor(QByteArrayView bytes)
{
    return m_codePage == 1252 ? bytes.size() : m_decoder->requiredSpace(bytes.size());
}

QChar *AnsiText::decodeInto(QChar *out, QByteArrayView bytes)
{
    if (m_codePage == 1252)
        return decodeWindows1252(out, bytes);
    return m_decoder->appendToBuffer(out, bytes);
}

std::optional<QString> AnsiText::decodeStrictly(QByteArrayView bytes)
{
    // Every byte is a character of Windows-1252 here.
    if (m_codePage == 1252)
        return decode(bytes);
    // A converter of its own: once a converter has met an error, it says so from then on.
    std::optional<QStringDecoder> strict;
    openDecoder(strict, m_codePage);
    QString text = strict->decode(bytes);
    if (strict->hasError())
        return std::nullopt;
    return text;
}

unsigned AnsiText::codePage()
{
    return 1252;
}
#endif
