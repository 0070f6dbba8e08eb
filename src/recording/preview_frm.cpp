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
#include <QVideoWidget>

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
    if (!unpacker.Unzip() && unpacker.noRoom() && m_messages)
        m_messages->MsgBox(isVisible() ? this : parentWidget(),
                           QStringLiteral("The video presentation could not be unpacked for review: ")
                               + unpacker.lastError(),
                           MsgButtons::OK, MsgIcon::Exclamation);

    const QStringList videos = QDir(previewFolder()).entryList({QStringLiteral("*.wmv"), QStringLiteral("*.WMV")},
                                                                QDir::Files, QDir::Unsorted);
    const QString video = previewFolder() + u'/' + (videos.isEmpty() ? QString() : videos.first());
    player->setSource(QUrl::fromLocalFile(video));
    player->play();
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
    player->stop();
    QDialog::closeEvent(event);
    emit unloaded();
}
