/*
 * Formats numbers through one shared locale, built at the first call, so the system's separators
 * play no part.
 */
#include "core/text/counttext.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace {

const QLocale &english()
{
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

} // namespace

QString countText(qint64 value)
{
    return english().toString(value);
}

QString sizeText(qint64 bytes)
{
    if (bytes == 1)
        return u"1 byte"_s;
    if (bytes < 1024)
        return u"%1 bytes"_s.arg(bytes);
    // One decimal: 1536 / 1024 gives "1.5 KiB".
    return english().formattedDataSize(bytes, 1, QLocale::DataSizeIecFormat);
}
