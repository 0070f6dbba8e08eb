#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <QUrl>

class CommonDialog;
class MessageBoxes;
class QMediaPlayer;
class QPushButton;
class QVideoWidget;

// The review window: unpacks a saved package into the Preview folder and
// plays its video. It opens on the file the shared dialog names last.
class preview_frm : public QDialog {
    Q_OBJECT
public:
    // Creating the window is loading it: unless `asf_name_lb` is "no_video",
    // it unpacks at once and plays as soon as the window is on the screen.
    // `messages` tells of a package too large for the Preview folder's disk,
    // of a damaged one, and of a video that never starts playing (other failures show
    // nothing: the player stays empty).
    preview_frm(CommonDialog &dialog, const QString &asf_name_lb, QWidget *owner, MessageBoxes *messages = nullptr);
    ~preview_frm() override;

    QVideoWidget *WindowsMediaPlayer1;
    QMediaPlayer *player;
    QPushButton *Command3; // "Browse"
    QPushButton *Command1; // "Close"

    void Form_Load(const QString &asf_name_lb);
    void auto_review();
    void Command3_Click();
    void Command1_Click();

    // The Preview folder, for the window and its tests.
    static QString previewFolder();

signals:
    // Close or the frame's close box: the holder lets the window go.
    void unloaded();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void clearPreviewFolder();
    void unpackAndPlay(const QString &package);
    void startWhenSurfaceReady();
    void checkStarted();

    CommonDialog &m_dialog;
    MessageBoxes *m_messages;
    QUrl m_waiting;          // the video to play once the picture's surface is ready
    QTimer m_surfacePoll;
    QElapsedTimer m_shownFor;
    QTimer m_startWatch;     // a video that never leaves loading is reported
};
