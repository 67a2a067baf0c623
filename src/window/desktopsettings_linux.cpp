#include "window/desktopsettings.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QSettings>
#include <QtEndian>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Long enough for a portal that is started to answer; a portal that hangs does not hold the
// start up for longer.
constexpr int PortalTimeout = 500;

// The X server's answers, freed as xcb asks.
template<typename Reply>
using XReply = std::unique_ptr<Reply, decltype(&std::free)>;

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    const XReply<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(connection,
                                  xcb_intern_atom(connection, 1, uint16_t(qstrlen(name)), name),
                                  nullptr),
            &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// Reads the X settings' fields in the byte order the property gives.
class SettingsReader
{
public:
    explicit SettingsReader(QByteArrayView bytes)
        : m_bytes(bytes)
    {
    }

    bool bigEndian = false;

    // A CARD32, CARD16 or CARD8 of the property.
    template<typename Card>
    std::optional<Card> card()
    {
        if (m_bytes.size() - m_at < qsizetype(sizeof(Card)))
            return std::nullopt;
        const auto *data = m_bytes.data() + m_at;
        m_at += qsizetype(sizeof(Card));
        return bigEndian ? qFromBigEndian<Card>(data) : qFromLittleEndian<Card>(data);
    }

    // length bytes, then padding to the next multiple of four.
    std::optional<QByteArrayView> padded(quint32 length)
    {
        const qsizetype paddedLength = (qsizetype(length) + 3) / 4 * 4;
        if (m_bytes.size() - m_at < paddedLength)
            return std::nullopt;
        const QByteArrayView text = m_bytes.sliced(m_at, length);
        m_at += paddedLength;
        return text;
    }

    bool skip(qsizetype count)
    {
        if (m_bytes.size() - m_at < count)
            return false;
        m_at += count;
        return true;
    }

private:
    QByteArrayView m_bytes;
    qsizetype m_at = 0;
};

} // namespace

ColorScheme portalColorScheme(uint value)
{
    switch (value) {
    case 1:
        return ColorScheme::Dark;
    case 2:
        return ColorScheme::Light;
    default:
        return ColorScheme::Unknown;
    }
}

std::optional<uint> readPortalColorScheme()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return std::nullopt;
    QDBusMessage read = QDBusMessage::createMethodCall(
            u"org.freedesktop.portal.Desktop"_s, u"/org/freedesktop/portal/desktop"_s,
            u"org.freedesktop.portal.Settings"_s, u"Read"_s);
    read << u"org.freedesktop.appearance"_s << u"color-scheme"_s;
    const QDBusMessage reply = bus.call(read, QDBus::Block, PortalTimeout);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    // Read gives the value in a variant, which older portals wrap in another.
    QVariant value = reply.arguments().constFirst();
    for (int depth = 0; depth < 2 && value.canConvert<QDBusVariant>(); ++depth)
        value = qvariant_cast<QDBusVariant>(value).variant();
    bool isNumber = false;
    const uint scheme = value.toUInt(&isNumber);
    return isNumber ? std::optional(scheme) : std::nullopt;
}

ColorScheme gtkThemeColorScheme(const QString &theme)
{
    if (theme.isEmpty())
        return ColorScheme::Unknown;
    static const QRegularExpression dark(u"[-_:]dark"_s, QRegularExpression::CaseInsensitiveOption);
    return dark.match(theme).hasMatch() ? ColorScheme::Dark : ColorScheme::Light;
}

// The layout of the X settings: a byte order, three unused, a serial and the number of
// settings; each a type, an unused byte, the name's length and the name padded to four, the
// serial of its last change, and its value: a 32-bit integer, a string (its length, its bytes
// padded to four) or a colour of four 16-bit values.
std::optional<QString> xsettingsText(QByteArrayView settings, QByteArrayView name)
{
    enum Type : quint8 { Integer = 0, String = 1, Color = 2 };
    SettingsReader reader(settings);
    const std::optional<quint8> order = reader.card<quint8>();
    if (!order || *order > 1 || !reader.skip(3))
        return std::nullopt;
    reader.bigEndian = *order == 1;
    const std::optional<quint32> serial = reader.card<quint32>();
    const std::optional<quint32> count = reader.card<quint32>();
    if (!serial || !count)
        return std::nullopt;
    for (quint32 i = 0; i < *count; ++i) {
        const std::optional<quint8> type = reader.card<quint8>();
        std::optional<quint16> nameLength;
        if (!type || !reader.skip(1) || !(nameLength = reader.card<quint16>()))
            return std::nullopt;
        const std::optional<QByteArrayView> settingName = reader.padded(*nameLength);
        if (!settingName || !reader.card<quint32>())
            return std::nullopt;
        switch (*type) {
        case Integer:
            if (!reader.skip(4))
                return std::nullopt;
            break;
        case String: {
            const std::optional<quint32> length = reader.card<quint32>();
            const std::optional<QByteArrayView> value =
                    length ? reader.padded(*length) : std::nullopt;
            if (!value)
                return std::nullopt;
            if (*settingName == name)
                return QString::fromUtf8(*value);
            break;
        }
        case Color:
            if (!reader.skip(8))
                return std::nullopt;
            break;
        default:
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<QByteArray> readXSettings()
{
    const auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                              : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return std::nullopt;
    // The settings of the first screen, where desktops publish them.
    const xcb_atom_t selection = atom(connection, "_XSETTINGS_S0");
    const xcb_atom_t property = atom(connection, "_XSETTINGS_SETTINGS");
    if (selection == XCB_ATOM_NONE || property == XCB_ATOM_NONE)
        return std::nullopt;
    const XReply<xcb_get_selection_owner_reply_t> owner(
            xcb_get_selection_owner_reply(connection,
                                          xcb_get_selection_owner(connection, selection), nullptr),
            &std::free);
    if (!owner || owner->owner == XCB_WINDOW_NONE)
        return std::nullopt;
    // Up to 256 KiB, in 32-bit units; the settings take a few.
    const XReply<xcb_get_property_reply_t> settings(
            xcb_get_property_reply(connection,
                                   xcb_get_property(connection, 0, owner->owner, property,
                                                    property, 0, 65536),
                                   nullptr),
            &std::free);
    if (!settings || settings->format != 8)
        return std::nullopt;
    return QByteArray(static_cast<const char *>(xcb_get_property_value(settings.get())),
                      xcb_get_property_value_length(settings.get()));
}

ColorScheme gtkSettingsColorScheme(const QString &folder)
{
    const QString path = QDir(folder).filePath(u"gtk-3.0/settings.ini"_s);
    if (!QFileInfo::exists(path))
        return ColorScheme::Unknown;
    const QSettings gtk(path, QSettings::IniFormat);
    if (gtk.value(u"Settings/gtk-application-prefer-dark-theme"_s).toBool())
        return ColorScheme::Dark;
    return gtkThemeColorScheme(gtk.value(u"Settings/gtk-theme-name"_s).toString());
}
