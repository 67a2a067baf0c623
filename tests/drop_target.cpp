// A drop target of the tests' own, as a file manager is one: a window that takes a drag of local
// files and copies each, with everything below it, into the folder it was given, as a file
// manager copies a drop into the folder it shows. It prints "entered" when a drag comes over it,
// "read" once it has read the files, then each file and folder it copied (relative paths,
// folders ending in "/"), then "dropped".
// With --preload it reads the files as soon as a drag comes over it and keeps that list for the
// drop, as GTK 4's file managers do; without, it reads them at the drop.
//
// drop_target [--preload] FOLDER X Y

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QUrl>
#include <QVBoxLayout>

#include <cstdio>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

void say(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// Copies the file or folder at source into folder; the relative paths it made, in order.
QStringList copyInto(const QString &source, const QDir &folder)
{
    const QFileInfo top(source);
    if (!top.isDir()) {
        QFile::copy(source, folder.filePath(top.fileName()));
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
            QFile::copy(info.filePath(), folder.filePath(relative));
            made << relative;
        }
    }
    return made;
}

class DropWindow final : public QWidget
{
public:
    DropWindow(const QString &folder, bool preload)
        : m_folder(folder)
        , m_preload(preload)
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
        if (!event->mimeData()->hasUrls())
            return;
        say(u"entered"_s);
        m_state->setText(m_preload ? u"Drag over the target: files read"_s
                                   : u"Drag over the target"_s);
        if (m_preload) {
            m_urls = event->mimeData()->urls();
            say(u"read"_s);
        }
        event->acceptProposedAction();
    }

    void dropEvent(QDropEvent *event) override
    {
        const QList<QUrl> urls = m_urls ? *m_urls : event->mimeData()->urls();
        if (!m_urls)
            say(u"read"_s);
        event->acceptProposedAction();
        QStringList made;
        for (const QUrl &url : urls)
            made << copyInto(url.toLocalFile(), QDir(m_folder));
        m_copied->addItems(made);
        m_state->setText(u"Dropped: %1 copied"_s.arg(made.size()));
        for (const QString &path : made)
            say(path);
        say(u"dropped"_s);
    }

private:
    const QString m_folder;
    const bool m_preload;
    std::optional<QList<QUrl>> m_urls;
    QLabel *m_state = nullptr;
    QListWidget *m_copied = nullptr;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    const bool preload = arguments.removeAll(u"--preload"_s) > 0;
    if (arguments.size() != 3)
        return 2;
    DropWindow window(arguments[0], preload);
    window.setGeometry(arguments[1].toInt(), arguments[2].toInt(), 420, 360);
    window.show();
    return app.exec();
}
