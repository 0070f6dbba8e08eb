#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class QScrollArea;
class QToolButton;
class QVBoxLayout;
class ExplorerBar;
class ExplorerBarGroup;

// One entry of a group: a link (a clickable text line, kind 0) or a panel
// (kind 1) that hosts a control.
class ExplorerBarItem : public QWidget {
    Q_OBJECT
public:
    enum Kind { Link = 0, Panel = 1 };

    QString Key() const { return m_key; }
    QString Text() const { return m_text; }
    int ItemKind() const { return m_kind; }

    // Hosts `control` inside the item (panel items). The control comes back
    // to the bar's parking place, hidden, when the bar is cleared.
    void setControl(QWidget *control);
    QWidget *Control() const { return m_control; }

    // Clicks the item as the user would.
    void click();

private:
    friend class ExplorerBarGroup;
    ExplorerBarItem(ExplorerBar *bar, const QString &key, const QString &text, int kind, QWidget *parent);

    ExplorerBar *m_bar;
    QString m_key;
    QString m_text;
    int m_kind;
    QPointer<QWidget> m_control;
    QVBoxLayout *m_layout;
};

// A group: a title bar that expands (State 1) or collapses (State 0) it, and
// its items in the order they were added.
class ExplorerBarGroup : public QWidget {
    Q_OBJECT
public:
    QString Key() const { return m_key; }
    QString Title() const { return m_title; }
    int State() const { return m_state; }
    void setState(int state);

    ExplorerBarItem *addItem(const QString &key, const QString &text, int kind);
    QList<ExplorerBarItem *> Items() const { return m_items; }

    QToolButton *titleBar() const { return m_titleBar; }

private:
    friend class ExplorerBar;
    ExplorerBarGroup(ExplorerBar *bar, const QString &key, const QString &title, QWidget *parent);

    ExplorerBar *m_bar;
    QString m_key;
    QString m_title;
    int m_state = 1;
    QToolButton *m_titleBar;
    QWidget *m_body;
    QVBoxLayout *m_bodyLayout;
    QList<ExplorerBarItem *> m_items;
};

// The side menu: a scrolling column of groups.
class ExplorerBar : public QWidget {
    Q_OBJECT
public:
    explicit ExplorerBar(QWidget *parent = nullptr);

    void clear();
    ExplorerBarGroup *addGroup(const QString &key, const QString &title);
    // The group with that key, or nullptr when the current menu has none.
    ExplorerBarGroup *findGroup(const QString &key) const;
    QList<ExplorerBarGroup *> Groups() const { return m_groups; }

    // Expands or collapses a group found by key; false when there is no such group.
    bool setGroupState(const QString &key, int state);

    // Where hosted controls wait, hidden, while no item hosts them.
    QWidget *parking() const { return m_parking; }

signals:
    void ItemClick(ExplorerBarItem *item);

private:
    friend class ExplorerBarItem;
    QScrollArea *m_scroll;
    QWidget *m_column;
    QVBoxLayout *m_columnLayout;
    QWidget *m_parking;
    QList<ExplorerBarGroup *> m_groups;
};
