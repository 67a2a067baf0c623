/*
 * Builds a window that shows an archive's index as a folder tree, a table and a map, and reports
 * what the user wants extracted, previewed or dragged through signals. The tree and the find field
 * narrow m_rows, which shows part of m_model; a table row is therefore no entry number, and
 * entryAt and rowOf turn one into the other. New selections, and new layouts and resets of the
 * rows, end in updateActions, which brings the actions, the map and the sums into line. Actions
 * are made before the panels that use them.
 */
#include "window/indexwindow.h"

#include "core/archive/foldertreemodel.h"
#include "core/archive/indexrowsmodel.h"
#include "core/archive/indextablemodel.h"
#include "core/text/counttext.h"
#include "core/text/fieldtext.h"
#include "window/archivemapview.h"
#include "window/findbar.h"
#include "window/icondelegate.h"
#include "window/kindicons.h"
#include "window/tooltiptext.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Shows the texts of the columns that may not fit in full in a tooltip, as plain text.
class RowToolTips final : public QObject
{
public:
    RowToolTips(QAbstractItemView *view, QList<int> columns)
        : QObject(view)
        , m_view(view)
        , m_columns(std::move(columns))
    {
        // A view's mouse and help events go to its viewport, so the filter sits there, and the
        // event's position is already in the coordinates indexAt() expects. The view owns the
        // filter, which is why nobody keeps a pointer to it.
        view->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::ToolTip)
            return QObject::eventFilter(watched, event);
        const auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = m_view->indexAt(help->pos());
        const QString text = index.isValid() && m_columns.contains(index.column())
                ? index.data().toString()
                : QString();
        showTextToolTip(*help, m_view->viewport(), m_view->visualRect(index), text);
        // Used up even when there is no text, so the view does not go on to a tooltip of its own.
        return true;
    }

private:
    QAbstractItemView *m_view;
    QList<int> m_columns;
};

// A table whose drag of rows is reported, not made: what the drag carries is the window's owner
// to make.
class DraggedRowsTable final : public QTableView
{
public:
    using QTableView::QTableView;
    // Called in place of the view's own drag. While it is unset, dragging rows does nothing.
    std::function<void()> dragStarted;

protected:
    void startDrag(Qt::DropActions) override
    {
        if (dragStarted)
            dragStarted();
    }
};

} // namespace

IndexWindow::IndexWindow(IndexTableModel &model, QWidget *parent)
    : QMainWindow(parent)
    , m_model(model)
    , m_rows(new IndexRowsModel(model, this))
    , m_folderModel(new FolderTreeModel(model, this))
{
    setArchiveName(QString());
    createActions();
    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(u"indexSplitter"_s);
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(createFolderPanel());
    splitter->addWidget(createTablePanel());
    // Only the second panel, the table's, grows with the window; the folders keep their width.
    splitter->setStretchFactor(1, 1);
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->addWidget(splitter, 1);
    layout->addWidget(createMapPanel());
    setCentralWidget(central);

    auto *tools = addToolBar(u"Tools"_s);
    tools->setObjectName(u"indexTools"_s);
    tools->setMovable(false);
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // It cannot be hidden: its keys would go with it.
    tools->setContextMenuPolicy(Qt::PreventContextMenu);
    tools->addActions({m_extractAction, m_extractToAction});
    tools->addSeparator();
    tools->addActions({m_previewAction, m_findAction, m_copyAction});
    tools->addAction(m_selectMenu->menuAction());
    // A click anywhere on the button opens the menu, as its action has nothing of its own to do.
    qobject_cast<QToolButton *>(tools->widgetForAction(m_selectMenu->menuAction()))
            ->setPopupMode(QToolButton::InstantPopup);
    tools->addSeparator();
    tools->addAction(m_mapAction);

    m_selectionSums = new QLabel(this);
    m_selectionSums->setObjectName(u"selectionSums"_s);
    m_selectionSums->setTextFormat(Qt::PlainText);
    m_sums = new QLabel(this);
    m_sums->setObjectName(u"indexSums"_s);
    m_sums->setTextFormat(Qt::PlainText);
    statusBar()->addWidget(m_selectionSums, 1);
    statusBar()->addPermanentWidget(m_sums);
    statusBar()->setSizeGripEnabled(true);

    connect(m_findBar, &FindBar::textChanged, this, &IndexWindow::filter);
    connect(m_findBar, &FindBar::enterPressed, this, &IndexWindow::moveToTable);
    // Emptying the field sends textChanged, and filter() then lifts the restriction.
    connect(m_findBar, &FindBar::escapePressed, m_findBar, &FindBar::clear);
    // The tree has this selection model since setModel() in createFolderPanel. Another setModel()
    // call would bring a new one, and this connection would be left on the old.
    connect(m_folders->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &IndexWindow::chooseFolder);
    // chooseFolder takes no arguments and reads the tree and the check box itself, so both signals
    // can lead to it.
    connect(m_belowCheck, &QCheckBox::toggled, this, &IndexWindow::chooseFolder);
    connect(m_folderModel, &QAbstractItemModel::modelReset, this, &IndexWindow::showRoot);
    // A change of folder, text or order keeps the selection of the rows that stay, and drops
    // the others' without a word; a reset drops all of it.
    connect(m_rows, &QAbstractItemModel::layoutChanged, this, [this] {
        showCount();
        updateActions();
    });
    connect(m_rows, &QAbstractItemModel::modelReset, this, [this] {
        showCount();
        updateActions();
        showSums();
        // A hidden window starts no search for kinds; showEvent makes up for it.
        if (isVisible())
            findKindsLater();
    });
    // Names decoded another way may lie in other folders and have other problems.
    connect(&m_model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft) {
                // A change that starts to the right of the name column cannot be a new name, and
                // leaves the sums as they are.
                if (topLeft.column() <= IndexTableModel::NameColumn)
                    showSums();
            });
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &IndexWindow::selectionChanged);
    connect(m_table, &QAbstractItemView::doubleClicked, this, &IndexWindow::previewCurrentEntry);
    connect(m_map, &ArchiveMapView::entryClicked, this, &IndexWindow::chooseEntry);

    placeInitially();
    // The model may hold an archive already, for which no reset will come, so the first state is
    // shown by hand.
    showRoot();
    showCount();
    showSums();
    updateActions();
}

void IndexWindow::createActions()
{
    const auto action = [this](const QString &text, const QString &name) {
        auto *made = new QAction(text, this);
        made->setObjectName(name);
        return made;
    };
    m_extractAction = action(u"Extract selected"_s, u"extractSelectedAction"_s);
    m_extractAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    m_extractToAction = action(u"Extract selected to…"_s, u"extractSelectedToAction"_s);
    m_extractToAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
    m_previewAction = action(u"Preview"_s, u"previewAction"_s);
    // Return is the main key and Enter the keypad's. Space stands first because the tooltip below
    // names only the first key.
    m_previewAction->setShortcuts({QKeySequence(Qt::Key_Space), QKeySequence(Qt::Key_Return),
                                   QKeySequence(Qt::Key_Enter)});
    // In the table only: elsewhere Space and Enter are the focused control's own.
    m_previewAction->setShortcutContext(Qt::WidgetShortcut);
    m_findAction = action(u"Find"_s, u"findAction"_s);
    m_findAction->setShortcut(QKeySequence::Find);
    m_copyAction = action(u"Copy"_s, u"copyAction"_s);
    m_copyAction->setShortcut(QKeySequence::Copy);
    // In the table only: the find field copies its own text.
    m_copyAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    m_mapAction = action(u"Map"_s, u"mapAction"_s);
    m_mapAction->setCheckable(true);
    m_mapAction->setChecked(true);
    // The map action has no key and is left out: its tooltip would end in empty brackets.
    for (QAction *each : {m_extractAction, m_extractToAction, m_previewAction, m_findAction,
                          m_copyAction}) {
        each->setToolTip(u"%1 (%2)"_s.arg(each->text(),
                                          each->shortcut().toString(QKeySequence::NativeText)));
    }
    m_mapAction->setToolTip(u"Show the map of the archive"_s);
    // The window's keys work wherever the focus is in it, the tool bar's buttons apart.
    addActions({m_extractAction, m_extractToAction, m_findAction});

    m_selectMenu = new QMenu(u"Select"_s, this);
    m_selectMenu->setObjectName(u"selectMenu"_s);
    QAction *all = m_selectMenu->addAction(u"All shown"_s);
    all->setObjectName(u"selectAllAction"_s);
    m_kindMenu = m_selectMenu->addMenu(u"By type"_s);
    m_kindMenu->setObjectName(u"kindMenu"_s);

    const auto requestExtract = [this] { emit extractRequested(selectedEntries()); };
    const auto requestExtractTo = [this] { emit extractToRequested(selectedEntries()); };
    connect(m_extractAction, &QAction::triggered, this, requestExtract);
    connect(m_extractToAction, &QAction::triggered, this, requestExtractTo);
    connect(m_previewAction, &QAction::triggered, this, &IndexWindow::previewCurrentEntry);
    connect(m_copyAction, &QAction::triggered, this, &IndexWindow::copySelectedRows);
    // Filled at each opening, since both the rows shown and the kinds known can change in between.
    connect(m_kindMenu, &QMenu::aboutToShow, this, &IndexWindow::fillKindMenu);
    // The table does not exist yet; the lambda looks m_table up only when the item is chosen.
    connect(all, &QAction::triggered, this, [this] { m_table->selectAll(); });
}

QWidget *IndexWindow::createFolderPanel()
{
    auto *panel = new QWidget(this);
    m_folders = new QTreeView(panel);
    m_folders->setObjectName(u"folderTree"_s);
    m_folders->setAccessibleName(u"Folders"_s);
    m_folders->setModel(m_folderModel);
    m_folders->setUniformRowHeights(true);
    m_folders->setSelectionMode(QAbstractItemView::SingleSelection);
    // The top item has no parent and gets the drive's icon, every folder below it the folder's.
    m_folders->setItemDelegateForColumn(
            FolderTreeModel::NameColumn,
            new IconDelegate(
                    [this](const QModelIndex &index) {
                        return style()->standardIcon(index.parent().isValid() ? QStyle::SP_DirIcon
                                                                              : QStyle::SP_DriveHDIcon);
                    },
                    m_folders));
    QHeaderView *header = m_folders->header();
    // Left on, this would give spare width to the last column, where the name column is to have it
    // all.
    header->setStretchLastSection(false);
    header->setSectionResizeMode(FolderTreeModel::NameColumn, QHeaderView::Stretch);
    const QFontMetrics metrics = m_folders->fontMetrics();
    header->resizeSection(FolderTreeModel::EntriesColumn, metrics.horizontalAdvance(u"32,767"_s) + 16);
    header->resizeSection(FolderTreeModel::SizeColumn, metrics.horizontalAdvance(u"1023.9 MiB"_s) + 16);
    new RowToolTips(m_folders, {FolderTreeModel::NameColumn});

    m_belowCheck = new QCheckBox(u"Include sub-folders"_s, panel);
    m_belowCheck->setObjectName(u"includeSubfolders"_s);
    // Set before the constructor connects toggled, so it does not call chooseFolder while the
    // table is still missing.
    m_belowCheck->setChecked(true);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_folders, 1);
    layout->addWidget(m_belowCheck);
    return panel;
}

QWidget *IndexWindow::createTablePanel()
{
    auto *panel = new QWidget(this);
    m_findBar = new FindBar(panel);
    m_findBar->setObjectName(u"findBar"_s);
    // Connected here and not with the other actions, because the find bar is made only now.
    connect(m_findAction, &QAction::triggered, m_findBar, &FindBar::focusField);

    auto *table = new DraggedRowsTable(panel);
    table->dragStarted = [this, table] {
        const QModelIndex current = table->currentIndex();
        // Only the name cell of the current row makes the picture, though the signal carries all
        // selected entries. visualRect() and grab() both count from the viewport's corner, so the
        // rectangle fits.
        const QRect row = table->visualRect(current.siblingAtColumn(IndexTableModel::NameColumn));
        emit dragRequested(table, table->viewport()->grab(row), selectedEntries());
    };
    m_table = table;
    m_table->setObjectName(u"indexTable"_s);
    m_table->setDragDropMode(QAbstractItemView::DragOnly);
    m_table->setAccessibleName(u"Index"_s);
    // The archive's order is the number's: sorting is enabled before there are rows to sort.
    m_table->horizontalHeader()->setSortIndicator(IndexTableModel::NumberColumn, Qt::AscendingOrder);
    m_table->setSortingEnabled(true);
    // Must come before the column widths below: a header has no sections to resize until the model
    // gives it columns.
    m_table->setModel(m_rows);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setWordWrap(false);
    m_table->verticalHeader()->hide();
    // Rows of one line each: the view need not measure thousands of rows.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);
    m_table->setItemDelegateForColumn(
            IndexTableModel::TypeColumn,
            new IconDelegate(
                    [](const QModelIndex &index) {
                        // A negative number is no EntryKind and gives a null icon, which
                        // IconDelegate passes over, leaving the text alone.
                        const int kind = index.data(IndexTableModel::KindRole).toInt();
                        return kind >= 0 ? kindIcon(EntryKind(kind)) : QIcon();
                    },
                    m_table));
    QHeaderView *header = m_table->horizontalHeader();
    header->setStretchLastSection(true);
    const QFontMetrics metrics = m_table->fontMetrics();
    // No signed 32-bit number is written longer than this one, with its 11 characters, so it sets
    // the first width of the offset, size and end columns.
    const int digits = metrics.horizontalAdvance(u"-2147483648"_s) + 16;
    header->resizeSection(IndexTableModel::NumberColumn, metrics.horizontalAdvance(u"32767"_s) + 24);
    header->resizeSection(IndexTableModel::NameColumn, 260);
    header->resizeSection(IndexTableModel::TypeColumn, metrics.horizontalAdvance(u"Unknown"_s) + 40);
    for (const int column : {IndexTableModel::OffsetColumn, IndexTableModel::SizeColumn,
                             IndexTableModel::EndColumn})
        header->resizeSection(column, digits);
    for (const int column : {IndexTableModel::Unk1Column, IndexTableModel::Unk2Column,
                             IndexTableModel::Unk3Column})
        header->resizeSection(column, metrics.horizontalAdvance(u"DDDDDDDD"_s) + 16);
    // The type column's header selects by type.
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QWidget::customContextMenuRequested, this, [this, header](const QPoint &at) {
        if (header->logicalIndexAt(at) == IndexTableModel::TypeColumn)
            m_kindMenu->popup(header->mapToGlobal(at));
    });
    new RowToolTips(m_table, {IndexTableModel::NameColumn, IndexTableModel::ProblemColumn});

    // These actions make up the table's context menu, and Preview and Copy also get their keys
    // from here: with their shortcut contexts they answer only where the table has the focus.
    m_table->addActions({m_extractAction, m_extractToAction, m_previewAction, m_copyAction});
    auto *separator = new QAction(m_table);
    separator->setSeparator(true);
    m_table->addActions({separator, m_selectMenu->menuAction()});
    m_table->setContextMenuPolicy(Qt::ActionsContextMenu);

    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_findBar);
    layout->addWidget(m_table, 1);
    QWidget::setTabOrder(m_findBar->focusProxy(), m_table);
    return panel;
}

QWidget *IndexWindow::createMapPanel()
{
    m_mapPanel = new QWidget(this);
    m_map = new ArchiveMapView(m_model, m_mapPanel);
    m_map->setObjectName(u"archiveMap"_s);
    m_map->setAccessibleName(u"Map of the archive"_s);
    auto *layout = new QVBoxLayout(m_mapPanel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_map);
    layout->addWidget(createLegend());
    // The action is already checked and the panel starts out visible, so the two agree before the
    // first toggle.
    connect(m_mapAction, &QAction::toggled, m_mapPanel, &QWidget::setVisible);
    return m_mapPanel;
}

// What the map's colours stand for.
QWidget *IndexWindow::createLegend()
{
    auto *legend = new QWidget(m_mapPanel);
    legend->setObjectName(u"mapLegend"_s);
    auto *layout = new QHBoxLayout(legend);
    layout->setContentsMargins(0, 0, 0, 0);
    const std::pair<QColor, QString> keys[] = {
        {ArchiveMapView::colour(ArchiveMap::Kind::Index), u"Index"_s},
        {ArchiveMapView::colour(ArchiveMap::Kind::Entry), u"Entry"_s},
        {ArchiveMapView::selectedColour(), u"Selected"_s},
        {ArchiveMapView::colour(ArchiveMap::Kind::Gap), u"In no entry"_s},
        {ArchiveMapView::colour(ArchiveMap::Kind::Overlap), u"Overlap"_s},
    };
    const int side = fontMetrics().height() - 2;
    for (const auto &[colour, text] : keys) {
        QPixmap swatch(side, side);
        swatch.fill(colour);
        // drawRect() draws one pixel further than the width it is given: for a side of 14 it gets
        // 13 and outlines pixels 0 to 13. The painter is a temporary and has ended before the
        // swatch is used.
        QPainter(&swatch).drawRect(0, 0, side - 1, side - 1);
        auto *square = new QLabel(legend);
        square->setPixmap(swatch);
        layout->addWidget(square);
        layout->addWidget(new QLabel(text, legend));
        layout->addSpacing(8);
    }
    layout->addStretch(1);
    layout->addWidget(new QLabel(u"The wheel zooms the map."_s, legend));
    return legend;
}

// Wide enough for the folders, every column and a problem's text beside them, where the
// screen allows.
void IndexWindow::placeInitially()
{
    const QHeaderView *header = m_table->horizontalHeader();
    int columns = 0;
    // The problem column is not counted here: its width is reckoned apart, from 48 letters.
    for (int column = 0; column < IndexTableModel::ProblemColumn; ++column)
        columns += header->sectionSize(column);
    const int problemWidth = m_table->fontMetrics().horizontalAdvance(QString(48, u'x'));
    // Names of 16 characters four folders deep.
    const int folderWidth = m_folders->fontMetrics().horizontalAdvance(QString(16, u'x'))
            + 5 * m_folders->indentation() + style()->pixelMetric(QStyle::PM_SmallIconSize)
            + m_folders->header()->sectionSize(FolderTreeModel::EntriesColumn)
            + m_folders->header()->sectionSize(FolderTreeModel::SizeColumn);
    const int margins = 2 * m_table->frameWidth() + m_table->verticalScrollBar()->sizeHint().width()
            + 2 * m_folders->frameWidth() + m_folders->verticalScrollBar()->sizeHint().width()
            + centralWidget()->layout()->contentsMargins().left()
            + centralWidget()->layout()->contentsMargins().right() + 8;
    const QRect available = screen()->availableGeometry();
    // Nine tenths of the free screen is the limit. With 1366 by 728 pixels free the window is at
    // most 1229 wide, and min(700, 655) makes it 655 high.
    const int width = std::min(folderWidth + columns + problemWidth + margins, available.width() * 9 / 10);
    resize(width, std::min(700, available.height() * 9 / 10));
    // Found by its object name, which must stay the one the constructor gives it.
    auto *splitter = findChild<QSplitter *>(u"indexSplitter"_s);
    // Together the sizes exceed the width, as the second alone equals it. QSplitter shares out the
    // difference by their weight.
    splitter->setSizes({folderWidth + 2 * m_folders->frameWidth()
                                + m_folders->verticalScrollBar()->sizeHint().width(),
                        width});
}

void IndexWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    findKindsLater();
}

// Once the window has painted: the kinds come in as they are found.
void IndexWindow::findKindsLater()
{
    // A timer of 0 runs once the waiting events are handled. With this as its context, it is
    // dropped if the window is destroyed first.
    QTimer::singleShot(0, this, [this] { m_model.findKinds(); });
}

void IndexWindow::setArchiveName(const QString &fileName)
{
    setWindowTitle(fileName.isEmpty() ? u"Index"_s : u"%1 – Index"_s.arg(fileName));
}

void IndexWindow::setExtractEnabled(bool enabled)
{
    // Remembered, because every later change of the selection works out the actions anew from it.
    m_extractEnabled = enabled;
    updateActions();
}

QList<int> IndexWindow::selectedEntries() const
{
    QList<int> entries;
    for (const QModelIndex &row : m_table->selectionModel()->selectedRows())
        entries << m_rows->entryAt(row.row());
    // The table may be sorted otherwise: rows 0 and 2 holding entries 7 and 3 give 3, 7. Callers
    // so get the entries in ascending order, whatever the view.
    std::sort(entries.begin(), entries.end());
    return entries;
}

// The folder chosen in the tree, with its sub-folders or without.
void IndexWindow::chooseFolder()
{
    const QModelIndex current = m_folders->currentIndex();
    const int folder = current.isValid() ? current.data(FolderTreeModel::FolderRole).toInt() : 0;
    m_rows->setFolder(folder, m_belowCheck->isChecked());
}

// After a load: all entries, the folders at the top in view.
void IndexWindow::showRoot()
{
    const QModelIndex root = m_folderModel->index(0, 0);
    m_folders->expand(root);
    // Fires currentChanged, so chooseFolder follows and the table takes on the root as its folder.
    m_folders->setCurrentIndex(root);
}

void IndexWindow::filter(const QString &text)
{
    m_rows->setPattern(text);
}

void IndexWindow::showCount()
{
    m_findBar->setCount(m_rows->rowCount(), m_model.rowCount());
}

void IndexWindow::showSums()
{
    const IndexSums &sums = m_model.sums();
    m_sums->setText(u"Entries: %1    Sum of sizes: %2 bytes    Archive: %3 bytes    "
                    u"After the index in no entry: %4 bytes    Entries with problems: %5"_s.arg(
                            countText(sums.entries), countText(sums.sizes), countText(sums.archiveSize),
                            countText(sums.uncovered), countText(m_model.problems().count())));
}

void IndexWindow::selectionChanged()
{
    updateActions();
    const QModelIndex current = m_table->currentIndex();
    // The current row need not be selected: a Ctrl click can take it out of the selection. Then no
    // entry is reported, and the map is not asked to show one.
    if (current.isValid() && m_table->selectionModel()->isSelected(current)) {
        const int entry = m_rows->entryAt(current.row());
        m_map->showEntry(entry);
        emit entryChosen(entry);
    }
}

// What depends on the selection: the actions, the map's selection and the sums.
void IndexWindow::updateActions()
{
    const QList<int> selected = selectedEntries();
    const bool any = !selected.isEmpty();
    for (QAction *action : {m_extractAction, m_extractToAction, m_previewAction})
        action->setEnabled(m_extractEnabled && any);
    m_copyAction->setEnabled(any);
    m_map->setSelectedEntries(std::vector<int>(selected.cbegin(), selected.cend()));
    qint64 bytes = 0;
    // A negative size counts as 0, so sizes of 100, -5 and 50 give 150. The sum has 64 bits, as a
    // few large 32-bit sizes would overflow an int.
    for (const int entry : selected)
        bytes += std::max(m_model.entries().record(entry).size, 0);
    // One entry is worded in the singular. From 1024 bytes on the exact count follows in brackets;
    // 500 bytes get none.
    if (selected.isEmpty())
        m_selectionSums->setText(u"No entries selected"_s);
    else
        m_selectionSums->setText(u"%1 selected: %2%3"_s.arg(
                selected.size() == 1 ? u"1 entry"_s : u"%1 entries"_s.arg(countText(selected.size())),
                sizeText(bytes), bytes >= 1024 ? u" (%1 bytes)"_s.arg(countText(bytes)) : QString()));
}

void IndexWindow::moveToTable()
{
    m_table->setFocus(Qt::OtherFocusReason);
    // A selection already there is kept. Without one the first row is chosen, so the keys have an
    // entry to act on; with no rows there is nothing to choose.
    if (!m_table->selectionModel()->hasSelection() && m_rows->rowCount() > 0) {
        m_table->selectionModel()->setCurrentIndex(
                m_rows->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
}

// An entry clicked on the map: its row, in its own folder where the folder chosen does not
// hold it; where the find field hides it, the main window still shows it.
void IndexWindow::chooseEntry(int entry)
{
    const FolderTree &folders = m_model.folders();
    if (!folders.holds(m_rows->folder(), entry, m_rows->below())) {
        const QModelIndex folder = m_folderModel->folderIndex(folders.folderOf(entry));
        m_folders->setCurrentIndex(folder);
        m_folders->scrollTo(folder);
    }
    // A change of folder above has already passed through chooseFolder to m_rows, as signals
    // within one thread are direct calls, so this looks among the new rows. A negative row now
    // means that the find field hides the entry.
    const int row = m_rows->rowOf(entry);
    if (row < 0) {
        emit entryChosen(entry);
        return;
    }
    const QModelIndex index = m_rows->index(row, 0);
    // A new selection reaches selectionChanged(), which reports the entry; so only the branch for
    // a hidden row emits entryChosen itself.
    m_table->selectionModel()->setCurrentIndex(
            index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_table->scrollTo(index);
}

// The row chosen last, where it is selected; else the first selected.
void IndexWindow::previewCurrentEntry()
{
    // A double click comes straight here and not through the action, so a disabled Preview has to
    // stop it at this point.
    if (!m_previewAction->isEnabled())
        return;
    // The fallback is the lowest entry number, as selectedEntries() sorts, and not the topmost
    // row.
    const QModelIndex current = m_table->currentIndex();
    if (current.isValid() && m_table->selectionModel()->isSelected(current))
        emit previewRequested(m_rows->entryAt(current.row()));
    else if (const QList<int> selected = selectedEntries(); !selected.isEmpty())
        emit previewRequested(selected.front());
}

// The kinds of the rows shown, each with its count, in the order EntryKind lists them.
void IndexWindow::fillKindMenu()
{
    // The menu owns the actions of the last filling, so clear() deletes them and their connections
    // end with them.
    m_kindMenu->clear();
    std::array<int, EntryKindCount> counts{};
    int pending = 0;
    for (int row = 0; row < m_rows->rowCount(); ++row) {
        // An entry whose kind is still unknown counts as pending and belongs to no item: three
        // rows, two of one kind and one unknown, give an item with 2 and a notice with 1.
        if (const std::optional<EntryKind> kind = m_model.kind(m_rows->entryAt(row)))
            ++counts[std::size_t(*kind)];
        else
            ++pending;
    }
    for (int kind = 0; kind < EntryKindCount; ++kind) {
        if (counts[std::size_t(kind)] == 0)
            continue;
        QAction *action = m_kindMenu->addAction(
                kindIcon(EntryKind(kind)),
                u"%1 (%2)"_s.arg(kindName(EntryKind(kind)), countText(counts[std::size_t(kind)])));
        connect(action, &QAction::triggered, this, [this, kind] { selectKind(EntryKind(kind)); });
    }
    if (pending > 0)
        m_kindMenu->addAction(u"Finding the types of %1 entries…"_s.arg(countText(pending)))->setEnabled(false);
    if (m_rows->rowCount() == 0)
        m_kindMenu->addAction(u"No entries shown"_s)->setEnabled(false);
}

void IndexWindow::selectKind(EntryKind kind)
{
    // Neighbouring rows of the kind are joined into one range. Kinds A, A, B, A with A wanted give
    // the ranges 0 to 1 and 3 to 3, so a long run costs one range and not one per row.
    QItemSelection selection;
    int first = -1;
    const int rows = m_rows->rowCount();
    for (int row = 0; row < rows; ++row) {
        // An unknown kind is an empty optional and equals no EntryKind, so such rows are left out.
        if (m_model.kind(m_rows->entryAt(row)) != kind)
            continue;
        int last = row;
        while (last + 1 < rows && m_model.kind(m_rows->entryAt(last + 1)) == kind)
            ++last;
        // Spans all columns, since selectedRows() counts only rows that are selected in full.
        selection.select(m_rows->index(row, 0), m_rows->index(last, IndexTableModel::ColumnCount - 1));
        if (first < 0)
            first = row;
        row = last;
    }
    QItemSelectionModel *selected = m_table->selectionModel();
    // None may be left if the rows changed after the menu was filled.
    if (first < 0) {
        selected->clearSelection();
        return;
    }
    // The first of them chosen, before the selection tells of it.
    selected->setCurrentIndex(m_rows->index(first, 0), QItemSelectionModel::NoUpdate);
    selected->select(selection, QItemSelectionModel::ClearAndSelect);
    m_table->scrollTo(m_rows->index(first, 0));
}

// In the table's order, a header line first; every field as shownText() gives it, so that a
// tab or line break in a name cannot break the rows.
void IndexWindow::copySelectedRows() const
{
    // selectedRows() promises no order, and selectedEntries() would give the archive's, so the
    // rows are sorted by their place in the table.
    QModelIndexList rows = m_table->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    QStringList fields;
    for (int column = 0; column < IndexTableModel::ColumnCount; ++column)
        fields << m_model.headerData(column, Qt::Horizontal).toString();
    QString text = fields.join(u'\t') + u'\n';
    for (const QModelIndex &row : std::as_const(rows)) {
        fields.clear();
        for (int column = 0; column < IndexTableModel::ColumnCount; ++column)
            fields << shownText(row.siblingAtColumn(column).data().toString());
        text += fields.join(u'\t') + u'\n';
    }
    QApplication::clipboard()->setText(text);
}
