#pragma once

#include <QWidget>

#include <memory>

class EntryDevice;
class HexView;
class MessageBox;
class QTabWidget;

// A window of its own that shows one entry, as Extract would copy it, in the forms that fit,
// one tab each: "Hex" always, "Text" when the entry looks like text, "Image" when an image
// reader recognises it; it starts on the last of them. It writes nothing. Escape closes it,
// Ctrl+Tab and Ctrl+Shift+Tab switch tabs, Ctrl+G goes to an offset in the hex view.
//
// A child of parent's window that stands as a window of its own, not modal: it is deleted when
// it closes, and closes when that window closes.
class PreviewWindow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PreviewWindow)

public:
    // Shows entry, which it keeps open as long as it lives, titled with fileNameText (the
    // "Filename:" text) less its leading backslash. Failures to read the archive later go to
    // messageBox, which must outlive the window.
    PreviewWindow(std::unique_ptr<EntryDevice> entry, const QString &fileNameText,
                  MessageBox &messageBox, QWidget *parent);
    ~PreviewWindow() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void addTextTab();
    void addImageTab();
    void switchTab(int step);
    void askForOffset();

    std::unique_ptr<EntryDevice> m_entry;
    MessageBox &m_messageBox;
    QTabWidget *m_tabs = nullptr;
    HexView *m_hexView = nullptr;
};
