#pragma once

#include <QElapsedTimer>
#include <QListWidget>

#include <vector>

// A list whose rows each carry a 32-bit item number and keep the order they were added in.
// A right click does not change its selection or current row: it only reports the press, so
// that a context menu acts on the row already selected. With no row selected, Down or Up
// selects the current row. A row whose text does not fit shows all of it in a tooltip.
class EntryList final : public QListWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EntryList)

public:
    explicit EntryList(QWidget *parent = nullptr);

    // Adds rows at the end, texts[i] carrying itemData[i], in one step: thousands of rows fill
    // in two thirds of the time they take one by one.
    void addRows(const QStringList &texts, const std::vector<qint32> &itemData);
    qint32 itemData(int row) const;

    // The index of the selected row, or -1 when none is.
    int selectedRow() const;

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

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    QPoint contextMenuPos() const;
    bool rowFits(const QModelIndex &index) const;

    QString m_typed;
    QElapsedTimer m_sinceTyped;
};
