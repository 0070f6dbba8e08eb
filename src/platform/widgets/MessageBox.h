#pragma once

#include <QString>

class QWidget;

// Message boxes with a fixed text, a button set and an icon.
enum class MsgButtons { OK, YesNo };
enum class MsgIcon { None, Critical, Exclamation, Information, Question };
enum class MsgResult { OK, Yes, No };

struct MessageRequest {
    QString text;
    MsgButtons buttons = MsgButtons::OK;
    MsgIcon icon = MsgIcon::None;
    QString title;                        // empty: the application title
    MsgResult defaultButton = MsgResult::OK;
    // Stands above every window, always-on-top ones included: for a box with
    // no window of the program under it.
    bool aboveEveryWindow = false;
};

// The application title shown by a message box that names no title.
QString applicationTitle();

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;

    // Shows the box modally over `parent` and returns the button pressed.
    MsgResult MsgBox(QWidget *parent, const QString &text, MsgButtons buttons = MsgButtons::OK,
                     MsgIcon icon = MsgIcon::None, const QString &title = {},
                     MsgResult defaultButton = MsgResult::OK);

    virtual MsgResult show(QWidget *parent, const MessageRequest &request) = 0;
};

class QtMessageBoxes : public MessageBoxes {
public:
    MsgResult show(QWidget *parent, const MessageRequest &request) override;
};
