/*
 * Builds a row of tool buttons and gaps from a list of designs and reports clicks by key.
 * setButtons makes the widgets and hands them to relayout, which puts them in the layout in design
 * order. The design copies in m_buttons are the state that lookups and clicks go by, so the
 * visible flag and the widget are changed together. Tool tip and icon size settings are kept in
 * the bar as well, so they hold for buttons made later.
 */
#include "platform/widgets/AsxToolbar.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QHash>
#include <QToolButton>

asxToolbar::asxToolbar(QWidget *parent) : QWidget(parent), m_layout(new QHBoxLayout(this))
{
    m_layout->setContentsMargins(2, 2, 2, 2);
    m_layout->setSpacing(1);
    // Without this the bar wouldn't paint the window colour set in its palette below.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xE0, 0xE0, 0xE0));
    setPalette(pal);
}

void asxToolbar::setShowToolTips(bool show)
{
    m_showToolTips = show;
    for (const Button &b : m_buttons) {
        if (b.design.style != ToolbarButtonDesign::SeparatorStyle)
            b.widget->setToolTip(show ? b.design.toolTip : QString());
    }
}

void asxToolbar::setIconSize(int pixels)
{
    m_iconSize = pixels;
    for (const Button &b : m_buttons) {
        // Separators are plain widgets, so the cast gives null and they are skipped.
        if (auto *tb = qobject_cast<QToolButton *>(b.widget))
            tb->setIconSize(QSize(pixels, pixels));
    }
}

void asxToolbar::setButtons(const QList<ToolbarButtonDesign> &buttons)
{
    for (const Button &b : m_buttons)
        delete b.widget;
    qDeleteAll(m_groups);
    m_groups.clear();
    m_buttons.clear();

    // Maps each group id to its button group for this call only; m_groups keeps the groups so that
    // the next call can delete them.
    QHash<int, QButtonGroup *> groups;
    for (const ToolbarButtonDesign &design : buttons) {
        Button b;
        b.design = design;
        if (design.style == ToolbarButtonDesign::SeparatorStyle) {
            auto *gap = new QWidget(this);
            gap->setFixedWidth(8);
            gap->setObjectName(design.key);
            b.widget = gap;
        } else {
            auto *tb = new QToolButton(this);
            tb->setObjectName(design.key);
            tb->setText(design.caption);
            tb->setIcon(design.picture);
            tb->setIconSize(QSize(m_iconSize, m_iconSize));
            tb->setAutoRaise(true);
            tb->setToolButtonStyle(design.alwaysShowCaption && !design.caption.isEmpty()
                                       ? Qt::ToolButtonTextBesideIcon
                                       : Qt::ToolButtonIconOnly);
            tb->setToolTip(m_showToolTips ? design.toolTip : QString());
            // The caption is what a screen reader says; a button without one
            // is named by its description or tool tip.
            QString name = design.caption;
            // The first text that isn't empty wins: with no caption and no description, a tool tip
            // "Undo" becomes the name.
            if (name.isEmpty())
                name = !design.description.isEmpty() ? design.description : design.toolTip;
            if (name.isEmpty())
                name = design.key;
            tb->setAccessibleName(name);
            if (!design.description.isEmpty())
                tb->setAccessibleDescription(design.description);
            if (design.groupId != 0) {
                // The reference is to the hash's own slot, null when an id is first met. Ids 0, 1,
                // 1, 2 thus make two groups, and the button with id 0 stays outside them and isn't
                // checkable.
                QButtonGroup *&group = groups[design.groupId];
                if (!group) {
                    group = new QButtonGroup(this);
                    group->setExclusive(true);
                    m_groups << group;
                }
                tb->setCheckable(true);
                group->addButton(tb);
            }
            const QString key = design.key;
            // The lambda holds a copy of the key, not a position; click looks the position up when
            // the button is pressed.
            connect(tb, &QToolButton::clicked, this, [this, key] { click(key); });
            b.widget = tb;
        }
        m_buttons << b;
    }
    relayout();
}

void asxToolbar::relayout()
{
    // Deleting a layout item leaves its widget alive. The old stretch goes too, or it would stay
    // in front of the new buttons.
    while (m_layout->count() > 0)
        delete m_layout->takeAt(0);
    for (const Button &b : m_buttons) {
        m_layout->addWidget(b.widget);
        // Set both ways, since a child created under a bar already on screen isn't shown by its
        // creation alone.
        b.widget->setVisible(b.design.visible);
    }
    m_layout->addStretch(1);
}

// Returns the 0-based position, or -1 for an unknown key. With duplicate keys the first one is
// found.
int asxToolbar::indexOf(const QString &key) const
{
    for (int i = 0; i < m_buttons.size(); ++i) {
        if (m_buttons.at(i).design.key == key)
            return i;
    }
    return -1;
}

QStringList asxToolbar::keys() const
{
    QStringList k;
    for (const Button &b : m_buttons)
        k << b.design.key;
    return k;
}

QStringList asxToolbar::visibleKeys() const
{
    QStringList k;
    for (const Button &b : m_buttons) {
        // Goes by the design flag, so the answer is right even while the bar itself isn't on
        // screen.
        if (b.design.visible && b.design.style != ToolbarButtonDesign::SeparatorStyle)
            k << b.design.key;
    }
    return k;
}

bool asxToolbar::ButtonVisible(const QString &key) const
{
    const int i = indexOf(key);
    return i >= 0 && m_buttons.at(i).design.visible;
}

void asxToolbar::setButtonVisible(const QString &key, bool visible)
{
    const int i = indexOf(key);
    if (i < 0 || m_buttons.at(i).design.visible == visible)
        return;
    m_buttons[i].design.visible = visible;
    m_buttons.at(i).widget->setVisible(visible);
    // The bar's size hint may have changed, so the layout around it is told.
    updateGeometry();
}

QWidget *asxToolbar::buttonWidget(const QString &key) const
{
    const int i = indexOf(key);
    return i >= 0 ? m_buttons.at(i).widget : nullptr;
}

void asxToolbar::click(const QString &key)
{
    const int i = indexOf(key);
    if (i < 0)
        return;
    const Button &b = m_buttons.at(i);
    if (!b.design.visible || b.design.style == ToolbarButtonDesign::SeparatorStyle)
        return;
    // The index counts separators and hidden buttons too: in button, separator, button, the last
    // one reports 3, which buttonDesign(3) accepts.
    emit ButtonClick(i + 1, key);
}
