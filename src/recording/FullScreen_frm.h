#pragma once

#include "ScreenRecordingMode.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QRadioButton;

// "Record Screen": the choice between the full screen and the area around
// the mouse, with the key that brings the presenter back. Created once and
// only hidden afterwards, so the last choice stays for the rest of the run.
// Its close box and Escape count as Cancel.
class FullScreen_frm : public QDialog, public ScreenModeChooser {
    Q_OBJECT
public:
    explicit FullScreen_frm(QWidget *parent = nullptr);

    void setScreenMode(ScreenRecordingMode *mode) { m_mode = mode; }

    QRadioButton *full_opt;
    QRadioButton *mouse_opt;
    QLabel *Label3;
    QLabel *Picture1;
    QPushButton *Command1;
    QPushButton *Command2;

    void showChooser() override;
    void hideChooser() override;
    bool aroundTheMouse() const override;
    QWidget *chooserWindow() override { return this; }

public slots:
    void Command1_Click();
    void Command2_Click();
    void reject() override;

private:
    ScreenRecordingMode *m_mode = nullptr;
};
