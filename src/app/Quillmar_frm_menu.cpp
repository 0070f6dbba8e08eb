// The side menu: its short and long forms, the panels it hosts, its links.
#include "Quillmar_frm.h"

#include "core/Settings.h"
#include "core/Units.h"
#include "frmAbout.h"
#include "platform/widgets/ExplorerBar.h"
#include "platform/widgets/Shell.h"

namespace {

QWidget *panel(QWidget *parent, const char *name, double widthTwips, double heightTwips, bool visible)
{
    auto *w = new QWidget(parent);
    w->setObjectName(QString::fromLatin1(name));
    w->resize(twipsToPixels(widthTwips), twipsToPixels(heightTwips));
    w->setAccessibleName(QString::fromLatin1(name));
    w->setVisible(visible);
    return w;
}

// A group whose one item hosts a panel; panel items carry a single blank as their text.
void addPanelGroup(ExplorerBar *bar, const char *key, const char *title, int state, const char *itemKey,
                   QWidget *panel)
{
    ExplorerBarGroup *group = bar->addGroup(QString::fromLatin1(key), QString::fromLatin1(title));
    group->setState(state);
    group->addItem(QString::fromLatin1(itemKey), QStringLiteral(" "), ExplorerBarItem::Panel)->setControl(panel);
}

void addHelpGroup(ExplorerBar *bar, int state)
{
    ExplorerBarGroup *help = bar->addGroup(QStringLiteral("help"), QStringLiteral("About"));
    help->setState(state);
    help->addItem(QStringLiteral("about"), QStringLiteral("About"), ExplorerBarItem::Link);
    help->addItem(QStringLiteral("onlinesupport"), QStringLiteral("Online Help"), ExplorerBarItem::Link);
}

} // namespace

void Quillmar_frm::buildMenuPanels()
{
    PicDraw1 = panel(this, "PicDraw1", 3375, 3100, true);
    Pic_notes = panel(this, "Pic_notes", 3600, 2895, true);
    textBoard_pic = panel(this, "textBoard_pic", 2640, 1395, false);
    Picture2 = panel(this, "Picture2", 2535, 1575, false);
    PicWeb = panel(this, "PicWeb", 3735, 975, false);
    yt_pic = panel(this, "yt_pic", 3735, 1095, false);
    // The drawing tools' panel waits outside the window until the long menu
    // hosts it; hidden meanwhile, so that neither Tab nor a screen reader
    // reaches its tools there.
    Picture2->move(width() + 100, 0);
}

void Quillmar_frm::AddExpBarLess()
{
    ebDemo->clear();
    addPanelGroup(ebDemo, "camera", "Camera", 1, "CAM1", PicDraw1);
    addPanelGroup(ebDemo, "powerpoint", "Slides", 1, "Notes", Pic_notes);
    addHelpGroup(ebDemo, 1);
}

void Quillmar_frm::AddExpBar()
{
    yt_pic->setVisible(true);
    PicWeb->setVisible(true);
    textBoard_pic->setVisible(true);

    ebDemo->clear();
    addPanelGroup(ebDemo, "camera", "Camera", 1, "CAM1", PicDraw1);
    addPanelGroup(ebDemo, "powerpoint", "Slides", 0, "Notes", Pic_notes);
    addPanelGroup(ebDemo, "text", "Write", 0, "Text", textBoard_pic);
    addPanelGroup(ebDemo, "draw", "Draw", 0, "DRAWING", Picture2);
    PicDraw1->setVisible(true);
    addPanelGroup(ebDemo, "web", "Web", 0, "WEB", PicWeb);
    addPanelGroup(ebDemo, "youtube", "YouTube", 0, "YouTube", yt_pic);
    addHelpGroup(ebDemo, 0);
}

void Quillmar_frm::ebDemo_ItemClick(ExplorerBarItem *item)
{
    if (!item)
        return;
    const QString key = item->Key();
    if (key == u"about") {
        frmAbout &box = aboutBox();
        box.exec();
    } else if (key == u"onlinesupport") {
        openAddress(*m_platform.shell, *m_platform.messages,
                    QStringLiteral("http://") + Settings::ServiceHost() + QStringLiteral("/v3/support/"), this);
    }
}
