#pragma once

#include "platform/widgets/MessageBox.h"

#include <QList>

// Answers message boxes from a script and keeps every box it was shown.
// With the script empty, a box is answered with its default button.
class ScriptedMessageBoxes : public MessageBoxes {
public:
    QList<MsgResult> answers;
    QList<MessageRequest> shown;
    QList<QWidget *> parents; // the window each box was shown over

    MsgResult show(QWidget *parent, const MessageRequest &request) override
    {
        shown << request;
        parents << parent;
        if (!answers.isEmpty())
            return answers.takeFirst();
        return request.defaultButton;
    }
};
