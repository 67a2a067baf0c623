#pragma once

#include <QElapsedTimer>
#include <QListView>

// A list whose rows each carry a 32-bit item number (EntryListModel::ColumnRole) and keep the
// order of its model. A right click does not change its selection or current row: it only
// reports the press, so that a context menu acts on the row already selected. With no row
// selected, Down or Up selects the current row. A row whose text does not fit shows all of it
// in a tooltip. A row dragged with the left button is reported, not dragged: what the drag
// carries is the owner's to make.
class EntryList final : public QListView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EntryList)

public:
    explicit EntryList(QWidget *parent = nullptr);

    // The number of rows; 0 without a model.
    int count() const;
    qint32 itemData(int row) const;
    // The index of the selected row, or -1 when none is.
    int selectedRow() const;
    // The index of the current row, or -1 when none is.
    int currentRow() const;
    // The row as it is drawn: what a drag of it shows.
    QPixmap rowPicture(int row) const;

    // Type-ahead: moves to the next row whose text starts with what was typed, with or without
    // the text's leading backslash, ignoring case. Keys typed in quick succession add up; the
    // same key again moves on to the next row that starts with it.
    void keyboardSearch(const QString &search) override;

signals:
    // A mouse button went down over the list, at globalPos on the screen.
    void mouseDown(Qt::MouseButton button, const QPoint &globalPos);
    // The keyboard asked for a context menu (the menu key, Shift+F10), to be shown at globalPos.
    // Some systems also turn these keys into a context-menu event: this may come twice.
    void contextMenuKey(const QPoint &globalPos);
    // Enter on the current row, or a double click of the left button on a row. Unlike
    // QAbstractItemView::activated, never a single click, which some styles take as activation.
    void rowActivated();
    // The left button, pressed on a row, moved far enough to start a drag of it: that row is the
    // selected one now.
    void rowDragged();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;

private:
    QModelIndex rowIndex(int row) const;
    QPoint contextMenuPos() const;
    bool rowFits(const QModelIndex &index) const;

    QString m_typed;
    QElapsedTimer m_sinceTyped;
};
