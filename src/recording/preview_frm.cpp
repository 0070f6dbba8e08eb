#include "preview_frm.h"

#include "platform/widgets/MessageBox.h"

#include "core/DataFolder.h"
#include "core/Units.h"
#include "platform/widgets/CommonDialog.h"
#include "platform/zip/Zip.h"

#include <QAudioOutput>
#include <QCloseEvent>
#include <QDir>
#include <QMediaPlayer>
#include <QPushButton>
#include <QUrl>
#include <QVideoSink>
#include <QVideoWidget>

namespace {
// How long the window waits on screen for its picture's surface before it
// plays without it, and how long a video may take to start.
constexpr int surfaceWaitMs = 3000;
constexpr int startWaitMs = 15000;
} // namespace

preview_frm::preview_frm(CommonDialog &dialog, const QString &asf_name_lb, QWidget *owner, MessageBoxes *messages)
    : QDialog(owner), m_dialog(dialog), m_messages(messages)
{
    setObjectName(QStringLiteral("preview_frm"));
    setWindowTitle(QStringLiteral("Review Video Presentation"));
    setFixedSize(twipsToPixels(9330), twipsToPixels(6300));

    WindowsMediaPlayer1 = new QVideoWidget(this);
    WindowsMediaPlayer1->setObjectName(QStringLiteral("WindowsMediaPlayer1"));
    WindowsMediaPlayer1->setAccessibleName(QStringLiteral("Video"));
    // The player draws in a native window of its own, which would cover any
    // plain widget it overlaps: it ends above the row of buttons, so Browse
    // and Close stay in sight and in reach before, during and after playback.
    WindowsMediaPlayer1->setGeometry(twipsRect(0, 0, 9345, 5850));

    player = new QMediaPlayer(this);
    player->setAudioOutput(new QAudioOutput(player));
    player->setVideoOutput(WindowsMediaPlayer1);

    Command3 = new QPushButton(QStringLiteral("Browse"), this);
    Command3->setObjectName(QStringLiteral("Command3"));
    Command3->setGeometry(twipsRect(6720, 5880, 1215, 300));
    connect(Command3, &QPushButton::clicked, this, &preview_frm::Command3_Click);

    Command1 = new QPushButton(QStringLiteral("Close"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(twipsRect(8040, 5880, 1215, 300));
    connect(Command1, &QPushButton::clicked, this, &preview_frm::Command1_Click);

    m_surfacePoll.setInterval(20);
    connect(&m_surfacePoll, &QTimer::timeout, this, &preview_frm::startWhenSurfaceReady);
    m_startWatch.setSingleShot(true);
    m_startWatch.setInterval(startWaitMs);
    connect(&m_startWatch, &QTimer::timeout, this, &preview_frm::checkStarted);

    Form_Load(asf_name_lb);
}

preview_frm::~preview_frm()
{
    player->stop();
}

QString preview_frm::previewFolder()
{
    return DataFolderRules::previewFolderPath();
}

void preview_frm::Form_Load(const QString &asf_name_lb)
{
    if (asf_name_lb != u"no_video")
        auto_review();
}

void preview_frm::clearPreviewFolder()
{
    // The player lets go of the old video before its file goes.
    m_waiting.clear();
    m_surfacePoll.stop();
    m_startWatch.stop();
    player->stop();
    player->setSource(QUrl());
    const QDir dir(previewFolder());
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        QFile::remove(dir.filePath(name));
}

void preview_frm::unpackAndPlay(const QString &package)
{
    ZipUnpacker unpacker;
    unpacker.ZipFileName = package;
    unpacker.ExtractDir = previewFolder();
    unpacker.ExtractList = 0;
    if (!unpacker.Unzip() && (unpacker.noRoom() || unpacker.damaged()) && m_messages)
        m_messages->MsgBox(isVisible() ? this : parentWidget(),
                           QStringLiteral("The video presentation could not be unpacked for review: ")
                               + unpacker.lastError(),
                           MsgButtons::OK, MsgIcon::Exclamation);

    const QStringList videos = QDir(previewFolder()).entryList({QStringLiteral("*.wmv"), QStringLiteral("*.WMV")},
                                                                QDir::Files, QDir::Unsorted);
    const QString video = previewFolder() + u'/' + (videos.isEmpty() ? QString() : videos.first());
    m_waiting = QUrl::fromLocalFile(video);
    m_shownFor.invalidate();
    m_surfacePoll.start();
    startWhenSurfaceReady();
}

// The video widget's sink gets its drawing surface once the window is on the
// screen, and GStreamer's sink element is replaced then. A pipeline that is
// already prerolling when that happens may never reach playing (seen after a
// web page or other windows had been shown), so the source is set only once
// the surface is there.
void preview_frm::startWhenSurfaceReady()
{
    if (m_waiting.isEmpty()) {
        m_surfacePoll.stop();
        return;
    }
    if (!isVisible())
        return;
    if (!m_shownFor.isValid())
        m_shownFor.start();
    // Without an OpenGL surface the sink gets none; it plays without it.
    if (!WindowsMediaPlayer1->videoSink()->rhi() && m_shownFor.elapsed() < surfaceWaitMs)
        return;
    m_surfacePoll.stop();
    const QUrl video = m_waiting;
    m_waiting.clear();
    player->setSource(video);
    player->play();
    m_startWatch.start();
}

void preview_frm::checkStarted()
{
    const QMediaPlayer::MediaStatus status = player->mediaStatus();
    const bool stuck = status == QMediaPlayer::LoadingMedia || status == QMediaPlayer::LoadedMedia
                       || status == QMediaPlayer::StalledMedia
                       || (status == QMediaPlayer::BufferedMedia && player->position() == 0);
    if (!stuck || player->playbackState() != QMediaPlayer::PlayingState || !m_messages)
        return;
    m_messages->MsgBox(this, QStringLiteral("The video presentation could not be played."), MsgButtons::OK,
                       MsgIcon::Exclamation);
}

void preview_frm::auto_review()
{
    clearPreviewFolder();
    unpackAndPlay(m_dialog.FileName);
}

void preview_frm::Command3_Click()
{
    clearPreviewFolder();
    m_dialog.FileName = QStringLiteral("*.asf");
    m_dialog.DefaultExt = QStringLiteral("asf");
    m_dialog.DialogTitle = QStringLiteral("Preview Video Presentation");
    m_dialog.Filter = QStringLiteral("Vantorel Video File (*.asf)|*.asf");
    m_dialog.ShowOpen();
    if (m_dialog.FileName == u"*.asf")
        return;
    unpackAndPlay(m_dialog.FileName);
}

void preview_frm::Command1_Click()
{
    close();
}

void preview_frm::closeEvent(QCloseEvent *event)
{
    m_waiting.clear();
    m_surfacePoll.stop();
    m_startWatch.stop();
    player->stop();
    QDialog::closeEvent(event);
    emit unloaded();
}
