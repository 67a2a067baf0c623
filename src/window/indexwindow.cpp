#include "window/indexwindow.h"

#include "core/archive/indextablemodel.h"
#include "core/text/fieldtext.h"
#include "window/archivemapview.h"
#include "window/findbar.h"
#include "window/namefiltermodel.h"
#include "window/tooltiptext.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Shows the name and the problem of a row in full in a tooltip, as plain text.
class RowToolTips final : public QObject
{
public:
    explicit RowToolTips(QTableView *table)
        : QObject(table)
        , m_table(table)
    {
        table->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::ToolTip)
            return QObject::eventFilter(watched, event);
        const auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = m_table->indexAt(help->pos());
        const QString text = index.isValid() && (index.column() == IndexTableModel::NameColumn
                                                 || index.column() == IndexTableModel::ProblemColumn)
                ? index.data().toString()
                : QString();
        showTextToolTip(*help, m_table->viewport(), m_table->visualRect(index), text);
        return true;
    }

private:
    QTableView *m_table;
};

// A table whose drag of rows is reported, not made: what the drag carries is the window's owner
// to make.
class DraggedRowsTable final : public QTableView
{
public:
    using QTableView::QTableView;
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
    : QWidget(parent, Qt::Window)
    , m_model(model)
{
    setArchiveName(QString());
    createControls();
    // Wide enough for every column and a problem's text beside them, where the screen allows.
    const QHeaderView *header = m_table->horizontalHeader();
    int columns = 0;
    for (int column = 0; column < IndexTableModel::ProblemColumn; ++column)
        columns += header->sectionSize(column);
    const int problemWidth = m_table->fontMetrics().horizontalAdvance(QString(48, u'x'));
    const int margins = 2 * m_table->frameWidth() + m_table->verticalScrollBar()->sizeHint().width()
            + layout()->contentsMargins().left() + layout()->contentsMargins().right();
    const QRect available = screen()->availableGeometry();
    resize(std::min(columns + problemWidth + margins, available.width() * 9 / 10),
           std::min(600, available.height() * 9 / 10));

    connect(m_findBar, &FindBar::textChanged, this, &IndexWindow::filter);
    connect(m_findBar, &FindBar::enterPressed, this, &IndexWindow::moveToTable);
    connect(m_findBar, &FindBar::escapePressed, m_findBar, &FindBar::clear);
    connect(new QShortcut(QKeySequence::Find, this), &QShortcut::activated, m_findBar,
            &FindBar::focusField);
    connect(m_rows, &QAbstractItemModel::modelReset, this, &IndexWindow::showCount);
    connect(m_rows, &QAbstractItemModel::rowsInserted, this, &IndexWindow::showCount);
    connect(m_rows, &QAbstractItemModel::rowsRemoved, this, &IndexWindow::showCount);
    connect(&m_model, &QAbstractItemModel::modelReset, this, &IndexWindow::showSums);
    // A reset drops the selection without a word.
    connect(m_rows, &QAbstractItemModel::modelReset, this, &IndexWindow::updateActions);
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &IndexWindow::selectionChanged);
    connect(m_map, &ArchiveMapView::entryClicked, this, &IndexWindow::chooseEntry);
    const auto requestExtract = [this] { emit extractRequested(selectedEntries()); };
    const auto requestExtractTo = [this] { emit extractToRequested(selectedEntries()); };
    connect(m_extractAction, &QAction::triggered, this, requestExtract);
    connect(m_extractButton, &QPushButton::clicked, this, requestExtract);
    connect(m_extractToAction, &QAction::triggered, this, requestExtractTo);
    connect(m_extractToButton, &QPushButton::clicked, this, requestExtractTo);
    connect(m_copyAction, &QAction::triggered, this, &IndexWindow::copySelectedRows);

    showCount();
    showSums();
    updateActions();
}

void IndexWindow::createControls()
{
    m_findBar = new FindBar(this);
    m_findBar->setObjectName(u"findBar"_s);

    m_rows = new NameFilterModel(this);
    m_rows->setSourceModel(&m_model);
    m_rows->setSortRole(IndexTableModel::SortRole);
    m_rows->setSortCaseSensitivity(Qt::CaseInsensitive);
    m_rows->setFilterKeyColumn(IndexTableModel::NameColumn);

    auto *table = new DraggedRowsTable(this);
    table->dragStarted = [this, table] {
        const QModelIndex current = table->currentIndex();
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
    m_table->setModel(m_rows);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setWordWrap(false);
    m_table->verticalHeader()->hide();
    // Rows of one line each: the view need not measure thousands of rows.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);
    QHeaderView *header = m_table->horizontalHeader();
    header->setStretchLastSection(true);
    const int digits = m_table->fontMetrics().horizontalAdvance(u"-2147483648"_s) + 16;
    header->resizeSection(IndexTableModel::NumberColumn,
                          m_table->fontMetrics().horizontalAdvance(u"32767"_s) + 24);
    header->resizeSection(IndexTableModel::NameColumn, 260);
    for (const int column : {IndexTableModel::OffsetColumn, IndexTableModel::SizeColumn,
                             IndexTableModel::EndColumn})
        header->resizeSection(column, digits);
    for (const int column : {IndexTableModel::Unk1Column, IndexTableModel::Unk2Column,
                             IndexTableModel::Unk3Column})
        header->resizeSection(column, m_table->fontMetrics().horizontalAdvance(u"FFFFFFFF"_s) + 16);
    new RowToolTips(m_table);

    m_sums = new QLabel(this);
    m_sums->setObjectName(u"indexSums"_s);
    m_sums->setTextFormat(Qt::PlainText);
    m_map = new ArchiveMapView(m_model, this);
    m_map->setObjectName(u"archiveMap"_s);
    m_map->setAccessibleName(u"Map of the archive"_s);

    m_extractButton = new QPushButton(u"Extract selected"_s, this);
    m_extractButton->setObjectName(u"extractSelectedButton"_s);
    m_extractToButton = new QPushButton(u"Extract selected to…"_s, this);
    m_extractToButton->setObjectName(u"extractSelectedToButton"_s);

    m_extractAction = new QAction(u"Extract selected"_s, this);
    m_extractAction->setObjectName(u"extractSelectedAction"_s);
    m_extractToAction = new QAction(u"Extract selected to…"_s, this);
    m_extractToAction->setObjectName(u"extractSelectedToAction"_s);
    m_copyAction = new QAction(u"Copy"_s, this);
    m_copyAction->setObjectName(u"copyAction"_s);
    m_copyAction->setShortcut(QKeySequence::Copy);
    m_copyAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    m_table->addActions({m_extractAction, m_extractToAction, m_copyAction});
    m_table->setContextMenuPolicy(Qt::ActionsContextMenu);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(createLegend(), 1);
    buttons->addWidget(m_extractButton);
    buttons->addWidget(m_extractToButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_findBar);
    layout->addWidget(m_table, 1);
    layout->addWidget(m_sums);
    layout->addWidget(m_map);
    layout->addLayout(buttons);

    QWidget::setTabOrder(m_findBar->focusProxy(), m_table);
    QWidget::setTabOrder(m_table, m_extractButton);
    QWidget::setTabOrder(m_extractButton, m_extractToButton);
}

// What the map's colours stand for.
QWidget *IndexWindow::createLegend()
{
    auto *legend = new QWidget(this);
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
        QPainter(&swatch).drawRect(0, 0, side - 1, side - 1);
        auto *square = new QLabel(legend);
        square->setPixmap(swatch);
        layout->addWidget(square);
        layout->addWidget(new QLabel(text, legend));
        layout->addSpacing(8);
    }
    layout->addStretch(1);
    return legend;
}

void IndexWindow::setArchiveName(const QString &fileName)
{
    setWindowTitle(fileName.isEmpty() ? u"Index"_s : u"%1 – Index"_s.arg(fileName));
}

void IndexWindow::setExtractEnabled(bool enabled)
{
    m_extractEnabled = enabled;
    updateActions();
}

QList<int> IndexWindow::selectedEntries() const
{
    QList<int> entries;
    for (const QModelIndex &row : m_table->selectionModel()->selectedRows())
        entries << m_rows->mapToSource(row).row();
    std::sort(entries.begin(), entries.end());
    return entries;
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
                    u"After the index in no entry: %4 bytes    Entries with problems: %5"_s
                            .arg(sums.entries)
                            .arg(sums.sizes)
                            .arg(sums.archiveSize)
                            .arg(sums.uncovered)
                            .arg(m_model.problems().count()));
}

void IndexWindow::selectionChanged()
{
    updateActions();
    const QList<int> selected = selectedEntries();
    m_map->setSelectedEntries(std::vector<int>(selected.cbegin(), selected.cend()));
    const QModelIndex current = m_table->currentIndex();
    if (current.isValid() && m_table->selectionModel()->isSelected(current))
        emit entryChosen(m_rows->mapToSource(current).row());
}

void IndexWindow::updateActions()
{
    const bool any = m_table->selectionModel()->hasSelection();
    for (QAction *action : {m_extractAction, m_extractToAction})
        action->setEnabled(m_extractEnabled && any);
    for (QPushButton *button : {m_extractButton, m_extractToButton})
        button->setEnabled(m_extractEnabled && any);
    m_copyAction->setEnabled(any);
}

void IndexWindow::moveToTable()
{
    m_table->setFocus(Qt::OtherFocusReason);
    if (!m_table->selectionModel()->hasSelection() && m_rows->rowCount() > 0) {
        m_table->selectionModel()->setCurrentIndex(
                m_rows->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
}

// An entry clicked on the map: its row, where the filter shows it; the main window shows it
// in any case.
void IndexWindow::chooseEntry(int entry)
{
    const QModelIndex row = m_rows->mapFromSource(m_model.index(entry, 0));
    if (!row.isValid()) {
        emit entryChosen(entry);
        return;
    }
    m_table->selectionModel()->setCurrentIndex(
            row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_table->scrollTo(row);
}

// In the table's order, a header line first; every field as shownText() gives it, so that a
// tab or line break in a name cannot break the rows.
void IndexWindow::copySelectedRows() const
{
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
