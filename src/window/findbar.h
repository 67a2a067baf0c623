#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;

// The field that finds entries by name (NamePattern), with "N of M shown" beside it. Enter
// and Escape in the field are reported, and do nothing else.
class FindBar final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FindBar)

public:
    explicit FindBar(QWidget *parent = nullptr);

    QString text() const;
    // Empties the field, which reports the change.
    void clear();
    // Puts the focus into the field, its text selected, to be typed over.
    void focusField();
    void setCount(int shown, int total);

signals:
    // As the text is typed, changed or cleared.
    void textChanged(const QString &text);
    void enterPressed();
    void escapePressed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_field = nullptr;
    QLabel *m_count = nullptr;
};
