// A drop target of the tests' own, as a file manager is one: a window that takes a drag of files
// into the folder it was given, by one of the ways file managers take them. It prints a line
// for each step, which the tests read:
//   "entered"         a drag has come over it;
//   "read N"          it has the drag's list, with N local files (0: none, or refused);
//   each file and folder it copied (relative paths, folders ending in "/"), or "missing PATH"
//   for a listed file that is not there;
//   "saved X"         the answer to its request to save into its folder (direct save);
//   "dropped"         it is done with the drop.
//
// drop_target --asks=drop|motion|both|save [--slow] FOLDER X Y
//   drop:    reads the list at the drop, as Qt programs do;
//   motion:  reads it as the drag comes over it, again as it moves while it has no files, and
//            copies that at the drop (PCManFM);
//   both:    reads it as the drag comes over it, again at the drop, and copies what the drop's
//            answer lists (Thunar);
//   save:    asks the source to save the files into FOLDER itself (XdndDirectSave0), naming
//            the file after the name the source suggests.
//   --slow:  copies a file a few KiB at a time, with pauses, as a file manager busy with a
//            large drop does.

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QSysInfo>
#include <QThread>
#include <QUrl>
#include <QVBoxLayout>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

enum class Asks { AtDrop, AtMotion, AtBoth, ToSave };

void say(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

bool copyFile(const QString &from, const QString &to, bool slow)
{
    if (!slow)
        return QFile::copy(from, to);
    QFile source(from);
    QFile target(to);
    if (!source.open(QIODevice::ReadOnly) || !target.open(QIODevice::WriteOnly))
        return false;
    while (!source.atEnd()) {
        target.write(source.read(16384));
        QThread::msleep(2);
    }
    return true;
}

// Copies the file or folder at source into folder; the relative paths it made, in order.
QStringList copyInto(const QString &source, const QDir &folder, bool slow)
{
    const QFileInfo top(source);
    if (!top.exists())
        return {u"missing "_s + source};
    if (!top.isDir()) {
        copyFile(source, folder.filePath(top.fileName()), slow);
        return {top.fileName()};
    }
    QStringList made{top.fileName() + u'/'};
    folder.mkdir(top.fileName());
    const QDir base = top.dir();
    QDirIterator it(source, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info = it.nextFileInfo();
        const QString relative = base.relativeFilePath(info.filePath());
        if (info.isDir()) {
            folder.mkpath(relative);
            made << relative + u'/';
        } else {
            copyFile(info.filePath(), folder.filePath(relative), slow);
            made << relative;
        }
    }
    return made;
}

QList<QUrl> readList(const QMimeData *data)
{
    const QList<QUrl> urls = data->urls();
    say(u"read %1"_s.arg(urls.size()));
    return urls;
}

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, false, std::uint16_t(std::strlen(name)), name),
            nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// As a file manager asks a direct save's source to save into folder: the name the source
// suggests, in folder, as the file's URI on the source's window, then a request for the
// answer.
QByteArray askToSave(const QMimeData *data, const QString &folder)
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11->connection();
    const xcb_atom_t directSave = atom(connection, "XdndDirectSave0");
    const xcb_atom_t textPlain = atom(connection, "text/plain");
    xcb_get_selection_owner_reply_t *owner = xcb_get_selection_owner_reply(
            connection, xcb_get_selection_owner(connection, atom(connection, "XdndSelection")), nullptr);
    const xcb_window_t source = owner ? owner->owner : XCB_NONE;
    std::free(owner);
    xcb_get_property_reply_t *property = xcb_get_property_reply(
            connection, xcb_get_property(connection, false, source, directSave, textPlain, 0, 1024),
            nullptr);
    // As file managers read it: up to a NUL, if any.
    QByteArray name = property
            ? QByteArray(static_cast<const char *>(xcb_get_property_value(property)),
                         xcb_get_property_value_length(property))
            : QByteArray();
    if (const qsizetype end = name.indexOf('\0'); end >= 0)
        name.truncate(end);
    std::free(property);
    QUrl url = QUrl::fromLocalFile(QDir(folder).filePath(QFile::decodeName(name)));
    url.setHost(QSysInfo::machineHostName());
    const QByteArray uri = url.toEncoded();
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, source, directSave, textPlain, 8,
                        std::uint32_t(uri.size()), uri.constData());
    xcb_flush(connection);
    return data->data(u"XdndDirectSave0"_s);
}

class DropWindow final : public QWidget
{
public:
    DropWindow(const QString &folder, Asks asks, bool slow)
        : m_folder(folder)
        , m_asks(asks)
        , m_slow(slow)
    {
        setWindowTitle(u"Drop target"_s);
        setAcceptDrops(true);
        auto *layout = new QVBoxLayout(this);
        m_state = new QLabel(u"Drop target: drop files here"_s, this);
        m_copied = new QListWidget(this);
        layout->addWidget(m_state);
        layout->addWidget(m_copied);
    }

protected:
    void dragEnterEvent(QDragEnterEvent *event) override
    {
        const bool takes = m_asks == Asks::ToSave
                ? event->mimeData()->formats().contains(u"XdndDirectSave0"_s)
                : event->mimeData()->hasUrls();
        if (!takes)
            return;
        say(u"entered"_s);
        m_state->setText(u"Drag over the target"_s);
        if (m_asks == Asks::AtMotion || m_asks == Asks::AtBoth) {
            m_urls = readList(event->mimeData());
            m_state->setText(u"Drag over the target: %1 files read"_s.arg(m_urls->size()));
        }
        event->acceptProposedAction();
    }

    void dragMoveEvent(QDragMoveEvent *event) override
    {
        if (m_asks == Asks::AtMotion && m_urls && m_urls->isEmpty())
            m_urls = readList(event->mimeData());
        event->acceptProposedAction();
    }

    void dropEvent(QDropEvent *event) override
    {
        event->acceptProposedAction();
        if (m_asks == Asks::ToSave) {
            const QByteArray answer = askToSave(event->mimeData(), m_folder);
            say(u"saved "_s + QString::fromLatin1(answer));
            m_state->setText(u"Saved: "_s + QString::fromLatin1(answer));
            say(u"dropped"_s);
            return;
        }
        const QList<QUrl> urls = m_asks == Asks::AtMotion ? *m_urls : readList(event->mimeData());
        QStringList made;
        for (const QUrl &url : urls)
            made << copyInto(url.toLocalFile(), QDir(m_folder), m_slow);
        m_copied->addItems(made);
        m_state->setText(u"Dropped: %1 copied"_s.arg(made.size()));
        for (const QString &path : made)
            say(path);
        say(u"dropped"_s);
    }

private:
    const QString m_folder;
    const Asks m_asks;
    const bool m_slow;
    std::optional<QList<QUrl>> m_urls;
    QLabel *m_state = nullptr;
    QListWidget *m_copied = nullptr;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    const bool slow = arguments.removeAll(u"--slow"_s) > 0;
    std::optional<Asks> asks;
    for (const auto &[name, way] : {std::pair{u"--asks=drop"_s, Asks::AtDrop},
                                    std::pair{u"--asks=motion"_s, Asks::AtMotion},
                                    std::pair{u"--asks=both"_s, Asks::AtBoth},
                                    std::pair{u"--asks=save"_s, Asks::ToSave}}) {
        if (arguments.removeAll(name) > 0)
            asks = way;
    }
    if (!asks || arguments.size() != 3)
        return 2;
    DropWindow window(arguments[0], *asks, slow);
    window.setGeometry(arguments[1].toInt(), arguments[2].toInt(), 420, 360);
    window.show();
    return app.exec();
}
