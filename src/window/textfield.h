#pragma once

#include <QLineEdit>

// A single-line text field that, like the detail fields, keeps a text only up to its first NUL.
// A text that does not fit shows in full in a tooltip.
class TextField final : public QLineEdit
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TextField)

public:
    explicit TextField(QWidget *parent = nullptr);

    // Keeps what comes before the first NUL of text; fieldText() then returns exactly that.
    void setFieldText(const QString &text);
    QString fieldText() const;

protected:
    bool event(QEvent *event) override;

private:
    bool textFits() const;
};
