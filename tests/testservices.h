#pragma once

#include "core/platform/decoderprocess.h"
#include "window/messagebox.h"

#include <QDir>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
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

        // The file chosen as the dialog starts, in the system's notation; empty for none.
        QString presetPath() const
        {
            return preset.isEmpty() ? QString()
                                    : QDir::toNativeSeparators(QDir(folder).filePath(preset));
        }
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

// The folder dialog of "Extract to…", recording its title and the folder it started in.
class ScriptedFolderChooser final : public ScriptedAnswers
{
public:
    QStringList titles;
    QStringList startedIn;

    // The window's chooseFolder service, answered by this.
    auto service()
    {
        return [this](QWidget *, const QString &title, const QString &folder) {
            titles << title;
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
    QStringList details;  // of each failure, empty where it had none
    QStringList informations;
    // What askToExtractAnyway() was asked, and what it answers.
    QStringList questions;
    QStringList questionDetails;
    bool extractAnyway = false;
    QStringList offers;  // of each failure shown with something to do instead, in order
    bool takeOffers = false;  // the answer to each of them: what is offered, or Cancel
    // Runs as each message is shown, as if while it stays open.
    std::function<void()> whileShown;

    void showFailure(QWidget *parent, const Failure &failure) override
    {
        showFailureWithDetails(parent, failure, QString());
    }
    void showFailureWithDetails(QWidget *, const Failure &failure,
                                const QString &shownDetails) override
    {
        failures.push_back(failure);
        details << shownDetails;
        if (whileShown)
            whileShown();
    }
    void showInformation(QWidget *, const QString &text) override
    {
        informations << text;
        if (whileShown)
            whileShown();
    }
    bool askToExtractAnyway(QWidget *, const QString &text, const QString &shownDetails) override
    {
        questions << text;
        questionDetails << shownDetails;
        return extractAnyway;
    }
    bool offerInstead(QWidget *parent, const Failure &failure, const QString &offer) override
    {
        offers << offer;
        showFailure(parent, failure);
        return takeOffers;
    }
};

// The decoder helper the build made, under limits: the tool's, unless a test sets others.
inline DecoderProgram builtDecoder(const DecoderLimits &limits = {})
{
    return {QStringLiteral(VELTRANE_DECODER), limits};
}
