#include "window/preview/previewwindow.h"

#include "core/text/fieldtext.h"
#include "core/text/textencodings.h"

#include "decode/audiolength.h"
#include "decode/audiopreview.h"
#include "window/preview/audioreading.h"
#include "window/preview/audioview.h"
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
#include <QComboBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalBlocker>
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
    // The images of a texture, each chooser where there is more than one to choose from.
    for (const auto &[label, name] : {std::pair(u"&Level:"_s, u"levelChooser"_s),
                                      std::pair(u"F&ace:"_s, u"faceChooser"_s),
                                      std::pair(u"La&yer:"_s, u"layerChooser"_s)}) {
        auto *caption = new QLabel(label, widget);
        caption->setObjectName(name + u"Label"_s);
        auto *chooser = new QComboBox(widget);
        chooser->setObjectName(name);
        caption->setBuddy(chooser);
        caption->hide();
        chooser->hide();
        bar->addSpacing(8);
        bar->addWidget(caption);
        bar->addWidget(chooser);
    }
    bar->addStretch();
    auto *pixel = new QLabel(widget);
    pixel->setObjectName(u"pixel"_s);
    bar->addWidget(pixel);
    static_cast<QVBoxLayout *>(widget->layout())->insertLayout(1, bar);
    return widget;
}

QLabel *infoLine(const QWidget *page)
{
    return page->findChild<QLabel *>(u"info"_s);
}

// The line under the image view: its size, the bits a pixel, its alpha, its compression and
// format as the reader told them, the images of a texture, and why the image is not shown;
// while the pixels are read, that they are.
QString imageLine(const ImagePreview &image, bool decoded)
{
    QStringList parts;
    if (image.size.isValid())
        parts << u"%1 × %2 pixels"_s.arg(image.size.width()).arg(image.size.height());
    if (image.bitsPerPixel > 0)
        parts << (image.bitsPerPixel == 1 ? u"1 bit a pixel"_s
                                          : u"%1 bits a pixel"_s.arg(image.bitsPerPixel));
    if (!image.alpha.isEmpty())
        parts << image.alpha;
    if (image.compression == u"none"_s)
        parts << u"uncompressed"_s;
    else if (!image.compression.isEmpty())
        parts << image.compression;
    QString format = QString::fromLatin1(image.format.toUpper());
    if (!image.pixelFormat.isEmpty() && image.pixelFormat != image.compression)
        format += u' ' + image.pixelFormat;
    if (!format.isEmpty())
        parts << format;
    QString line = parts.join(u", "_s);
    const TextureLayout &layout = image.layout;
    QStringList images;
    if (layout.levels > 1)
        images << u"%1 mip levels"_s.arg(layout.levels);
    if (layout.faces != 0)
        images << (layout.faceCount() == 1 ? u"1 cube face"_s
                                           : u"%1 cube faces"_s.arg(layout.faceCount()));
    if (layout.layers > 1)
        images << u"%1 layers"_s.arg(layout.layers);
    if (layout.isVolume())
        images << u"%1 slices"_s.arg(layout.depth);
    if (!images.isEmpty())
        line += u"; "_s + images.join(u", "_s);
    const QString more = decoded ? image.problem : u"Decoding…"_s;
    if (more.isEmpty())
        return line;
    return line.isEmpty() ? more : line + u". "_s + more;
}

// The line under the audio view: the codec, the rate, the channels and the length, and why
// it cannot be played, or only in part; while the samples are decoded, that they are.
QString audioLine(const AudioPreview &sound, bool decoded)
{
    QStringList parts{sound.codec};
    if (sound.sampleRate > 0) {
        parts.append(u"%1 Hz"_s.arg(QLocale().toString(sound.sampleRate)));
        parts.append(sound.channels == 1   ? u"mono"_s
                             : sound.channels == 2 ? u"stereo"_s
                                                   : u"%1 channels"_s.arg(sound.channels));
        const qint64 frames = sound.frames >= 0 ? sound.frames : sound.playableFrames();
        if (frames > 0)
            parts.append(audioLength(frames, sound.sampleRate));
    }
    parts.removeAll(QString());
    QString line = parts.join(u", "_s);
    const QString more = decoded ? sound.problem : u"Decoding…"_s;
    if (more.isEmpty())
        return line;
    return line.isEmpty() ? more : line + u". "_s + more;
}

// The pixel under the pointer: where it is and its red, green, blue and alpha.
QString pixelLine(const QImage &image, const std::optional<QPoint> &pixel)
{
    if (!pixel)
        return {};
    const QColor colour = image.pixelColor(*pixel);
    return u"x %1, y %2: RGBA %3, %4, %5, %6"_s.arg(pixel->x())
            .arg(pixel->y())
            .arg(colour.red())
            .arg(colour.green())
            .arg(colour.blue())
            .arg(colour.alpha());
}

// The names of the faces of a cube map that are there, in the file's order.
QStringList faceNames(quint8 faces)
{
    static const QStringList names = {u"+X"_s, u"−X"_s, u"+Y"_s, u"−Y"_s, u"+Z"_s, u"−Z"_s};
    QStringList there;
    for (int face = 0; face < 6; ++face) {
        if (faces & (1 << face))
            there << names[face];
    }
    return there;
}

} // namespace

PreviewWindow::PreviewWindow(std::unique_ptr<EntryDevice> entry, const QString &fileNameText,
                             unsigned namesCodePage, const DecoderProgram &decoder,
                             MessageBox &messageBox, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_entry(std::move(entry))
    , m_entryName(fileNameText)
    , m_messageBox(messageBox)
    , m_decoder(decoder)
{
    setAttribute(Qt::WA_DeleteOnClose);
    // The helpers start while the views are made; what they find comes once the window is.
    startImagePreview();
    startAudioPreview();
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
    addTextTab(namesCodePage);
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
    m_stopAudio.request_stop();
    // The views read the entry while they go: they go before it, not with the window's
    // children after the members.
    delete m_tabs;
}

bool PreviewWindow::shows(const EntryDevice::Place &place, const QString &fileNameText) const
{
    return place == m_entry->place() && fileNameText == m_entryName;
}

void PreviewWindow::addTextTab(unsigned namesCodePage)
{
    std::optional<QByteArray> start = readTextStart(*m_entry);
    if (!start)
        return;
    m_textStart = std::move(*start);
    m_textView = new QPlainTextEdit;
    m_textView->setObjectName(u"textView"_s);
    m_textView->setAccessibleName(u"Text view"_s);
    m_textView->setReadOnly(true);
    m_textView->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    QWidget *textPage = page(m_textView, QString());

    auto *bar = new QHBoxLayout;
    auto *caption = new QLabel(u"&Encoding:"_s, textPage);
    m_encodingChooser = new QComboBox(textPage);
    m_encodingChooser->setObjectName(u"encodingChooser"_s);
    caption->setBuddy(m_encodingChooser);
    for (const unsigned codePage : textEncodings())
        m_encodingChooser->addItem(encodingName(codePage), codePage);
    bar->addWidget(caption);
    bar->addWidget(m_encodingChooser);
    bar->addStretch();
    static_cast<QVBoxLayout *>(textPage->layout())->insertLayout(0, bar);

    const unsigned guessed = guessTextEncoding(
            m_textStart, m_textStart.size() < m_entry->size(), namesCodePage);
    m_encodingChooser->setCurrentIndex(m_encodingChooser->findData(guessed));
    connect(m_encodingChooser, &QComboBox::activated, this, [this] {
        showText(m_encodingChooser->currentData().toUInt());
    });
    showText(guessed);
    m_tabs->addTab(textPage, u"Text"_s);
}

void PreviewWindow::showText(unsigned codePage)
{
    const TextPreview text = textPreview(m_textStart, m_entry->size(), codePage);
    // The same lines stay in view: line breaks are the same bytes in every encoding but UTF-16.
    const int scrolled = m_textView->verticalScrollBar()->value();
    m_textView->setPlainText(text.text);
    m_textView->verticalScrollBar()->setValue(scrolled);

    QString line = (text.fits ? u"Decoded as %1."_s
                              : u"Decoded as %1, in which some of the bytes are no character."_s)
                           .arg(encodingName(codePage));
    if (text.cut) {
        const QLocale locale;
        line += u" Cut: only the first %1 of the entry's %2 bytes is shown."_s.arg(
                locale.formattedDataSize(text.shownBytes, 0, QLocale::DataSizeIecFormat),
                locale.toString(m_entry->size()));
    }
    if (text.linesBroken)
        line += u" Lines longer than %1 characters are broken."_s.arg(TextLineLimit);
    infoLine(m_textView->parentWidget())->setText(line);
}

void PreviewWindow::startImagePreview()
{
    auto *reading = new ImageReading(m_entry->place(), m_entryName, m_subimage, m_decoder,
                                     m_stopImage.get_token());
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
        auto *pixel = imagePage->findChild<QLabel *>(u"pixel"_s);
        connect(m_imageView, &ImageView::pointedAt, pixel, [this, pixel](std::optional<QPoint> at) {
            pixel->setText(pixelLine(m_imageView->image(), at));
        });
        for (const QString &name : {u"levelChooser"_s, u"faceChooser"_s, u"layerChooser"_s}) {
            connect(imagePage->findChild<QComboBox *>(name), &QComboBox::activated, this,
                    &PreviewWindow::chooseSubimage);
        }
        // An image is what the window shows first, unless a tab was chosen before it came.
        if (!m_tabChosen) {
            m_tabs->setCurrentWidget(imagePage);
            imagePage->setFocus();
        }
    }
    // What a reading of another of the texture's images, no longer wanted, still sent.
    if (!(image.subimage == m_subimage))
        return;
    if (m_subimage == Subimage()) {
        m_levelZero = image.size;
        m_layout = image.layout;
    }
    infoLine(m_imageView->parentWidget())->setText(imageLine(image, decoded));
    if (!decoded)
        return;
    m_imageView->setImage(image.image);
    offerSubimages(image.layout);
    if (image.failure)
        m_messageBox.showFailure(this, *image.failure);
}

void PreviewWindow::offerSubimages(const TextureLayout &layout)
{
    QWidget *page = m_imageView->parentWidget();
    const auto fill = [page](const QString &name, const QString &caption, const QStringList &items,
                             int current) {
        auto *chooser = page->findChild<QComboBox *>(name);
        auto *label = page->findChild<QLabel *>(name + u"Label"_s);
        const QSignalBlocker blocker(chooser);
        QStringList before;
        for (int i = 0; i < chooser->count(); ++i)
            before << chooser->itemText(i);
        if (before != items) {
            chooser->clear();
            chooser->addItems(items);
        }
        chooser->setCurrentIndex(current);
        if (!caption.isEmpty())
            label->setText(caption);
        label->setVisible(items.size() > 1);
        chooser->setVisible(items.size() > 1);
    };
    QStringList levels;
    for (int level = 0; level < layout.levels; ++level) {
        levels << u"%1: %2 × %3"_s.arg(level)
                          .arg(std::max(1, m_levelZero.width() >> level))
                          .arg(std::max(1, m_levelZero.height() >> level));
    }
    fill(u"levelChooser"_s, {}, levels, m_subimage.level);
    fill(u"faceChooser"_s, {}, faceNames(layout.faces), m_subimage.face);
    QStringList layers;
    const int count = layout.isVolume() ? layout.slicesAt(m_subimage.level) : layout.layers;
    for (int layer = 0; layer < count; ++layer)
        layers << QString::number(layer);
    fill(u"layerChooser"_s, layout.isVolume() ? u"Sl&ice:"_s : u"La&yer:"_s, layers, m_subimage.layer);
}

void PreviewWindow::chooseSubimage()
{
    QWidget *page = m_imageView->parentWidget();
    Subimage chosen;
    chosen.level = std::max(0, page->findChild<QComboBox *>(u"levelChooser"_s)->currentIndex());
    chosen.face = std::max(0, page->findChild<QComboBox *>(u"faceChooser"_s)->currentIndex());
    chosen.layer = std::max(0, page->findChild<QComboBox *>(u"layerChooser"_s)->currentIndex());
    // A volume has fewer slices at each level down.
    if (chosen.level != m_subimage.level)
        chosen.layer = m_layout.isVolume() ? std::min(chosen.layer, m_layout.slicesAt(chosen.level) - 1)
                                           : chosen.layer;
    if (chosen == m_subimage)
        return;
    m_subimage = chosen;
    m_stopImage.request_stop();
    m_stopImage = std::stop_source();
    startImagePreview();
}

void PreviewWindow::startAudioPreview()
{
    auto *reading =
            new AudioReading(m_entry->place(), m_entryName, m_decoder, m_stopAudio.get_token());
    connect(reading, &AudioReading::recognised, this,
            [this](const AudioPreview &sound) { showAudio(sound, false); });
    connect(reading, &AudioReading::read, this,
            [this](const AudioPreview &sound) { showAudio(sound, true); });
    reading->start();
}

void PreviewWindow::showAudio(const AudioPreview &sound, bool decoded)
{
    // The archive failed before the entry was known to be a sound: the image reading, which
    // reads the same bytes, tells of it.
    if (!m_audioView && sound.failure && sound.codec.isEmpty())
        return;
    if (!m_audioView) {
        m_audioView = new AudioView;
        m_audioView->setObjectName(u"audioView"_s);
        m_audioView->setAccessibleName(u"Audio view"_s);
        QWidget *audioPage = page(m_audioView, QString());
        m_tabs->addTab(audioPage, u"Audio"_s);
        // A sound is what the window shows first, unless a tab was chosen before it came.
        if (!m_tabChosen) {
            m_tabs->setCurrentWidget(audioPage);
            audioPage->setFocus();
        }
    }
    infoLine(m_audioView->parentWidget())->setText(audioLine(sound, decoded));
    if (!decoded)
        return;
    m_audioView->setSound(sound);
    if (sound.failure)
        m_messageBox.showFailure(this, *sound.failure);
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
    m_stopAudio.request_stop();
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
