#pragma once

#include <QDialog>

#include <optional>

class QDialogButtonBox;
class QLineEdit;

// Asks for an offset in an entry, in hexadecimal as the hex view shows offsets ("1F0", also
// "0x1F0"). OK is offered only for an offset inside the entry.
class GoToOffsetDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GoToOffsetDialog)

public:
    // For an entry of entrySize bytes, at least one.
    GoToOffsetDialog(qint64 entrySize, QWidget *parent);

    // The offset typed, when it lies inside the entry.
    std::optional<qint64> offset() const;

private:
    qint64 m_entrySize;
    QLineEdit *m_edit = nullptr;
    QDialogButtonBox *m_buttons = nullptr;
};
