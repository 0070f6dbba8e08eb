/*
 * Drives a slide stage without the main window and checks what a user would see: the current
 * slide, the preview of the next one, the ink over the slide and the bars that control them. The
 * typical test writes numbered one-colour pictures into the data folder, loads one through
 * Stage::show, acts through the deck, the ink or the panel's widgets, and then tells the slides
 * apart by the colour slideColor gives their number. The pictures have to be on disk before the
 * show or page turn that needs them. init and cleanup surround each data row, so no pen, caption
 * or log entry passes from one row to the next.
 */
#include "SlideTestKit.h"
#include "platform/widgets/CursorFile.h"
#include "core/ProgramFolder.h"
#include "support/TestSupport.h"

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace SlideTestKit;

class TestSlideDisplay : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void navigation_data();
    void navigation();
    void turnsAreLoggedWhileRecording();
    void nextFromNineShowsTenAndPreviewsEleven();
    void namesMatchWithoutCaseAndJpegsStandIn();
    void missingFileLeavesItsBoxBlank();
    void resizeSlide_data();
    void resizeSlide();

    void noMarkerDrawsNothing();
    void markerDragInksTheSlide();
    void eraserAndPageTurnsBringBackTheCleanSlide();
    void everyPenClickSetsWidthTwo_data();
    void everyPenClickSetsWidthTwo();
    void olderPenControls();

    void cursorFiles_data();
    void cursorFiles();
    void panelsHoldTheirEntries();

private:
    // Declared before the stage, so that the stage is destroyed first even if cleanup has not run.
    std::unique_ptr<TestSupport::ScopedAppData> m_appData;
    std::unique_ptr<Stage> m_stage;
};

void TestSlideDisplay::init()
{
    // The data folder's owner comes first, so that it is in place before the stage's deck and ink
    // are built.
    m_appData = std::make_unique<TestSupport::ScopedAppData>();
    m_stage = std::make_unique<Stage>();
}

void TestSlideDisplay::cleanup()
{
    // The reverse of init: the deck goes before the data folder it loads slides from.
    m_stage.reset();
    m_appData.reset();
}

void TestSlideDisplay::navigation_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("count");
    QTest::addColumn<bool>("shown");     // whether a caption has been built yet
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected"); // CurrentSlide after, "" = unchanged and nothing happens

    // Until a caption has been built all four keys are dead, even "first" and "last", which reload
    // a slide in the rows below.
    for (const char *key : {"first", "pre", "next", "last"})
        QTest::addRow("nothing shown yet, %s", key) << "" << "" << false << key << "";
    QTest::newRow("slide 1, pre") << "1" << "5" << true << "pre" << "";
    // The two ends differ from the steps: "first" on slide 1 and "last" on the last slide load the
    // slide again, while "pre" and "next" stop there without doing anything.
    QTest::newRow("slide 1, first reloads") << "1" << "5" << true << "first" << "1";
    QTest::newRow("slide 3, pre") << "3" << "5" << true << "pre" << "2";
    QTest::newRow("slide 3, next") << "3" << "5" << true << "next" << "4";
    QTest::newRow("last slide, next") << "5" << "5" << true << "next" << "";
    QTest::newRow("last slide, last reloads") << "5" << "5" << true << "last" << "5";
    QTest::newRow("slide 3, first") << "3" << "5" << true << "first" << "1";
    QTest::newRow("slide 3, last") << "3" << "5" << true << "last" << "5";
    // With a count of 0, "last" takes the count as it stands and gives "Slide 0/0", but "next"
    // does nothing, because slide 1 is already past the count.
    QTest::newRow("count 0, last") << "1" << "0" << true << "last" << "0";
    QTest::newRow("count 0, next") << "1" << "0" << true << "next" << "";
    QTest::newRow("unknown key") << "3" << "5" << true << "slides" << "";
}

void TestSlideDisplay::navigation()
{
    QFETCH(QString, current);
    QFETCH(QString, count);
    QFETCH(bool, shown);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    Stage &s = *m_stage;
    writeSlides(m_appData->dataFolder(), 5);
    s.state.CurrentSlide = current;
    s.state.SlideCount = count;
    // Builds the caption without loading a slide. It must not reach panel2 either: the checks
    // below want that list empty, or holding just the caption of the click.
    if (shown)
        s.deck->updateCaption();
    const QString captionBefore = s.deck->SlideCaption;

    s.deck->navigation_TB_ButtonClick(key);

    // A key that does nothing must leave the slide number and the caption alone and send no text
    // to the panel.
    if (expected.isEmpty()) {
        QCOMPARE(s.state.CurrentSlide, current);
        QCOMPARE(s.deck->SlideCaption, captionBefore);
        QVERIFY(s.panel2.isEmpty());
        return;
    }
    const QString caption = QStringLiteral("Slide ") + expected + u'/' + count;
    QCOMPARE(s.state.CurrentSlide, expected);
    QCOMPARE(s.deck->SlideCaption, caption);
    // Comparing the whole list shows that one click reports its caption exactly once, also when it
    // only reloads the same slide.
    QCOMPARE(s.panel2, QStringList{caption});
    // The pictures are numbered from 1, so slide 0 has no colour to compare.
    if (expected != u"0")
        QVERIFY(near(centre(*s.slide_img), slideColor(expected.toInt())));
}

void TestSlideDisplay::turnsAreLoggedWhileRecording()
{
    Stage &s = *m_stage;
    writeSlides(m_appData->dataFolder(), 3);
    s.show(QStringLiteral("1"), QStringLiteral("3"));
    s.state.ElapsedTime = QStringLiteral("00:00:07");

    // This turn goes from slide 1 to 2 with the recorder stopped, so it must leave no entry. The
    // next one, to slide 3, is the first that may be logged.
    s.state.RecordState = RecordStates::Stop;
    s.deck->navigation_TB_ButtonClick(QStringLiteral("next"));
    QVERIFY(s.state.SlideTimeEntries.isEmpty());

    s.state.RecordState = RecordStates::Record;
    s.deck->navigation_TB_ButtonClick(QStringLiteral("next"));
    s.deck->navigation_TB_ButtonClick(QStringLiteral("last")); // already on the last: logged again
    // One entry comes from the turn 2 to 3 and one from "last" on slide 3: the log follows the
    // clicks that load a slide, not the changes of number.
    QCOMPARE(s.state.SlideTimeEntries.count(QStringLiteral("<slide currentS=\"3\">")), 2);
    QCOMPARE(s.panel2.last(), QStringLiteral("Slide 3/3"));
}

void TestSlideDisplay::nextFromNineShowsTenAndPreviewsEleven()
{
    Stage &s = *m_stage;
    writeSlides(m_appData->dataFolder(), 12);
    s.show(QStringLiteral("9"), QStringLiteral("12"));
    // The slide number is kept as text, and here it grows by a digit. Compared as text, "9" would
    // come after "12" and the turn would be refused; the numbers have to be compared as integers.
    s.deck->navigation_TB_ButtonClick(QStringLiteral("next"));
    QCOMPARE(s.state.CurrentSlide, QStringLiteral("10"));
    QVERIFY(near(centre(*s.slide_img), slideColor(10)));
    QVERIFY(near(centre(*s.panel.slide_img_N), slideColor(11)));
}

void TestSlideDisplay::namesMatchWithoutCaseAndJpegsStandIn()
{
    Stage &s = *m_stage;
    // PNGs as the import writes them ("Slide1.PNG"), asked for as "Slide1.png".
    writeSlides(m_appData->dataFolder(), 3, true, false);
    s.show(QStringLiteral("2"), QStringLiteral("3"));
    // The picture on disk is 960 x 720, so this size shows that the slide was stretched to the
    // stage and not just loaded.
    QCOMPARE(s.slide_img->image().size(), QSize(747, 420));
    QVERIFY(near(centre(*s.slide_img), slideColor(2)));
    QVERIFY(near(centre(*s.panel.slide_img_N), slideColor(3)));

    // Only the JPEGs ("slide1.jpg", asked for as "Slide1.jpg"): both boxes show them.
    QDir(m_appData->dataFolder()).removeRecursively();
    // The folder itself was removed with the PNGs; writeSlides creates it again before saving.
    writeSlides(m_appData->dataFolder(), 3, false, true);
    s.show(QStringLiteral("1"), QStringLiteral("3"));
    QVERIFY(near(centre(*s.slide_img), slideColor(1)));
    QVERIFY(near(centre(*s.panel.slide_img_N), slideColor(2)));
    // The JPEG is 560 x 420, yet the preview has the same size as it has with a PNG.
    QCOMPARE(s.panel.slide_img_N->image().size(), QSize(746, 420));
}

void TestSlideDisplay::missingFileLeavesItsBoxBlank()
{
    // A missing slide is shown blank without opening an empty file name.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("No file name specified")));
    Stage &s = *m_stage;
    s.slide_img->NewImage(747, 420); // the placeholder before any import
    s.show(QString(), QString());
    QCOMPARE(s.deck->SlideCaption, QStringLiteral("Slide /"));
    QVERIFY(blank(*s.slide_img));
    QVERIFY(blank(*s.panel.slide_img_N));

    // Paging onto the last slide: the preview held slide 3 and has no slide 4.
    writeSlides(m_appData->dataFolder(), 3);
    s.show(QStringLiteral("2"), QStringLiteral("3"));
    QVERIFY(near(centre(*s.panel.slide_img_N), slideColor(3)));
    s.deck->navigation_TB_ButtonClick(QStringLiteral("next"));
    QVERIFY(near(centre(*s.slide_img), slideColor(3)));
    QVERIFY(blank(*s.panel.slide_img_N));
    // The blank preview is a white image of the full size, not a missing one, so slide 3 is really
    // painted over.
    QCOMPARE(s.panel.slide_img_N->image().size(), QSize(746, 420));

    // A current slide that is gone blanks the stage too.
    QFile::remove(m_appData->dataFolder() + QStringLiteral("/Slide1.PNG"));
    // Both files have to go: with only the PNG removed, the JPEG would stand in for it and the
    // stage would not be blank.
    QFile::remove(m_appData->dataFolder() + QStringLiteral("/slide1.jpg"));
    s.deck->navigation_TB_ButtonClick(QStringLiteral("first"));
    QVERIFY(blank(*s.slide_img));
    QVERIFY(near(centre(*s.panel.slide_img_N), slideColor(2)));

    // Pictures beyond the count are none of the deck's (left by a clean-up
    // that could not delete them): a failed import's "Slide 1/0" shows none.
    s.show(QStringLiteral("2"), QStringLiteral("2"));
    QVERIFY(near(centre(*s.slide_img), slideColor(2)));
    // Slide 3 is still on disk from the three written above, so it is the count of 2 that keeps
    // the preview empty.
    QVERIFY(blank(*s.panel.slide_img_N));
    s.show(QStringLiteral("1"), QStringLiteral("0"));
    QVERIFY(blank(*s.slide_img));
}

void TestSlideDisplay::resizeSlide_data()
{
    QTest::addColumn<QSize>("back");
    QTest::addColumn<QSize>("slide");
    QTest::addColumn<QSize>("preview");
    QTest::newRow("full stage") << QSize(747, 420) << QSize(747, 420) << QSize(746, 420);
    // The stage image follows the size of slide_img_back, here 560 x 420, while the preview keeps
    // its 746 x 420 in both layouts.
    QTest::newRow("side layout") << QSize(560, 420) << QSize(560, 420) << QSize(746, 420);
}

void TestSlideDisplay::resizeSlide()
{
    QFETCH(QSize, back);
    QFETCH(QSize, slide);
    QFETCH(QSize, preview);
    Stage &s = *m_stage;
    writeSlides(m_appData->dataFolder(), 2);
    // Resized before the show, because the size is taken when the slide is loaded.
    s.slide_img_back->resize(back);
    s.show(QStringLiteral("1"), QStringLiteral("2"));
    QCOMPARE(s.slide_img->image().size(), slide);
    QCOMPARE(s.panel.slide_img_N->image().size(), preview);
}

// A drag as the mouse reports it over slide_img.
static void drag(ImageBox *box, QList<QPoint> points)
{
    // Needs at least one point. The release repeats the last point, so a drag of three points
    // makes two line segments and the release adds no third.
    QTest::mousePress(box, Qt::LeftButton, {}, points.first());
    for (const QPoint &p : points.mid(1))
        QTest::mouseMove(box, p);
    QTest::mouseRelease(box, Qt::LeftButton, {}, points.last());
}

void TestSlideDisplay::noMarkerDrawsNothing()
{
    Stage &s = *m_stage;
    writeSlides(m_appData->dataFolder(), 2);
    s.show(QStringLiteral("1"), QStringLiteral("2"));
    s.Picture1.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s.Picture1));
    const QImage clean = s.slide_img->image();
    // No pen button has been clicked yet, so the drag must leave the picture as it was, pixel for
    // pixel.
    drag(s.slide_img, {{100, 100}, {200, 150}, {300, 200}});
    QCOMPARE(s.slide_img->image(), clean);

    s.ink->pens_TB_ButtonClick(QStringLiteral("red"));
    // "arrow" after "red" must put the marker away again; a colour chosen earlier is not enough to
    // draw.
    s.ink->pens_TB_ButtonClick(QStringLiteral("arrow"));
    drag(s.slide_img, {{100, 100}, {200, 150}});
    QCOMPARE(s.slide_img->image(), clean);
    QCOMPARE(s.mouse_lb, QStringLiteral("up"));
}

void TestSlideDisplay::markerDragInksTheSlide()
{
    Stage &s = *m_stage;
    writeSlides(m_appData->dataFolder(), 2);
    s.show(QStringLiteral("1"), QStringLiteral("2"));
    s.Picture1.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s.Picture1));
    const QImage clean = s.slide_img->image();

    s.panel.pens_TB->click(QStringLiteral("red"));
    s.ink->pens_TB_ButtonClick(QStringLiteral("red")); // the main window forwards the bar's click
    QCOMPARE(s.slide_img->PenColor(), SlideInk::Red);

    // A click without movement draws nothing.
    QTest::mouseClick(s.slide_img, Qt::LeftButton, {}, QPoint(50, 50));
    QCOMPARE(s.slide_img->image(), clean);

    drag(s.slide_img, {{100, 100}, {200, 100}, {200, 200}});
    const QImage inked = s.slide_img->image();
    // (150, 100) is the middle of the first segment and (200, 150) the middle of the second, so
    // both parts of the drag have to be inked.
    QCOMPARE(inked.pixelColor(150, 100), QColor(255, 0, 0));
    QCOMPARE(inked.pixelColor(200, 150), QColor(255, 0, 0));
    // (150, 150) lies on the straight line from the first point to the last. It would be red if
    // the ink joined only the press and the release and left out the corner at (200, 100).
    QVERIFY(near(inked.pixelColor(150, 150), slideColor(1), 2)); // off the polyline
    QCOMPARE(s.mouse_lb, QStringLiteral("up"));

    // Moving after the release draws nothing more.
    QTest::mouseMove(s.slide_img, QPoint(400, 300));
    QCOMPARE(s.slide_img->image(), inked);
}

void TestSlideDisplay::eraserAndPageTurnsBringBackTheCleanSlide()
{
    Stage &s = *m_stage;
    writeSlides(m_appData->dataFolder(), 4);
    s.show(QStringLiteral("3"), QStringLiteral("4"));
    s.Picture1.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s.Picture1));
    const QImage clean3 = s.slide_img->image();

    s.ink->pens_TB_ButtonClick(QStringLiteral("blue"));
    drag(s.slide_img, {{10, 10}, {300, 300}});
    QVERIFY(s.slide_img->image() != clean3);

    s.ink->pens_TB_ButtonClick(QStringLiteral("eraser"));
    // The eraser does not rub out single strokes: the slide comes back whole, equal to the copy
    // taken before the ink.
    QCOMPARE(s.slide_img->image(), clean3);
    QVERIFY(near(centre(*s.panel.slide_img_N), slideColor(4)));
    // Erasing leaves the marker, its colour and its cursor as they were, so the user can go on
    // drawing at once.
    QVERIFY(s.ink->markerActive());
    QCOMPARE(s.slide_img->PenColor(), SlideInk::Blue);
    QCOMPARE(s.Picture1.cursor().shape(), Qt::BitmapCursor);

    // The marker stays active: ink again, then page away and back.
    drag(s.slide_img, {{10, 10}, {300, 300}});
    QVERIFY(s.slide_img->image() != clean3);
    s.deck->navigation_TB_ButtonClick(QStringLiteral("next"));
    // This ink goes on slide 4, while slide 3 still carries the second blue line. Both must be
    // gone when their slide is loaded again.
    drag(s.slide_img, {{10, 300}, {300, 10}});
    s.deck->navigation_TB_ButtonClick(QStringLiteral("pre"));
    QCOMPARE(s.slide_img->image(), clean3);
    s.deck->navigation_TB_ButtonClick(QStringLiteral("next"));
    // The line from (10, 300) to (300, 10) has x + y = 310 all along, so it passes through (155,
    // 155). Ink kept on slide 4 would show at this very pixel.
    QVERIFY(near(s.slide_img->image().pixelColor(155, 155), slideColor(4), 8));
}

void TestSlideDisplay::everyPenClickSetsWidthTwo_data()
{
    QTest::addColumn<QString>("key");
    for (const char *key : {"arrow", "black", "blue", "red", "eraser", "unknown"})
        QTest::newRow(key) << key;
}

void TestSlideDisplay::everyPenClickSetsWidthTwo()
{
    QFETCH(QString, key);
    Stage &s = *m_stage;
    // Sets width 7 first, so that the 2 afterwards can only come from the pen click, even for
    // "arrow" and the unknown key.
    s.ink->Option12_Click();
    QCOMPARE(s.slide_img->PenWidth(), 7);
    s.ink->pens_TB_ButtonClick(key);
    QCOMPARE(s.slide_img->PenWidth(), 2);
}

void TestSlideDisplay::olderPenControls()
{
    Stage &s = *m_stage;
    // Clicked as the user would (they lie below the panel's visible part).
    s.panel.Option8->click();
    QCOMPARE(s.slide_img->PenColor(), SlideInk::Blue);
    QCOMPARE(s.Picture1.cursor().shape(), Qt::BitmapCursor);
    QVERIFY(!s.ink->InkMode.has_value()); // colour only: no marker chosen
    s.panel.Option10->click();
    QCOMPARE(s.slide_img->PenWidth(), 1);
    s.panel.Option11->click();
    QCOMPARE(s.slide_img->PenWidth(), 4);
    s.panel.Option13->click();
    QCOMPARE(s.Picture1.cursor().shape(), Qt::ArrowCursor);

    writeSlides(m_appData->dataFolder(), 2);
    s.show(QStringLiteral("2"), QStringLiteral("2"));
    const QImage clean = s.slide_img->image();
    // Draws straight on the image box, past the ink and its marker; Command10 must still bring the
    // clean slide back.
    s.slide_img->DrawLine(0, 0, 100, 100);
    s.panel.Command10->click();
    QCOMPARE(s.slide_img->image(), clean);
}

void TestSlideDisplay::cursorFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QPoint>("hotSpot");
    QTest::newRow("wait") << "WAIT02.CUR" << QPoint(16, 16);
    QTest::newRow("pen") << "draw.cur" << QPoint(1, 30);
}

void TestSlideDisplay::cursorFiles()
{
    QFETCH(QString, file);
    QFETCH(QPoint, hotSpot);
    const std::optional<QCursor> cursor = programCursor(file);
    // Has to come before the lines that use the cursor: QVERIFY leaves the function on failure, so
    // an empty optional is not read.
    QVERIFY(cursor.has_value());
    QCOMPARE(cursor->hotSpot(), hotSpot);
    const QImage img = cursor->pixmap().toImage();
    QCOMPARE(img.size(), QSize(32, 32));
    // A clear corner and a solid hot spot show that the file's transparency was read, and that the
    // hot spot lies on the drawn shape.
    QCOMPARE(img.pixelColor(0, 0).alpha(), 0);
    QCOMPARE(img.pixelColor(hotSpot).alpha(), 255);
    // A picture that is not a cursor file gives an empty result instead of a cursor.
    QVERIFY(!loadCursorFile(programFile(QStringLiteral("PPT.png"))).has_value());
}

void TestSlideDisplay::panelsHoldTheirEntries()
{
    Stage &s = *m_stage;
    asxToolbar navigation_TB;
    buildNavigationToolbar(navigation_TB);
    // The empty key in the middle is an entry too: it takes a place in the count, with an empty
    // tip and caption, as the lists below expect.
    QCOMPARE(navigation_TB.keys(), (QStringList{"first", "pre", QString(), "next", "last"}));
    QStringList tips, captions;
    // Buttons are counted from 1 here, so the last index is buttonCount itself.
    for (int i = 1; i <= navigation_TB.buttonCount(); ++i) {
        tips << navigation_TB.buttonDesign(i).toolTip;
        captions << navigation_TB.buttonDesign(i).caption;
    }
    QCOMPARE(tips, (QStringList{"First Slide", "Previous Slide", QString(), "Next Slide", "Last Slide"}));
    QCOMPARE(captions, (QStringList{"First", "Previous", QString(), "Next", "Last"}));

    asxToolbar &pens = *s.panel.pens_TB;
    QCOMPARE(pens.keys(), (QStringList{"arrow", QString(), "black", "blue", "red", QString(), "eraser"}));
    QCOMPARE(pens.buttonWidget(QStringLiteral("eraser"))->accessibleName(), QStringLiteral("Delete"));
    QCOMPARE(s.panel.nextSlideFrame->title(), QStringLiteral(" Next Slide "));
    // 193 is the fixed height of Pic_notes, whose rows run from 0 to 192. The frame has to end
    // inside it, and the older controls below have to start at 193 or lower, out of sight but
    // still there.
    QVERIFY(s.panel.nextSlideFrame->geometry().bottom() < 193);
    QCOMPARE(s.panel.pens_TB->geometry().top(), 0);
    for (QWidget *older : std::initializer_list<QWidget *>{s.panel.Option13, s.panel.Option7, s.panel.Option8,
                                                           s.panel.Option9, s.panel.Command10, s.panel.Option10,
                                                           s.panel.Option11, s.panel.Option12})
        QVERIFY2(older->geometry().top() >= 193, qPrintable(older->objectName()));
    QVERIFY(s.panel.Option13->isChecked() && s.panel.Option11->isChecked());

    writeSlides(m_appData->dataFolder(), 2);
    s.show(QStringLiteral("1"), QStringLiteral("2"));
    s.Pic_notes.show();
    navigation_TB.resize(166, 43);
    // Beside the panel, not over it.
    navigation_TB.move(s.Pic_notes.frameGeometry().right() + 40, s.Pic_notes.y());
    navigation_TB.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s.Pic_notes));
    QVERIFY(QTest::qWaitForWindowExposed(&navigation_TB));
    // The screen shows the next slide in the preview, and the pens and the
    // navigation buttons where they stand.
    QStringList faults;
    const auto shown = [&] {
        // Assigned afresh on each poll, so that after the wait the list holds only what was still
        // wrong at the last look.
        faults = TestSupport::controlsNotShown(&s.Pic_notes) + TestSupport::controlsNotShown(&navigation_TB);
        ImageBox *preview = s.panel.slide_img_N;
        // The middle half in both directions, which keeps the preview's edges out of the count: a
        // width of 200 loses 50 on each side and leaves 100.
        const QRect inner = preview->rect().adjusted(preview->width() / 4, preview->height() / 4,
                                                     -preview->width() / 4, -preview->height() / 4);
        const QPoint at = preview->mapToGlobal(inner.topLeft());
        // Reads the screen and not the widget's own image, so a preview that is covered or not yet
        // painted is noticed.
        const QImage screen = preview->screen()->grabWindow(0, at.x(), at.y(), inner.width(), inner.height()).toImage();
        int right = 0;
        for (int y = 0; y < screen.height(); ++y)
            for (int x = 0; x < screen.width(); ++x)
                right += near(screen.pixelColor(x, y), slideColor(2));
        // Nine tenths of the pixels must have slide 2's colour, (136, 224, 132), within near's
        // tolerance of 12. Of a grab of 100 x 60, that is 5400 out of 6000.
        if (right < screen.width() * screen.height() * 9 / 10)
            faults << QStringLiteral("the preview shows slide 2 on %1% of its middle")
                          .arg(100 * right / (screen.width() * screen.height()));
        return faults.isEmpty();
    };
    // The result is not used here: after at most three seconds the pictures are saved either way,
    // and the faults left in the list decide below.
    QTest::qWaitFor(shown, 3000);
    TestSupport::saveScreenGrab(&s.Pic_notes, QStringLiteral("slides_panel.png"));
    TestSupport::saveScreenGrab(&navigation_TB, QStringLiteral("navigation_TB.png"));
    // Comes after the grabs because a failure leaves the function, and the pictures are wanted
    // most then. The message lists the faults one to a line.
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
}

QTEST_MAIN(TestSlideDisplay)
#include "tst_slide_display.moc"
