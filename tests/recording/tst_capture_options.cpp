// The recording-options window over a fake capture object.

#include "core/DefaultInstance.h"
#include "platform/fakes/capture/FakeScreenCapture.h"
#include "platform/fakes/widgets/ScriptedMessageBoxes.h"
#include "recording/CaptureOptions_frm.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

// Each test builds its window over m_fields, which outlives the window, so a test can tell what
// belongs to the window and what is carried on. m_engine looks into the fake the factory handed
// over; it does not own it and may be used only once the factory has run for the current fields.
class TestCaptureOptions : public QObject {
    Q_OBJECT

    FakeScreenCapture *m_engine = nullptr;
    int m_enginesMade = 0;
    std::unique_ptr<CaptureOptionsFields> m_fields;
    ScriptedMessageBoxes m_messages;

    void makeFields()
    {
        m_enginesMade = 0;
        // The raw pointer is taken before ownership leaves with the return value; the counter
        // shows whether a second engine was ever made.
        m_fields = std::make_unique<CaptureOptionsFields>([this] {
            auto e = std::make_unique<FakeScreenCapture>();
            m_engine = e.get();
            ++m_enginesMade;
            return e;
        });
    }

private slots:
    // Qt Test runs this before each data row too, so no row sees the fields or messages of the one
    // before.
    void init()
    {
        makeFields();
        m_messages.shown.clear();
    }

    void loadShowsDesignValuesAndFillsCodecs()
    {
        // Construction alone loads the window; nothing here needs it shown.
        CaptureOptions_frm w(*m_fields, m_messages);
        QCOMPARE(w.windowTitle(), QStringLiteral("Recording Options"));
        QCOMPARE(w.txtfps->text(), QStringLiteral("24"));
        QCOMPARE(w.bitrate_txt->text(), QStringLiteral("700"));
        QVERIFY(w.capturecursor_chk->isChecked());
        QVERIFY(!w.highlightCursor_chk->isChecked());
        QCOMPARE(w.VideoCodecs_cmb->count(), 2);
        QCOMPARE(w.VideoCodecs_cmb->itemText(0), QStringLiteral("Windows Media Video 8"));
        // The second codec is chosen although another stands first, so the selection is not simply
        // the top of the list.
        QCOMPARE(w.VideoCodecs_cmb->currentText(), QStringLiteral("Microsoft Video 1"));
        // Compares the whole list, so an additional engine call during loading, or another order,
        // fails here.
        QCOMPARE(m_engine->calls,
                 (QStringList{"VideoCodecCount", "AudioDeviceCount", "AudioLineCount"}));
        QVERIFY(!w.Timer2->isActive());
        QCOMPARE(w.Timer2->interval(), 50);
        QCOMPARE(w.size(), QSize(398, 197));
        QCOMPARE(w.txtfps->geometry(), QRect(264, 35, 41, 22));
        QCOMPARE(w.Command1->geometry(), QRect(256, 168, 65, 25));
    }

    void codecBoxIsSetEvenWithoutCodecs()
    {
        // Makes the engine exist, so that m_engine is valid and the codecs can be removed before
        // the window loads them.
        m_fields->CaptureEngine();
        m_engine->codecs.clear();
        CaptureOptions_frm w(*m_fields, m_messages);
        QCOMPARE(w.VideoCodecs_cmb->currentText(), QStringLiteral("Microsoft Video 1"));
    }

    void steps_data()
    {
        QTest::addColumn<QString>("box"); // "fps" or "bitrate"
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("clicks"); // U up, D down
        QTest::addColumn<QString>("result");
        // One click moves the frame rate by 1 and the bit rate by 100.
        QTest::newRow("fps ten up") << "fps" << "24" << "UUUUUUUUUU" << "34";
        QTest::newRow("fps stops at 50") << "fps" << "50" << "U" << "50";
        QTest::newRow("fps stops at 12") << "fps" << "12" << "D" << "12";
        QTest::newRow("fps 13 down twice") << "fps" << "13" << "DD" << "12";
        // The stop applies at exactly 12, so 11 is already past it and goes on down to 10. The
        // next row shows the same above 50.
        QTest::newRow("fps limits are equalities") << "fps" << "11" << "D" << "10";
        QTest::newRow("fps above the range") << "fps" << "51" << "U" << "52";
        // The digits in front are read and the rest is lost with the first click.
        QTest::newRow("fps leading number") << "fps" << "30 fps" << "U" << "31";
        QTest::newRow("bitrate floor") << "bitrate" << "700" << "D" << "700";
        // 700 + 8 * 100 = 1500, the top; the ninth click in the next row changes nothing.
        QTest::newRow("bitrate eight up") << "bitrate" << "700" << "UUUUUUUU" << "1500";
        QTest::newRow("bitrate ninth up") << "bitrate" << "700" << "UUUUUUUUU" << "1500";
        // Here anything at or below 700 refuses to go down; a test for equality would have let 650
        // become 550.
        QTest::newRow("bitrate limits are order") << "bitrate" << "650" << "D" << "650";
        QTest::newRow("bitrate below the floor up") << "bitrate" << "650" << "U" << "750";
        // Down looks at the floor alone, so a value above the top can step back.
        QTest::newRow("bitrate above the top down") << "bitrate" << "1650" << "D" << "1550";
        // Text without a number counts as 0, and one step up makes 100.
        QTest::newRow("bitrate not a number") << "bitrate" << "abc" << "U" << "100";
    }

    void steps()
    {
        QFETCH(QString, box);
        QFETCH(QString, start);
        QFETCH(QString, clicks);
        QFETCH(QString, result);
        CaptureOptions_frm w(*m_fields, m_messages);
        const bool fps = box == QLatin1String("fps");
        QLineEdit *edit = fps ? w.txtfps : w.bitrate_txt;
        UpDownButtons *buttons = fps ? w.UpDown1 : w.UpDown2;
        edit->setText(start);
        // Goes through the real buttons, one click per letter; a letter other than U presses down.
        for (QChar c : clicks)
            QTest::mouseClick(c == u'U' ? buttons->up : buttons->down, Qt::LeftButton);
        QCOMPARE(edit->text(), result);
    }

    void helpIcons_data()
    {
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("text");
        QTest::newRow("frame rate") << "Picture6" << CaptureOptions_frm::FrameRateHelp;
        QTest::newRow("bit rate") << "Picture1" << CaptureOptions_frm::BitRateHelp;
        QTest::newRow("mouse cursor") << "Picture4" << CaptureOptions_frm::MouseCursorHelp;
    }

    void helpIcons()
    {
        QFETCH(QString, icon);
        QFETCH(QString, text);
        CaptureOptions_frm w(*m_fields, m_messages);
        w.show();
        // Looks the icon up by object name, so the names in the data rows must match the window's.
        // A renamed one stops at the next check instead of being dereferenced.
        auto *label = w.findChild<HelpIcon *>(icon);
        QVERIFY(label);
        QVERIFY(!label->accessibleName().isEmpty());
        QTest::mouseClick(label, Qt::LeftButton);
        QCOMPARE(m_messages.shown.size(), 1);
        QCOMPARE(m_messages.shown[0].text, text);
        QCOMPARE(m_messages.shown[0].buttons, MsgButtons::OK);
        QCOMPARE(m_messages.shown[0].icon, MsgIcon::Information);
        QCOMPARE(m_messages.shown[0].title, applicationTitle()); // no title of its own
        // Ties the help text to the limits that the steps rows expect for the frame rate.
        QVERIFY(CaptureOptions_frm::FrameRateHelp.endsWith(QStringLiteral("Range 12 - 50.")));
    }

    void okHidesAndKeepsValues()
    {
        DefaultInstance<CaptureOptions_frm> holder(
            [this] { return std::make_unique<CaptureOptions_frm>(*m_fields, m_messages); });
        holder().show();
        holder().txtfps->setText(QStringLiteral("30"));
        QTest::mouseClick(holder().Command1, Qt::LeftButton);
        QVERIFY(!holder().isVisible());
        QVERIFY(holder.isLoaded());
        // A newly loaded window would show 24, so 30 proves that the same one was kept.
        QCOMPARE(holder().txtfps->text(), QStringLiteral("30"));
    }

    // Cancel, the close box and Escape unload the window through its holder;
    // the next reference brings the design values back, while the capture
    // object and the time fields carry on.
    void cancelUnloads_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Cancel") << "cancel";
        QTest::newRow("close box") << "close";
        QTest::newRow("Escape") << "escape";
    }

    void cancelUnloads()
    {
        QFETCH(QString, how);
        DefaultInstance<CaptureOptions_frm> holder;
        // Receiver of the connection below. Declared after the holder, it is destroyed first,
        // which drops the connection and pending calls before the holder they refer to is gone.
        QObject context;
        holder.setFactory([&] {
            auto w = std::make_unique<CaptureOptions_frm>(*m_fields, m_messages);
            // Unloading destroys the window, which is still emitting the signal at this point. The
            // queued connection puts that off until the event loop runs.
            connect(w.get(), &CaptureOptions_frm::unloadRequested, &context, [&] { holder.unload(); },
                    Qt::QueuedConnection);
            return w;
        });
        // An arbitrary value to recognise afterwards: it belongs to the fields, not to the window.
        m_fields->PausedTotal = 17;
        holder().show();
        QVERIFY(QTest::qWaitForWindowExposed(&holder()));
        ScreenCapture *engine = &holder().CaptureEngine();
        holder().txtfps->setText(QStringLiteral("40"));
        holder().bitrate_txt->setText(QStringLiteral("1200"));
        holder().capturecursor_chk->setChecked(false);
        holder().highlightCursor_chk->setChecked(true);
        if (how == QLatin1String("cancel"))
            QTest::mouseClick(holder().Command2, Qt::LeftButton);
        else if (how == QLatin1String("close"))
            holder().close();
        else
            QTest::keyClick(&holder(), Qt::Key_Escape);
        QVERIFY(!holder().isVisible());
        // The window hides at once but is unloaded later by the queued call, so this has to wait.
        // It asks the holder itself, since holder() would load a new window.
        QTRY_VERIFY(!holder.isLoaded());

        // This reference builds the second window, whose values must be those of the design and
        // not the ones typed above.
        QCOMPARE(holder().txtfps->text(), QStringLiteral("24"));
        QCOMPARE(holder().bitrate_txt->text(), QStringLiteral("700"));
        QVERIFY(holder().capturecursor_chk->isChecked());
        QVERIFY(!holder().highlightCursor_chk->isChecked());
        // Same address and a count of 1: the new window uses the existing engine, so m_engine is
        // still valid for the last check.
        QCOMPARE(&holder().CaptureEngine(), engine);
        QCOMPARE(m_enginesMade, 1);
        QCOMPARE(holder().fields().PausedTotal, qint64(17));
        QCOMPARE(m_engine->calls.count(QStringLiteral("VideoCodecCount")), 2); // loaded again
    }

    void screenshot()
    {
        CaptureOptions_frm w(*m_fields, m_messages);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The rate, the bit rate, the choices and the buttons, where the screen shows them.
        QStringList notShown;
        // Painting may need several passes of the event loop, so this polls for up to 3 seconds.
        // The last list stays in notShown for the failure message.
        QTest::qWaitFor([&] { return (notShown = TestSupport::controlsNotShown(&w)).isEmpty(); }, 3000);
        // Saved before the check, so that a failing run leaves its picture too.
        TestSupport::saveScreenGrab(&w, QStringLiteral("CaptureOptions_frm.png"));
        QVERIFY2(notShown.isEmpty(), qPrintable(notShown.join(u'\n')));
    }
};

// Widgets need a QApplication, which this macro creates.
QTEST_MAIN(TestCaptureOptions)
#include "tst_capture_options.moc"
