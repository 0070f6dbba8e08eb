#include "platform/widgets/ExplorerBar.h"

#include "platform/widgets/Accessibility.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QApplication>
#include <QCommandLinkButton>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

ExplorerBarItem::ExplorerBarItem(ExplorerBar *bar, const QString &key, const QString &text, int kind,
                                 QWidget *parent)
    : QWidget(parent), m_bar(bar), m_key(key), m_text(text), m_kind(kind), m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(kind == Link ? 12 : 0, 1, kind == Link ? 2 : 0, 1);
    setObjectName(key);
    if (kind == Link) {
        auto *link = new QPushButton(text, this);
        link->setFlat(true);
        link->setCursor(Qt::PointingHandCursor);
        link->setStyleSheet(QStringLiteral("QPushButton { color: #1c3f94; text-align: left; border: none; padding: 2px; }"
                                           "QPushButton:hover { text-decoration: underline; }"));
        link->setAccessibleName(text);
        link->setFocusPolicy(Qt::TabFocus);
        connect(link, &QPushButton::clicked, this, &ExplorerBarItem::click);
        m_layout->addWidget(link);
    } else {
        setAccessibleName(text.trimmed().isEmpty() ? key : text);
    }
}

namespace {
// The side menu's controls are worked with the mouse while the presenter
// types on the stage (the whiteboard, the drawing board's text box): a click
// on them must leave the keyboard focus where it is. They keep tab focus,
// so that the keyboard and a screen reader still reach them.
void keepFocusOnClick(QWidget *control)
{
    QList<QWidget *> widgets = control->findChildren<QWidget *>();
    widgets.prepend(control);
    for (QWidget *w : std::as_const(widgets)) {
        if ((qobject_cast<QAbstractButton *>(w) || qobject_cast<QAbstractSlider *>(w))
            && (w->focusPolicy() & Qt::ClickFocus))
            w->setFocusPolicy(Qt::TabFocus);
    }
}
} // namespace

void ExplorerBarItem::setControl(QWidget *control)
{
    if (m_control == control)
        return;
    if (m_control) {
        m_control->hide();
        m_control->setParent(m_bar->parking());
    }
    m_control = control;
    if (control) {
        control->setParent(this);
        // The control keeps its height and, where the column has the room,
        // its width; where the scroll bar leaves less, it takes what there
        // is, so that nothing of the menu runs under the scroll bar.
        // A control hosted before keeps its design width as its maximum.
        const int width = control->maximumWidth() < QWIDGETSIZE_MAX ? control->maximumWidth() : control->width();
        control->setFixedHeight(control->height());
        control->setMinimumWidth(0);
        control->setMaximumWidth(width);
        control->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        m_layout->addWidget(control);
        keepFocusOnClick(control);
        control->show();
    }
}

void ExplorerBarItem::click()
{
    emit m_bar->ItemClick(this);
}

ExplorerBarGroup::ExplorerBarGroup(ExplorerBar *bar, const QString &key, const QString &title, QWidget *parent)
    : QWidget(parent), m_bar(bar), m_key(key), m_title(title), m_titleBar(new QToolButton(this)),
      m_body(new QWidget(this)), m_bodyLayout(new QVBoxLayout(m_body))
{
    setObjectName(key);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 4);
    layout->setSpacing(0);
    m_titleBar->setText(title);
    m_titleBar->setAccessibleName(title);
    m_titleBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_titleBar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_titleBar->setCheckable(true);
    m_titleBar->setChecked(true);
    m_titleBar->setArrowType(Qt::DownArrow);
    m_titleBar->setStyleSheet(QStringLiteral(
        "QToolButton { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #ffffff, stop:1 #c6d3f7);"
        " color: #215dc6; font-weight: bold; border: 1px solid #a9b8e6; border-radius: 3px; padding: 3px; text-align: left; }"));
    // The checked state is the group's state, however it changes: a click, or
    // a screen reader's Toggle action, which toggles without a click.
    connect(m_titleBar, &QToolButton::toggled, this, [this](bool checked) { setState(checked ? 1 : 0); });
    m_body->setAutoFillBackground(true);
    QPalette pal = m_body->palette();
    pal.setColor(QPalette::Window, QColor(0xD6, 0xDF, 0xF7));
    m_body->setPalette(pal);
    m_bodyLayout->setContentsMargins(1, 2, 1, 2);
    m_bodyLayout->setSpacing(0);
    layout->addWidget(m_titleBar);
    layout->addWidget(m_body);
}

void ExplorerBarGroup::setState(int state)
{
    m_state = state == 0 ? 0 : 1;
    m_body->setVisible(m_state == 1);
    m_titleBar->setChecked(m_state == 1);
    m_titleBar->setArrowType(m_state == 1 ? Qt::DownArrow : Qt::RightArrow);
}

ExplorerBarItem *ExplorerBarGroup::addItem(const QString &key, const QString &text, int kind)
{
    auto *item = new ExplorerBarItem(m_bar, key, text, kind, m_body);
    m_bodyLayout->addWidget(item);
    m_items << item;
    return item;
}

ExplorerBar::ExplorerBar(QWidget *parent)
    : QWidget(parent), m_scroll(new QScrollArea(this)), m_column(new QWidget), m_columnLayout(new QVBoxLayout(m_column)),
      m_parking(new QWidget(this))
{
    installAccessibility();
    m_parking->hide();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // A click on a control of the menu that takes no focus would otherwise
    // hand it to the scroll area, out of the presenter's text.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    // The control that gets the focus is scrolled into sight, also when Tab
    // comes into the menu from outside (the scroll area itself only follows
    // the focus from one of its controls to the next).
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (now && m_column->isAncestorOf(now))
            m_scroll->ensureWidgetVisible(now, 0, 0);
    });
    m_column->setAutoFillBackground(true);
    QPalette pal = m_column->palette();
    pal.setColor(QPalette::Window, QColor(0x7A, 0x96, 0xDF));
    m_column->setPalette(pal);
    // Narrow side margins: the widest panels need the column's width beside
    // the scroll bar.
    m_columnLayout->setContentsMargins(3, 6, 3, 6);
    m_columnLayout->setSpacing(6);
    m_columnLayout->addStretch(1);
    m_scroll->setWidget(m_column);
    layout->addWidget(m_scroll);
}

void ExplorerBar::clear()
{
    for (ExplorerBarGroup *group : std::as_const(m_groups)) {
        for (ExplorerBarItem *item : group->Items())
            item->setControl(nullptr);
        m_columnLayout->removeWidget(group);
        delete group;
    }
    m_groups.clear();
}

ExplorerBarGroup *ExplorerBar::addGroup(const QString &key, const QString &title)
{
    auto *group = new ExplorerBarGroup(this, key, title, m_column);
    m_columnLayout->insertWidget(m_columnLayout->count() - 1, group);
    m_groups << group;
    group->show();
    return group;
}

ExplorerBarGroup *ExplorerBar::findGroup(const QString &key) const
{
    for (ExplorerBarGroup *group : m_groups) {
        if (group->Key() == key)
            return group;
    }
    return nullptr;
}

bool ExplorerBar::setGroupState(const QString &key, int state)
{
    ExplorerBarGroup *group = findGroup(key);
    if (!group)
        return false;
    group->setState(state);
    return true;
}
