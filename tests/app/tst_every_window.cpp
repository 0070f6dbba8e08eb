// Every window of the program as the presenter meets it: each caption shown
// whole at its place, and each window known to a screen reader by its role
// and title.
#include "ProgramFixture.h"
#include "audio/mic_frm.h"
#include "app/frmAbout.h"
#include "media/CameraPanel.h"
#include "media/WebPanels.h"
#include "platform/widgets/AsxToolbar.h"
#include "platform/widgets/ExplorerBar.h"
#include "platform/widgets/StatusBar.h"
#include "recording/CaptureOptions_frm.h"
#include "recording/FullScreen_frm.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QCheckBox>
#include <QGroupBox>
#include <QStyleOptionGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QRadioButton>
#include <QAbstractSlider>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QTextDocumentFragment>
#include <QToolButton>
#include <QtTest>

namespace {

QString pathOf(const QWidget *w)
{
    QStringList names;
    for (const QWidget *p = w; p; p = p->parentWidget()) {
        names.prepend(p->objectName().isEmpty() ? QString::fromLatin1(p->metaObject()->className())
                                                : p->objectName());
        if (p->isWindow())
            break;
    }
    return names.join(u'/');
}

QString plainText(const QString &text)
{
    QString t = Qt::mightBeRichText(text) ? QTextDocumentFragment::fromHtml(text).toPlainText() : text;
    t.remove(QRegularExpression(QStringLiteral("&(?=[^&])")));
    return t;
}

// Where a control's caption is drawn, in the control's coordinates, and how
// much room the caption needs there. An empty room: nothing to check.
struct CaptionRoom {
    QRect room;
    QSize needed;
};

CaptionRoom captionRoom(QWidget *w)
{
    const QFontMetrics fm(w->font());
    if (auto *label = qobject_cast<QLabel *>(w)) {
        const QString text = plainText(label->text());
        if (text.trimmed().isEmpty() || !label->pixmap().isNull())
            return {};
        QRect room = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(),
                                                   -label->margin());
        if (label->indent() > 0)
            room.adjust(label->indent(), 0, 0, 0);
        if (label->wordWrap()) {
            const QRect wrapped = fm.boundingRect(QRect(0, 0, room.width(), 10000), Qt::TextWordWrap, text);
            return {room, wrapped.size()};
        }
        return {room, fm.size(0, text)};
    }
    if (auto *box = qobject_cast<QGroupBox *>(w)) {
        if (box->title().trimmed().isEmpty())
            return {};
        QStyleOptionGroupBox opt;
        opt.initFrom(box);
        opt.text = box->title();
        opt.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        const QRect label = box->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, box);
        return {QRect(label.topLeft(), QPoint(box->rect().right(), label.bottom())), fm.size(0, box->title())};
    }
    auto *button = qobject_cast<QAbstractButton *>(w);
    if (!button || button->text().trimmed().isEmpty())
        return {};
    const QString text = plainText(button->text());
    const QSize textSize = fm.size(Qt::TextShowMnemonic, text);
    if (auto *tool = qobject_cast<QToolButton *>(w)) {
        if (tool->toolButtonStyle() == Qt::ToolButtonIconOnly && !tool->icon().isNull())
            return {};
        // The style draws the caption inside the frame, beside or under the picture.
        const int fw = tool->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, tool);
        QRect room = tool->rect().adjusted(fw, fw, -fw, -fw);
        if (!tool->icon().isNull()) {
            if (tool->toolButtonStyle() == Qt::ToolButtonTextBesideIcon)
                room.setLeft(room.left() + tool->iconSize().width() + 4);
            else if (tool->toolButtonStyle() == Qt::ToolButtonTextUnderIcon)
                room.setTop(room.top() + tool->iconSize().height());
        }
        return {room, textSize};
    }
    if (auto *check = qobject_cast<QCheckBox *>(w)) {
        QStyleOptionButton opt;
        opt.initFrom(check);
        opt.text = text;
        return {check->style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, check), textSize};
    }
    if (auto *radio = qobject_cast<QRadioButton *>(w)) {
        QStyleOptionButton opt;
        opt.initFrom(radio);
        opt.text = text;
        return {radio->style()->subElementRect(QStyle::SE_RadioButtonContents, &opt, radio), textSize};
    }
    if (auto *push = qobject_cast<QPushButton *>(w)) {
        QStyleOptionButton opt;
        opt.initFrom(push);
        opt.text = text;
        if (push->isFlat())
            opt.features |= QStyleOptionButton::Flat;
        QSize needed = textSize;
        if (!push->icon().isNull())
            needed.rwidth() += push->iconSize().width() + 4;
        // A style sheet draws the caption in the box it leaves inside its padding.
        const QRect room = push->styleSheet().isEmpty()
                               ? push->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, push)
                               : push->contentsRect();
        return {room, needed};
    }
    return {button->rect(), textSize};
}

// What is wrong with the captions under `root`: a caption wider or taller
// than its room, cut off by its parent, or under a sibling stacked above it.
QStringList captionFaults(QWidget *root, int *checked = nullptr)
{
    QStringList faults;
    if (checked)
        *checked = 0;
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    for (QWidget *w : std::as_const(widgets)) {
        if (!w->isVisibleTo(root->window()) && w != root)
            continue;
        const CaptionRoom c = captionRoom(w);
        if (c.room.isEmpty() && c.needed.isEmpty())
            continue;
        // Out of sight by design (the camera panel's hue, the older pen
        // controls below the slides panel): nothing of it is shown.
        bool outOfSight = false;
        for (QWidget *p = w; p->parentWidget() && !p->isWindow(); p = p->parentWidget())
            outOfSight = outOfSight || !p->parentWidget()->rect().intersects(p->geometry());
        if (outOfSight)
            continue;
        if (checked)
            ++*checked;
        const QString where = pathOf(w) + QStringLiteral(" \"") + plainText(w->property("text").toString()) + u'"';
        if (c.needed.width() > c.room.width() || c.needed.height() > c.room.height()) {
            faults << QStringLiteral("%1 needs %2 x %3, has %4 x %5")
                          .arg(where)
                          .arg(c.needed.width())
                          .arg(c.needed.height())
                          .arg(c.room.width())
                          .arg(c.room.height());
            continue;
        }
        QWidget *parent = w->parentWidget();
        if (!parent || w->isWindow())
            continue;
        // The caption as drawn: its width from the left of its room (centred
        // for push buttons), in the parent's coordinates.
        QRect text(c.room.topLeft(), QSize(c.needed.width(), std::min(c.needed.height(), c.room.height())));
        if (qobject_cast<QPushButton *>(w) || qobject_cast<QToolButton *>(w))
            text.moveCenter(c.room.center());
        text.moveTopLeft(text.topLeft() + w->pos());
        if (!parent->rect().contains(text)) {
            faults << where + QStringLiteral(" is cut off by its parent");
            continue;
        }
        // A framed caption (a status panel) shows its frame whole.
        auto *framed = qobject_cast<QLabel *>(w);
        if (framed && framed->frameShape() != QFrame::NoFrame && !parent->rect().contains(w->geometry())) {
            faults << where + QStringLiteral("'s frame is cut off by its parent");
            continue;
        }
        // A caption wholly behind a sibling is out of sight by design (the
        // side layout's button behind the other layouts' surfaces); one that
        // a sibling covers in part is cut.
        const QObjectList siblings = parent->children();
        QStringList coveredBy;
        bool hidden = false;
        for (qsizetype i = siblings.indexOf(w) + 1; i < siblings.size(); ++i) {
            auto *above = qobject_cast<QWidget *>(siblings.at(i));
            if (!above || above->isWindow() || !above->isVisibleTo(parent) || !above->geometry().intersects(text))
                continue;
            hidden = hidden || above->geometry().contains(text);
            coveredBy << pathOf(above);
        }
        if (!hidden && !coveredBy.isEmpty())
            faults << where + QStringLiteral(" is covered by ") + coveredBy.join(QStringLiteral(", "));
    }
    return faults;
}

// What of a side-menu panel runs past what the menu shows: a control cut by
// the panel's right edge or lying under the menu's scroll bar, and the edges
// of the panel's group. The menu shows its viewport; what scrolls out of it
// at the top or bottom is only scrolled away.
QStringList sideMenuFaults(QWidget *panel, QScrollArea *scroll)
{
    QStringList faults;
    QWidget *viewport = scroll->viewport();
    const auto outside = [&](QWidget *w) {
        const QRect r(w->mapTo(viewport, QPoint(0, 0)), w->size());
        return r.left() < 0 || r.right() >= viewport->width();
    };
    for (QWidget *group = panel; group; group = group->parentWidget()) {
        if (qobject_cast<ExplorerBarGroup *>(group)) {
            if (outside(group))
                faults << pathOf(group) + QStringLiteral(" runs past the menu's viewport");
            break;
        }
    }
    for (QWidget *w : panel->findChildren<QWidget *>()) {
        const bool control = qobject_cast<QAbstractButton *>(w) || qobject_cast<QLineEdit *>(w)
                             || qobject_cast<QGroupBox *>(w) || qobject_cast<QLabel *>(w)
                             || qobject_cast<QAbstractSlider *>(w) || qobject_cast<QComboBox *>(w);
        if (!control || !w->isVisibleTo(panel))
            continue;
        const QRect inPanel(w->mapTo(panel, QPoint(0, 0)), w->size());
        // Below the panel's visible area by design (the web panel's zoom label).
        if (!panel->rect().intersects(inPanel))
            continue;
        if (inPanel.left() < 0 || inPanel.right() >= panel->width())
            faults << pathOf(w) + QStringLiteral(" is cut by the panel's edge");
        else if (outside(w))
            faults << pathOf(w) + QStringLiteral(" runs under the menu's scroll bar");
    }
    return faults;
}

} // namespace

class TestEveryWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void captionsFit_data();
    void captionsFit();
    void longMenuShowsTheAddressBoxesWhole();
    void mainWindowCaptionsInEachLayout_data();
    void mainWindowCaptionsInEachLayout();
    void windowsShowTheirRoleAndTitle_data();
    void windowsShowTheirRoleAndTitle();

private:
    QWidget *windowNamed(const QString &name);

    std::unique_ptr<Program> m_program;
};

void TestEveryWindow::initTestCase()
{
    m_program = std::make_unique<Program>();
    Quillmar_frm &w = m_program->app->window();
    w.Show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The long menu with every group open: each panel at its place.
    w.main_TB->click(QStringLiteral("more"));
    for (ExplorerBarGroup *group : w.ebDemo->Groups())
        group->setState(1);
    // The camera switched on: its "Settings" caption shows.
    w.cameraPanel().Option6->click();
    QTRY_VERIFY(w.cameraPanel().Label14->isVisibleTo(&w));
    m_program->review = std::make_unique<preview_frm>(w.CommonDialog1, QStringLiteral("no_video"), &w);
    for (QWidget *window : std::initializer_list<QWidget *>{
             &w.aboutBox(), &m_program->app->micWindow(), &m_program->app->optionsWindow(), m_program->review.get(),
             &m_program->app->fullScreenWindow()}) {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }
}

void TestEveryWindow::cleanupTestCase()
{
    if (m_program) {
        m_program->review.reset();
        m_program.reset();
    }
}

QWidget *TestEveryWindow::windowNamed(const QString &name)
{
    Quillmar_frm &w = m_program->app->window();
    if (name == u"main window")
        return &w;
    if (name == u"about box")
        return &w.aboutBox();
    if (name == u"microphone window")
        return &m_program->app->micWindow();
    if (name == u"options window")
        return &m_program->app->optionsWindow();
    if (name == u"review window")
        return m_program->review.get();
    if (name == u"screen-mode window")
        return &m_program->app->fullScreenWindow();
    return nullptr;
}

void TestEveryWindow::captionsFit_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("part"); // the object name of a panel, or empty: the whole window but the panels
    for (const char *panel : {"PicDraw1", "Pic_notes", "textBoard_pic", "Picture2", "PicWeb", "yt_pic"})
        QTest::addRow("side menu: %s", panel) << QStringLiteral("main window") << QString::fromLatin1(panel);
    for (const char *window : {"main window", "about box", "microphone window", "options window", "review window",
                               "screen-mode window"})
        QTest::newRow(window) << QString::fromLatin1(window) << QString();
}

void TestEveryWindow::captionsFit()
{
    QFETCH(QString, window);
    QFETCH(QString, part);
    QWidget *root = windowNamed(window);
    QVERIFY(root);
    QStringList faults;
    if (!part.isEmpty()) {
        QWidget *panel = root->findChild<QWidget *>(part);
        QVERIFY2(panel, qPrintable(part));
        QVERIFY(panel->isVisibleTo(root));
        int checked = 0;
        faults = captionFaults(panel, &checked);
        auto *scroll = root->findChild<ExplorerBar *>()->findChild<QScrollArea *>();
        QVERIFY(scroll);
        // Every group open: the column scrolls, the scroll bar takes its part.
        QVERIFY(scroll->verticalScrollBar()->isVisible());
        faults << sideMenuFaults(panel, scroll);
        // The whiteboard's, the web and the YouTube panels show pictures only.
        const QStringList pictureOnly{"textBoard_pic", "PicWeb", "yt_pic"};
        if (!pictureOnly.contains(part))
            QVERIFY2(checked > 0, "the panel shows no caption at all");
    } else {
        const QStringList panels{"PicDraw1", "Pic_notes", "textBoard_pic", "Picture2", "PicWeb", "yt_pic"};
        for (const QString &fault : captionFaults(root)) {
            const bool inPanel = std::any_of(panels.begin(), panels.end(),
                                             [&](const QString &p) { return fault.contains(u'/' + p + u'/'); });
            if (!inPanel)
                faults << fault;
        }
    }
    if (!faults.isEmpty()) {
        QWidget *shown = part.isEmpty() ? root : root->findChild<QWidget *>(part);
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QRegularExpression("[^A-Za-z0-9]+"), "-");
        TestSupport::saveScreenshot(shown, QStringLiteral("captions-%1.png").arg(tag));
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
}

// The long menu as the screen shows it, scrolled to the web and the YouTube
// panels: each address box lies beside the scroll bar, and its right end
// shows on screen as the box draws itself, not the scroll bar over it.
void TestEveryWindow::longMenuShowsTheAddressBoxesWhole()
{
    Quillmar_frm &w = m_program->app->window();
    // The other windows shown lie over the main window, and a window manager
    // need not raise a window that is not active.
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top != &w && top->isVisible())
            top->hide();
    w.raise();
    auto *scroll = w.ebDemo->findChild<QScrollArea *>();
    QVERIFY(scroll);
    QScrollBar *bar = scroll->verticalScrollBar();
    QVERIFY(bar->isVisible());
    for (QLineEdit *box : {w.webPanels().http_txt, w.webPanels().yturl_txt}) {
        scroll->ensureWidgetVisible(box);
        const QRect boxOnScreen(box->mapToGlobal(QPoint(0, 0)), box->size());
        const QRect barOnScreen(bar->mapToGlobal(QPoint(0, 0)), bar->size());
        QVERIFY2(boxOnScreen.right() < barOnScreen.left(), qPrintable(box->objectName()));
        const QImage own = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QPoint at = boxOnScreen.topLeft() - w.frameGeometry().topLeft();
        // The share of the box's last 16 columns that the screen shows alike.
        const auto rightEndShown = [&] {
            const QImage screen = TestSupport::grabScreen(&w).convertToFormat(QImage::Format_RGB32);
            int same = 0, all = 0;
            for (int y = 0; y < own.height(); ++y)
                for (int x = own.width() - 16; x < own.width(); ++x, ++all) {
                    const QRgb a = own.pixel(x, y), b = screen.pixel(at.x() + x, at.y() + y);
                    same += qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b)) < 24;
                }
            return double(same) / all;
        };
        QTRY_VERIFY2(rightEndShown() > 0.9, qPrintable(box->objectName() + ": " + QString::number(rightEndShown())));
        TestSupport::saveScreenGrab(&w, QStringLiteral("long-menu-%1.png").arg(box->objectName()));
    }
}

void TestEveryWindow::mainWindowCaptionsInEachLayout_data()
{
    QTest::addColumn<QString>("layout");
    for (const char *layout : {"camera only", "side by side", "mixed", "media only", "short menu"})
        QTest::newRow(layout) << QString::fromLatin1(layout);
}

// The stage's own captions ("Change Background" in the side layout), the
// toolbar and the status bar, as each layout and the short menu show them.
void TestEveryWindow::mainWindowCaptionsInEachLayout()
{
    QFETCH(QString, layout);
    Quillmar_frm &w = m_program->app->window();
    if (layout == u"camera only")
        w.Picture19_Click();
    else if (layout == u"side by side")
        w.Picture4_Click();
    else if (layout == u"mixed")
        w.Picture17_Click();
    else if (layout == u"media only")
        w.Picture26_Click();
    else
        w.main_TB->click(QStringLiteral("less"));
    QTest::qWait(20);
    if (layout == u"side by side")
        QVERIFY(w.changeback_btn->isVisibleTo(&w));
    QStringList faults;
    for (const QString &fault : captionFaults(&w)) {
        if (!fault.contains(QStringLiteral("/ebDemo/")))
            faults << fault;
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
}

void TestEveryWindow::windowsShowTheirRoleAndTitle_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("title");
    QTest::newRow("main window") << "main window" << "Vantorel Recorder (Version 3.13.0)";
    QTest::newRow("about box") << "about box" << "About Vantorel Recorder ";
    QTest::newRow("microphone window") << "microphone window" << QString();
    QTest::newRow("options window") << "options window" << QString();
    QTest::newRow("review window") << "review window" << QString();
    QTest::newRow("screen-mode window") << "screen-mode window" << "Record Screen";
}

// A screen reader finds each window as a frame or a dialog, by its title.
void TestEveryWindow::windowsShowTheirRoleAndTitle()
{
    QFETCH(QString, window);
    QFETCH(QString, title);
    QWidget *w = windowNamed(window);
    QVERIFY(w);
    if (!title.isEmpty())
        QCOMPARE(w->windowTitle(), title);
    QVERIFY(!w->windowTitle().trimmed().isEmpty());
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
    QVERIFY(iface);
    const QAccessible::Role role = iface->role();
    QVERIFY2(role == QAccessible::Window || role == QAccessible::Dialog, qPrintable(QString::number(role, 16)));
    QCOMPARE(iface->text(QAccessible::Name), w->windowTitle());
    // The application lists it among its windows.
    QAccessibleInterface *application = QAccessible::queryAccessibleInterface(qApp);
    QVERIFY(application);
    QVERIFY(application->indexOfChild(iface) >= 0);
}

QTEST_MAIN(TestEveryWindow)
#include "tst_every_window.moc"
