#pragma once

#include "core/failure.h"
#include "core/platform/readwatch.h"
#include "core/platform/runfolder.h"

#include <QObject>
#include <QStringList>

#include <chrono>
#include <map>
#include <memory>
#include <variant>

class QSocketNotifier;

// The files that drags give to drop targets, in the run's own folder (Linux), which the first
// drag makes. Each drag has two folders there: one its entries are extracted to while the drag
// goes on, and one that the list given to the target names, where its files and folders appear
// only once they are complete. Those stay until the drop target has read every file, and then
// go; the rest goes with this, at the latest.
class DragFolders final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DragFolders)

public:
    explicit DragFolders(QObject *parent = nullptr);
    ~DragFolders() override;

    struct Drag
    {
        int number = 0;
        std::shared_ptr<const Folder> extracting;  // where its entries are extracted to
    };
    // The folders of a new drag. Refused: a run folder, or a drag's folder, that cannot be made.
    std::variant<Drag, Failure> makeDrag();

    // The path at which name arrives in the drag's list, once delivered.
    QString deliveredPath(int drag, const QString &name) const;
    // Moves each of names that the drag's extraction made to its delivered path, where the
    // drop target's reads are watched from then on, and removes what is left: the names moved.
    std::variant<QStringList, Failure> deliver(int drag, const QStringList &names);
    // Removes the drag's folders with everything in them.
    void discard(int drag);

    // Waits, once the window has gone, until the drop targets have read every file given to
    // them, or until none of those of a drag has been read for quiet.
    void waitUntilRead(std::chrono::milliseconds quiet);

private:
    struct Delivered
    {
        ReadWatch watch;
        QSocketNotifier *notifier = nullptr;
    };

    void takeReads(int drag);

    std::unique_ptr<RunFolder> m_run;
    int m_drags = 0;
    std::map<int, std::unique_ptr<Delivered>> m_delivered;
};
