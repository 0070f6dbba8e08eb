// The main window: start-up, its first look, the toolbar and its commands,
// the side menu, the about box and closing.
#include "MainWindowFixture.h"

#include "core/DataFolder.h"
#include "core/ProgramFolder.h"
#include "drawing/DrawingBoard.h"
#include "core/Units.h"
#include "app/frmAbout.h"
#include "media/CameraPanel.h"
#include "platform/widgets/AsxToolbar.h"
#include "platform/widgets/ExplorerBar.h"
#include "platform/widgets/ImageBox.h"
#include "platform/widgets/Shell.h"
#include "platform/widgets/StatusBar.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTextEdit>
#include <QToolButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Drives the main window through its toolbar handler, its pictures and its side menu, and compares
// what it shows and asks for with expected lists. Each test builds its own MainWindowFixture; with
// false, start-up is left to the test, otherwise it has already run and the list of actions begins
// empty. Tests write RecordState directly to put the window into a state without recording
// anything, and then read the actions the window called. The stage layout follows from
// myWindowMode, the chosen medium and whether the camera preview is on.
const QStringList shortSet = {"open", "options", "record", "pause", "stop", "preview", "slides", "more"};
const QStringList longSet = {"open", "options", "record", "pause", "stop", "preview", "slides",
                             "text", "draw", "web", "youtube", "desktop", "less"};

// The menu as "key:state" entries, in order.
QStringList menu(const ExplorerBar *bar)
{
    QStringList groups;
    for (const ExplorerBarGroup *g : bar->Groups())
        groups << QStringLiteral("%1:%2").arg(g->Key()).arg(g->State());
    return groups;
}

// The short form has its three groups at state 1, while the long form starts with just the camera
// group there.
const QStringList shortMenu = {"camera:1", "powerpoint:1", "help:1"};
const QStringList longMenu = {"camera:1", "powerpoint:0", "text:0", "draw:0", "web:0", "youtube:0", "help:0"};

// Returns void because QVERIFY leaves a failing function with a bare return.
void touch(const QString &path)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("x");
}

} // namespace

// A slot ending in _data supplies the rows for the slot named before it, which then runs once per
// row.
class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void startupPreparesDataFolder();
    void startupSurvivesUnwritableAppData();
    void firstLook();
    void designGeometry_data();
    void designGeometry();
    void stageDesignState();
    void moreAndLess();
    void mediaSurfaces_data();
    void mediaSurfaces();
    void pauseResumeKeptAcrossMoreLess();
    void dispatch_data();
    void dispatch();
    void openKeepsItsSteps();
    void microphonePicture_data();
    void microphonePicture();
    void missingGroupInShortForm();
    void drawingBoardOnTheStage();
    void drawingOutlivesTheSideLayout();
    void polygonFinishedAcrossALayoutChange();
    void windowModes_data();
    void windowModes();
    void layoutsAfterEachOther();
    void chooser();
    void sideBackground();
    void cameraFollowsTheIcons();
    void aboutBoxIsOneBox();
    void onlineHelpOpensSupportPage();
    void aboutNoticeIsAKeyboardLink();
    void closing_data();
    void closing();
    void accessibleNames();
    void screenshot();
};

// Two starts over the same application data: the first finds no folder, the second finds the
// leftovers of a run.
void TestMainWindow::startupPreparesDataFolder()
{
    MainWindowFixture f(false);
    const QString data = f.appData.dataFolder();
    QVERIFY(!QDir(data).exists());
    f.window->Form_Load();
    QVERIFY(QDir(data).exists());
    QVERIFY(QDir(data + "/Preview").exists());
    QCOMPARE(f.state.DataFolder, data);

    // Leftovers of that run; the next start deletes the work files only.
    for (const char *name : {"abcdEFGH.wmv", "slide1.jpg", "Slide1.PNG", "MyZip.zip", "talk.asf", "slidetime.xml",
                             "OLD.WMV", "Slide2.Png", ".abcdEFGH.wmv.reserve"})
        touch(data + '/' + QString::fromLatin1(name));
    // These two text files must survive. The names above include upper and mixed case endings, so
    // the cleaning has to ignore case, and a reserve file that begins with a dot.
    touch(data + "/version.txt");
    touch(data + "/notes.txt");
    // It has the ending of a work file but lies in the subfolder, which the cleaning must not
    // enter.
    touch(data + "/Preview/clip.wmv");

    // Makes a new window over the same folder, this time with start-up included, so that the
    // cleaning meets the files just written.
    f.create(true);
    // Without QDir::Hidden the listing would skip the reserve file, and a failure to delete it
    // would go unnoticed.
    QStringList left = QDir(data).entryList(QDir::Files | QDir::Hidden);
    left.sort();
    QCOMPARE(left, (QStringList{"notes.txt", "version.txt"}));
    QVERIFY(QFile::exists(data + "/Preview/clip.wmv"));
    QCOMPARE(QDir(data).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{"Preview"});
}

void TestMainWindow::startupSurvivesUnwritableAppData()
{
    MainWindowFixture f(false);
    // APPDATA names a file: neither folder can be created.
    const QString file = f.appData.path() + "/not-a-folder";
    touch(file);
    // A folder cannot be made below a plain file whatever rights the user has, so this works for
    // an administrator too. It has to be set before Form_Load, which creates the folders.
    qputenv("APPDATA", file.toLocal8Bit());
    f.window->Form_Load();
    QVERIFY(!QDir(file + "/Vantorel").exists());
    QCOMPARE(f.state.RecordState, QString("stop"));
    QCOMPARE(f.window->windowTitle(), QString("Vantorel Recorder (Version 3.13.0)"));
    // Drops what start-up called, leaving just the toolbar's calls to compare.
    f.actions.calls.clear();
    f.window->main_TB_ButtonClick("more");
    f.window->main_TB_ButtonClick("record");
    QCOMPARE(f.actions.calls, QStringList{"GoRecord"});
}

void TestMainWindow::firstLook()
{
    MainWindowFixture f(false);
    StatusBar *bar = f.window->StatusBar1;
    // Before the window is shown the panel still holds its design text; start-up replaces it with
    // the mode, "full".
    QCOMPARE(bar->Panel(5), QString("myWindowMode"));
    f.window->Show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    QCOMPARE(f.window->windowTitle(), QString("Vantorel Recorder (Version 3.13.0)"));
    const QStringList panels = {"Ready ...", "", "", "", "full", "slides"};
    for (int i = 1; i <= 6; ++i) {
        QCOMPARE(bar->Panel(i), panels.at(i - 1));
        // At least 2540 twips, in whole pixels; the six fit the window's width.
        QVERIFY2(bar->panelLabel(i)->width() >= twipsToPixels(2540), qPrintable(QString::number(i)));
        // 2540 twips at 15 to the pixel are 169 pixels, so six panels take 1014 of the window's
        // 1015. Panels much wider than the minimum would push the last one out of the bar.
        QVERIFY2(bar->rect().contains(bar->panelLabel(i)->geometry()), qPrintable(QString::number(i)));
    }
    QCOMPARE(f.window->myWindowMode, QString("full"));
    QCOMPARE(f.window->myMediaType, QString("slides"));
    QCOMPARE(f.state.RecordState, QString("stop"));
    QCOMPARE(f.actions.calls, QStringList{"registerHotKey"});
    // Right after start-up the browsers load the service's pages; only the
    // web panel's turns silent, once.
    QTRY_COMPARE(f.browsers.size(), 2);
    // The order in this list matters to the tests: entry 0 belongs to the web panel, entry 1 to
    // the YouTube panel.
    QCOMPARE(f.browsers[0]->calls, QStringList{"navigate:http://vantorel.example/recorderweb.php"});
    QCOMPARE(f.browsers[1]->calls, QStringList{"navigate:http://vantorel.example/youtubeplayer.php"});
    QTRY_VERIFY(f.browsers[0]->Silent());
    // With the timer stopped, no later tick can silence the second browser after the next check
    // has passed.
    QVERIFY(!f.window->Timer1().isActive());
    QVERIFY(!f.browsers[1]->Silent());
    QCOMPARE(menu(f.window->ebDemo), shortMenu);
    QCOMPARE(f.window->main_TB->visibleKeys(), shortSet);

    // The placeholder picture fills the slide at 747 x 420.
    const QImage slide = f.window->slide_img->image();
    QCOMPARE(slide.size(), QSize(747, 420));
    // Two differing pixels tell a real picture from a plain fill of the right size.
    QVERIFY(slide.pixel(373, 150) != slide.pixel(20, 20));
}

void TestMainWindow::designGeometry_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("rect");
    QTest::newRow("ebDemo") << "ebDemo" << QRect(0, 43, 259, 416);
    QTest::newRow("Picture1") << "Picture1" << QRect(264, 43, 747, 420);
    QTest::newRow("Picture_cont1") << "Picture_cont1" << QRect(3, 465, 260, 55);
    QTest::newRow("navigation_TB") << "navigation_TB" << QRect(560, 464, 166, 43);
    QTest::newRow("countDown_trans") << "countDown_trans" << QRect(928, 462, 50, 50);
    QTest::newRow("Image3") << "Image3" << QRect(976, 472, 32, 32);
    QTest::newRow("StatusBar1") << "StatusBar1" << QRect(0, 508, 1015, 25);
    QTest::newRow("slide_img_back") << "slide_img_back" << QRect(0, 0, 747, 420);
    QTest::newRow("VideoCap1_back") << "VideoCap1_back" << QRect(0, 0, 747, 420);
    QTest::newRow("cam_icon_trans") << "cam_icon_trans" << QRect(312, 160, 117, 90);
    QTest::newRow("cam_icon_trans_s") << "cam_icon_trans_s" << QRect(8, 8, 50, 38);
    QTest::newRow("changeback_btn") << "changeback_btn" << QRect(576, 376, 145, 33);
    QTest::newRow("Pic_notes") << "Pic_notes" << QRect(QPoint(), QSize(240, 193));
    QTest::newRow("PicDraw1") << "PicDraw1" << QRect(QPoint(), QSize(225, 207));
}

// Compares the positions and sizes of the design in pixels, looking each widget up by its object
// name.
void TestMainWindow::designGeometry()
{
    QFETCH(QString, name);
    QFETCH(QRect, rect);
    MainWindowFixture f;
    QCOMPARE(f.window->size(), QSize(1015, 533));
    auto *w = f.window->findChild<QWidget *>(name);
    QVERIFY(w);
    // A corner at (0, 0) stands for any position, so for such rows just the size is compared. That
    // covers the two panels at the end of the table and also the two surfaces that fill the stage.
    if (rect.topLeft() == QPoint())
        QCOMPARE(w->size(), rect.size());
    else
        QCOMPARE(w->geometry(), rect);
    const QRect toolbar = f.window->main_TB->geometry();
    QCOMPARE(toolbar.topLeft(), QPoint(0, 0));
    QCOMPARE(toolbar.height(), 42);
    QVERIFY(toolbar.width() >= 620);
}

void TestMainWindow::stageDesignState()
{
    MainWindowFixture f;
    Quillmar_frm &w = *f.window;
    QVERIFY(!w.slide_img_back->isHidden());
    // isHidden() is asked because the window is not shown here, where isVisible() would be false
    // for every widget. The casts give the list's elements one common pointer type.
    for (QWidget *hidden : {w.picPaint, static_cast<QWidget *>(w.textBoard_txt), w.WebBrowser1, w.WebBrowser2,
                            w.VideoCap1_back,
                            static_cast<QWidget *>(w.cam_icon_trans), static_cast<QWidget *>(w.cam_icon_trans_s),
                            static_cast<QWidget *>(w.changeback_btn), static_cast<QWidget *>(w.countDown_trans)})
        QVERIFY2(hidden->isHidden(), qPrintable(hidden->objectName()));
    // The drawing board is 11200 twips wide in the design.
    QCOMPARE(w.picPaint->width(), 747);
}

// Covers switching between the short and the long form, and that the chosen medium does not depend
// on the form.
void TestMainWindow::moreAndLess()
{
    MainWindowFixture f;
    Quillmar_frm &w = *f.window;
    // Calls the handler directly, so the key works although the short form shows no button for it.
    w.main_TB_ButtonClick("draw");
    QCOMPARE(w.myMediaType, QString("draw"));

    // Goes through the toolbar itself, which ignores keys of hidden buttons, unlike the direct
    // call above.
    w.main_TB->click("more");
    QCOMPARE(w.main_TB->visibleKeys(), longSet);
    QCOMPARE(menu(w.ebDemo), longMenu);
    QVERIFY(!w.textBoard_pic->isHidden());
    // The long form has placed the drawing tools inside its own group, so the panel's parent
    // changes with the form.
    QCOMPARE(w.Picture2->parentWidget()->objectName(), QString("DRAWING"));

    // "more" is hidden now: a click on it does nothing.
    w.main_TB->click("more");
    QCOMPARE(w.main_TB->visibleKeys(), longSet);

    w.main_TB->click("less");
    QCOMPARE(w.main_TB->visibleKeys(), shortSet);
    QCOMPARE(menu(w.ebDemo), shortMenu);
    // Panels the short form no longer hosts are out of sight; the media stay.
    for (QWidget *p : {w.textBoard_pic, w.Picture2, w.PicWeb, w.yt_pic})
        QVERIFY2(!p->isVisibleTo(&w), qPrintable(p->objectName()));
    // Leaving the long form takes away the tools but neither the medium nor its surface on the
    // stage.
    QCOMPARE(w.myMediaType, QString("draw"));
    QVERIFY(!w.picPaint->isHidden());
}

// Rows with two choices show what the second leaves of the first: the YouTube surface stays shown
// behind the new one, whereas the web surface is hidden once slides are chosen.
void TestMainWindow::mediaSurfaces_data()
{
    QTest::addColumn<QStringList>("choices");
    QTest::addColumn<QString>("front");          // the front-most surface shown
    QTest::addColumn<QStringList>("alsoShown");  // covered, but shown
    QTest::newRow("web") << QStringList{"web"} << "WebBrowser1" << QStringList{};
    QTest::newRow("youtube") << QStringList{"youtube"} << "WebBrowser2" << QStringList{};
    QTest::newRow("text") << QStringList{"text"} << "textBoard_txt" << QStringList{};
    QTest::newRow("youtube stays behind") << QStringList{"youtube", "text"} << "textBoard_txt"
                                          << QStringList{"WebBrowser2"};
    QTest::newRow("web after youtube") << QStringList{"youtube", "web"} << "WebBrowser1"
                                       << QStringList{"WebBrowser2"};
    QTest::newRow("back to slides") << QStringList{"web", "slides"} << "slide_img_back" << QStringList{};
}

void TestMainWindow::mediaSurfaces()
{
    QFETCH(QStringList, choices);
    QFETCH(QString, front);
    QFETCH(QStringList, alsoShown);
    MainWindowFixture f(false);
    Quillmar_frm &w = *f.window;
    w.Show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The browsers are created after the window is shown, so the test waits for both before it
    // reads their widgets.
    QTRY_COMPARE(f.browsers.size(), 2);
    w.main_TB_ButtonClick("more");
    for (const QString &key : choices)
        w.main_TB_ButtonClick(key);

    // The surfaces are asked in an order that puts WebBrowser2 last. It is the one that may stay
    // covered, so the front surface comes first in the list, as the comparison expects.
    QStringList shown;
    for (QWidget *s : {w.slide_img_back, w.picPaint, static_cast<QWidget *>(w.textBoard_txt), w.WebBrowser1,
                       w.WebBrowser2})
        if (s->isVisible())
            shown << s->objectName();
    QCOMPARE(shown, QStringList{front} + alsoShown);
    // The browsers fill their surfaces on the stage.
    QCOMPARE(f.browsers[0]->widget()->size(), w.WebBrowser1->size());
    QCOMPARE(f.browsers[1]->widget()->size(), w.WebBrowser2->size());
    QCOMPARE(w.WebBrowser1->geometry(), w.slide_img_back->geometry());
    // Back to front, as the stage stacks them.
    const QObjectList stack = w.Picture1->children();
    // Qt keeps sibling widgets in children() in stacking order with the topmost last, so a smaller
    // index means further back.
    QVERIFY(stack.indexOf(w.WebBrowser2) < stack.indexOf(w.WebBrowser1));
    QVERIFY(stack.indexOf(w.WebBrowser1) < stack.indexOf(w.textBoard_txt));
    QVERIFY(stack.indexOf(w.textBoard_txt) < stack.indexOf(w.picPaint));
}

// Changing the form sets anew which buttons show, and must keep to the record state when it picks
// pause or resume.
void TestMainWindow::pauseResumeKeptAcrossMoreLess()
{
    MainWindowFixture f;
    Quillmar_frm &w = *f.window;
    // The window goes by this shared state, so pausing can be tested without a recording; the
    // actions object merely notes the call.
    f.state.RecordState = "record";
    w.main_TB_ButtonClick("pause");
    QCOMPARE(f.state.RecordState, QString("pause"));
    for (const char *key : {"more", "less", "more"}) {
        w.main_TB_ButtonClick(key);
        QVERIFY(w.main_TB->ButtonVisible("resume"));
        QVERIFY(!w.main_TB->ButtonVisible("pause"));
    }
    w.main_TB_ButtonClick("resume");
    QCOMPARE(f.state.RecordState, QString("record"));
    w.main_TB_ButtonClick("less");
    QVERIFY(w.main_TB->ButtonVisible("pause"));
    QVERIFY(!w.main_TB->ButtonVisible("resume"));
    // Two entries show that switching forms in between called no action.
    QCOMPARE(f.actions.calls, (QStringList{"PauseRec", "ResumeRec"}));
}

void TestMainWindow::dispatch_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<int>("messages");

    // One line holds a key with its expected calls in each of the three record states, followed by
    // the numbers of message boxes.
    struct Row { const char *key; QStringList inStop, inRecord, inPause; int msgStop, msgRecord, msgPause; };
    // Draw and slides change the stage without calling an action. "Record" shows that keys are
    // case-sensitive, and an unknown or empty key is ignored. Stop has an effect while recording
    // but not while paused.
    const QList<Row> rows = {
        {"open", {"open dialog"}, {}, {"open dialog"}, 0, 0, 0},
        {"options", {"showOptions"}, {}, {"showOptions"}, 0, 0, 0},
        {"record", {"GoRecord"}, {}, {}, 0, 0, 0},
        {"pause", {}, {"PauseRec"}, {}, 0, 0, 0},
        {"resume", {}, {}, {"ResumeRec"}, 0, 0, 0},
        {"stop", {}, {"stopRecording"}, {}, 0, 0, 0},
        {"preview", {"showReview"}, {}, {"showReview"}, 0, 0, 0},
        {"desktop", {"Start_full"}, {"Start_full"}, {"Start_full"}, 0, 0, 0},
        {"draw", {}, {}, {}, 0, 0, 0},
        {"slides", {}, {}, {}, 0, 0, 0},
        {"Record", {}, {}, {}, 0, 0, 0},
        {"bogus", {}, {}, {}, 0, 0, 0},
        {"", {}, {}, {}, 0, 0, 0},
    };
    // Thirteen keys in three states make 39 test rows, each named after its key and state.
    for (const Row &r : rows) {
        QTest::addRow("%s in stop", r.key) << r.key << "stop" << r.inStop << r.msgStop;
        QTest::addRow("%s in record", r.key) << r.key << "record" << r.inRecord << r.msgRecord;
        QTest::addRow("%s in pause", r.key) << r.key << "pause" << r.inPause << r.msgPause;
    }
}

void TestMainWindow::dispatch()
{
    QFETCH(QString, key);
    QFETCH(QString, state);
    QFETCH(QStringList, calls);
    QFETCH(int, messages);
    MainWindowFixture f;
    f.state.RecordState = state;
    f.window->main_TB_ButtonClick(key);
    // The slide import is the main window's own: it shows up as its dialog.
    for (int i = 0; i < f.dialogs.fileRequests.size(); ++i)
        f.actions.calls << "open dialog";
    // The dialog entries are added after the other calls. This cannot spoil the order, because no
    // row expects a dialog together with another call.
    QCOMPARE(f.actions.calls, calls);
    QCOMPARE(f.messages.shown.size(), messages);
}

// No file is queued for the dialog, so the import ends as if cancelled.
void TestMainWindow::openKeepsItsSteps()
{
    // Whatever the import did (here: nothing, as after a cancel), Open goes
    // on with its own steps.
    MainWindowFixture f;
    Quillmar_frm &w = *f.window;
    w.main_TB_ButtonClick("more");
    w.main_TB_ButtonClick("web");
    // This and the next settings differ from what Open leaves behind, so the checks below prove
    // that Open wrote the values and did not just find them.
    w.asf_name_lb = "/somewhere/talk.asf";
    w.StatusBar1->setPanel(1, "Paused ...");
    w.setCursor(Qt::CrossCursor);
    // Open works while paused but is ignored while recording, as the dispatch table shows.
    f.state.RecordState = "pause";
    w.main_TB_ButtonClick("open");
    QCOMPARE(w.myMediaType, QString("slides"));
    QVERIFY(!w.slide_img_back->isHidden());
    QCOMPARE(w.StatusBar1->Panel(1), QString("Ready..."));
    QCOMPARE(w.StatusBar1->Panel(6), QString("slides"));
    QCOMPARE(w.asf_name_lb, QString("no_video"));
    QCOMPARE(w.cursor().shape(), Qt::ArrowCursor);
    // Open also moves the menu on: the slides group is at state 1 and the camera group, at 1
    // before, is at 0.
    QCOMPARE(menu(w.ebDemo), (QStringList{"camera:0", "powerpoint:1", "text:0", "draw:0", "web:0", "youtube:0", "help:0"}));
}

void TestMainWindow::microphonePicture_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("stopped") << "stop" << QStringList{"showMicWindow"};
    QTest::newRow("paused") << "pause" << QStringList{"showMicWindow"};
    QTest::newRow("recording") << "record" << QStringList{};
}

// The picture opens the microphone window unless a recording is running; a paused one does not
// block it.
void TestMainWindow::microphonePicture()
{
    QFETCH(QString, state);
    QFETCH(QStringList, calls);
    MainWindowFixture f;
    f.window->Show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    f.state.RecordState = state;
    QTest::mouseClick(f.window->Image3, Qt::LeftButton);
    QCOMPARE(f.actions.calls, calls);
}

void TestMainWindow::drawingBoardOnTheStage()
{
    MainWindowFixture f;
    Quillmar_frm &w = *f.window;
    // Exactly one widget of this name may exist: the board draws on the surface already on the
    // stage and does not add a second one.
    QCOMPARE(w.findChildren<QWidget *>("picPaint").size(), 1);
    QCOMPARE(w.picPaint->parentWidget(), w.Picture1);
    QVERIFY(w.picPaint->isHidden());
    w.main_TB_ButtonClick("more");
    w.main_TB_ButtonClick("draw");
    QVERIFY(!w.picPaint->isHidden());
    QVERIFY(w.slide_img_back->isHidden());
    // The board was made ready: its drawing cursor is on.
    QCOMPARE(w.board().picPaint.MousePointer, 99);
    // The board's tools sit in the panel the long menu hosts.
    QVERIFY(w.Picture2->findChild<QWidget *>("optTools4"));
}

// The drawing must be kept at full size while the view on the stage is narrower, or the part
// beyond the edge would be lost when the stage widens again.
void TestMainWindow::drawingOutlivesTheSideLayout()
{
    MainWindowFixture f;
    Quillmar_frm &w = *f.window;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.main_TB_ButtonClick("more");
    w.main_TB_ButtonClick("draw");
    w.DrawPrepare();
    DrawingBoard &board = w.board();
    board.lblColor_MouseDown(5, 1, 0, 0, 0); // red
    // The view has a border of one pixel, so x = 661 here is x = 660 in the board's picture.
    QTest::mousePress(w.picPaint, Qt::LeftButton, {}, QPoint(661, 101));
    QTest::mouseMove(w.picPaint, QPoint(661, 201));
    QTest::mouseRelease(w.picPaint, Qt::LeftButton, {}, QPoint(661, 201));
    // GetPixel returns the colour with red in the lowest byte, so 0x0000FF is red and not blue.
    QCOMPARE(board.surface().GetPixel(660, 150), qint64(0x0000FF));
    w.myWindowMode = "side";
    w.setWindowMode();
    // The side layout gives the view 560 pixels, and the border takes one on either side. The line
    // at x = 660 now lies outside the visible 558.
    QTRY_COMPARE(board.surface().width(), 558);
    w.myWindowMode = "full";
    w.setWindowMode();
    QTRY_COMPARE(board.surface().width(), 745);
    QCOMPARE(board.surface().GetPixel(660, 150), qint64(0x0000FF));
    // grab() renders the widget with its border, hence the view's coordinates again.
    QCOMPARE(QColor(w.picPaint->grab().toImage().pixel(661, 151)), QColor(Qt::red));
    // The screen shows it too, once the window has been painted again.
    if (auto *scroll = w.ebDemo->findChild<QScrollArea *>())
        scroll->ensureWidgetVisible(w.Picture2);
    // The repaint after the scroll reaches the server when the machine gets to it.
    const QPoint at = w.mapToGlobal(QPoint(0, 0));
    const QPoint line = w.picPaint->mapTo(&w, QPoint(661, 151));
    QImage shown;
    QTRY_VERIFY_WITH_TIMEOUT(
        (shown = w.screen()->grabWindow(0, at.x(), at.y(), w.width(), w.height()).toImage(),
         QColor(shown.pixel(line)) == QColor(Qt::red)),
        5000);
    QVERIFY(shown.save(TestSupport::artifactsFolder() + "/main-window-drawing.png"));
}

// A polygon clicked out to x = 700 on the full stage, finished by a double
// click once "Media beside the camera" has narrowed the board, is whole and
// alone on the picture when "Media only" widens it again, and so on screen.
void TestMainWindow::polygonFinishedAcrossALayoutChange()
{
    // The polygon stays unfinished across a change of layout, so its points must survive the
    // resizing as well as the finished picture does.
    MainWindowFixture f;
    Quillmar_frm &w = *f.window;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.main_TB_ButtonClick("more");
    w.main_TB_ButtonClick("draw");
    DrawingBoard &board = w.board();
    QLabel *beside = w.findChild<QLabel *>("Picture4");
    QLabel *mediaOnly = w.findChild<QLabel *>("Picture26");
    QVERIFY(beside && mediaOnly);
    // Starts from the full stage on purpose: a board 745 pixels wide is needed to place a point at
    // x = 700.
    QTest::mouseClick(mediaOnly, Qt::LeftButton);
    QTRY_COMPARE(board.surface().width(), 745);
    auto *polygon = w.Picture2->findChild<QToolButton *>("optTools12");
    QVERIFY(polygon);
    // The tool may lie below the visible part of the menu, so it is scrolled into view before it
    // is clicked.
    if (auto *scroll = w.ebDemo->findChild<QScrollArea *>())
        scroll->ensureWidgetVisible(polygon);
    QTest::mouseClick(polygon, Qt::LeftButton);
    QCOMPARE(board.ActiveTool, int(DrawingBoard::PolygonTool));
    // The board's picture starts one pixel inside the view's border. Clicks
    // go in through the window, so a double click comes as the system sends
    // it: a press, then the double click.
    const auto onView = [](int x, int y) { return QPoint(x + 1, y + 1); };
    // Events sent through windowHandle() take positions relative to the whole window, so the point
    // goes from the picture to the view and on to the window.
    const auto inWindow = [&](int x, int y) { return w.picPaint->mapTo(&w, onView(x, y)); };
    for (const QPoint p : {QPoint(400, 100), QPoint(700, 100), QPoint(650, 300)})
        QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {}, inWindow(p.x(), p.y()));
    // Three single clicks set corners and leave the polygon open.
    QVERIFY(board.PolygonActive);

    // Narrows the board to 558 pixels with the polygon still open. Its corners at x = 700 and x =
    // 650 are now out of view but have to be kept.
    QTest::mouseClick(beside, Qt::LeftButton);
    QTRY_COMPARE(board.surface().width(), 558);
    // x = 450 lies inside the narrowed board. The press sets the fourth corner and the double
    // click closes the shape.
    QTest::mouseDClick(w.windowHandle(), Qt::LeftButton, {}, inWindow(450, 300));
    QVERIFY(!board.PolygonActive);
    QTest::mouseClick(mediaOnly, Qt::LeftButton);
    QTRY_COMPARE(board.surface().width(), 745);

    // Just the first four points are compared; any further entries still count through the
    // reference picture below, which is drawn from the whole list.
    QCOMPARE(board.PolygonPoints.mid(0, 4),
             (QVector<QPoint>{QPoint(400, 100), QPoint(700, 100), QPoint(650, 300), QPoint(450, 300)}));
    // A fresh surface with the same pen and the finished polygon alone serves as reference. Any
    // trace of a line drawn while clicking would make the two pictures differ.
    PaintSurface alone(DrawingBoard::PictureWidth, DrawingBoard::PictureHeight, board.boardBackColor());
    // The index counts from zero, so index 0 is a line one pixel wide.
    alone.DrawWidth = board.LineWidthIndex + 1;
    alone.ForeColor = board.drawingColor();
    alone.Polygon(board.PolygonPoints);
    QCOMPARE(board.surface().Image(), alone.Image());
    // Checks 21 points of the edge between the corners (650, 300) and (450, 300). The comparison
    // above would also pass if the edge were missing from both pictures.
    for (int x = 450; x <= 650; x += 10)
        QCOMPARE(board.surface().GetPixel(x, 300), qint64(board.drawingColor()));

    // What the X server shows of the board: that same polygon, nothing else.
    if (auto *scroll = w.ebDemo->findChild<QScrollArea *>())
        scroll->ensureWidgetVisible(w.Picture2);
    // The visible part of the board is the 747 x 420 view less its border.
    const QImage expected = alone.Image().copy(0, 0, 745, 418);
    // Grabs the screen anew on every call and counts differing pixels; the mask leaves the unused
    // top byte out of the comparison.
    const auto differing = [&] {
        const QPoint at = w.picPaint->mapToGlobal(onView(0, 0));
        const QImage shown =
            w.screen()->grabWindow(0, at.x(), at.y(), 745, 418).toImage().convertToFormat(QImage::Format_RGB32);
        int n = 0;
        for (int y = 0; y < expected.height(); ++y)
            for (int x = 0; x < expected.width(); ++x)
                n += (shown.pixel(x, y) & 0xffffff) != (expected.pixel(x, y) & 0xffffff);
        return n;
    };
    // Repeats the grab until no pixel differs, because the screen may lag behind the widgets.
    QTRY_COMPARE(differing(), 0);
    const QPoint at = w.mapToGlobal(QPoint(0, 0));
    QVERIFY(w.screen()->grabWindow(0, at.x(), at.y(), w.width(), w.height()).save(
        TestSupport::artifactsFolder() + "/board-polygon-across-layouts.png"));
}

// An icon stands in for the camera while its preview is off: the large one on the full stage, the
// small one beside the media. In the side layout the small icon is centred at 567 + (173 - 50) /
// 2, about 628, and 7 + (130 - 38) / 2 = 53.
void TestMainWindow::windowModes_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("preview");
    QTest::addColumn<QRect>("camera");     // null: hidden
    QTest::addColumn<int>("mediaWidth");
    QTest::addColumn<QRect>("smallIcon");  // null: hidden
    QTest::addColumn<bool>("largeIcon");
    QTest::newRow("fullcam, camera off") << "fullcam" << false << QRect(0, 0, 747, 420) << 747 << QRect() << true;
    QTest::newRow("fullcam, camera on") << "fullcam" << true << QRect(0, 0, 747, 420) << 747 << QRect() << false;
    // The small icon is centred on the camera window: 9425, 790 twips.
    QTest::newRow("side, camera off") << "side" << false << QRect(567, 7, 173, 130) << 560 << QRect(628, 53, 50, 38)
                                      << false;
    QTest::newRow("side, camera on") << "side" << true << QRect(567, 7, 173, 130) << 560 << QRect() << false;
    QTest::newRow("mix") << "mix" << false << QRect() << 747 << QRect() << false;
    QTest::newRow("full") << "full" << false << QRect() << 747 << QRect() << false;
}

void TestMainWindow::windowModes()
{
    QFETCH(QString, mode);
    QFETCH(bool, preview);
    QFETCH(QRect, camera);
    QFETCH(int, mediaWidth);
    QFETCH(QRect, smallIcon);
    QFETCH(bool, largeIcon);
    MainWindowFixture f;
    Quillmar_frm &w = *f.window;
    // The window asks this function whether the camera is on, so replacing it tests both cases
    // without a device.
    w.CamPreview = [preview] { return preview; };
    w.myWindowMode = mode;
    w.setWindowMode();
    QCOMPARE(!w.VideoCap1_back->isHidden(), !camera.isNull());
    if (!camera.isNull())
        QCOMPARE(w.VideoCap1_back->geometry(), camera);
    // Hidden surfaces are resized along with the visible one, so a medium chosen later already
    // fits the layout.
    for (QWidget *surface : std::initializer_list<QWidget *>{w.slide_img_back, w.picPaint, w.textBoard_txt, w.WebBrowser1, w.WebBrowser2})
        QCOMPARE(surface->width(), mediaWidth);
    // The slide picture itself is scaled to the new width, not just the widget around it.
    QCOMPARE(w.slide_img->image().size(), QSize(mediaWidth, 420));
    QCOMPARE(!w.cam_icon_trans_s->isHidden(), !smallIcon.isNull());
    if (!smallIcon.isNull())
        QCOMPARE(w.cam_icon_trans_s->geometry(), smallIcon);
    QCOMPARE(!w.cam_icon_trans->isHidden(), largeIcon);
}

// Starts each layout from what the one before left, which the table of single modes cannot show.
void TestMainWindow::layoutsAfterEachOther()
{
    MainWindowFixture f;
    Quillmar_frm &w = *f.window;
    w.main_TB_ButtonClick("more");
    w.myWindowMode = "side";
    w.setWindowMode();
    // The order matters: "fullcam" places the camera but keeps the media width, so the 560 pixels
    // from "side" remain. Started afresh, the same mode has the media at 747.
    w.myWindowMode = "fullcam";
    w.setWindowMode();
    // The camera fills the stage; the media stay 8400 twips wide behind it.
    QCOMPARE(w.VideoCap1_back->geometry(), QRect(0, 0, 747, 420));
    QCOMPARE(w.slide_img_back->width(), 560);
    QCOMPARE(menu(w.ebDemo), (QStringList{"camera:1", "powerpoint:0", "text:0", "draw:0", "web:0", "youtube:0", "help:0"}));
    // A media choice turns "fullcam" into "full" and the whole stage is media again.
    w.main_TB_ButtonClick("text");
    QCOMPARE(w.myWindowMode, QString("full"));
    QVERIFY(w.VideoCap1_back->isHidden());
    QCOMPARE(w.textBoard_txt->geometry(), QRect(0, 0, 747, 420));
    QCOMPARE(w.StatusBar1->Panel(5), QString("full")); // panel 5 is not the media choice's to write

    // A mode the stage doesn't know changes nothing; the wrappers empty panel 1.
    w.myWindowMode = "sideways";
    w.setWindowMode();
    QCOMPARE(w.textBoard_txt->width(), 747);
    // Filled first, so that the empty text afterwards shows that SideMode cleared it.
    w.StatusBar1->setPanel(1, "Recording ...");
    w.SideMode();
    QCOMPARE(w.StatusBar1->Panel(1), QString());
    QCOMPARE(w.myWindowMode, QString("sideways"));
    // SideMode narrows the media to 8400 twips, 560 pixels, without touching the mode, which is
    // still the unknown word.
    QCOMPARE(w.textBoard_txt->width(), 560);
}

// Clicks the small layout pictures one after another; each step relies on the stage that the one
// before left.
void TestMainWindow::chooser()
{
    MainWindowFixture f;
    Quillmar_frm &w = *f.window;
    auto click = [&](const char *name) {
        auto *picture = w.Picture_cont1->findChild<QWidget *>(QString::fromLatin1(name));
        QVERIFY2(picture, name);
        QTest::mouseClick(picture, Qt::LeftButton);
    };

    f.state.RecordState = "record";
    click("Picture4");
    QCOMPARE(w.myWindowMode, QString("side"));
    QVERIFY(w.changeback_btn->isHidden()); // not while recording
    // The same layout while paused, from the second picture for it: now the button for changing
    // the background appears.
    f.state.RecordState = "pause";
    click("Picture24");
    QVERIFY(!w.changeback_btn->isHidden());
    QCOMPARE(w.StatusBar1->Panel(5), QString("side"));

    click("Picture19");
    QCOMPARE(w.VideoCap1_back->geometry(), QRect(0, 0, 747, 420));
    QVERIFY(!w.cam_icon_trans->isHidden());
    // A corner right after the camera alone: nothing of the full-stage size remains.
    click("Picture17");
    // 100, 100, 2600 and 1950 twips become (7, 7) and 173 x 130 pixels.
    QCOMPARE(w.VideoCap1_back->geometry(), twipsRect(100, 100, 2600, 1950));
    QVERIFY(!w.VideoCap1_back->isHidden());
    QVERIFY(w.cam_icon_trans->isHidden());
    // The small icon follows the camera into its corner: 1025 and 790 twips are (68, 53), the
    // middle of the camera window.
    QCOMPARE(w.cam_icon_trans_s->pos(), QPoint(twipsToPixels(1025), twipsToPixels(790)));
    QVERIFY(!w.cam_icon_trans_s->isHidden());
    QCOMPARE(w.StatusBar1->Panel(5), QString("mix"));
    QCOMPARE(w.StatusBar1->Panel(6), QString("slides"));
    QVERIFY(!w.slide_img->isHidden());
    click("Picture23");
    // The corner diagonally opposite, at (567, 283); the camera ends at 413 of the stage's 420
    // pixels.
    QCOMPARE(w.VideoCap1_back->geometry(), twipsRect(8500, 4250, 2600, 1950));

    // With the preview on, neither icon may cover the live picture.
    w.CamPreview = [] { return true; };
    click("Picture22");
    QVERIFY(w.cam_icon_trans->isHidden());
    QVERIFY(w.cam_icon_trans_s->isHidden());

    click("Picture26");
    QVERIFY(w.VideoCap1_back->isHidden());
    QCOMPARE(w.StatusBar1->Panel(5), QString("full"));

    // The older preset lays the media over the whole stage and leaves the mode alone.
    click("Picture4");
    w.StatusBar1->setPanel(1, "Recording ...");
    // Hides the camera and widens the media although the mode still reads "side", so here the mode
    // does not describe the stage.
    w.Label12_Click();
    QVERIFY(w.VideoCap1_back->isHidden());
    QCOMPARE(w.slide_img_back->width(), 747);
    QCOMPARE(w.myWindowMode, QString("side"));
    QCOMPARE(w.StatusBar1->Panel(1), QString());
}

void TestMainWindow::sideBackground()
{
    MainWindowFixture f;
    Quillmar_frm &w = *f.window;
    // Kept to show that a cancelled or refused choice leaves the designed picture in place.
    const QImage design = w.back_img->pixmap().toImage();
    QTemporaryDir tmp;
    QImage red(40, 30, QImage::Format_RGB32);
    red.fill(Qt::red);
    QVERIFY(red.save(tmp.filePath("red.bmp"), "BMP"));
    QFile text(tmp.filePath("notes.txt"));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    // Closing writes out the buffered text before the window opens the file.
    text.close();

    // First use, cancelled: nothing but the side layout.
    w.changeback_btn_Click();
    QCOMPARE(w.slide_img_back->width(), 560);
    QVERIFY(f.messages.shown.isEmpty());
    QCOMPARE(w.back_img->pixmap().toImage(), design);
    const FileDialogRequest &asked = f.dialogs.fileRequests.first();
    QCOMPARE(asked.title, QString("Select Background Picture"));
    QCOMPARE(asked.nameFilters, QStringList{"Picture Files JPG, GIF (*.gif *.jpg)"});

    f.dialogs.answerFile(tmp.filePath("notes.txt"));
    w.changeback_btn_Click();
    QCOMPARE(f.messages.shown.size(), 1);
    QCOMPARE(f.messages.shown.first().text, QString("Only pictures in JPG, GIF & BMP formats are allowed"));
    QCOMPARE(w.back_img->pixmap().toImage(), design);
    // The chosen path is remembered even though the picture was refused.
    QCOMPARE(w.background_txt, tmp.filePath("notes.txt"));

    // A BMP typed in although the filter lists GIF and JPEG: it fills the stage.
    f.dialogs.answerFile(tmp.filePath("red.bmp"));
    w.changeback_btn_Click();
    // The count is still the one from the text file, so the bitmap was accepted without a message.
    QCOMPARE(f.messages.shown.size(), 1);
    QCOMPARE(w.back_img->pixmap().toImage().pixel(10, 10), qRgb(255, 0, 0));
    QCOMPARE(w.back_img->geometry(), QRect(0, 0, 747, 420));
    // The label stretches its picture, so one of 40 x 30 pixels covers the whole stage.
    QVERIFY(w.back_img->hasScaledContents());
}

void TestMainWindow::cameraFollowsTheIcons()
{
    MainWindowFixture f;
    Quillmar_frm &w = *f.window;
    // The camera has to be listed before it can be switched on.
    f.camera->devices = {{"Test camera", {}}};
    w.Picture4_Click(); // side by side, camera off: the small icon stands in for it
    QVERIFY(!w.cam_icon_trans_s->isHidden());
    // Goes through the real camera panel: Option6 turns the preview on and Option5 off. The icon
    // must change with no further call to the layout.
    w.cameraPanel().Option6_Click();
    QVERIFY(w.CamPreview());
    QVERIFY(w.cam_icon_trans_s->isHidden());
    QVERIFY(!w.VideoCap1_back->isHidden());
    w.cameraPanel().Option5_Click();
    QVERIFY(!w.CamPreview());
    QVERIFY(!w.cam_icon_trans_s->isHidden());
}

// Setting the state of a group the current form lacks returns false and adds nothing; after "more"
// the same call succeeds.
void TestMainWindow::missingGroupInShortForm()
{
    MainWindowFixture f;
    ExplorerBar *bar = f.window->ebDemo;
    QVERIFY(!bar->findGroup("draw"));
    QVERIFY(!bar->setGroupState("draw", 1));
    QCOMPARE(menu(bar), shortMenu);
    f.window->main_TB_ButtonClick("more");
    QVERIFY(bar->setGroupState("draw", 1));
    QCOMPARE(bar->findGroup("draw")->State(), 1);
}

void TestMainWindow::aboutBoxIsOneBox()
{
    MainWindowFixture f;
    Quillmar_frm &w = *f.window;
    QVERIFY(w.aboutBoxLoaded()); // the caption read it at start-up
    // The address is compared later, to show that one box is kept and reused.
    frmAbout *first = &w.aboutBox();
    QVERIFY(first->isHidden());
    QCOMPARE(first->windowTitle(), QString("About Vantorel Recorder "));
    QCOMPARE(first->version_lb->text(), QString("Version 3.13.0"));

    ExplorerBarItem *about = w.ebDemo->findGroup("help")->Items().at(0);
    QCOMPARE(about->Key(), QString("about"));
    // Two rounds, because OK just hides the box: the second opening must bring back the same
    // object.
    for (int round = 0; round < 2; ++round) {
        bool wasModal = false;
        // Opening the box blocks until it is closed, so the check is queued first and presses OK
        // from inside. Naming the box as context drops the call if the box is gone.
        QTimer::singleShot(0, first, [&] {
            wasModal = first->isVisible() && first->isModal();
            first->cmdOK->click();
        });
        about->click();
        QVERIFY(wasModal);
        QVERIFY(first->isHidden());
        QCOMPARE(&w.aboutBox(), first);
    }

    // Closed through its frame, the box is let go; the next reference makes a new one.
    QPointer<frmAbout> gone = first;
    first->show();
    first->close();
    // The box may be deleted some time after close() returns, so the pointer is polled until it
    // clears.
    QTRY_VERIFY(gone.isNull());
    // A box that went away while modal must not leave the main window blocked.
    QVERIFY(w.isEnabled());
    QCOMPARE(w.aboutBox().version_lb->text(), QString("Version 3.13.0"));
}

void TestMainWindow::onlineHelpOpensSupportPage()
{
    MainWindowFixture f;
    // A value inherited from the surroundings would change the default address expected below.
    qunsetenv("VANTOREL_SERVICE_HOST");
    ExplorerBarItem *help = f.window->ebDemo->findGroup("help")->Items().at(1);
    help->click();
    QCOMPARE(f.shell.opened, QStringList{"http://vantorel.example/v3/support/"});
    // The host is read anew at each click, so the change takes effect in the same window.
    qputenv("VANTOREL_SERVICE_HOST", "service.test");
    help->click();
    qunsetenv("VANTOREL_SERVICE_HOST");
    QCOMPARE(f.shell.opened.last(), QString("http://service.test/v3/support/"));
    f.window->aboutBox().Label1_Click();
    QCOMPARE(f.shell.opened.last(), QString("http://vantorel.example/quillmar"));
    // A page that opens brings no message; just a missing browser does.
    QVERIFY(f.messages.shown.isEmpty());

    // Without a browser the presenter is told, for the help link as for the about box.
    f.shell.browserMissing = true;
    help->click();
    QCOMPARE(f.messages.shown.size(), 1);
    QCOMPARE(f.messages.shown.last().text, noBrowserMessage("http://vantorel.example/v3/support/"));
    QCOMPARE(f.messages.shown.last().icon, MsgIcon::Exclamation);
    f.window->aboutBox().Label1_Click();
    QCOMPARE(f.messages.shown.size(), 2);
    QCOMPARE(f.messages.shown.last().text, noBrowserMessage("http://vantorel.example/quillmar"));
}

// The about box's notice line is a link for the keyboard and a screen reader.
void TestMainWindow::aboutNoticeIsAKeyboardLink()
{
    MainWindowFixture f;
    qunsetenv("VANTOREL_SERVICE_HOST");
    frmAbout &box = f.window->aboutBox();
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    // Key presses reach the focused widget of the active window, so the box must become active
    // before the Tabs are sent.
    box.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&box));
    box.cmdOK->setFocus();
    // Allows up to four Tabs, so the exact tab order is left open, and a link that cannot be
    // reached fails the check below without an endless loop.
    for (int i = 0; i < 4 && !box.Label1->hasFocus(); ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(box.Label1->hasFocus());
    QTest::keyClick(box.Label1, Qt::Key_Return);
    QCOMPARE(f.shell.opened, QStringList{"http://vantorel.example/quillmar"});
    QTest::keyClick(box.Label1, Qt::Key_Space);
    QCOMPARE(f.shell.opened.size(), 2);

    QAccessibleInterface *link = QAccessible::queryAccessibleInterface(box.Label1);
    QVERIFY(link);
    QCOMPARE(link->role(), QAccessible::Link);
    QCOMPARE(link->text(QAccessible::Name), box.Label1->text());
    QVERIFY(link->state().focusable);
    QAccessibleActionInterface *actions = link->actionInterface();
    QVERIFY(actions);
    QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    // The press a screen reader sends must open the page just as the keys do, which makes it the
    // third opening.
    actions->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(f.shell.opened.size(), 3);
    // Hides and does not close, since closing would delete the box.
    box.hide();
}

void TestMainWindow::closing_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("recording") << "record" << QStringList{"stopRecording"};
    QTest::newRow("paused") << "pause" << QStringList{};
    QTest::newRow("stopped") << "stop" << QStringList{};
}

// Closing stops a running recording but calls no action when paused or stopped; in all three
// states the program ends and the camera is turned off.
void TestMainWindow::closing()
{
    QFETCH(QString, state);
    QFETCH(QStringList, calls);
    MainWindowFixture f;
    f.window->Show();
    f.state.RecordState = state;
    f.window->close();
    QCOMPARE(f.actions.calls, calls);
    QVERIFY(f.ended);
    QVERIFY(f.camera->calls.contains("preview:off")); // the camera's live picture is off
}

void TestMainWindow::accessibleNames()
{
    MainWindowFixture f;
    // The names of "desktop", "youtube" and "less" can be checked in the long form alone, as the
    // short one hides these buttons.
    f.window->main_TB_ButtonClick("more");
    const QList<QPair<QString, QString>> names = {{"open", "Open"}, {"record", "Record"}, {"desktop", "Screen"},
                                                  {"youtube", "YouTube"}, {"less", "less"}};
    for (const auto &[key, name] : names) {
        QWidget *b = f.window->main_TB->buttonWidget(key);
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(b);
        QVERIFY(iface);
        QCOMPARE(iface->text(QAccessible::Name), name);
    }
    // A status panel is read out by its current text, here the medium at start.
    QAccessibleInterface *panel = QAccessible::queryAccessibleInterface(f.window->StatusBar1->panelLabel(6));
    QCOMPARE(panel->text(QAccessible::Name), QString("slides"));
    QAccessibleInterface *title = QAccessible::queryAccessibleInterface(f.window->ebDemo->findGroup("help")->titleBar());
    QCOMPARE(title->text(QAccessible::Name), QString("About"));
}

// The window as the screen shows it at start: the stage holds the program
// folder's presentation picture over its whole area, and every button,
// caption and box stands where the window has it.
void TestMainWindow::screenshot()
{
    MainWindowFixture f(false);
    Quillmar_frm &w = *f.window;
    w.Show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QStringList faults;
    // Runs again and again until it finds no fault. Each run replaces the list, so it ends up
    // holding just the faults of the last try.
    const auto shown = [&] {
        faults = TestSupport::controlsNotShown(&w);
        const QRect r = w.stageScreenRect();
        const QImage stage = w.screen()->grabWindow(0, r.x(), r.y(), r.width(), r.height()).toImage();
        const QImage picture(programFile(QStringLiteral("PPT.png")));
        // The loop below reads both pictures at the same positions, so differing sizes end the try
        // early.
        if (picture.size() != stage.size()) {
            faults << QStringLiteral("the presentation picture is not the stage's size");
            return false;
        }
        int same = 0;
        for (int y = 0; y < stage.height(); ++y)
            for (int x = 0; x < stage.width(); ++x) {
                const QRgb a = stage.pixel(x, y), b = picture.pixel(x, y);
                // The comparison adds 1 for a pixel whose channel differences sum to less than 24,
                // otherwise 0.
                same += qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b)) < 24;
            }
        // For a stage of 747 x 420, which is 313740 pixels, at least 298053 must match.
        if (same < stage.width() * stage.height() * 95 / 100)
            faults << QStringLiteral("%1% of the stage shows the presentation picture")
                          .arg(100 * same / (stage.width() * stage.height()));
        return faults.isEmpty();
    };
    // The result is not used here: the screen is saved first, so a failing run leaves its picture
    // too, and the list of faults then decides.
    QTest::qWaitFor(shown, 3000);
    TestSupport::saveScreenGrab(&w, "main-window.png");
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
}

QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
