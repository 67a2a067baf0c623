#include "window/entrylist.h"

#include "core/archive/entrylistmodel.h"
#include "window/tooltiptext.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>

EntryList::EntryList(QWidget *parent)
    : QListView(parent)
{
    // Every row is one line of text: the view need not measure thousands of rows one by one.
    setUniformItemSizes(true);
    // Rows go out; nothing comes in.
    setDragDropMode(QAbstractItemView::DragOnly);
}

int EntryList::count() const
{
    return model() ? model()->rowCount() : 0;
}

QModelIndex EntryList::rowIndex(int row) const
{
    return model() ? model()->index(row, 0) : QModelIndex();
}

qint32 EntryList::itemData(int row) const
{
    return rowIndex(row).data(EntryListModel::ColumnRole).toInt();
}

int EntryList::selectedRow() const
{
    const QModelIndexList selected =
            selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
    return selected.isEmpty() ? -1 : selected.first().row();
}

int EntryList::currentRow() const
{
    return currentIndex().row();
}

QPixmap EntryList::rowPicture(int row) const
{
    return viewport()->grab(visualRect(rowIndex(row)));
}

void EntryList::mousePressEvent(QMouseEvent *event)
{
    emit mouseDown(event->button(), event->globalPosition().toPoint());
    if (event->button() == Qt::RightButton)
        event->accept();
    else
        QListView::mousePressEvent(event);
}

void EntryList::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton)
        event->accept();
    else
        QListView::mouseReleaseEvent(event);
}

void EntryList::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QListView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton && indexAt(event->position().toPoint()).isValid())
        emit rowActivated();
}

void EntryList::keyPressEvent(QKeyEvent *event)
{
    // Not every system turns these keys into a context-menu event.
    const bool menuKey = event->key() == Qt::Key_Menu && event->modifiers() == Qt::NoModifier;
    const bool shiftF10 = event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier;
    if (menuKey || shiftF10) {
        event->accept();
        emit contextMenuKey(contextMenuPos());
        return;
    }
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter on the keypad carries the keypad modifier.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (enter && plain && currentIndex().isValid()) {
        event->accept();
        emit rowActivated();
        return;
    }
    // The list makes its first row current, unselected, as it takes the focus: with nothing
    // selected, the first Down or Up selects that row instead of moving past it.
    const bool upOrDown = event->key() == Qt::Key_Down || event->key() == Qt::Key_Up;
    if (upOrDown && plain && currentIndex().isValid() && !selectionModel()->hasSelection()) {
        event->accept();
        setCurrentIndex(currentIndex());
        return;
    }
    QListView::keyPressEvent(event);
}

void EntryList::contextMenuEvent(QContextMenuEvent *event)
{
    // A right click has already been reported as a mouse press.
    event->accept();
    if (event->reason() != QContextMenuEvent::Mouse)
        emit contextMenuKey(contextMenuPos());
}

// Below the current row where it is in view, else at the list's top left corner.
QPoint EntryList::contextMenuPos() const
{
    const QRect rect = visualRect(currentIndex());
    const QPoint at = viewport()->rect().contains(rect.bottomLeft()) ? rect.bottomLeft() : QPoint();
    return viewport()->mapToGlobal(at);
}

void EntryList::keyboardSearch(const QString &search)
{
    if (count() == 0 || search.isEmpty())
        return;
    const bool goesOn = m_sinceTyped.isValid()
            && m_sinceTyped.elapsed() <= QApplication::keyboardInputInterval();
    m_sinceTyped.start();
    m_typed = goesOn ? m_typed + search : search;

    // A new search, or the same key again, starts after the current row; more of a word
    // typed goes on from the current row itself.
    const bool sameKey = m_typed.count(m_typed.front()) == m_typed.size();
    const QString wanted = sameKey ? m_typed.left(1) : m_typed;
    const int current = currentRow();
    const int start = current < 0 ? 0 : (goesOn && !sameKey ? current : current + 1);
    const auto matches = [&wanted](QStringView text) {
        return text.startsWith(wanted, Qt::CaseInsensitive)
                || (text.startsWith(u'\\') && text.mid(1).startsWith(wanted, Qt::CaseInsensitive));
    };
    for (int i = 0; i < count(); ++i) {
        const int row = (start + i) % count();
        const QModelIndex index = rowIndex(row);
        if (matches(index.data().toString())) {
            setCurrentIndex(index);
            return;
        }
    }
}

void EntryList::startDrag(Qt::DropActions)
{
    emit rowDragged();
}

bool EntryList::viewportEvent(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QListView::viewportEvent(event);
    const auto *help = static_cast<QHelpEvent *>(event);
    const QModelIndex index = indexAt(help->pos());
    showTextToolTip(*help, viewport(), visualRect(index),
                    index.isValid() && !rowFits(index) ? index.data().toString() : QString());
    return true;
}

// The row's text fits when the width it asks for lies within both its row and the view.
bool EntryList::rowFits(const QModelIndex &index) const
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    const int wanted = itemDelegateForIndex(index)->sizeHint(option, index).width();
    const QRect needed(option.rect.topLeft(), QSize(wanted, option.rect.height()));
    return option.rect.contains(needed) && viewport()->rect().contains(needed);
}
