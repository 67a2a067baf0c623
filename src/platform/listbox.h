#pragma once

#include <QListWidget>

// A list whose rows each carry a 32-bit item number and keep the order they were added in.
class ListBox final : public QListWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ListBox)

public:
    explicit ListBox(QWidget *parent = nullptr);

    // Adds a row at the end; returns its index.
    int addRow(const QString &text, qint32 itemData);
    qint32 itemData(int row) const;

    // The index of the selected row, or -1 when none is.
    int selectedRow() const;
};
