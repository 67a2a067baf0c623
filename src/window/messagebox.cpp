#include "window/messagebox.h"

#include <QAccessibleWidget>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTextBoundaryFinder>
#include <QTextEdit>
#include <QWidget>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr QChar WordJoiner(0x2060);
constexpr QChar ZeroWidthSpace(0x200B);
constexpr QChar NoBreakSpace(0x00A0);

bool isSeparator(QChar c)
{
    return c == u'\\' || c == u'/';
}

// path as the box lays it out: Qt would break a line at a space, after a hyphen or between
// ideographs, in the middle of a name; here a line may break only after a separator.
QString keptWhole(QStringView path)
{
    QString kept;
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, path.data(), path.size());
    qsizetype start = 0;
    for (qsizetype end = clusters.toNextBoundary(); end > 0; end = clusters.toNextBoundary()) {
        const QStringView cluster = path.sliced(start, end - start);
        kept += cluster == u" " ? QString(NoBreakSpace) : cluster.toString();
        if (end < path.size())
            kept += isSeparator(cluster.back()) ? ZeroWidthSpace : WordJoiner;
        start = end;
    }
    return kept;
}

// text as the box shows it: every quoted text that holds a separator is taken for a path and
// kept whole but after its separators.
QString laidOut(const QString &text)
{
    QString shown;
    qsizetype from = 0;
    for (;;) {
        const qsizetype open = text.indexOf(u'"', from);
        const qsizetype close = open < 0 ? -1 : text.indexOf(u'"', open + 1);
        if (close < 0)
            break;
        const QStringView quoted = QStringView(text).sliced(open + 1, close - open - 1);
        shown += QStringView(text).sliced(from, open + 1 - from);
        shown += std::any_of(quoted.begin(), quoted.end(), isSeparator) ? keptWhole(quoted)
                                                                       : quoted.toString();
        shown += u'"';
        from = close + 1;
    }
    shown += QStringView(text).sliced(from);
    return shown;
}

// A message box whose Ctrl+C copies the message as it stands, without the marks that keep its
// paths whole on screen, unless text of the details is selected; a screen reader reads it so
// too.
class Box final : public QMessageBox
{
    Q_OBJECT

public:
    Box(QMessageBox::Icon icon, const QString &title, const QString &text, const QString &details,
        QWidget *parent)
        : QMessageBox(icon, title, laidOut(text), QMessageBox::Ok, parent)
        , m_text(text)
        , m_copied(details.isEmpty() ? text : text + u"\n\n"_s + details)
    {
        // Texts quote names from archives: never read them as markup.
        setTextFormat(Qt::PlainText);
        if (!details.isEmpty())
            setDetailedText(details);
        if (auto *label = findChild<QLabel *>(u"qt_msgbox_label"_s))
            label->setAccessibleName(text);
    }

    // The message without the marks.
    const QString &plainText() const { return m_text; }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        const auto *details = findChild<QTextEdit *>();
        const bool detailsSelected =
                details && details->isVisible() && details->textCursor().hasSelection();
        if (event->matches(QKeySequence::Copy) && !detailsSelected) {
            QGuiApplication::clipboard()->setText(m_copied);
            event->accept();
            return;
        }
        QMessageBox::keyPressEvent(event);
    }

private:
    const QString m_text;
    const QString m_copied;
};

// What a screen reader gets of a box: as of any message box, but its message plain.
class AccessibleBox final : public QAccessibleWidget
{
public:
    explicit AccessibleBox(Box *box)
        : QAccessibleWidget(box, QAccessible::AlertMessage)
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        const QString plain = static_cast<const Box *>(widget())->plainText();
        switch (kind) {
        case QAccessible::Name: {
            // A box without a title is named by its message.
            const QString title = QAccessibleWidget::text(kind);
            return title.isEmpty() ? plain : title;
        }
        case QAccessible::Value:
            return plain;
        default:
            return QAccessibleWidget::text(kind);
        }
    }
};

QAccessibleInterface *accessibleBox(const QString &, QObject *object)
{
    auto *box = qobject_cast<Box *>(object);
    return box ? new AccessibleBox(box) : nullptr;
}

// Before the first box is made: a screen reader that asks for it then gets the plain message.
void useAccessibleBoxes()
{
    static const bool installed = (QAccessible::installFactory(accessibleBox), true);
    Q_UNUSED(installed);
}

QString titleFor(QWidget *parent)
{
    return parent ? parent->window()->windowTitle() : QString();
}

void show(QWidget *parent, QMessageBox::Icon icon, const QString &text,
          const QString &details = QString())
{
    useAccessibleBoxes();
    Box box(icon, titleFor(parent), text, details, parent);
    box.exec();
}

} // namespace

void WindowMessageBox::showFailure(QWidget *parent, const Failure &failure)
{
    show(parent, QMessageBox::Critical, failureMessage(failure));
}

void WindowMessageBox::showFailureWithDetails(QWidget *parent, const Failure &failure,
                                              const QString &details)
{
    show(parent, QMessageBox::Critical, failureMessage(failure), details);
}

void WindowMessageBox::showInformation(QWidget *parent, const QString &text)
{
    show(parent, QMessageBox::Information, text);
}

bool WindowMessageBox::askToExtractAnyway(QWidget *parent, const QString &text,
                                          const QString &details)
{
    useAccessibleBoxes();
    Box box(QMessageBox::Warning, titleFor(parent), text, details, parent);
    box.setStandardButtons(QMessageBox::NoButton);
    QPushButton *extract = box.addButton(u"Extract anyway"_s, QMessageBox::AcceptRole);
    QPushButton *cancel = box.addButton(u"Cancel"_s, QMessageBox::RejectRole);
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    return box.clickedButton() == extract;
}

bool WindowMessageBox::offerInstead(QWidget *parent, const Failure &failure, const QString &offer)
{
    useAccessibleBoxes();
    Box box(QMessageBox::Critical, titleFor(parent), failureMessage(failure), QString(), parent);
    box.setStandardButtons(QMessageBox::Cancel);
    QPushButton *instead = box.addButton(offer, QMessageBox::AcceptRole);
    box.setDefaultButton(instead);
    box.exec();
    return box.clickedButton() == instead;
}

#include "messagebox.moc"
