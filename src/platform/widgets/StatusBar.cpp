#include "platform/widgets/StatusBar.h"

#include <QLabel>

StatusBar::StatusBar(int panelCount, int minimumPanelWidth, QWidget *parent)
    : QWidget(parent), m_minimumPanelWidth(minimumPanelWidth)
{
    for (int i = 0; i < panelCount; ++i) {
        auto *label = new QLabel(this);
        label->setObjectName(QStringLiteral("Panel%1").arg(i + 1));
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        label->setIndent(4);
        label->setTextFormat(Qt::PlainText);
        label->setAccessibleDescription(QStringLiteral("Status panel %1").arg(i + 1));
        m_panels << label;
    }
    layoutPanels();
}

QString StatusBar::Panel(int index) const
{
    const QLabel *label = panelLabel(index);
    return label ? label->text() : QString();
}

void StatusBar::setPanel(int index, const QString &text)
{
    if (QLabel *label = panelLabel(index)) {
        label->setText(text);
        label->setAccessibleName(text);
    }
}

QLabel *StatusBar::panelLabel(int index) const
{
    return index >= 1 && index <= m_panels.size() ? m_panels.at(index - 1) : nullptr;
}

void StatusBar::resizeEvent(QResizeEvent *)
{
    layoutPanels();
}

void StatusBar::layoutPanels()
{
    if (m_panels.isEmpty())
        return;
    // Panels share the width evenly but never shrink below their minimum;
    // the last one takes what the division leaves over, and is cut by the
    // window edge only when the minimums don't fit.
    const int n = int(m_panels.size());
    const int each = std::max(m_minimumPanelWidth, width() / n);
    for (int i = 0; i < n; ++i) {
        const int w = i == n - 1 ? std::max(each, width() - i * each) : each;
        m_panels.at(i)->setGeometry(i * each, 0, w, height());
    }
}
