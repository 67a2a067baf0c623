#pragma once

#include "window/messagebox.h"
#include "window/opendialog.h"

#include <QStringList>

#include <deque>
#include <vector>

// An open dialog that answers from a script: each ShowOpen takes the next answer, a path to
// choose or a cancel, and keeps a copy of the properties it was shown with.
class ScriptedOpenDialog final : public OpenDialog
{
public:
    struct Shown
    {
        bool cancelError;
        QString dialogTitle, initDir, filter, fileName;
        int flags;
    };

    void choose(const QString &path) { m_answers.push_back(path); }
    void cancel() { m_answers.push_back(std::nullopt); }

    std::vector<Shown> shown;

    std::optional<Failure> ShowOpen(QWidget *) override
    {
        shown.push_back({CancelError, DialogTitle, InitDir, Filter, FileName, Flags});
        std::optional<QString> answer;
        if (!m_answers.empty()) {
            answer = m_answers.front();
            m_answers.pop_front();
        }
        if (answer) {
            FileName = *answer;
            return std::nullopt;
        }
        if (CancelError)
            return Failure{CancelErrorNumber, QStringLiteral("Cancel was selected.")};
        return std::nullopt;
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
