#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QLabel;

// The status bar: text panels addressed by index (1-based), each at least
// `minimumPanelWidth` pixels wide.
class StatusBar : public QWidget {
    Q_OBJECT
public:
    StatusBar(int panelCount, int minimumPanelWidth, QWidget *parent = nullptr);

    int panelCount() const { return int(m_panels.size()); }
    QString Panel(int index) const;
    void setPanel(int index, const QString &text);
    QLabel *panelLabel(int index) const;

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    void layoutPanels();
    QList<QLabel *> m_panels;
    int m_minimumPanelWidth;
};
