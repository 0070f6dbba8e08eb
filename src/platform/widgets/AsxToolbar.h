#pragma once

#include <QIcon>
#include <QList>
#include <QString>
#include <QWidget>

class QButtonGroup;
class QHBoxLayout;
class QToolButton;

// One button of a toolbar, fixed in the window design.
struct ToolbarButtonDesign {
    QString caption;
    QString key;                 // unique within its bar
    QString toolTip;
    QIcon picture;
    bool visible = true;
    int style = 0;               // 2: a separator (a gap, no click)
    bool alwaysShowCaption = false;
    int groupId = 0;             // buttons sharing a non-zero id form a group
    QString description;

    static constexpr int SeparatorStyle = 2;

    // The two kinds every bar is made of.
    static ToolbarButtonDesign button(const QString &key, const QString &toolTip, const QIcon &picture,
                                    const QString &caption = {}, int groupId = 0)
    {
        ToolbarButtonDesign b;
        b.caption = caption;
        b.key = key;
        b.toolTip = toolTip;
        b.picture = picture;
        b.groupId = groupId;
        return b;
    }
    static ToolbarButtonDesign separator(const QString &key = {})
    {
        ToolbarButtonDesign b;
        b.key = key;
        b.style = SeparatorStyle;
        return b;
    }
};

// The button bar: buttons in design order, addressed by key. A click on a
// shown button raises ButtonClick with its 1-based index and its key.
class asxToolbar : public QWidget {
    Q_OBJECT
public:
    explicit asxToolbar(QWidget *parent = nullptr);

    // Lays out the bar's buttons, replacing any earlier design.
    void setButtons(const QList<ToolbarButtonDesign> &buttons);
    void setShowToolTips(bool show);
    void setIconSize(int pixels);

    int buttonCount() const { return int(m_buttons.size()); }
    const ToolbarButtonDesign &buttonDesign(int index1) const { return m_buttons.at(index1 - 1).design; }
    QStringList keys() const;
    QStringList visibleKeys() const;

    bool ButtonVisible(const QString &key) const;
    void setButtonVisible(const QString &key, bool visible);

    // The widget of a button or separator, for tests and accessibility.
    QWidget *buttonWidget(const QString &key) const;

    // Clicks the button as the user would; a hidden button or a separator does nothing.
    void click(const QString &key);

signals:
    void ButtonClick(int index, const QString &key);

private:
    struct Button {
        ToolbarButtonDesign design;
        QWidget *widget = nullptr;
    };
    int indexOf(const QString &key) const;
    void relayout();

    QHBoxLayout *m_layout;
    QList<Button> m_buttons;
    QList<QButtonGroup *> m_groups;
    bool m_showToolTips = true;
    int m_iconSize = 24;
};
