#include "window/preview/previewwindow.h"

#include "core/text/fieldtext.h"

#include "window/preview/gotooffsetdialog.h"
#include "window/preview/hexview.h"
#include "decode/imagepreview.h"
#include "window/preview/imagereading.h"
#include "window/preview/imageview.h"
#include "core/preview/entrydevice.h"
#include "core/preview/textpreview.h"
#include "window/messagebox.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTabWidget>
#include <QToolButton>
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

// The image's page: the view, a row of its zoom buttons and scale, and the line that tells
// about it. The buttons' keys work while the focus is on the page.
QWidget *imagePage(ImageView *view)
{
    QWidget *widget = page(view, QString());
    auto *bar = new QHBoxLayout;
    const auto addButton = [&](const QString &text, const QString &shown, const QString &name,
                               const QList<QKeySequence> &keys, void (ImageView::*zoom)()) {
        auto *action = new QAction(text, widget);
        action->setIconText(shown);
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        action->setToolTip(keys.isEmpty()
                ? text
                : u"%1 (%2)"_s.arg(text, keys.first().toString(QKeySequence::NativeText)));
        QObject::connect(action, &QAction::triggered, view, zoom);
        widget->addAction(action);
        auto *button = new QToolButton(widget);
        button->setObjectName(name);
        button->setDefaultAction(action);
        button->setAccessibleName(text);
        bar->addWidget(button);
    };
    addButton(u"Fit"_s, u"Fit"_s, u"fitButton"_s, {QKeySequence(Qt::CTRL | Qt::Key_0)},
              &ImageView::fit);
    addButton(u"Actual size"_s, u"1:1"_s, u"actualSizeButton"_s, {}, &ImageView::showActualSize);
    addButton(u"Zoom out"_s, u"−"_s, u"zoomOutButton"_s,
              QKeySequence::keyBindings(QKeySequence::ZoomOut), &ImageView::zoomOut);
    // Ctrl+= too: the plus sign takes Shift on many keyboards.
    addButton(u"Zoom in"_s, u"+"_s, u"zoomInButton"_s,
              QKeySequence::keyBindings(QKeySequence::ZoomIn)
                      << QKeySequence(Qt::CTRL | Qt::Key_Equal),
              &ImageView::zoomIn);
    auto *scale = new QLabel(widget);
    scale->setObjectName(u"scale"_s);
    QObject::connect(view, &ImageView::scaleChanged, scale, [scale](qreal factor) {
        scale->setText(u"%1%"_s.arg(QLocale().toString(factor * 100, 'f', factor < 0.1 ? 1 : 0)));
    });
    bar->addWidget(scale);
    bar->addStretch();
    static_cast<QVBoxLayout *>(widget->layout())->insertLayout(1, bar);
    return widget;
}

QLabel *infoLine(const QWidget *page)
{
    return page->findChild<QLabel *>(u"info"_s);
}

// The line under the image view: what the reader told, and why the image is not shown; while
// the pixels are read, that they are.
QString imageLine(const ImagePreview &image, bool decoded)
{
    QString line = QString::fromLatin1(image.format.toUpper());
    if (image.size.isValid())
        line = u"%1 × %2 pixels, "_s.arg(image.size.width()).arg(image.size.height()) + line;
    const QString more = decoded ? image.problem : u"Decoding…"_s;
    if (more.isEmpty())
        return line;
    return line.isEmpty() ? more : line + u". "_s + more;
}

} // namespace

PreviewWindow::PreviewWindow(std::unique_ptr<EntryDevice> entry, const QString &fileNameText,
                             const DecoderProgram &decoder, MessageBox &messageBox,
                             QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_entry(std::move(entry))
    , m_entryName(fileNameText)
    , m_messageBox(messageBox)
{
    setAttribute(Qt::WA_DeleteOnClose);
    // The helper starts while the views are made; what it finds comes once the window is.
    startImagePreview(decoder);
    // A tab or a bell in the name shows as its code, as in messages.
    const QString shownName =
            shownText(fileNameText.startsWith(u'\\') ? fileNameText.mid(1) : fileNameText);
    setWindowTitle(
            u"%1 — %2"_s.arg(shownName, QFileInfo(m_entry->place().archivePath).fileName()));

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(u"tabs"_s);
    m_hexView = new HexView(*m_entry);
    m_hexView->setObjectName(u"hexView"_s);
    m_hexView->setAccessibleName(u"Hex view"_s);
    m_tabs->addTab(m_hexView, u"Hex"_s);
    addTextTab();
    m_tabs->setCurrentIndex(m_tabs->count() - 1);
    // The keys scroll the view at once.
    m_tabs->currentWidget()->setFocus();
    connect(m_tabs, &QTabWidget::currentChanged, this, [this] { m_tabChosen = true; });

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
    connect(m_hexView, &HexView::copyRefused, this,
            [this](const QString &text) { m_messageBox.showInformation(this, text); });
    auto *closeKeys = new QShortcut(this);
    QList<QKeySequence> keys = QKeySequence::keyBindings(QKeySequence::Cancel)
            + QKeySequence::keyBindings(QKeySequence::Close);
    // The system's keys for Close may leave it out (Ctrl+F4 alone).
    if (!keys.contains(QKeySequence(Qt::CTRL | Qt::Key_W)))
        keys.append(QKeySequence(Qt::CTRL | Qt::Key_W));
    closeKeys->setKeys(keys);
    connect(closeKeys, &QShortcut::activated, this, &QWidget::close);
    connect(new QShortcut(QKeySequence::NextChild, this), &QShortcut::activated, this,
            [this] { switchTab(1); });
    connect(new QShortcut(QKeySequence::PreviousChild, this), &QShortcut::activated, this,
            [this] { switchTab(-1); });
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_G), this), &QShortcut::activated, this,
            &PreviewWindow::askForOffset);

    if (parent)
        parent->window()->installEventFilter(this);
}

PreviewWindow::~PreviewWindow()
{
    m_stopImage.request_stop();
    // The views read the entry while they go: they go before it, not with the window's
    // children after the members.
    delete m_tabs;
}

bool PreviewWindow::shows(const EntryDevice::Place &place, const QString &fileNameText) const
{
    return place == m_entry->place() && fileNameText == m_entryName;
}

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

    QString line = u"Decoded as %1."_s.arg(textEncodingName(text->decoded.encoding));
    if (text->cut) {
        const QLocale locale;
        line += u" Cut: only the first %1 of the entry's %2 bytes is shown."_s.arg(
                locale.formattedDataSize(text->shownBytes, 0, QLocale::DataSizeIecFormat),
                locale.toString(m_entry->size()));
    }
    if (text->linesBroken)
        line += u" Lines longer than %1 characters are broken."_s.arg(TextLineLimit);
    m_tabs->addTab(page(view, line), u"Text"_s);
}

void PreviewWindow::startImagePreview(const DecoderProgram &decoder)
{
    auto *reading =
            new ImageReading(m_entry->place(), m_entryName, decoder, m_stopImage.get_token());
    connect(reading, &ImageReading::recognised, this,
            [this](const ImagePreview &image) { showImage(image, false); });
    connect(reading, &ImageReading::read, this,
            [this](const ImagePreview &image) { showImage(image, true); });
    reading->start();
}

void PreviewWindow::showImage(const ImagePreview &image, bool decoded)
{
    if (!m_imageView) {
        m_imageView = new ImageView;
        m_imageView->setObjectName(u"imageView"_s);
        m_imageView->setAccessibleName(u"Image view"_s);
        QWidget *imagePage = ::imagePage(m_imageView);
        m_tabs->addTab(imagePage, u"Image"_s);
        // An image is what the window shows first, unless a tab was chosen before it came.
        if (!m_tabChosen) {
            m_tabs->setCurrentWidget(imagePage);
            imagePage->setFocus();
        }
    }
    infoLine(m_imageView->parentWidget())->setText(imageLine(image, decoded));
    if (!decoded)
        return;
    m_imageView->setImage(image.image);
    if (image.failure)
        m_messageBox.showFailure(this, *image.failure);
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
            m_tabChosen = true;
            m_tabs->setCurrentWidget(m_hexView);
            m_hexView->goToOffset(*offset);
            m_hexView->setFocus();
        }
    });
    dialog->open();
}

void PreviewWindow::closeEvent(QCloseEvent *event)
{
    // At once, not when the window is deleted after.
    m_stopImage.request_stop();
    QWidget::closeEvent(event);
}

bool PreviewWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Once that window is gone from the screen, not when it is only asked to close, and not
    // when the system hides it (minimised).
    if (event->type() == QEvent::Hide && !event->spontaneous())
        close();
    return QWidget::eventFilter(watched, event);
}
