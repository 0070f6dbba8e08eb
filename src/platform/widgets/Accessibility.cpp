#include "platform/widgets/Accessibility.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

LinkLabel::LinkLabel(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    installAccessibility();
    setAccessibleName(text);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("LinkLabel { color: #1c3f94; text-decoration: underline; border: 1px solid transparent; }"
                                 "LinkLabel:focus { border: 1px dotted #1c3f94; }"));
}

void LinkLabel::activate()
{
    emit activated();
}

void LinkLabel::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        activate();
        return;
    }
    QLabel::mouseReleaseEvent(event);
}

void LinkLabel::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        activate();
        return;
    default:
        QLabel::keyPressEvent(event);
    }
}

namespace {

class AccessibleLink : public QAccessibleWidget {
public:
    explicit AccessibleLink(LinkLabel *link) : QAccessibleWidget(link, QAccessible::Link) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return static_cast<LinkLabel *>(widget())->text();
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override
    {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &actionName) override
    {
        if (actionName == pressAction())
            static_cast<LinkLabel *>(widget())->activate();
        else
            QAccessibleWidget::doAction(actionName);
    }
};

// A scroll area as Qt presents it (its viewport, then the scroll bars and the
// corner widget that show), but asked for a child by index it checks the
// index. The toolkit's own interface (Qt 6.4) takes any index on trust, and a
// screen reader asks by the count it read a moment before: when a scroll bar
// has hidden in between, that interface hands out whatever lies past the end
// of its list, and the program dies.
class AccessibleScrollArea : public QAccessibleWidget {
public:
    explicit AccessibleScrollArea(QAbstractScrollArea *area) : QAccessibleWidget(area, QAccessible::Client) {}

    int childCount() const override { return int(shownChildren().size()); }

    QAccessibleInterface *child(int index) const override
    {
        const QWidgetList children = shownChildren();
        if (index < 0 || index >= children.size())
            return nullptr;
        return QAccessible::queryAccessibleInterface(children.at(index));
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (!child || !child->object() || !child->object()->isWidgetType())
            return -1;
        return int(shownChildren().indexOf(static_cast<QWidget *>(child->object())));
    }

private:
    QWidgetList shownChildren() const
    {
        auto *area = static_cast<QAbstractScrollArea *>(widget());
        QWidgetList children;
        if (QWidget *viewport = area->viewport())
            children << viewport;
        for (QScrollBar *bar : {area->horizontalScrollBar(), area->verticalScrollBar()}) {
            if (bar && bar->isVisible())
                children << bar->parentWidget();
        }
        if (QWidget *corner = area->cornerWidget(); corner && corner->isVisible())
            children << corner;
        return children;
    }
};

QAccessibleInterface *interfaceFor(const QString &className, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    // Asked at the class whose interface the toolkit would give: a scroll area
    // of a kind with an interface of its own (text boxes, lists) keeps that one.
    if (className == QLatin1StringView("QScrollArea") || className == QLatin1StringView("QAbstractScrollArea"))
        return new AccessibleScrollArea(static_cast<QAbstractScrollArea *>(object));
    const QMetaObject *meta = object->metaObject();
    if (className != QLatin1StringView(meta->className()))
        return nullptr;
    if (auto *link = qobject_cast<LinkLabel *>(object))
        return new AccessibleLink(link);
    // Only a window class made straight from QWidget: every Qt widget class
    // (menus, pop-ups, dialogs) keeps the interface Qt gives it.
    if (meta->superClass() != &QWidget::staticMetaObject)
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    const Qt::WindowType type = widget->windowType();
    if (type != Qt::Window && type != Qt::Dialog)
        return nullptr;
    return new QAccessibleWidget(widget, type == Qt::Dialog ? QAccessible::Dialog : QAccessible::Window);
}

} // namespace

void installAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(interfaceFor);
        return true;
    }();
    Q_UNUSED(installed);
}

namespace {

// `shown`: the part of `parent` that its ancestors show, in its coordinates.
void hideClipped(QWidget *parent, const QRect &shown)
{
    for (QObject *object : parent->children()) {
        if (!object->isWidgetType())
            continue;
        auto *child = static_cast<QWidget *>(object);
        if (child->isWindow() || !child->isVisibleTo(parent))
            continue;
        const QRect part = shown.intersected(child->geometry());
        if (part.isEmpty())
            child->hide();
        else
            hideClipped(child, part.translated(-child->pos()));
    }
}

} // namespace

void hideClippedWidgets(QWidget *container)
{
    hideClipped(container, container->rect());
}
