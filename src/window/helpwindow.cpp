/*
 * Builds the help dialog: a read-only browser filled with HTML and a Close button below it.
 * helpText puts the page together from a fixed text, the rows of Keys and two paths worked out
 * from the program folder, and needs no window to do so. The paths and the rows are escaped before
 * they go in.
 */
#include "window/helpwindow.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QTextBrowser>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Each key with what it does, as the table of the help lists them.
const std::pair<QString, QString> Keys[] = {
        {u"Ctrl+O"_s, u"Open an archive"_s},
        {u"Up, Down, letters"_s, u"Move in the list; type a name's first letters to go to it"_s},
        {u"Menu key, Shift+F10"_s, u"The list's menu, also on a right click"_s},
        {u"Enter, double click"_s, u"Preview the entry"_s},
        {u"Ctrl+F"_s, u"Find entries; Enter goes to the list, Escape shows all again"_s},
        {u"Ctrl+I"_s, u"The index window: every entry, its problems, the map"_s},
        {u"Ctrl+G"_s, u"In a preview: go to an offset of the entry"_s},
        {u"Ctrl+C"_s, u"Copy a message, the bytes selected in a preview, the index's rows"_s},
        {u"Escape"_s, u"Cancel an extraction that shows its progress; close a preview"_s},
        {u"F1"_s, u"This help"_s},
};

} // namespace

HelpWindow::HelpWindow(const QString &programDirectory, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(u"Veltrane PC ARC Extractor Help"_s);
    auto *text = new QTextBrowser(this);
    text->setObjectName(u"helpText"_s);
    // A click on a link would otherwise make the browser load it in place of the help.
    text->setOpenLinks(false);
    text->setHtml(helpText(programDirectory));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Close has the reject role, so the button box reports it as rejected, not accepted.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(buttons);
    resize(560, 600);
}

QString HelpWindow::helpText(const QString &programDirectory)
{
    const QString folder = QDir::toNativeSeparators(programDirectory);
    // An example path in the platform's form: on Windows the folder C:/Tools gives
    // C:\Tools\data\maps\level1.map.
    const QString file =
            QDir::toNativeSeparators(QDir(programDirectory).filePath(u"data/maps/level1.map"_s));
    QString keys;
    // Escaped, a character such as < in a key or its text stays a character.
    for (const auto &[key, what] : Keys)
        keys += u"<tr><td><b>%1</b>&nbsp;&nbsp;</td><td>%2</td></tr>"_s.arg(key.toHtmlEscaped(),
                                                                             what.toHtmlEscaped());
    // The arg() call with three texts replaces %1 to %3 in one pass, so a folder named %2 is shown
    // as it stands and not filled in.
    return u"<h3>Veltrane PC ARC Extractor " VELTRANE_VERSION "</h3>"
           u"<p>Opens an ARC archive of the game Veltrane, lists its entries and shows the six "
           u"fields of the entry chosen. It copies an entry's stored bytes, unchanged, into a "
           u"file, and makes the folders its name calls for. It never changes an archive.</p>"
           u"<h4>Where files go</h4>"
           u"<p>Extract and Extract all write into the tool's own folder,<br><b>%1</b><br>"
           u"where the entry <b>\\data\\maps\\level1.map</b> becomes the file <b>%2</b>. A "
           u"file of the same name is replaced. Extract to\u2026 and Extract all to\u2026 write "
           u"into a folder you choose; a row dragged onto a folder of a file manager is written "
           u"there.</p>"
           u"<h4>Keys</h4><table>%3</table>"_s.arg(folder.toHtmlEscaped(), file.toHtmlEscaped(),
                                                 keys);
}
