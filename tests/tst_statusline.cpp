#include "window/statusline.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTimer>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

// The line that says where a file was written: its path can be selected; it fades out after a
// while, but not while its path has the focus.
class tst_StatusLine final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void showsThePathSelectably();
    void hidesAfterAWhile();
    void staysWhileItsPathHasTheFocus();
    void shownAgainStartsTheWhileAfresh();

private:
    std::unique_ptr<QWidget> m_window;
    StatusLine *m_line = nullptr;
    QLineEdit *m_path = nullptr;
};

namespace {

const QString WrittenPath = u"/home/modder/veltrane/data/maps/forest/level1.map"_s;

} // namespace

void tst_StatusLine::init()
{
    m_window = std::make_unique<QWidget>();
    m_window->resize(300, 100);
    m_line = new StatusLine(std::chrono::milliseconds(100), m_window.get());
    m_line->setGeometry(0, 70, 300, m_line->sizeHint().height());
    m_path = m_line->findChild<QLineEdit *>(u"statusPath"_s);
    QVERIFY(m_path);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QVERIFY(m_line->isHidden());
}

void tst_StatusLine::cleanup()
{
    m_window.reset();
}

void tst_StatusLine::showsThePathSelectably()
{
    m_line->showWritten(WrittenPath);
    QVERIFY(m_line->isVisible());
    QCOMPARE(m_line->path(), WrittenPath);
    QCOMPARE(m_path->text(), WrittenPath);
    QCOMPARE(m_path->toolTip(), WrittenPath);
    QVERIFY(m_path->isReadOnly());
    // Not in the way of Tab through the window.
    QCOMPARE(m_path->focusPolicy(), Qt::ClickFocus);
    QTest::keyClick(m_path, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(m_path->selectedText(), WrittenPath);
}

void tst_StatusLine::hidesAfterAWhile()
{
    QSignalSpy hidden(m_line, &StatusLine::hidden);
    m_line->showWritten(WrittenPath);
    QTRY_VERIFY(m_line->isHidden());
    QCOMPARE(hidden.count(), 1);
}

void tst_StatusLine::staysWhileItsPathHasTheFocus()
{
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    const auto *shownFor = m_line->findChild<QTimer *>(u"shownTimer"_s);
    QVERIFY(shownFor);
    m_line->showWritten(WrittenPath);
    QVERIFY(shownFor->isActive());
    m_path->setFocus(Qt::MouseFocusReason);
    QVERIFY(!shownFor->isActive());
    QVERIFY(m_line->isVisible());
    m_path->clearFocus();
    QVERIFY(shownFor->isActive());
    QTRY_VERIFY(m_line->isHidden());
}

void tst_StatusLine::shownAgainStartsTheWhileAfresh()
{
    QSignalSpy hidden(m_line, &StatusLine::hidden);
    m_line->showWritten(u"first"_s);
    m_line->showWritten(WrittenPath);
    QCOMPARE(m_path->text(), WrittenPath);
    QTRY_VERIFY(m_line->isHidden());
    QCOMPARE(hidden.count(), 1);
    m_line->showWritten(WrittenPath);
    m_line->dismiss();
    QVERIFY(m_line->isHidden());
    QCOMPARE(hidden.count(), 2);
}

QTEST_MAIN(tst_StatusLine)
#include "tst_statusline.moc"
