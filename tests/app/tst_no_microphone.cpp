// The program with nothing to record sound from, on the real sound server
// connection and capture engine: none answering at all, or one whose only
// source is the monitor of its output (a monitor plays back, it hears no
// presenter). The microphone window says so and offers no slider; Record
// asks whether to go on without sound, and Yes gives a package whose video
// has a picture and no sound track.
#include "RealProgramFixture.h"
#include "audio/PrivatePulseServer.h"
#include "audio/mic_frm.h"
#include "core/ProgramState.h"
#include "recording/RecordingController.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// What the X server shows of a widget.
QImage onScreen(QWidget *widget)
{
    const QPoint at = widget->mapToGlobal(QPoint(0, 0));
    return widget->screen()->grabWindow(0, at.x(), at.y(), widget->width(), widget->height()).toImage();
}

QStringList streamTypes(const QString &video)
{
    return TestSupport::runCommand(QStringLiteral("ffprobe"),
                                   {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                    QStringLiteral("stream=codec_type"), QStringLiteral("-of"),
                                    QStringLiteral("csv=p=0"), video})
        .split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

class TestNoMicrophone : public QObject {
    Q_OBJECT
private slots:
    void saidNotFaked_data();
    void saidNotFaked();
};

void TestNoMicrophone::saidNotFaked_data()
{
    QTest::addColumn<bool>("serverRunning");
    QTest::newRow("no sound server") << false;
    QTest::newRow("server with only an output") << true;
}

void TestNoMicrophone::saidNotFaked()
{
    QFETCH(bool, serverRunning);
    NoMicrophoneServer sound(serverRunning);
    QVERIFY(sound.ready());
    if (sound.server) {
        QString sources;
        QVERIFY(sound.server->pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sources")},
                                    &sources));
        QVERIFY2(sources.contains(QStringLiteral("test_speakers.monitor")), qPrintable(sources));
    }
    const SoundServerChoice choice(sound.address());
    QTemporaryDir elsewhere;
    RealProgram p;
    Quillmar_frm &w = p.w();
    w.Show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));

    // The microphone picture opens the window, as the presenter clicks it.
    bool looked = false;
    QTimer::singleShot(0, &w, [&] {
        const auto close = qScopeGuard([&] {
            if (p.app->micWindow().isVisible())
                p.app->micWindow().Command1->click();
        });
        mic_frm &mic = p.app->micWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&mic));
        QCOMPARE(mic.cboDev->count(), 0);
        QCOMPARE(mic.cboRecLine->count(), 0);
        QCOMPARE(mic.cboDev->placeholderText(), QStringLiteral("No microphone was found."));
        QVERIFY(!mic.sldVol->isEnabled());
        QCOMPARE(mic.lblVolPer->text(), QStringLiteral("0%"));

        // The screen shows the sentence in the device list: its pixels are
        // the list's own drawing, and that differs from an empty list's.
        const QImage drawn = mic.cboDev->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QTRY_VERIFY_WITH_TIMEOUT(onScreen(mic.cboDev).convertToFormat(QImage::Format_RGB32) == drawn, 3000);
        TestSupport::saveScreenGrab(&mic, QStringLiteral("no-microphone.png"));
        const QImage shown = onScreen(mic.cboDev).convertToFormat(QImage::Format_RGB32);
        QComboBox empty;
        empty.resize(mic.cboDev->size());
        empty.setFont(mic.cboDev->font());
        QVERIFY(shown != empty.grab().toImage().convertToFormat(QImage::Format_RGB32));

        // Neither a click on the slider nor its keys move it or the label.
        const QRect groove = mic.sldVol->rect();
        QTest::mouseClick(mic.sldVol, Qt::LeftButton, {}, QPoint(groove.right() - 4, groove.center().y()));
        QTest::keyClick(mic.sldVol, Qt::Key_End);
        QTest::keyClick(mic.sldVol, Qt::Key_PageUp);
        QCOMPARE(mic.sldVol->value(), 0);
        QCOMPARE(mic.lblVolPer->text(), QStringLiteral("0%"));
        QVERIFY(p.messages.shown.isEmpty());
        looked = true;
    });
    QTest::mouseClick(w.Image3, Qt::LeftButton);
    QVERIFY(looked);
    QVERIFY(!p.app->micWindow().isVisible());

    w.ppt_txt = QStringLiteral("ppt");
    p.app->state().SlideCount = QStringLiteral("3");
    QDir().mkpath(p.data());

    // No goes back: nothing counts down, nothing records.
    p.messages.answers << MsgResult::No;
    w.main_TB_ButtonClick(QStringLiteral("record"));
    QCOMPARE(p.messages.shown.size(), 1);
    const MessageRequest asked = p.messages.shown.first();
    QCOMPARE(asked.text, QStringLiteral("No microphone was found. Record without sound?"));
    QCOMPARE(asked.buttons, MsgButtons::YesNo);
    QCOMPARE(asked.icon, MsgIcon::Exclamation);
    QCOMPARE(asked.title, QStringLiteral("Vantorel"));
    QVERIFY(!p.app->controller().countDown_tmr2->isActive());
    QVERIFY(!w.countDown_trans->isVisible());
    QTest::qWait(1500);
    QCOMPARE(p.app->state().RecordState, QString(RecordStates::Stop));

    // Yes records the picture alone.
    p.messages.shown.clear();
    p.messages.answers << MsgResult::Yes;
    w.main_TB_ButtonClick(QStringLiteral("record"));
    QCOMPARE(p.messages.shown.size(), 1);
    QCOMPARE(p.messages.shown.first().text, asked.text);
    QTRY_COMPARE_WITH_TIMEOUT(p.app->state().RecordState, QString(RecordStates::Record), 10000);
    QTest::qWait(2000);
    const QString package = QDir(elsewhere.path()).filePath(QStringLiteral("talk.asf"));
    p.dialogs.answerFile(package, 0);
    w.main_TB_ButtonClick(QStringLiteral("stop"));
    QCOMPARE(p.app->state().RecordState, QString(RecordStates::Stop));
    QCOMPARE(p.messages.shown.size(), 2);
    QCOMPARE(p.messages.shown.last().text,
             QStringLiteral("Congratulations!\r\rYour video presentation has been saved successfully!"));

    const QString unpacked = QDir(elsewhere.path()).filePath(QStringLiteral("unpacked"));
    TestSupport::runCommand(QStringLiteral("unzip"), {QStringLiteral("-o"), package, QStringLiteral("*.wmv"),
                                                      QStringLiteral("-d"), unpacked});
    const QStringList videos = QDir(unpacked).entryList({QStringLiteral("*.wmv")}, QDir::Files);
    QCOMPARE(videos.size(), 1);
    QCOMPARE(streamTypes(QDir(unpacked).filePath(videos.first())), QStringList{QStringLiteral("video")});
}

QTEST_MAIN(TestNoMicrophone)
#include "tst_no_microphone.moc"
