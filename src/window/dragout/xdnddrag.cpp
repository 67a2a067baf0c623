#include "window/dragout/xdnddrag.h"

#include "core/dragout/dragfolders.h"
#include "core/dragout/dropreport.h"
#include "core/extract/extractionreport.h"
#include "core/platform/runfolder.h"
#include "window/messagebox.h"

#include <QDir>
#include <QDrag>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMimeData>
#include <QPixmap>
#include <QPointer>
#include <QSysInfo>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <cstdlib>
#include <cstring>
#include <memory>

#include <xcb/xcb.h>

using namespace Qt::StringLiterals;

// What targets ask for and what they are answered:
// QT_LOGGING_RULES="veltrane.drag.debug=true".
Q_LOGGING_CATEGORY(lcDrag, "veltrane.drag", QtWarningMsg)

namespace {

template<typename Reply>
using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

template<typename Reply>
ReplyPointer<Reply> owned(Reply *reply)
{
    return {reply, &std::free};
}

xcb_connection_t *xcb(void *connection)
{
    return static_cast<xcb_connection_t *>(connection);
}

xcb_atom_t internAtom(xcb_connection_t *connection, const char *name)
{
    const auto reply = owned(xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, false, std::uint16_t(std::strlen(name)), name),
            nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

QString atomName(xcb_connection_t *connection, xcb_atom_t atom)
{
    const auto reply = owned(xcb_get_atom_name_reply(connection, xcb_get_atom_name(connection, atom),
                                                     nullptr));
    if (!reply)
        return QString::number(atom);
    return QString::fromLatin1(xcb_get_atom_name_name(reply.get()),
                               xcb_get_atom_name_name_length(reply.get()));
}

// The folder that a direct save's answer names the file in: a local file URI, of this machine,
// whose folder exists.
std::optional<QString> dropFolderOf(const QByteArray &uri)
{
    const QUrl url = QUrl::fromEncoded(uri, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != u"file"_s)
        return std::nullopt;
    const QString host = url.host();
    if (!host.isEmpty() && host.compare(u"localhost"_s, Qt::CaseInsensitive) != 0
        && host.compare(QSysInfo::machineHostName(), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    QUrl local = url;
    local.setHost(QString());
    const QFileInfo file(local.toLocalFile());
    if (!file.isAbsolute() || !QFileInfo(file.absolutePath()).isDir())
        return std::nullopt;
    return file.absolutePath();
}

// A direct save's answer as a message shows it: a local file's path, else the URI.
QString shownPlace(const QByteArray &uri)
{
    QUrl url = QUrl::fromEncoded(uri);
    if (url.scheme() != u"file"_s)
        return QString::fromUtf8(uri);
    url.setHost(QString());
    return QDir::toNativeSeparators(url.toLocalFile());
}

} // namespace

XdndDrag::XdndDrag(DragWindow window, DragFolders &folders, ExtractionPlaces places,
                   DragContents contents, Protocol protocol)
    : m_window(std::move(window))
    , m_folders(folders)
    , m_places(std::move(places))
    , m_contents(std::move(contents))
    , m_protocol(protocol)
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    m_connection = x11 ? x11->connection() : nullptr;
    xcb_connection_t *connection = xcb(m_connection);
    m_atoms = {
            .selection = internAtom(connection, "XdndSelection"),
            .uriList = internAtom(connection, "text/uri-list"),
            .directSave = internAtom(connection, "XdndDirectSave0"),
            .textPlain = internAtom(connection, "text/plain"),
            .status = internAtom(connection, "XdndStatus"),
            .finished = internAtom(connection, "XdndFinished"),
            .position = internAtom(connection, "XdndPosition"),
            .actionCopy = internAtom(connection, "XdndActionCopy"),
            .proxy = internAtom(connection, "XdndProxy"),
    };
}

XdndDrag::~XdndDrag()
{
    for (const Request &request : std::exchange(m_waiting, {}))
        refuse(request);
}

void XdndDrag::exec(QWidget *source, const QPixmap &picture)
{
    if (m_protocol == Protocol::UriList && !startExtraction())
        return;
    qCDebug(lcDrag) << "drag of" << m_contents.entries.size() << "entries,"
                    << m_contents.bytes << "bytes, by"
                    << (m_protocol == Protocol::UriList ? "text/uri-list" : "XdndDirectSave0");
    qApp->installNativeEventFilter(this);
    auto *data = new QMimeData;
    data->setData(m_protocol == Protocol::UriList ? u"text/uri-list"_s : u"XdndDirectSave0"_s,
                  QByteArray());
    // Qt deletes the drag, and its data with it, once no drop target can ask for it any more.
    auto *drag = new QDrag(source);
    drag->setMimeData(data);
    drag->setPixmap(picture);
    // Once the drag has begun, its window owns the drag's data.
    QTimer::singleShot(0, this, [this] {
        if (m_state != State::Dragging)
            return;
        findSource();
        if (m_protocol == Protocol::DirectSave)
            setDirectSaveName(true);
    });
    const Qt::DropAction action = drag->exec(Qt::CopyAction);
    qCDebug(lcDrag) << "drag ended:" << (action == Qt::IgnoreAction ? "no drop" : "dropped");
    if (m_state != State::Dragging)
        return;
    if (action == Qt::IgnoreAction) {
        if (m_protocol == Protocol::DirectSave)
            setDirectSaveName(false);
        abandon();
        // The target may have refused the drop for lack of files: the user is told why.
        if (m_result && !m_list)
            report(std::nullopt);
        return;
    }
    m_state = State::Dropped;
    if (m_result && !m_extracting)
        report(std::nullopt);
}

void XdndDrag::end()
{
    // The window has stopped the extraction: no report comes.
    m_extracting = false;
    if (m_state != State::Ended)
        abandon();
}

bool XdndDrag::startExtraction()
{
    const std::variant<DragFolders::Drag, Failure> made = m_folders.makeDrag();
    if (const Failure *failure = std::get_if<Failure>(&made)) {
        showFailure(*failure);
        return false;
    }
    const DragFolders::Drag &drag = std::get<DragFolders::Drag>(made);
    m_folder = drag.number;
    QStringList paths;
    for (const QString &name : m_contents.topNames)
        paths << m_folders.deliveredPath(m_folder, name);
    m_planned = listOf(paths);
    ExtractionPlaces places = m_places;
    // Messages name the system's temporary folder and the entries' paths, not the run's folder.
    places.outputFolder = QString();
    places.shownOutputFolder = QDir::toNativeSeparators(RunFolder::parentFolder());
    places.outputHandle = drag.extracting;
    if (m_window.extract(m_window.over, places, m_contents.entries,
                         [this](const ExtractionResult &result) { extracted(result); })
        != DragExtraction::Started) {
        m_folders.discard(std::exchange(m_folder, 0));
        return false;
    }
    m_extracting = true;
    return true;
}

void XdndDrag::extracted(const ExtractionResult &result)
{
    m_extracting = false;
    if (m_state == State::Ended) {
        m_folders.discard(m_folder);
        return;
    }
    m_result = result;
    if (!result.cancelled && !result.setupFailure) {
        const std::variant<QStringList, Failure> delivered =
                m_folders.deliver(m_folder, m_contents.topNames);
        if (const QStringList *names = std::get_if<QStringList>(&delivered)) {
            QStringList paths;
            for (const QString &name : *names)
                paths << m_folders.deliveredPath(m_folder, name);
            if (!paths.isEmpty())
                m_list = listOf(paths);
        } else {
            m_result->setupFailure = std::get<Failure>(delivered);
        }
    } else {
        m_folders.discard(m_folder);
    }
    qCDebug(lcDrag) << "extracted:" << result.writtenCount << "written," << result.failures.size()
                    << "failed; answering" << m_waiting.size() << "waiting";
    for (const Request &request : std::exchange(m_waiting, {}))
        answer(request, m_atoms.uriList, m_list);
    if (m_state == State::Dropped)
        report(std::nullopt);
}

bool XdndDrag::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    auto *event = static_cast<xcb_generic_event_t *>(message);
    switch (event->response_type & ~0x80) {
    case XCB_SELECTION_REQUEST: {
        const auto *request = reinterpret_cast<const xcb_selection_request_event_t *>(event);
        if (request->selection != m_atoms.selection)
            return false;
        handleRequest({request->requestor, request->selection, request->target, request->property,
                       request->time});
        return true;
    }
    case XCB_CLIENT_MESSAGE: {
        // Qt's drag reads them too.
        const auto *client = reinterpret_cast<const xcb_client_message_event_t *>(event);
        if (client->format != 32)
            return false;
        if (client->type == m_atoms.status) {
            m_target = client->data.data32[0];
            qCDebug(lcDrag) << "status from" << Qt::hex << m_target << "accepts:"
                            << (client->data.data32[1] & 1);
            // The target has told where it is: after its answer to the position before.
            if (std::exchange(m_positionOwed, false))
                sendPosition();
        }
        else if (client->type == m_atoms.finished)
            targetFinished(client->data.data32[1] & 1);
        return false;
    }
    default:
        return false;
    }
}

void XdndDrag::handleRequest(const Request &request)
{
    qCDebug(lcDrag) << "request for" << atomName(xcb(m_connection), request.target) << "from"
                    << Qt::hex << request.requestor << "while"
                    << (m_state == State::Dragging ? "dragging" : m_state == State::Dropped ? "dropped" : "ended");
    if (m_protocol == Protocol::UriList && request.target == m_atoms.uriList)
        answerList(request);
    else if (m_protocol == Protocol::DirectSave && request.target == m_atoms.directSave)
        saveInDropFolder(request);
    else
        refuse(request);
}

void XdndDrag::answerList(const Request &request)
{
    switch (m_state) {
    case State::Dragging: {
        // The paths the files will have, for a target that asks as the drag comes over it and
        // may keep the answer for the drop.
        const std::optional<QByteArray> list = m_result ? m_list : std::optional(m_planned);
        answer(request, m_atoms.uriList, list);
        // Once the target has answered the position that made it ask: it may ask from a window
        // of its own for the purpose. Never after a refusal, which a target may ask again at.
        m_positionOwed = list.has_value();
        m_positionTime = request.time;
        return;
    }
    case State::Dropped:
        m_askedAtDrop = true;
        if (m_extracting)
            m_waiting.push_back(request);
        else
            answer(request, m_atoms.uriList, m_list);
        return;
    case State::Ended:
        refuse(request);
        return;
    }
}

void XdndDrag::saveInDropFolder(const Request &request)
{
    if (m_state != State::Dropped || m_askedToSave) {
        answer(request, m_atoms.directSave, "E"_ba);
        return;
    }
    m_askedToSave = true;
    xcb_connection_t *connection = xcb(m_connection);
    const auto property = owned(xcb_get_property_reply(
            connection, xcb_get_property(connection, false, m_source, m_atoms.directSave,
                                         XCB_GET_PROPERTY_TYPE_ANY, 0, 4096),
            nullptr));
    QByteArray uri = property ? QByteArray(static_cast<const char *>(xcb_get_property_value(property.get())),
                                           xcb_get_property_value_length(property.get()))
                              : QByteArray();
    // Up to a NUL, which PCManFM sends with it.
    if (const qsizetype end = uri.indexOf('\0'); end >= 0)
        uri.truncate(end);
    setDirectSaveName(false);
    qCDebug(lcDrag) << "save in" << uri;
    const std::optional<QString> folder = dropFolderOf(uri);
    if (!folder) {
        answer(request, m_atoms.directSave, "E"_ba);
        showFailure({DropPlaceRefused,
                     uri.isEmpty() || !uri.contains('/')
                             ? u"The drop target did not say in which folder to save the dragged "
                               u"entries. Nothing was dropped."_s
                             : u"The drop target asked for the dragged entries to be saved at "
                               u"\"%1\", which is not a folder on this computer. Nothing was "
                               u"dropped."_s.arg(shownPlace(uri))});
        return;
    }
    // The tool writes the files itself, with its own progress, however long that takes: the
    // target has its answer at once, and the window may ask the user first.
    answer(request, m_atoms.directSave, "S"_ba);
    QMetaObject::invokeMethod(this, [this, folder = QDir::toNativeSeparators(*folder)] {
        saveIn(folder);
    }, Qt::QueuedConnection);
}

void XdndDrag::saveIn(const QString &folder)
{
    if (m_state == State::Ended)
        return;
    ExtractionPlaces places = m_places;
    places.outputFolder = folder;
    const DragExtraction started = m_window.extract(
            m_window.over, places, m_contents.entries, [this, folder](const ExtractionResult &result) {
                m_extracting = false;
                m_result = result;
                report(folder);
            });
    m_extracting = started == DragExtraction::Started;
    if (started == DragExtraction::Busy) {
        showFailure({DropNotReady, u"The dragged entries were not dropped into \"%1\": another "
                                   u"extraction was running."_s.arg(folder)});
    }
}

void XdndDrag::answer(const Request &request, std::uint32_t type,
                      const std::optional<QByteArray> &data)
{
    xcb_connection_t *connection = xcb(m_connection);
    // Clients of the oldest conventions name no property: the target is taken for it.
    const xcb_atom_t property = request.property ? request.property : request.target;
    xcb_selection_notify_event_t notify{};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = request.time;
    notify.requestor = request.requestor;
    notify.selection = request.selection;
    notify.target = request.target;
    notify.property = XCB_ATOM_NONE;
    if (data) {
        const xcb_void_cookie_t cookie = xcb_change_property_checked(
                connection, XCB_PROP_MODE_REPLACE, request.requestor, property, type, 8,
                std::uint32_t(data->size()), data->constData());
        // A requestor that has gone meanwhile gets nothing.
        if (xcb_generic_error_t *error = xcb_request_check(connection, cookie)) {
            std::free(error);
            return;
        }
        notify.property = property;
    }
    qCDebug(lcDrag) << (data ? "answered" : "refused") << "the request from" << Qt::hex
                    << request.requestor << (data ? data->left(200) : QByteArray());
    char event[32] = {};
    std::memcpy(event, &notify, sizeof notify);
    xcb_send_event(connection, false, request.requestor, XCB_EVENT_MASK_NO_EVENT, event);
    xcb_flush(connection);
}

void XdndDrag::sendPosition()
{
    if (!m_source || !m_target)
        return;
    const xcb_window_t target = m_target;
    xcb_connection_t *connection = xcb(m_connection);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const auto pointer = owned(xcb_query_pointer_reply(connection, xcb_query_pointer(connection, root), nullptr));
    if (!pointer)
        return;
    // Sent where the target's drops are sent: to the window it names as its proxy, if any.
    xcb_window_t receiver = target;
    const auto proxy = owned(xcb_get_property_reply(
            connection, xcb_get_property(connection, false, target, m_atoms.proxy, XCB_ATOM_WINDOW, 0, 1),
            nullptr));
    if (proxy && proxy->type == XCB_ATOM_WINDOW && xcb_get_property_value_length(proxy.get()) == 4)
        receiver = *static_cast<const xcb_window_t *>(xcb_get_property_value(proxy.get()));
    xcb_client_message_event_t position{};
    position.response_type = XCB_CLIENT_MESSAGE;
    position.format = 32;
    position.window = target;
    position.type = m_atoms.position;
    position.data.data32[0] = m_source;
    position.data.data32[2] = std::uint32_t(pointer->root_x) << 16 | std::uint16_t(pointer->root_y);
    position.data.data32[3] = m_positionTime;
    position.data.data32[4] = m_atoms.actionCopy;
    char event[32] = {};
    std::memcpy(event, &position, sizeof position);
    xcb_send_event(connection, false, receiver, XCB_EVENT_MASK_NO_EVENT, event);
    xcb_flush(connection);
    qCDebug(lcDrag) << "position sent to" << Qt::hex << target << "at" << Qt::dec << pointer->root_x
                    << pointer->root_y;
}

void XdndDrag::targetFinished(bool accepted)
{
    qCDebug(lcDrag) << "the target has finished the drop; it accepted it:" << accepted;
    if (m_state != State::Dropped || m_protocol != Protocol::UriList || !m_extracting)
        return;
    // Done before the files were ready: the target either copies the list it had as the drag
    // came over it, whose files are not there, or has stopped waiting.
    const int count = int(m_contents.entries.size());
    const QString entries = count == 1 ? u"The dragged entry was"_s
                                       : u"The %1 dragged entries were"_s.arg(count);
    const QString why = m_askedAtDrop
            ? u"the drop target stopped waiting for them first, as it waits only a few seconds"_s
            : u"the drop target took them as the drag came over it, before they were ready"_s;
    abandon();
    showFailure({DropNotReady, u"%1 not dropped: %2. Drag fewer at once, or choose \"Extract "
                               u"to…\" instead."_s.arg(entries, why)});
}

void XdndDrag::findSource()
{
    xcb_connection_t *connection = xcb(m_connection);
    const auto owner = owned(xcb_get_selection_owner_reply(
            connection, xcb_get_selection_owner(connection, m_atoms.selection), nullptr));
    if (owner)
        m_source = owner->owner;
}

// The name of the file a direct save suggests, which the target turns into the file's URI in
// the folder it is dropped in; removed once the drag is over.
void XdndDrag::setDirectSaveName(bool set)
{
    if (!m_source)
        return;
    xcb_connection_t *connection = xcb(m_connection);
    if (set) {
        // With its NUL: PCManFM reads it as a C string.
        const QByteArray name = QFile::encodeName(m_contents.topNames.front());
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, m_source, m_atoms.directSave,
                            m_atoms.textPlain, 8, std::uint32_t(name.size() + 1), name.constData());
    } else {
        xcb_delete_property(connection, m_source, m_atoms.directSave);
    }
    xcb_flush(connection);
}

QByteArray XdndDrag::listOf(const QStringList &paths) const
{
    QByteArray list;
    for (const QString &path : paths)
        list += QUrl::fromLocalFile(path).toEncoded() + "\r\n";
    return list;
}

void XdndDrag::report(const std::optional<QString> &dropFolder)
{
    const ExtractionResult result = dropResult(m_contents, *m_result);
    if (!dropFolder) {
        // A cancel has been seen; the target has its refusal.
        if (result.cancelled)
            return;
        const ExtractionSummary summary = dropSummary(result);
        if (summary.failure)
            showFailure(*summary.failure, summary.details);
        return;
    }
    // Saved into the drop's folder, as "Extract all" to it; a drop that arrived whole says
    // nothing more.
    const ExtractionSummary summary = extractionSummary(result, *dropFolder);
    if (summary.failure) {
        showFailure(*summary.failure, summary.details);
    } else if (result.cancelled) {
        QMetaObject::invokeMethod(
                m_window.over,
                [over = QPointer(m_window.over), messageBox = m_window.messageBox,
                 text = summary.information] {
                    if (over)
                        messageBox->showInformation(over, text);
                },
                Qt::QueuedConnection);
    }
}

// Shown once the drag's own work is done: it may end in the middle of a drag, or of an answer.
void XdndDrag::showFailure(const Failure &failure, const QString &details)
{
    QMetaObject::invokeMethod(
            m_window.over,
            [over = QPointer(m_window.over), messageBox = m_window.messageBox, failure, details] {
                if (over)
                    messageBox->showFailureWithDetails(over, failure, details);
            },
            Qt::QueuedConnection);
}

void XdndDrag::abandon()
{
    // The files of a drop stay for the target, which may still be copying them.
    const bool delivered = m_state == State::Dropped && m_list;
    m_state = State::Ended;
    for (const Request &request : std::exchange(m_waiting, {}))
        refuse(request);
    // Its report removes the files.
    if (m_extracting)
        m_window.cancelExtraction();
    else if (m_folder && !delivered)
        m_folders.discard(m_folder);
}
