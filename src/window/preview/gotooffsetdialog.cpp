/*
 * Asks for a hexadecimal offset and offers OK only while the text names a byte of the entry. The
 * validator limits what can be typed, and offset() judges the text anew at each change, so the OK
 * button and the caller go by one rule.
 */
#include "window/preview/gotooffsetdialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

GoToOffsetDialog::GoToOffsetDialog(qint64 entrySize, QWidget *parent)
    : QDialog(parent)
    , m_entrySize(entrySize)
{
    setWindowTitle(u"Go to offset"_s);
    // The last byte's offset is shown: 3E7 for an entry of 1000 bytes.
    auto *label = new QLabel(u"Offset in the entry, hexadecimal (0 to %1):"_s
                                     .arg(QString::number(entrySize - 1, 16).toUpper()),
                             this);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(u"offset"_s);
    m_edit->setValidator(new QRegularExpressionValidator(
            QRegularExpression(u"(0[xX])?[0-9A-Fa-f]{0,8}"_s), m_edit));
    label->setBuddy(m_edit);
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // The edit starts empty, and textChanged comes only with the first change.
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(false);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_edit);
    layout->addWidget(m_buttons);

    connect(m_edit, &QLineEdit::textChanged, this, [this] {
        m_buttons->button(QDialogButtonBox::Ok)->setEnabled(offset().has_value());
    });
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

std::optional<qint64> GoToOffsetDialog::offset() const
{
    QString text = m_edit->text();
    if (text.startsWith(u"0x"_s, Qt::CaseInsensitive))
        text.remove(0, 2);
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 16);
    // "0x1F0" gives 496, which is inside an entry of 497 bytes but not of 496. "0x" alone leaves
    // nothing to convert, so ok is false.
    if (!ok || value < 0 || value >= m_entrySize)
        return std::nullopt;
    return value;
}
