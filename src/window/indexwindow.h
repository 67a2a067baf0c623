#pragma once

#include <QList>
#include <QWidget>

class ArchiveMapView;
class FindBar;
class IndexTableModel;
class NameFilterModel;
class QAction;
class QLabel;
class QPushButton;
class QTableView;

// The whole index of the archive the main window lists, in a window of its own, not modal: a
// table of every entry, its fields and its problems (IndexTableModel), sorted by any column and
// filtered by a find field as the main list is; under it the sums and the map of the archive.
// Several rows can be selected at once; the one chosen last is reported, for the main window
// to show. "Extract selected" and "Extract selected to…" (buttons and context menu) report the
// selected rows; Copy (Ctrl+C) puts them on the clipboard as tab-separated text. Dragging
// selected rows reports them, for the main window to drag their entries out.
//
// A child of parent's window: it closes with it. Closed on its own, it only hides.
class IndexWindow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(IndexWindow)

public:
    // Shows model, which must outlive the window, and follows it as it is reset.
    IndexWindow(IndexTableModel &model, QWidget *parent);

    // Titled with fileName, the archive's, and "Index".
    void setArchiveName(const QString &fileName);
    // Whether the extract actions may start anything (not while a copy runs).
    void setExtractEnabled(bool enabled);
    // The selected entries, in archive order.
    QList<int> selectedEntries() const;

signals:
    // A row was selected and made the current one: the main window shows its entry.
    void entryChosen(int entry);
    void extractRequested(const QList<int> &entries);
    void extractToRequested(const QList<int> &entries);
    // The selected rows are being dragged out of table; picture shows the row under the pointer.
    void dragRequested(QWidget *table, const QPixmap &picture, const QList<int> &entries);

private:
    void createControls();
    QWidget *createLegend();
    void filter(const QString &text);
    void showCount();
    void showSums();
    void selectionChanged();
    void updateActions();
    void moveToTable();
    void chooseEntry(int entry);
    void copySelectedRows() const;

    IndexTableModel &m_model;
    NameFilterModel *m_rows = nullptr;  // the table's, over m_model
    FindBar *m_findBar = nullptr;
    QTableView *m_table = nullptr;
    QLabel *m_sums = nullptr;
    ArchiveMapView *m_map = nullptr;
    QPushButton *m_extractButton = nullptr;
    QPushButton *m_extractToButton = nullptr;
    QAction *m_extractAction = nullptr;
    QAction *m_extractToAction = nullptr;
    QAction *m_copyAction = nullptr;
    bool m_extractEnabled = true;
};
