#include "core/dragout/dragfolders.h"

#include <QDir>
#include <QLoggingCategory>
#include <QSocketNotifier>

#include <algorithm>
#include <vector>

#include <poll.h>

using namespace Qt::StringLiterals;

// How drops' files are read, and when they go: QT_LOGGING_RULES="veltrane.drag.debug=true".
Q_LOGGING_CATEGORY(lcDropFiles, "veltrane.drag", QtWarningMsg)

namespace {

QString extractingName(int drag)
{
    return QString::number(drag) + u".part"_s;
}

QString deliveredName(int drag)
{
    return QString::number(drag);
}

Failure runFolderFailure(const std::error_code &error, const QString &what)
{
    return {error.value(), what + u": "_s + systemText(error) + u'.'};
}

} // namespace

DragFolders::DragFolders(QObject *parent)
    : QObject(parent)
{
}

DragFolders::~DragFolders()
{
    // The watches go before the folders they watch.
    m_delivered.clear();
}

std::variant<DragFolders::Drag, Failure> DragFolders::makeDrag()
{
    if (!m_run) {
        const QString parent = RunFolder::parentFolder();
        auto run = std::make_unique<RunFolder>();
        if (const std::error_code error = run->make(parent)) {
            return runFolderFailure(error, u"No folder for the dragged entries could be made in "
                                           u"\"%1\", and nothing was dragged"_s
                                                   .arg(QDir::toNativeSeparators(parent)));
        }
        m_run = std::move(run);
    }
    const int number = ++m_drags;
    auto extracting = std::make_shared<Folder>();
    Folder delivered;
    std::error_code error = m_run->makeFolder(extractingName(number), *extracting);
    if (!error)
        error = m_run->makeFolder(deliveredName(number), delivered);
    if (error) {
        discard(number);
        return runFolderFailure(error, u"No folder for the dragged entries could be made in the "
                                       u"tool's own folder for drags, and nothing was dragged"_s);
    }
    return Drag{number, std::move(extracting)};
}

QString DragFolders::deliveredPath(int drag, const QString &name) const
{
    return QDir(m_run->path()).filePath(deliveredName(drag) + u'/' + name);
}

std::variant<QStringList, Failure> DragFolders::deliver(int drag, const QStringList &names)
{
    Folder from;
    Folder to;
    std::error_code error = m_run->openFolder(extractingName(drag), from);
    if (!error)
        error = m_run->openFolder(deliveredName(drag), to);
    QStringList moved;
    for (qsizetype i = 0; !error && i < names.size(); ++i) {
        error = m_run->move(from, names[i], to);
        // Made by no entry: each of those under it failed.
        if (error == std::errc::no_such_file_or_directory)
            error.clear();
        else if (!error)
            moved << names[i];
    }
    m_run->remove(extractingName(drag));
    if (error) {
        return runFolderFailure(error, u"The dragged entries could not be made ready for the "
                                       u"drop target in the tool's own folder for drags"_s);
    }
    auto delivered = std::make_unique<Delivered>();
    // A drag whose reads cannot be watched stays until the tool closes, and then until none
    // of its files has been read for a while.
    if (!delivered->watch.watch(to)) {
        delivered->notifier = new QSocketNotifier(delivered->watch.handle(), QSocketNotifier::Read, this);
        connect(delivered->notifier, &QSocketNotifier::activated, this, [this, drag] { takeReads(drag); });
    }
    qCDebug(lcDropFiles) << "drag" << drag << "delivered; its reads watched:"
                         << (delivered->watch.handle() >= 0);
    m_delivered[drag] = std::move(delivered);
    return moved;
}

void DragFolders::takeReads(int drag)
{
    const auto found = m_delivered.find(drag);
    if (found == m_delivered.end())
        return;
    Delivered &delivered = *found->second;
    delivered.watch.takeEvents();
    if (!delivered.watch.allRead())
        return;
    // The notifier is delivering this signal: it goes once the signal has been delivered.
    delivered.notifier->setEnabled(false);
    delivered.notifier->deleteLater();
    m_delivered.erase(found);
    qCDebug(lcDropFiles) << "the files of drag" << drag << "have all been read";
    discard(drag);
}

void DragFolders::discard(int drag)
{
    if (const auto found = m_delivered.find(drag); found != m_delivered.end()) {
        if (found->second->notifier)
            delete found->second->notifier;
        m_delivered.erase(found);
    }
    if (!m_run)
        return;
    m_run->remove(extractingName(drag));
    m_run->remove(deliveredName(drag));
}

void DragFolders::waitUntilRead(std::chrono::milliseconds quiet)
{
    using Clock = ReadWatch::Clock;
    for (;;) {
        const Clock::time_point now = Clock::now();
        std::vector<int> ended;
        std::vector<pollfd> handles;
        Clock::time_point next = Clock::time_point::max();
        for (const auto &[drag, delivered] : m_delivered) {
            const Clock::time_point quietSince = delivered->watch.lastRead() + quiet;
            if (delivered->watch.allRead() || now >= quietSince) {
                ended.push_back(drag);
                continue;
            }
            if (delivered->watch.handle() >= 0)
                handles.push_back({delivered->watch.handle(), POLLIN, 0});
            next = std::min(next, quietSince);
        }
        for (const int drag : ended) {
            qCDebug(lcDropFiles) << "the files of drag" << drag << "go once the window has gone:"
                                 << (m_delivered[drag]->watch.allRead() ? "all read" : "none read for a while");
            discard(drag);
        }
        if (m_delivered.empty())
            return;
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - now);
        ::poll(handles.data(), handles.size(), int(std::max<qint64>(wait.count(), 1)));
        for (const auto &[drag, delivered] : m_delivered) {
            if (delivered->watch.handle() >= 0)
                delivered->watch.takeEvents();
        }
    }
}
