#include "window/colorscheme.h"
#ifdef Q_OS_LINUX
#include "window/desktopsettings.h"
#endif

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <memory>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(ColorScheme)

// The desktop's colours followed: the palette and style the tool takes for them and, on Linux,
// what each of the desktop's settings says.
class tst_ColorScheme final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void darkPaletteHasContrast_data();
    void darkPaletteHasContrast();
    void darkDesktopGivesFusionAndTheDarkPalette();
    void lightOrUnknownDesktopChangesNothing_data();
    void lightOrUnknownDesktopChangesNothing();
    void darkPaletteOfTheWindowSystemStays();
    void darkPaletteForWindowsVistaBecomesTheToolsWithFusion();
#ifdef Q_OS_LINUX
    void portalValues_data();
    void portalValues();
    void gtkThemeNames_data();
    void gtkThemeNames();
    void xsettingsStrings_data();
    void xsettingsStrings();
    void gtkSettingsFile_data();
    void gtkSettingsFile();
#endif

private:
    QString m_style;
};

namespace {

double lightness(const QPalette &palette, QPalette::ColorGroup group, QPalette::ColorRole role)
{
    return palette.color(group, role).lightnessF();
}

#ifdef Q_OS_LINUX
// A setting of the X settings: a type (0 integer, 1 string, 2 colour), a name and its value's
// bytes as they follow the serial of its last change.
struct Setting
{
    quint8 type;
    QByteArray name;
    QByteArray value;
};

// A CARD16 or CARD32 in the byte order given.
template<typename Card>
QByteArray card(Card value, bool bigEndian)
{
    QByteArray bytes(sizeof(Card), '\0');
    if (bigEndian)
        qToBigEndian(value, bytes.data());
    else
        qToLittleEndian(value, bytes.data());
    return bytes;
}

QByteArray card32(quint32 value, bool bigEndian)
{
    return card(value, bigEndian);
}

QByteArray padded(const QByteArray &bytes)
{
    return bytes + QByteArray((4 - bytes.size() % 4) % 4, '\0');
}

QByteArray stringValue(const QByteArray &text, bool bigEndian)
{
    return card32(quint32(text.size()), bigEndian) + padded(text);
}

// The X settings' property holding settings.
QByteArray xsettings(const std::vector<Setting> &settings, bool bigEndian)
{
    QByteArray bytes = QByteArray(1, char(bigEndian ? 1 : 0)) + QByteArray(3, '\0')
            + card32(7, bigEndian) + card32(quint32(settings.size()), bigEndian);
    for (const Setting &setting : settings) {
        bytes += char(setting.type);
        bytes += '\0';
        bytes += card(quint16(setting.name.size()), bigEndian) + padded(setting.name);
        bytes += card32(3, bigEndian) + setting.value;
    }
    return bytes;
}
#endif

} // namespace

void tst_ColorScheme::init()
{
    m_style = QApplication::style()->name();
}

void tst_ColorScheme::cleanup()
{
    QApplication::setStyle(QStyleFactory::create(m_style));
    QApplication::setPalette(QPalette());
}

void tst_ColorScheme::darkPaletteHasContrast_data()
{
    QTest::addColumn<int>("foreground");
    QTest::addColumn<int>("background");
    QTest::addColumn<bool>("disables");  // is drawn disabled too
    QTest::newRow("window") << int(QPalette::WindowText) << int(QPalette::Window) << true;
    QTest::newRow("text") << int(QPalette::Text) << int(QPalette::Base) << true;
    QTest::newRow("buttons") << int(QPalette::ButtonText) << int(QPalette::Button) << true;
    QTest::newRow("selection") << int(QPalette::HighlightedText) << int(QPalette::Highlight)
                               << true;
    QTest::newRow("tooltips") << int(QPalette::ToolTipText) << int(QPalette::ToolTipBase) << false;
}

// Light text on dark ground, disabled text dimmer than enabled text but readable.
void tst_ColorScheme::darkPaletteHasContrast()
{
    QFETCH(int, foreground);
    QFETCH(int, background);
    QFETCH(bool, disables);
    const QPalette palette = darkPalette();
    const auto text = QPalette::ColorRole(foreground);
    const auto ground = QPalette::ColorRole(background);
    QVERIFY(lightness(palette, QPalette::Active, ground) < 0.5);
    QVERIFY(lightness(palette, QPalette::Active, text) - lightness(palette, QPalette::Active, ground)
            > 0.45);
    QCOMPARE(palette.color(QPalette::Inactive, text), palette.color(QPalette::Active, text));
    if (!disables)
        return;
    const double disabled = lightness(palette, QPalette::Disabled, text);
    QVERIFY(disabled < lightness(palette, QPalette::Active, text));
    QVERIFY(disabled - lightness(palette, QPalette::Disabled, ground) > 0.2);
}

void tst_ColorScheme::darkDesktopGivesFusionAndTheDarkPalette()
{
    QVERIFY(QApplication::palette().color(QPalette::Window).lightnessF() > 0.5);
    followColorScheme(*qApp, ColorScheme::Dark);
    QCOMPARE(QApplication::style()->name(), u"fusion"_s);
    QCOMPARE(QApplication::palette().color(QPalette::Window), darkPalette().color(QPalette::Window));
    QCOMPARE(QApplication::palette().color(QPalette::Text), darkPalette().color(QPalette::Text));
    // Widgets made after it take it.
    QWidget widget;
    QCOMPARE(widget.palette().color(QPalette::Base), darkPalette().color(QPalette::Base));
}

void tst_ColorScheme::lightOrUnknownDesktopChangesNothing_data()
{
    QTest::addColumn<ColorScheme>("desktop");
    QTest::newRow("light") << ColorScheme::Light;
    QTest::newRow("unknown") << ColorScheme::Unknown;
}

void tst_ColorScheme::lightOrUnknownDesktopChangesNothing()
{
    QFETCH(ColorScheme, desktop);
    const QPalette before = QApplication::palette();
    followColorScheme(*qApp, desktop);
    QCOMPARE(QApplication::style()->name(), m_style);
    QCOMPARE(QApplication::palette(), before);
}

// As a platform theme gives one for a style that draws dark: it is kept.
void tst_ColorScheme::darkPaletteOfTheWindowSystemStays()
{
    if (QApplication::style()->name() == u"windowsvista"_s)
        QSKIP("Here the dark palette would be for the windowsvista style, which draws light");
    QPalette system = darkPalette();
    system.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
    QApplication::setPalette(system);
    followColorScheme(*qApp, ColorScheme::Unknown);
    QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(0x20, 0x20, 0x20));
    QCOMPARE(QApplication::style()->name(), m_style);
}

// The windows platform's dark palette, made for windowsvista, which draws light.
void tst_ColorScheme::darkPaletteForWindowsVistaBecomesTheToolsWithFusion()
{
    QStyle *vista = QStyleFactory::create(u"windowsvista"_s);
    if (!vista)
        QSKIP("The windowsvista style is Windows' alone");
    QApplication::setStyle(vista);
    QPalette system = darkPalette();
    system.setColor(QPalette::Button, QColor(0x80, 0x80, 0x80));
    QApplication::setPalette(system);
    followColorScheme(*qApp, ColorScheme::Unknown);
    QCOMPARE(QApplication::style()->name(), u"fusion"_s);
    QCOMPARE(QApplication::palette().color(QPalette::Button), darkPalette().color(QPalette::Button));
}

#ifdef Q_OS_LINUX
void tst_ColorScheme::portalValues_data()
{
    QTest::addColumn<uint>("value");
    QTest::addColumn<ColorScheme>("scheme");
    QTest::newRow("no preference") << 0u << ColorScheme::Unknown;
    QTest::newRow("prefers dark") << 1u << ColorScheme::Dark;
    QTest::newRow("prefers light") << 2u << ColorScheme::Light;
    QTest::newRow("a value of a later portal") << 3u << ColorScheme::Unknown;
}

void tst_ColorScheme::portalValues()
{
    QFETCH(uint, value);
    QFETCH(ColorScheme, scheme);
    QCOMPARE(portalColorScheme(value), scheme);
}

void tst_ColorScheme::gtkThemeNames_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<ColorScheme>("scheme");
    QTest::newRow("Adwaita") << u"Adwaita"_s << ColorScheme::Light;
    QTest::newRow("Adwaita-dark") << u"Adwaita-dark"_s << ColorScheme::Dark;
    QTest::newRow("GTK_THEME's variant") << u"Adwaita:dark"_s << ColorScheme::Dark;
    QTest::newRow("Greybird-dark, Xfce's") << u"Greybird-dark"_s << ColorScheme::Dark;
    QTest::newRow("Arc-Dark") << u"Arc-Dark"_s << ColorScheme::Dark;
    QTest::newRow("Materia-dark-compact") << u"Materia-dark-compact"_s << ColorScheme::Dark;
    QTest::newRow("Yaru_dark") << u"Yaru_dark"_s << ColorScheme::Dark;
    QTest::newRow("dark only inside a word") << u"Darkroom"_s << ColorScheme::Light;
    QTest::newRow("none") << QString() << ColorScheme::Unknown;
}

void tst_ColorScheme::gtkThemeNames()
{
    QFETCH(QString, theme);
    QFETCH(ColorScheme, scheme);
    QCOMPARE(gtkThemeColorScheme(theme), scheme);
}

void tst_ColorScheme::xsettingsStrings_data()
{
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QString>("theme");  // Net/ThemeName; null for none

    for (const bool bigEndian : {false, true}) {
        const char *order = bigEndian ? ", most significant byte first" : "";
        const Setting dpi{0, "Xft/DPI", card32(98304, bigEndian)};
        const Setting colour{2, "Gtk/Color", QByteArray(8, '\x7F')};
        const Setting icons{1, "Net/IconThemeName", stringValue("elementary-xfce", bigEndian)};
        const Setting theme{1, "Net/ThemeName", stringValue("Greybird-dark", bigEndian)};
        QTest::addRow("after an integer, a colour and another string%s", order)
                << xsettings({dpi, colour, icons, theme}, bigEndian) << u"Greybird-dark"_s;
        QTest::addRow("none of that name%s", order)
                << xsettings({dpi, icons}, bigEndian) << QString();
        const QByteArray whole = xsettings({dpi, theme}, bigEndian);
        QTest::addRow("cut short in the value%s", order) << whole.chopped(4) << QString();
        QTest::addRow("cut short after the name%s", order)
                << whole.left(whole.size() - 24) << QString();
    }
    QTest::newRow("a name of four bytes, no padding")
            << xsettings({{1, "Name", stringValue("x", false)},
                          {1, "Net/ThemeName", stringValue("Adwaita", false)}}, false)
            << u"Adwaita"_s;
    QTest::newRow("an empty theme") << xsettings({{1, "Net/ThemeName", stringValue("", false)}}, false)
                                    << u""_s;
    QTest::newRow("an unknown type") << xsettings({{5, "Odd", card32(0, false)},
                                                   {1, "Net/ThemeName", stringValue("A", false)}},
                                                  false)
                                     << QString();
    QTest::newRow("a string longer than the property")
            << xsettings({{1, "Net/ThemeName", card32(0xFFFFFFFFu, false) + "abcd"}}, false)
            << QString();
    QTest::newRow("more settings counted than there are")
            << xsettings({{0, "Xft/DPI", card32(1, false)}}, false).replace(8, 4, card32(9, false))
            << QString();
    QTest::newRow("an unknown byte order") << QByteArray("\x02\0\0\0", 4) + QByteArray(8, '\0')
                                           << QString();
    QTest::newRow("empty") << QByteArray() << QString();
}

void tst_ColorScheme::xsettingsStrings()
{
    QFETCH(QByteArray, property);
    QFETCH(QString, theme);
    const std::optional<QString> read = xsettingsText(property, "Net/ThemeName");
    QCOMPARE(read.has_value(), !theme.isNull());
    if (read)
        QCOMPARE(*read, theme);
}

void tst_ColorScheme::gtkSettingsFile_data()
{
    QTest::addColumn<QByteArray>("ini");  // empty: there is none
    QTest::addColumn<ColorScheme>("scheme");
    QTest::newRow("none") << QByteArray() << ColorScheme::Unknown;
    QTest::newRow("a dark theme")
            << QByteArray("[Settings]\ngtk-theme-name=Adwaita-dark\ngtk-font-name=Cantarell 11\n")
            << ColorScheme::Dark;
    QTest::newRow("a light theme") << QByteArray("[Settings]\ngtk-theme-name=Adwaita\n")
                                   << ColorScheme::Light;
    QTest::newRow("a light theme, dark preferred")
            << QByteArray("[Settings]\ngtk-theme-name=Adwaita\ngtk-application-prefer-dark-theme=1\n")
            << ColorScheme::Dark;
    QTest::newRow("dark preferred as true")
            << QByteArray("[Settings]\ngtk-application-prefer-dark-theme=true\n") << ColorScheme::Dark;
    QTest::newRow("no theme named") << QByteArray("[Settings]\ngtk-font-name=Cantarell 11\n")
                                    << ColorScheme::Unknown;
}

void tst_ColorScheme::gtkSettingsFile()
{
    QFETCH(QByteArray, ini);
    QFETCH(ColorScheme, scheme);
    QTemporaryDir config;
    if (!ini.isEmpty()) {
        QVERIFY(QDir(config.path()).mkdir(u"gtk-3.0"_s));
        QFile file(config.filePath(u"gtk-3.0/settings.ini"_s));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(ini) == ini.size());
    }
    QCOMPARE(gtkSettingsColorScheme(config.path()), scheme);
}
#endif

QTEST_MAIN(tst_ColorScheme)
#include "tst_colorscheme.moc"
