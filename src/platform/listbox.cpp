#include "listbox.h"

ListBox::ListBox(QWidget *parent)
    : QListWidget(parent)
{
    // Every row is one line of text: the view need not measure thousands of rows one by one.
    setUniformItemSizes(true);
}

int ListBox::addRow(const QString &text, qint32 itemData)
{
    auto *item = new QListWidgetItem(text);
    item->setData(Qt::UserRole, itemData);
    addItem(item);
    return count() - 1;
}

qint32 ListBox::itemData(int row) const
{
    return item(row)->data(Qt::UserRole).toInt();
}

int ListBox::selectedRow() const
{
    const QList<QListWidgetItem *> selected = selectedItems();
    return selected.isEmpty() ? -1 : row(selected.first());
}
