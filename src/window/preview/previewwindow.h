#pragma once

#include "core/platform/decoderprocess.h"
#include "core/preview/entrydevice.h"
#include "decode/texturelayout.h"

#include <QWidget>

#include <memory>
#include <stop_token>

class AudioView;
class HexView;
class ImageView;
class MessageBox;
class QComboBox;
class QPlainTextEdit;
class QTabWidget;
struct AudioPreview;
struct ImagePreview;

// A window of its own that shows one entry, as Extract would copy it, in the forms that fit,
// one tab each: "Hex" always, "Text" when the entry looks like text, "Image" when an image
// reader recognises it, "Audio" when it is a sound file the audio view plays. It writes nothing. Escape and Ctrl+W close it, Ctrl+Tab and
// Ctrl+Shift+Tab switch tabs, Ctrl+G goes to an offset in the hex view.
//
// The text is decoded as guessTextEncoding() guesses, the names' code page the archive's guess,
// and in the encoding chosen above it after that.
//
// Hex and Text are there at once, and the window starts on the last of them. The image is
// recognised and read by the decoder helper (ImageReading): its tab comes when a reader has
// recognised the entry, saying "Decoding…" until the pixels are read, and becomes the current
// one, with the focus, unless a tab was chosen before. Closing the window kills the helper. Of a
// texture with mip levels, cube faces, layers or slices, choosers above the image have the one
// chosen read in its place (level 0, face +X, layer 0 first), killing the helper that reads
// another; the line under it tells the pixel under the pointer. A sound is recognised and
// decoded the same way, by a helper of its own (AudioReading), its tab saying "Decoding…" until
// its samples are there; closing the window kills that helper and stops the playing.
//
// A child of parent's window that stands as a window of its own, not modal: it is deleted when
// it closes, and closes when that window closes.
class PreviewWindow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PreviewWindow)

public:
    // Shows entry, which it keeps open as long as it lives, titled with fileNameText (the
    // "Filename:" text) less its leading backslash and with the archive's file name; the
    // archive's names are decoded in namesCodePage (0 for the system's); its image and sound
    // decoded by decoder. Failures to read the archive later go to messageBox, which must
    // outlive the window.
    PreviewWindow(std::unique_ptr<EntryDevice> entry, const QString &fileNameText,
                  unsigned namesCodePage, const DecoderProgram &decoder, MessageBox &messageBox,
                  QWidget *parent);
    ~PreviewWindow() override;

    // Whether it shows the entry at place, named fileNameText.
    bool shows(const EntryDevice::Place &place, const QString &fileNameText) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void addTextTab(unsigned namesCodePage);
    // The text in the encoding of codePage, and the line under it.
    void showText(unsigned codePage);
    void startImagePreview();
    // Adds the image tab, the first time; decoded says that image is the reader's result and
    // not only what it recognised.
    void showImage(const ImagePreview &image, bool decoded);
    // Shows the choosers of the texture's level, face and layer or slice that it has more
    // than one of.
    void offerSubimages(const TextureLayout &layout);
    // Reads the image the choosers name, where it is not the one shown.
    void chooseSubimage();
    void startAudioPreview();
    // Adds the audio tab, the first time; decoded says that sound is the decoder's result and
    // not only what it recognised.
    void showAudio(const AudioPreview &sound, bool decoded);
    void switchTab(int step);
    void askForOffset();

    std::unique_ptr<EntryDevice> m_entry;
    QString m_entryName;  // the "Filename:" text
    MessageBox &m_messageBox;
    DecoderProgram m_decoder;
    QTabWidget *m_tabs = nullptr;
    HexView *m_hexView = nullptr;
    QByteArray m_textStart;  // the entry's first bytes, as the text view shows them
    QPlainTextEdit *m_textView = nullptr;
    QComboBox *m_encodingChooser = nullptr;
    ImageView *m_imageView = nullptr;
    AudioView *m_audioView = nullptr;
    bool m_tabChosen = false;
    std::stop_source m_stopImage;
    // Of a texture: the image shown or being read, and what its first reading told.
    Subimage m_subimage;
    TextureLayout m_layout;
    QSize m_levelZero;
    std::stop_source m_stopAudio;
};
