// The sound of a recording against its picture, as the presenter records
// through the real windows (toolbar, options window, session, the real
// engine and sound server): a click that reaches the microphone when the
// stage changes colour lies with that change in the saved video.
#include "RealProgramFixture.h"
#include "app/Quillmar_frm.h"
#include "app/RecorderApp.h"
#include "audio/PrivatePulseServer.h"
#include "core/ProgramState.h"
#include "platform/fakes/widgets/ScriptedDialogs.h"
#include "platform/widgets/StatusBar.h"
#include "recording/SyncStimuli.h"
#include "support/TestSupport.h"

#include <QCursor>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using TestSupport::runFor;

// The program on the real engine and the sound server PULSE_SERVER names,
// shown with a talk of three slides open, as Record wants.
struct Program {
    TestSupport::ScopedAppData appData;
    RealSound sound;
    EngineProgram engine{sound.parts(), appData};
    WatchedBoxes &messages = engine.messages;
    ScriptedDialogs &dialogs = engine.dialogs;

    Quillmar_frm &w() { return engine.w(); }
    QString recordState() const { return engine.app->state().RecordState; }
};

} // namespace

class TestSoundWithPicture : public QObject {
    Q_OBJECT
private slots:
    void clickLiesWithItsPicture_data();
    void clickLiesWithItsPicture();
};

void TestSoundWithPicture::clickLiesWithItsPicture_data()
{
    QTest::addColumn<bool>("running");
    QTest::newRow("microphone that starts late") << false;
    QTest::newRow("microphone another program records") << true;
}

// The microphone is a source over a sink's monitor, as USB and Bluetooth
// inputs often are. The sound lies at most 45 ms before its picture and at
// most 60 ms after, at the start, in the middle, after Pause and Resume on
// the toolbar, and seconds later.
void TestSoundWithPicture::clickLiesWithItsPicture()
{
    QFETCH(bool, running);
    PrivatePulseServer server({QStringLiteral("module-null-sink sink_name=room"),
                               QStringLiteral("module-remap-source source_name=late_mic master=room.monitor")});
    QVERIFY(server.ready());
    QVERIFY(server.pactl({QStringLiteral("set-default-source"), QStringLiteral("late_mic")}));
    const SoundServerChoice choice(server.address());
    QProcess listener;
    if (running) {
        listener.setStandardOutputFile(QProcess::nullDevice());
        listener.start(QStringLiteral("parec"), {QStringLiteral("--server=") + QString::fromLocal8Bit(server.address()),
                                                 QStringLiteral("-d"), QStringLiteral("late_mic"), QStringLiteral("--raw")});
        QVERIFY(listener.waitForStarted());
    }
    const auto endListener = qScopeGuard([&] {
        listener.kill();
        listener.waitForFinished();
    });
    Clicker clicker(server.address(), "room");
    QVERIFY(clicker.ok());
    QTemporaryDir elsewhere;

    Program p;
    QVERIFY(QTest::qWaitForWindowExposed(&p.w()));
    QCursor::setPos(2, 2); // the pointer is drawn into the video: away from the stage
    p.messages.answers << MsgResult::No; // should the level check ask, record anyway
    p.w().main_TB_ButtonClick(QStringLiteral("record"));
    // Record has centred the window; the stage stays where it is from here on.
    // A card of the test's own covers it, drawn by the X server alone.
    Card card(p.w().stageScreenRect());
    QTRY_COMPARE_WITH_TIMEOUT(p.recordState(), QString(RecordStates::Record), 10000);
    card.raise();

    std::vector<SyncEvent> events;
    const auto changeWithClick = [&](const QString &when) {
        const auto shown = card.show(events.size() % 2 ? 0x000000 : 0xffffff);
        const auto heard = clicker.click();
        QVERIFY2(heard, qPrintable(when));
        events.push_back({when, shown, *heard});
    };
    runFor(400);
    changeWithClick(QStringLiteral("at the start"));
    runFor(2500);
    changeWithClick(QStringLiteral("mid-take"));
    runFor(800);
    p.w().main_TB_ButtonClick(QStringLiteral("pause"));
    QCOMPARE(p.recordState(), QString(RecordStates::Pause));
    runFor(1000);
    p.w().main_TB_ButtonClick(QStringLiteral("resume"));
    QCOMPARE(p.recordState(), QString(RecordStates::Record));
    runFor(400);
    changeWithClick(QStringLiteral("after Resume"));
    runFor(3000);
    changeWithClick(QStringLiteral("3 s after Resume"));
    runFor(800);
    const QString bare = QDir(elsewhere.path()).filePath(QStringLiteral("talk.wmv"));
    p.dialogs.answerFile(bare, 1);
    p.w().main_TB_ButtonClick(QStringLiteral("stop"));
    QCOMPARE(p.recordState(), QString(RecordStates::Stop));
    QCOMPARE(p.messages.shown.last().text,
             QStringLiteral("Congratulations!\r\rYour video presentation has been saved successfully!"));

    QString told;
    const std::vector<double> offsets = soundAgainstPicture(bare, events, &told);
    qInfo().noquote() << "sound against picture:" << told;
    QVERIFY2(offsets.size() == events.size(), qPrintable(told));
    for (double offset : offsets)
        QVERIFY2(offset >= -0.045 && offset <= 0.06, qPrintable(told));
}

QTEST_MAIN(TestSoundWithPicture)
#include "tst_sound_with_picture.moc"
