/*
 * Checks which entry names a typed text finds. Text without * or ? is looked for anywhere in the
 * name; with either of them, the pattern has to cover the whole name, though the name's leading
 * backslash may be left out. Case is ignored in both forms. Each row of finds_data() is one text
 * and one name, which finds() runs through a new NamePattern.
 */
#include "core/text/namepattern.h"

#include <QTest>

using namespace Qt::StringLiterals;

// What a text typed to find entries finds among their names.
class tst_NamePattern final : public QObject
{
    Q_OBJECT

private slots:
    void finds_data();
    void finds();
};

void tst_NamePattern::finds_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("found");

    // The values are streamed in the order of the columns above: typed text, name, result.
    const auto row = [](const char *name, const QString &typed, const QString &entry, bool found) {
        QTest::newRow(name) << typed << entry << found;
    };
    row("nothing typed finds every name", QString(), u"\\a.bin"_s, true);
    row("nothing typed finds the empty name", QString(), u"\\"_s, true);

    row("plain text in the middle", u"ext"_s, u"\\textures\\a.tga"_s, true);
    row("plain text at the end", u".tga"_s, u"\\textures\\a.tga"_s, true);
    row("plain text across a backslash", u"s\\a"_s, u"\\textures\\a.tga"_s, true);
    row("plain text with the leading backslash", u"\\tex"_s, u"\\textures\\a.tga"_s, true);
    row("plain text without case", u"TEXTURES"_s, u"\\textures\\a.tga"_s, true);
    row("plain text, names without case", u"textures"_s, u"\\TeXtUrEs\\A.TGA"_s, true);
    row("plain text beyond ASCII without case", u"MÜLL"_s, u"\\müll.txt"_s, true);
    row("plain text that is not there", u"sound"_s, u"\\textures\\a.tga"_s, false);
    row("plain text longer than the name", u"\\a.tga.bak"_s, u"\\a.tga"_s, false);
    row("regular expression characters are plain", u"a.(b)+[c]"_s, u"\\a.(b)+[c].txt"_s, true);
    row("a dot is no wildcard", u"a.b"_s, u"\\axb"_s, false);

    row("star then extension", u"*.tga"_s, u"\\textures\\a.tga"_s, true);
    row("star matches across folders", u"*.tga"_s, u"\\a\\b\\c\\d.tga"_s, true);
    row("star: the extension must end the name", u"*.tga"_s, u"\\a.tga.bak"_s, false);
    row("star with other case", u"*.TGA"_s, u"\\textures\\a.tga"_s, true);
    row("folder prefix with the backslash", u"\\textures\\*"_s, u"\\textures\\a.tga"_s, true);
    row("folder prefix without the backslash", u"textures\\*"_s, u"\\textures\\a.tga"_s, true);
    row("folder prefix takes deeper folders", u"\\textures\\*"_s, u"\\textures\\x\\a.tga"_s, true);
    // A pattern is tied to the start of the name, so the same folder deeper down does not count.
    row("folder prefix: another folder", u"\\textures\\*"_s, u"\\maps\\textures\\a.tga"_s, false);
    // The backslash before the star has to match too, and "2" stands in its place.
    row("folder prefix: a folder of a longer name", u"textures\\*"_s, u"\\textures2\\a.tga"_s, false);
    row("star alone finds every name", u"*"_s, u"\\anything"_s, true);
    row("star finds none too", u"a*b"_s, u"\\ab"_s, true);
    row("star between two parts", u"*level*.map"_s, u"\\maps\\level1.map"_s, true);
    row("question mark: one character", u"level?.map"_s, u"\\level1.map"_s, true);
    row("question mark: not none", u"level?.map"_s, u"\\level.map"_s, false);
    row("question mark: not two", u"level?.map"_s, u"\\level12.map"_s, false);
    row("question mark first, with the backslash left out", u"?ab"_s, u"\\xab"_s, true);
    // Both readings of a name count: in the row above, ? takes "x" once the backslash is left out;
    // here it takes the backslash itself.
    row("question mark first may take the backslash", u"?ab"_s, u"\\ab"_s, true);
    row("question mark matches a line break", u"a?b"_s, u"\\a\nb"_s, true);
    row("wildcards: the whole name, not a part", u"level?"_s, u"\\level1.map"_s, false);
    row("wildcards: other regular expression characters are plain", u"*(1).*"_s,
        u"\\copy(1).txt"_s, true);
    // Read as a class, [ab] would take the "a" and the star the rest; as plain text it needs a "["
    // in the name.
    row("wildcards: a bracket is no class", u"[ab]*"_s, u"\\a.txt"_s, false);
    row("wildcards beyond ASCII without case", u"*MÜLL*"_s, u"\\müll.txt"_s, true);
    row("a star after a star", u"a**b"_s, u"\\axxb"_s, true);
    // The first "a" is followed by another "a", not by "b", so the star has to grow by one
    // character and the match start again from there.
    row("a star takes what a later part would have fit", u"*ab"_s, u"\\aab"_s, true);
    // The last star first stops before "bx", where "c" fails, then grows to "ybx" so that "bc"
    // fits. The first star's "\x" can stay as it is.
    row("the last star takes more, the earlier keeps its match", u"*a*bc"_s, u"\\xaybxbc"_s,
        true);
    // Without its backslash the name has three characters for a pattern of four, so the last ? has
    // nothing to take.
    row("question marks past the name's end", u"ab??"_s, u"\\abc"_s, false);

    // A matcher that backtracks over every star tries each way of sharing a long name among
    // them: years, for a name that nearly fits.
    const QString nearly = u'\\' + QString(20000, u'a') + u'b';
    // There is no "c" in the name, so no way of sharing out the 20000 letters can succeed, and a
    // slow matcher would have to try them all.
    row("ten stars against a long name that nearly fits", u"*a*a*a*a*a*a*a*a*a*c"_s, nearly,
        false);
    row("ten stars against a long name that fits", u"*a*a*a*a*a*a*a*a*a*b"_s, nearly, true);
}

void tst_NamePattern::finds()
{
    QFETCH(QString, typed);
    QFETCH(QString, name);
    QFETCH(bool, found);
    QCOMPARE(NamePattern(typed).matches(name), found);
}

QTEST_GUILESS_MAIN(tst_NamePattern)
#include "tst_namepattern.moc"
