#pragma once

#include "platform/widgets/CommonDialog.h"

#include <QList>

#include <functional>

// Answers file and colour dialogs from a script and keeps every request.
// With the script empty, a dialog is cancelled.
class ScriptedDialogs : public DialogBackend {
public:
    QList<FileDialogAnswer> fileAnswers;
    QList<FileDialogRequest> fileRequests;
    QStringList refusals; // what the dialog said of the answers it refused
    QList<QColor> colorAnswers; // an invalid colour cancels
    int colorRequests = 0;
    // Runs while a file dialog is up, as the event loop would run timers then.
    std::function<void()> whileFileDialogOpen;

    void answerFile(const QString &path, int filterIndex = 0)
    {
        fileAnswers << FileDialogAnswer{true, path, filterIndex};
    }
    void cancelFile() { fileAnswers << FileDialogAnswer{}; }

    FileDialogAnswer askFile(QWidget *, const FileDialogRequest &request) override
    {
        fileRequests << request;
        if (whileFileDialogOpen)
            whileFileDialogOpen();
        // A refused answer is said and the dialog stays open for the next one.
        while (!fileAnswers.isEmpty()) {
            const FileDialogAnswer answer = fileAnswers.takeFirst();
            const QString why = answer.accepted && request.refusal ? request.refusal(answer.path, answer.filterIndex)
                                                                   : QString();
            if (why.isEmpty())
                return answer;
            refusals << why;
        }
        return {};
    }

    bool askColor(QWidget *, QColor, QColor *chosen) override
    {
        ++colorRequests;
        if (colorAnswers.isEmpty())
            return false;
        const QColor c = colorAnswers.takeFirst();
        if (!c.isValid())
            return false;
        *chosen = c;
        return true;
    }
};
