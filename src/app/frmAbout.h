#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class MessageBoxes;
class Shell;

// The about box. Its version text is the system's version string: the main
// window's caption and version.txt are made from it.
class frmAbout : public QDialog {
    Q_OBJECT
public:
    frmAbout(Shell &shell, MessageBoxes &messages, QWidget *owner);

    QLabel *version_lb;
    QLabel *Label1;
    QPlainTextEdit *Text1;
    QLabel *Picture1;
    QLabel *TransImg1;
    QPushButton *cmdOK;

    void cmdOK_Click();
    void Label1_Click();

signals:
    // The window was closed through its frame: its holder lets it go and the
    // next reference creates it again.
    void unloaded();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    Shell &m_shell;
    MessageBoxes &m_messages;
    QWidget *m_owner;
};
