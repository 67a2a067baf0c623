#pragma once

#include "core/dragout/dragcontents.h"
#include "window/dragout/dragwindow.h"

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

class DragFolders;
class QPixmap;

// One drag of entries out of the tool over X11's drag and drop protocol (XDND), from its start
// until the next drag, or the window's end. It answers the drop target's requests for the drag's
// data itself, each at once, never waiting for anything; only a request at the drop waits,
// unanswered, for the files to be ready, while the window goes on as ever. By one of two ways:
//
// - UriList: the entries are extracted into a folder of the run as the drag starts, and the
//   target is given the list of their files (text/uri-list) to copy: what it asks for as the
//   drag comes over it is answered at once with the paths the files will have, and followed by
//   a position, for targets that accept only then; at the drop, the answer waits until they are
//   complete. They appear at those paths only once complete. For drags that are ready within a
//   drop target's patience.
// - DirectSave: the target names the folder it is dropped in (XdndDirectSave0), and the tool
//   extracts the entries into it, with its own progress, Cancel and closing message, however
//   long that takes. For the drags that take longer.
//
// A drop that cannot be delivered is answered with a refusal, never with data, and said in the
// window: what went wrong, naming the drop's folder where the target gave it, else the entries.
class XdndDrag final : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(XdndDrag)

public:
    enum class Protocol { UriList, DirectSave };

    // Drags contents of the archive that places names (whose output folder is left aside).
    XdndDrag(DragWindow window, DragFolders &folders, ExtractionPlaces places,
             DragContents contents, Protocol protocol);
    // Refuses what still waits for an answer.
    ~XdndDrag() override;

    // Runs the drag out of source, showing picture beside the pointer: returns once it has
    // been dropped or has ended without a drop.
    void exec(QWidget *source, const QPixmap &picture);
    // Ends the drag as its window closes: its extraction stops, what waits is refused, and the
    // files are removed, but for those of a drop, which the target may be copying still.
    void end();

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    enum class State { Dragging, Dropped, Ended };
    struct Request
    {
        std::uint32_t requestor = 0;
        std::uint32_t selection = 0;
        std::uint32_t target = 0;
        std::uint32_t property = 0;
        std::uint32_t time = 0;
    };
    struct Atoms
    {
        std::uint32_t selection = 0;
        std::uint32_t uriList = 0;
        std::uint32_t directSave = 0;
        std::uint32_t textPlain = 0;
        std::uint32_t status = 0;
        std::uint32_t finished = 0;
        std::uint32_t position = 0;
        std::uint32_t actionCopy = 0;
        std::uint32_t proxy = 0;
    };

    bool startExtraction();
    void extracted(const ExtractionResult &result);

    void handleRequest(const Request &request);
    void answerList(const Request &request);
    void saveInDropFolder(const Request &request);
    void saveIn(const QString &folder);
    // Sends data as the answer, or a refusal without data.
    void answer(const Request &request, std::uint32_t type, const std::optional<QByteArray> &data);
    void refuse(const Request &request) { answer(request, 0, std::nullopt); }
    // A position as the pointer stands, to the target, which may accept the drop only at the
    // position after it has its answer.
    void sendPosition();
    void targetFinished(bool accepted);

    void findSource();
    void setDirectSaveName(bool set);
    QByteArray listOf(const QStringList &names) const;
    void report(const std::optional<QString> &dropFolder);
    void showFailure(const Failure &failure, const QString &details = QString());
    // Nothing more is delivered: what waits is refused, the extraction stopped, and the files
    // that it made go, but for those a drop was given.
    void abandon();

    const DragWindow m_window;
    DragFolders &m_folders;
    const ExtractionPlaces m_places;
    const DragContents m_contents;
    const Protocol m_protocol;
    void *m_connection = nullptr;  // the application's xcb connection
    Atoms m_atoms;

    State m_state = State::Dragging;
    std::uint32_t m_source = 0;  // the window the drag comes from, as targets see it
    std::uint32_t m_target = 0;  // the window of the target the drag is over
    bool m_positionOwed = false;   // to the target, once it has its answer
    std::uint32_t m_positionTime = 0;
    int m_folder = 0;            // UriList: the drag's folders in the run folder
    bool m_extracting = false;
    std::optional<ExtractionResult> m_result;
    QByteArray m_planned;            // UriList: the paths the files will have
    std::optional<QByteArray> m_list;  // UriList: the paths of those delivered, none if none
    bool m_askedAtDrop = false;
    std::vector<Request> m_waiting;  // UriList: requests at the drop, waiting for the files
    bool m_askedToSave = false;      // DirectSave: the target asked, once
};
