#pragma once

#include "core/archive/entrykind.h"

#include <QList>
#include <QMainWindow>

class ArchiveMapView;
class FindBar;
class FolderTreeModel;
class IndexRowsModel;
class IndexTableModel;
class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QTableView;
class QTreeView;

// The whole index of the archive the main window lists, in a window of its own, not modal, to
// browse it by: on the left the tree of the folders its names make (FolderTreeModel), "All
// entries" at the top; on the right a table of the entries of the folder chosen, with those of
// its sub-folders or without, their fields, kinds and problems (IndexTableModel through
// IndexRowsModel), sorted by any column and filtered by a find field as the main list is; under
// them the map of the archive; at the top a tool bar, at the bottom the selection's and the
// archive's sums. The tree, the table, the find field and the map stay in step: an entry
// chosen on the map is shown in the table, in its folder where the folder chosen does not hold
// it. Several rows can be selected at once, also every row shown of one kind ("Select", "By
// type", and the type column's header menu); the one chosen last is reported, for the main
// window to show. "Extract selected" (Ctrl+E) and "Extract selected to…" (Ctrl+Shift+E)
// report the selected rows, "Preview" (Space, Enter, a double click) the row chosen last; Copy
// (Ctrl+C) puts the selected rows on the clipboard as tab-separated text. Dragging selected
// rows reports them, for the main window to drag their entries out.
//
// A child of parent's window: it closes with it. Closed on its own, it only hides.
class IndexWindow final : public QMainWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(IndexWindow)

public:
    // Shows model, which must outlive the window, and follows it as it is reset. Its entries'
    // kinds are found once the window shows it.
    IndexWindow(IndexTableModel &model, QWidget *parent);

    // Titled with fileName, the archive's, and "Index".
    void setArchiveName(const QString &fileName);
    // Whether the actions on entries may start anything (not while a copy runs).
    void setExtractEnabled(bool enabled);
    // The selected entries, in archive order.
    QList<int> selectedEntries() const;
    // Selects the rows shown whose entries are of kind, and no others.
    void selectKind(EntryKind kind);

signals:
    // A row was selected and made the current one: the main window shows its entry.
    void entryChosen(int entry);
    void extractRequested(const QList<int> &entries);
    void extractToRequested(const QList<int> &entries);
    void previewRequested(int entry);
    // The selected rows are being dragged out of table; picture shows the row under the pointer.
    void dragRequested(QWidget *table, const QPixmap &picture, const QList<int> &entries);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void createActions();
    QWidget *createFolderPanel();
    QWidget *createTablePanel();
    QWidget *createMapPanel();
    QWidget *createLegend();
    void placeInitially();

    void chooseFolder();
    void showRoot();
    void filter(const QString &text);
    void showCount();
    void showSums();
    void selectionChanged();
    void updateActions();
    void moveToTable();
    void chooseEntry(int entry);
    void previewCurrentEntry();
    void fillKindMenu();
    void copySelectedRows() const;
    void findKindsLater();

    IndexTableModel &m_model;
    IndexRowsModel *m_rows = nullptr;  // the table's, over m_model
    FolderTreeModel *m_folderModel = nullptr;
    QTreeView *m_folders = nullptr;
    QCheckBox *m_belowCheck = nullptr;
    FindBar *m_findBar = nullptr;
    QTableView *m_table = nullptr;
    QWidget *m_mapPanel = nullptr;
    ArchiveMapView *m_map = nullptr;
    QLabel *m_selectionSums = nullptr;
    QLabel *m_sums = nullptr;
    QAction *m_extractAction = nullptr;
    QAction *m_extractToAction = nullptr;
    QAction *m_previewAction = nullptr;
    QAction *m_findAction = nullptr;
    QAction *m_copyAction = nullptr;
    QAction *m_mapAction = nullptr;
    QMenu *m_selectMenu = nullptr;
    QMenu *m_kindMenu = nullptr;
    bool m_extractEnabled = true;
};
