// The window toolkit the program is built from: toolbar, side menu, common
// dialog, message boxes, image box.
#include "platform/widgets/AsxToolbar.h"
#include "platform/widgets/CommonDialog.h"
#include "platform/widgets/ExplorerBar.h"
#include "platform/widgets/ImageBox.h"
#include "platform/widgets/Shell.h"
#include "platform/fakes/widgets/ScriptedDialogs.h"
#include "platform/fakes/widgets/ScriptedMessageBoxes.h"

#include <QApplication>
#include <QFileDialog>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

// Drives the toolkit's widgets and dialogs through their public calls and synthetic mouse events,
// then compares what they report. Qt Test runs the private slots one after another, and a slot
// with a `_data` partner runs once for each row the partner adds. Scripted backends record
// requests and return queued answers; the pattern listing test opens a real modal dialog instead.
// Tests that change the working directory or the environment put it back before their checks,
// because a failed check returns from the function at once.
class TestToolkit : public QObject {
    Q_OBJECT
private slots:
    void toolbarClicksReportKeys();
    void explorerBarGroupsAndItems();
    void filterConversion_data();
    void filterConversion();
    void commonDialogKeepsItsProperties();
    void patternFileNameListsItsFiles_data();
    void patternFileNameListsItsFiles();
    void messageBoxTitleAndDefault();
    void noBrowserIsToldInAMessageBox();
    void imageBoxLoadsResizesAndDraws();
};

void TestToolkit::toolbarClicksReportKeys()
{
    asxToolbar bar;
    ToolbarButtonDesign a, gap, b, hidden;
    a.key = "first";
    a.caption = "First";
    a.toolTip = "First Slide";
    gap.key = "sep";
    gap.style = ToolbarButtonDesign::SeparatorStyle;
    b.key = "next";
    b.caption = "Next";
    hidden.key = "resume";
    hidden.caption = "Resume";
    hidden.visible = false;
    bar.setButtons({a, gap, b, hidden});
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    // `keys` lists each button in the order given, while `visibleKeys` leaves out both the
    // separator and the hidden button.
    QCOMPARE(bar.keys(), (QStringList{"first", "sep", "next", "resume"}));
    QCOMPARE(bar.visibleKeys(), (QStringList{"first", "next"}));

    QSignalSpy clicks(&bar, &asxToolbar::ButtonClick);
    QTest::mouseClick(bar.buttonWidget("next"), Qt::LeftButton);
    // None of these three calls may emit the signal, so the count stays at the one real mouse
    // click.
    bar.click("resume"); // hidden
    bar.click("sep");    // a separator
    bar.click("nothing");
    QCOMPARE(clicks.size(), 1);
    // The reported index is one-based and counts the separator: first is 1, sep is 2, next is 3.
    QCOMPARE(clicks.at(0).at(0).toInt(), 3);
    QCOMPARE(clicks.at(0).at(1).toString(), QString("next"));

    // Showing the button twice must have no further effect: the click below has to add exactly one
    // signal.
    bar.setButtonVisible("resume", true);
    bar.setButtonVisible("resume", true);
    QTest::mouseClick(bar.buttonWidget("resume"), Qt::LeftButton);
    QCOMPARE(clicks.size(), 2);
    QCOMPARE(clicks.at(1).at(1).toString(), QString("resume"));
    QCOMPARE(bar.buttonWidget("first")->toolTip(), QString("First Slide"));
    bar.setShowToolTips(false);
    QVERIFY(bar.buttonWidget("first")->toolTip().isEmpty());
}

void TestToolkit::explorerBarGroupsAndItems()
{
    ExplorerBar bar;
    bar.resize(260, 400);
    // Declared after the bar, the panel is destroyed first and detaches itself from its parent. In
    // the other order, a parent belonging to the bar could try to delete an object on the stack.
    QWidget panel;
    panel.resize(200, 100);
    ExplorerBarGroup *g = bar.addGroup("camera", "Camera");
    ExplorerBarItem *item = g->addItem("CAM1", " ", ExplorerBarItem::Panel);
    item->setControl(&panel);
    ExplorerBarGroup *help = bar.addGroup("help", "About");
    help->addItem("about", "About", ExplorerBarItem::Link);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    QVERIFY(panel.isVisible());
    QCOMPARE(bar.findGroup("help"), help);
    QVERIFY(!bar.findGroup("draw"));

    // The title bar collapses and expands its group.
    QTest::mouseClick(g->titleBar(), Qt::LeftButton);
    // State 0 is collapsed and 1 is expanded. A new group starts expanded, so the first click
    // closes it.
    QCOMPARE(g->State(), 0);
    QVERIFY(!panel.isVisible());
    QTest::mouseClick(g->titleBar(), Qt::LeftButton);
    QCOMPARE(g->State(), 1);
    QVERIFY(panel.isVisible());

    QSignalSpy clicks(&bar, &ExplorerBar::ItemClick);
    // The link is clicked through the push button inside the item, and the signal carries the item
    // itself, from which the key is read.
    QTest::mouseClick(help->Items().at(0)->findChild<QPushButton *>(), Qt::LeftButton);
    QCOMPARE(clicks.size(), 1);
    QCOMPARE(clicks.at(0).at(0).value<ExplorerBarItem *>()->Key(), QString("about"));

    // Clearing keeps the hosted control alive, out of sight.
    bar.clear();
    QVERIFY(bar.Groups().isEmpty());
    QVERIFY(!panel.isVisible());
    QCOMPARE(panel.parentWidget(), bar.parking());
}

void TestToolkit::filterConversion_data()
{
    // Column names must match the names given to QFETCH. The filter text alternates description
    // and patterns, separated by bars; the first row's descriptions already hold their patterns,
    // so these must not be appended again.
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("patterns in the description")
        << "PowerPoint 2003 (*.ppt)|*.ppt|PowerPoint 2007/2010 (*.pptx)|*.pptx"
        << QStringList{"PowerPoint 2003 (*.ppt)", "PowerPoint 2007/2010 (*.pptx)"};
    // Semicolons become single spaces and the blank after the second one is dropped.
    QTest::newRow("several patterns") << "Pictures|*.jpg;*.gif; *.bmp" << QStringList{"Pictures (*.jpg *.gif *.bmp)"};
    // Three parts make one whole pair, and the description left without patterns yields no filter.
    QTest::newRow("odd count drops the tail") << "Videos|*.wmv|Broken" << QStringList{"Videos (*.wmv)"};
    QTest::newRow("empty") << "" << QStringList{};
}

void TestToolkit::filterConversion()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, expected);
    QCOMPARE(CommonDialog::qtNameFilters(filter), expected);
}

void TestToolkit::commonDialogKeepsItsProperties()
{
    // With no answer queued, the scripted backend behaves like a cancelled dialog.
    ScriptedDialogs backend;
    CommonDialog dlg(backend, nullptr);
    dlg.FileName = "*.ppt; *.pptx; *.pps";
    dlg.DialogTitle = "Open PowerPoint File";
    dlg.Filter = "A (*.a)|*.a|B (*.b)|*.b";
    dlg.FilterIndex = 2;
    dlg.DefaultExt = "asf";

    // Cancel leaves the file name as it was set.
    QVERIFY(!dlg.ShowOpen());
    QCOMPARE(dlg.FileName, QString("*.ppt; *.pptx; *.pps"));
    // This reference is read only before the next dialog call, since recording another request
    // could move the stored elements.
    const FileDialogRequest &asked = backend.fileRequests.at(0);
    QCOMPARE(asked.title, QString("Open PowerPoint File"));
    // FilterIndex is one-based while the request is zero-based, so 2 is asked for as 1. The way
    // back adds one: the answer 0 below becomes 1.
    QCOMPARE(asked.filterIndex, 1);
    QCOMPARE(asked.defaultSuffix, QString("asf"));

    backend.answerFile("/home/ann/talks/My Deck.pptx", 0);
    QVERIFY(dlg.ShowOpen());
    QCOMPARE(dlg.FileName, QString("/home/ann/talks/My Deck.pptx"));
    QCOMPARE(dlg.FileTitle, QString("My Deck.pptx"));
    QCOMPARE(dlg.FilterIndex, 1);

    // The next use finds what the last one left.
    QVERIFY(!dlg.ShowSave());
    // Index 2 is the third request, after the cancelled open and the answered one.
    QCOMPARE(backend.fileRequests.at(2).fileName, QString("/home/ann/talks/My Deck.pptx"));
    QCOMPARE(backend.fileRequests.at(2).kind, FileDialogRequest::Kind::Save);

    dlg.CancelError = true;
    // With CancelError set, a cancel throws instead of returning false.
    QVERIFY_THROWS_EXCEPTION(DialogCancelled, dlg.ShowSave());

    // Reset first, because the next call is a cancel that is expected to return false.
    dlg.CancelError = false;
    dlg.Color = 0x0000FF; // red as 0x00BBGGRR
    QVERIFY(!dlg.ShowColor());
    QCOMPARE(dlg.Color, 0x0000FFu);
    backend.colorAnswers << QColor(0, 0x80, 0xFF);
    QVERIFY(dlg.ShowColor());
    // Blue goes in the high byte and red in the low one: red 0, green 0x80 and blue 0xFF give
    // 0xFF8000.
    QCOMPARE(dlg.Color, 0xFF8000u);
}

namespace {
// The files the dialog's view lists now.
QStringList listedFiles(QFileDialog *dialog)
{
    QStringList names;
    // Looks the view up by the object name used inside Qt's own file dialog. If there is no such
    // view, the result is an empty list.
    auto *view = dialog->findChild<QListView *>(QStringLiteral("listView"));
    if (!view || !view->model())
        return names;
    const QModelIndex root = view->rootIndex();
    for (int row = 0; row < view->model()->rowCount(root); ++row) {
        const QModelIndex index = view->model()->index(row, 0, root);
        // The file model can keep rows that fail the name filter and merely disable them, so only
        // enabled rows count as listed.
        if (index.flags() & Qt::ItemIsEnabled)
            names << index.data().toString();
    }
    // Sorting makes the result independent of the view's order; the expected lists are
    // alphabetical too.
    names.sort();
    return names;
}
} // namespace

void TestToolkit::patternFileNameListsItsFiles_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("filter");
    // The first listing is expected while the file name's patterns apply, the second after
    // switching to the filter at index 1.
    QTest::addColumn<QStringList>("firstListing");
    QTest::addColumn<QStringList>("secondFilterListing");
    const QString slides = "PowerPoint 2003 (*.ppt)|*.ppt|PowerPoint 2007/2010 (*.pptx)|*.pptx|"
                           "PowerPointShow (*.pps)|*.pps";
    QTest::newRow("the presentations") << "*.ppt; *.pptx; *.pps" << slides
                                       << QStringList{"kiosk.pps", "old.ppt", "talk.pptx"}
                                       << QStringList{"talk.pptx"};
    QTest::newRow("a package") << "*.asf" << "Vantorel Video File (*.asf)|*.asf|Any (*.*)|*.*"
                               << QStringList{"lesson.asf"}
                               << QStringList{"kiosk.pps", "lesson.asf", "notes.txt", "old.ppt", "talk.pptx"};
}

// The real dialog, as the presenter sees it: a file name made of patterns
// lists those files at once, the filters stay as given, and a cancel keeps
// the file name.
void TestToolkit::patternFileNameListsItsFiles()
{
    QFETCH(QString, fileName);
    QFETCH(QString, filter);
    QFETCH(QStringList, firstListing);
    QFETCH(QStringList, secondFilterListing);

    // One folder for every row: the dialog opens where the last one was left.
    static QTemporaryDir folder;
    // The folder is shared by the rows, so later rows just overwrite the same five files. Each
    // file is closed at the end of its pass, before the dialog reads the folder.
    for (const char *name : {"old.ppt", "talk.pptx", "kiosk.pps", "lesson.asf", "notes.txt"}) {
        QFile f(folder.filePath(QString::fromLatin1(name)));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    const QString before = QDir::currentPath();
    QDir::setCurrent(folder.path());

    QtDialogBackend backend;
    CommonDialog dlg(backend, nullptr);
    dlg.FileName = fileName;
    dlg.Filter = filter;
    dlg.DialogTitle = "Open";

    QStringList first, second, filters, selectedFilter;
    // `ticks` counts timer rounds of nominally 25 ms. `settled` is the round in which rows were
    // first seen, or -1 while still waiting.
    int ticks = 0;
    int settled = -1;
    QTimer poll;
    // ShowOpen blocks in the dialog's own event loop, so this timer has to work the dialog from
    // inside it. It reads the first listing, switches the filter, then reads the second listing
    // and cancels.
    connect(&poll, &QTimer::timeout, this, [&] {
        ++ticks;
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            // If no dialog appears, polling ends after 400 rounds, about 10 seconds.
            if (ticks > 400)
                poll.stop();
            return;
        }
        // Wait for the folder to be read, then a little more for late rows.
        if (settled < 0 && (!listedFiles(dialog).isEmpty() || ticks > 200))
            settled = ticks;
        // Eight more rounds, about 200 ms, must pass: rows first seen in round 5 are read in round
        // 13.
        if (settled < 0 || ticks < settled + 8)
            return;
        // Testing the filters as well lets the second stage begin even when the first listing was
        // empty.
        if (first.isEmpty() && filters.isEmpty()) {
            first = listedFiles(dialog);
            filters = dialog->nameFilters();
            selectedFilter << dialog->selectedNameFilter();
            dialog->selectNameFilter(filters.value(1));
            // Restarts the eight-round wait, so that the view can apply the new filter before it
            // is read.
            settled = ticks;
            return;
        }
        second = listedFiles(dialog);
        poll.stop();
        // Ends the modal loop, which lets ShowOpen return false.
        dialog->reject();
    });
    // Must start before ShowOpen, which does not return until the dialog is closed.
    poll.start(25);
    const bool accepted = dlg.ShowOpen();
    QDir::setCurrent(before);

    QVERIFY(!accepted);
    QCOMPARE(dlg.FileName, fileName);
    QCOMPARE(first, firstListing);
    QCOMPARE(filters, CommonDialog::qtNameFilters(filter));
    // The first filter stays selected even though the file name's patterns decide what is listed.
    QCOMPARE(selectedFilter, QStringList{filters.value(0)});
    QCOMPARE(second, secondFilterListing);
}

void TestToolkit::messageBoxTitleAndDefault()
{
    ScriptedMessageBoxes boxes;
    QCOMPARE(boxes.MsgBox(nullptr, "Hello"), MsgResult::OK);
    QCOMPARE(boxes.shown.at(0).title, QString("Vantorel Recorder"));
    // With no answer queued, the default passed as the last argument comes back; a queued answer,
    // as below, is returned instead.
    QCOMPARE(boxes.MsgBox(nullptr, "Low?", MsgButtons::YesNo, MsgIcon::Exclamation, "Vantorel", MsgResult::No),
             MsgResult::No);
    QCOMPARE(boxes.shown.at(1).title, QString("Vantorel"));
    boxes.answers << MsgResult::Yes;
    QCOMPARE(boxes.MsgBox(nullptr, "Low?", MsgButtons::YesNo), MsgResult::Yes);
}

void TestToolkit::imageBoxLoadsResizesAndDraws()
{
    QTemporaryDir tmp;
    QImage red(100, 50, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QString file = tmp.filePath("picture.png");
    QVERIFY(red.save(file));

    ImageBox box;
    box.NewImage(747, 420);
    QCOMPARE(box.image().size(), QSize(747, 420));
    QCOMPARE(box.image().pixel(5, 5), qRgb(255, 255, 255));
    QVERIFY(box.LoadImageFile(file));
    QVERIFY(!box.LoadImageFile(tmp.filePath("missing.png")));
    QCOMPARE(box.image().size(), QSize(100, 50)); // a failed load leaves a blank of the same size
    QCOMPARE(box.image().pixel(50, 25), qRgb(255, 255, 255));

    // Loaded again because the failed load replaced the picture with white.
    QVERIFY(box.LoadImageFile(file));
    QVERIFY(box.ResizeImage(560, 420));
    QCOMPARE(box.image().size(), QSize(560, 420));
    // This point lies outside the original 100 by 50 picture, so red here shows that the content
    // was stretched and not just the canvas enlarged.
    QCOMPARE(box.image().pixel(280, 210), qRgb(255, 0, 0));

    box.setPenColor(0xFF0000); // blue
    box.setPenWidth(3);
    box.DrawLine(10, 100, 200, 100);
    // A pen 3 wide centred on row 100 covers rows 99 to 101, so row 99 is blue and row 110 keeps
    // the red.
    QCOMPARE(box.image().pixel(100, 100), qRgb(0, 0, 255));
    QCOMPARE(box.image().pixel(100, 99), qRgb(0, 0, 255));
    QCOMPARE(box.image().pixel(100, 110), qRgb(255, 0, 0));

    QSignalSpy down(&box, &ImageBox::MouseDown);
    box.resize(560, 420);
    QTest::mousePress(&box, Qt::LeftButton, Qt::ShiftModifier, QPoint(30, 40));
    QCOMPARE(down.size(), 1);
    // The arguments are the left button as 1, Shift as 1, then x and y.
    QCOMPARE(down.at(0), (QList<QVariant>{1, 1, 30, 40}));
}

// The real shell on a system where no browser can be found: the presenter
// gets a message box, not a line on standard error.
void TestToolkit::noBrowserIsToldInAMessageBox()
{
    // An empty folder as the whole PATH means that no program can be found by name.
    QTemporaryDir emptyPath;
    const QByteArray path = qgetenv("PATH");
    const QByteArray browser = qgetenv("BROWSER");
    const QByteArray defaultBrowser = qgetenv("DEFAULT_BROWSER");
    const QByteArray desktop = qgetenv("XDG_CURRENT_DESKTOP");
    qputenv("PATH", emptyPath.path().toLocal8Bit());
    for (const char *name : {"BROWSER", "DEFAULT_BROWSER", "XDG_CURRENT_DESKTOP"})
        qunsetenv(name);

    QtShell shell;
    ScriptedMessageBoxes messages;
    QWidget owner;
    const bool opened = openAddress(shell, messages, "http://vantorel.example/quillmar", &owner);

    qputenv("PATH", path);
    // qgetenv gives a null array for an unset variable, so one that was unset before stays unset.
    if (!browser.isNull())
        qputenv("BROWSER", browser);
    if (!defaultBrowser.isNull())
        qputenv("DEFAULT_BROWSER", defaultBrowser);
    if (!desktop.isNull())
        qputenv("XDG_CURRENT_DESKTOP", desktop);

    QVERIFY(!opened);
    QCOMPARE(messages.shown.size(), 1);
    QCOMPARE(messages.shown.first().text, noBrowserMessage("http://vantorel.example/quillmar"));
    QCOMPARE(messages.shown.first().title, applicationTitle());
}

// Supplies `main` with the application object that widgets need. The moc include follows because
// the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestToolkit)
#include "tst_toolkit.moc"
