#pragma once

#include "extract/extractionjob.h"
#include "window/messagebox.h"

#include <QString>
#include <QStringList>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

// A dialog that answers from a script: each showing takes the next answer, a path to choose or
// a cancel; with none left, it cancels.
class ScriptedAnswers
{
public:
    void choose(const QString &path) { m_answers.push_back(path); }
    void cancel() { m_answers.push_back(std::nullopt); }

protected:
    std::optional<QString> nextAnswer()
    {
        if (m_answers.empty())
            return std::nullopt;
        const std::optional<QString> answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }

private:
    std::deque<std::optional<QString>> m_answers;
};

// The open dialog, recording the folder and preset it was shown with.
class ScriptedArchiveChooser final : public ScriptedAnswers
{
public:
    struct Shown
    {
        QString folder;
        QString preset;
    };

    std::vector<Shown> shown;

    // The window's chooseArchive service, answered by this.
    auto service()
    {
        return [this](QWidget *, const QString &folder, const QString &preset) {
            shown.push_back({folder, preset});
            return nextAnswer();
        };
    }
};

// The folder dialog of "Extract to…", recording the folder it started in.
class ScriptedFolderChooser final : public ScriptedAnswers
{
public:
    QStringList startedIn;

    // The window's chooseFolder service, answered by this.
    auto service()
    {
        return [this](QWidget *, const QString &folder) {
            startedIn << folder;
            return nextAnswer();
        };
    }
};

// A message box that records what it was asked to show instead of showing it.
class RecordingMessageBox final : public MessageBox
{
public:
    std::vector<Failure> failures;
    QStringList informations;
    // Runs as each message is shown, as if while it stays open.
    std::function<void()> whileShown;

    void showFailure(QWidget *, const Failure &failure) override
    {
        failures.push_back(failure);
        if (whileShown)
            whileShown();
    }
    void showInformation(QWidget *, const QString &text) override
    {
        informations << text;
        if (whileShown)
            whileShown();
    }
};

// Holds a copy up on its thread at a point the test chooses, until the test releases it or the
// copy is stopped.
class CopyGate final
{
public:
    // Holds the copy at the first report of entry (counted from 0) with at least copied bytes.
    void holdAt(int entry, qint64 copied)
    {
        const std::lock_guard lock(m_mutex);
        m_holdEntry = entry;
        m_holdCopied = copied;
    }

    // Whether the copy is being held now.
    bool holding() const
    {
        const std::lock_guard lock(m_mutex);
        return m_holding;
    }

    void release()
    {
        const std::lock_guard lock(m_mutex);
        m_released = true;
        m_wake.notify_all();
    }

    // The window's watchCopy service, answered by this.
    CopyWatch service()
    {
        return [this](int entry, qint64 copied, qint64, std::stop_token stop) {
            std::unique_lock lock(m_mutex);
            if (entry != m_holdEntry || copied < m_holdCopied)
                return;
            m_holdEntry = -1;
            m_holding = true;
            m_wake.wait(lock, stop, [this] { return m_released; });
            m_holding = false;
            m_released = false;
        };
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable_any m_wake;
    int m_holdEntry = -1;
    qint64 m_holdCopied = 0;
    bool m_holding = false;
    bool m_released = false;
};
