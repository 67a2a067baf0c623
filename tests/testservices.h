#pragma once

#include "window/messagebox.h"

#include <QString>

#include <deque>
#include <optional>
#include <vector>

// An open dialog that answers from a script: each showing takes the next answer, a path to
// choose or a cancel, and records the folder and preset it was shown with.
class ScriptedArchiveChooser final
{
public:
    struct Shown
    {
        QString folder;
        QString preset;
    };

    void choose(const QString &path) { m_answers.push_back(path); }
    void cancel() { m_answers.push_back(std::nullopt); }

    std::vector<Shown> shown;

    // The window's chooseArchive service, answered by this.
    auto service()
    {
        return [this](QWidget *, const QString &folder, const QString &preset) {
            return show(folder, preset);
        };
    }

    std::optional<QString> show(const QString &folder, const QString &preset)
    {
        shown.push_back({folder, preset});
        if (m_answers.empty())
            return std::nullopt;
        const std::optional<QString> answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }

private:
    std::deque<std::optional<QString>> m_answers;
};

// A message box that records what it was asked to show instead of showing it.
class RecordingMessageBox final : public MessageBox
{
public:
    std::vector<Failure> failures;

    void showFailure(QWidget *, const Failure &failure) override { failures.push_back(failure); }
};
