#pragma once

#include <QLabel>

// A line of text that opens something when clicked, like a link on a web
// page: reached with Tab, opened with Enter or Space as well as with the
// mouse, and known to a screen reader as a link it can press.
class LinkLabel : public QLabel {
    Q_OBJECT
public:
    explicit LinkLabel(const QString &text, QWidget *parent = nullptr);

    // Opens it as a click does.
    void activate();

signals:
    void activated();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

// What a screen reader is told beyond Qt's own interfaces: a window made
// straight from a plain widget is a frame, or a dialog when it is flagged as
// one, named by its title (instead of a "filler" without a name); a LinkLabel
// is a link; a scroll area answers for its children without ever handing out
// one it no longer has. Any number of calls install it once.
void installAccessibility();

// Hides each widget under `container` that lies wholly outside what its
// parent shows, as a frame clips a control placed beyond its edge: the Tab
// key and a screen reader then reach only what the presenter can see. For a
// panel laid out once, by position.
void hideClippedWidgets(QWidget *container);
