#include "previewwindow.h"

#include "gotooffsetdialog.h"
#include "hexview.h"
#include "imagepreview.h"
#include "imageview.h"
#include "preview/entrydevice.h"
#include "preview/textpreview.h"
#include "window/messagebox.h"

#include <QFontDatabase>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A tab's page: the view above a line that tells about it.
QWidget *page(QWidget *view, const QString &line)
{
    auto *widget = new QWidget;
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view, 1);
    auto *label = new QLabel(line, widget);
    label->setObjectName(u"info"_s);
    // The line may quote a reader's error, which is no markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    layout->addWidget(label);
    widget->setFocusProxy(view);
    return widget;
}

} // namespace

PreviewWindow::PreviewWindow(std::unique_ptr<EntryDevice> entry, const QString &fileNameText,
                             MessageBox &messageBox, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_entry(std::move(entry))
    , m_messageBox(messageBox)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(fileNameText.startsWith(u'\\') ? fileNameText.mid(1) : fileNameText);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(u"tabs"_s);
    m_hexView = new HexView(*m_entry);
    m_hexView->setObjectName(u"hexView"_s);
    m_hexView->setAccessibleName(u"Hex view"_s);
    m_tabs->addTab(m_hexView, u"Hex"_s);
    addTextTab();
    addImageTab();
    m_tabs->setCurrentIndex(m_tabs->count() - 1);
    // The keys scroll the view at once.
    m_tabs->currentWidget()->setFocus();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    // The window's own size hint is the height the word-wrapped line under a view asks for at
    // its width, which leaves room for a few rows only: the tabs' hint has room for the views.
    resize(m_tabs->sizeHint().grownBy(layout->contentsMargins()));

    // Reported once the paint that met the failure is over, not from inside it.
    connect(m_hexView, &HexView::readFailed, this, [this](const Failure &failure) {
        QMetaObject::invokeMethod(this, [this, failure] { m_messageBox.showFailure(this, failure); },
                                  Qt::QueuedConnection);
    });
    connect(new QShortcut(QKeySequence::Cancel, this), &QShortcut::activated, this, &QWidget::close);
    connect(new QShortcut(QKeySequence::NextChild, this), &QShortcut::activated, this,
            [this] { switchTab(1); });
    connect(new QShortcut(QKeySequence::PreviousChild, this), &QShortcut::activated, this,
            [this] { switchTab(-1); });
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_G), this), &QShortcut::activated, this,
            &PreviewWindow::askForOffset);

    if (parent)
        parent->window()->installEventFilter(this);
}

PreviewWindow::~PreviewWindow() = default;

void PreviewWindow::addTextTab()
{
    const std::optional<TextPreview> text = readTextPreview(*m_entry);
    if (!text)
        return;
    auto *view = new QPlainTextEdit;
    view->setObjectName(u"textView"_s);
    view->setAccessibleName(u"Text view"_s);
    view->setReadOnly(true);
    view->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    view->setPlainText(text->decoded.text);

    QString line = text->decoded.encoding == TextEncoding::Utf8 ? u"Decoded as UTF-8."_s
                                                                 : u"Decoded as Windows-1252."_s;
    if (text->cut) {
        const QLocale locale;
        line += u" Cut: only the first %1 of the entry's %2 bytes are shown."_s.arg(
                locale.formattedDataSize(text->shownBytes, 0, QLocale::DataSizeIecFormat),
                locale.toString(m_entry->size()));
    }
    if (text->linesBroken)
        line += u" Lines longer than %1 characters are broken."_s.arg(TextLineLimit);
    m_tabs->addTab(page(view, line), u"Text"_s);
}

void PreviewWindow::addImageTab()
{
    const std::optional<ImagePreview> image = readImagePreview(*m_entry);
    if (!image)
        return;
    auto *view = new ImageView(image->image);
    view->setObjectName(u"imageView"_s);
    view->setAccessibleName(u"Image view"_s);

    QString line = QString::fromLatin1(image->format.toUpper());
    if (image->size.isValid())
        line = u"%1 × %2 pixels, "_s.arg(image->size.width()).arg(image->size.height()) + line;
    if (!image->problem.isEmpty())
        line += u". "_s + image->problem;
    m_tabs->addTab(page(view, line), u"Image"_s);
}

void PreviewWindow::switchTab(int step)
{
    const int count = m_tabs->count();
    m_tabs->setCurrentIndex((m_tabs->currentIndex() + step + count) % count);
    m_tabs->currentWidget()->setFocus();
}

void PreviewWindow::askForOffset()
{
    if (m_entry->size() == 0)
        return;
    auto *dialog = new GoToOffsetDialog(m_entry->size(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        if (const std::optional<qint64> offset = dialog->offset()) {
            m_tabs->setCurrentWidget(m_hexView);
            m_hexView->goToOffset(*offset);
            m_hexView->setFocus();
        }
    });
    dialog->open();
}

bool PreviewWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Once that window is gone from the screen, not when it is only asked to close, and not
    // when the system hides it (minimised).
    if (event->type() == QEvent::Hide && !event->spontaneous())
        close();
    return QWidget::eventFilter(watched, event);
}
