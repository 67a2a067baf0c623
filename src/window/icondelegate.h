#pragma once

#include <QIcon>
#include <QStyledItemDelegate>

#include <functional>

// Draws items as the style draws them, each with the icon that iconOf gives it beside its text:
// the icons stay with the window, the models that hold the items know none.
class IconDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(IconDelegate)

public:
    IconDelegate(std::function<QIcon(const QModelIndex &)> iconOf, QObject *parent);

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    std::function<QIcon(const QModelIndex &)> m_iconOf;
};
