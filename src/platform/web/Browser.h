#pragma once

#include <QString>

#include <functional>
#include <memory>

class QWidget;

// A web browser control on the stage: it shows one page, keeps its history
// and loads in the background; none of its calls wait for a page.
class Browser {
public:
    virtual ~Browser() = default;

    // The surface that shows the page.
    virtual QWidget *widget() = 0;
    // What the holder lays out to show the browser: the page's surface, or
    // a container around it.
    virtual QWidget *surface() { return widget(); }

    // Goes to an address as the user typed it; a bare host name is taken as
    // a web address.
    virtual void Navigate(const QString &address) = 0;
    virtual void GoBack() = 0;
    virtual void GoForward() = 0;
    virtual void Stop() = 0;

    // Sets the loaded document's body zoom, a percentage text such as "110%".
    // done(false) when the page has no document body and nothing changed.
    virtual void setBodyZoom(const QString &zoom, std::function<void(bool)> done) = 0;

    // A silent browser shows none of the page's own dialog boxes.
    virtual void setSilent(bool silent) = 0;
    virtual bool Silent() const = 0;

    // Raised when a page asks for a new window; setting cancel to true refuses
    // it. With no handler the window opens.
    std::function<void(bool &cancel)> NewWindow2;

protected:
    // Whether a new window may open, as the handler decides.
    bool newWindowAllowed()
    {
        bool cancel = false;
        if (NewWindow2)
            NewWindow2(cancel);
        return !cancel;
    }
};

using BrowserFactory = std::function<std::unique_ptr<Browser>(QWidget *parent)>;

// The browser on Qt WebEngine, shown in parent. The engine is loaded with the
// first browser; null (and a warning) when it cannot be loaded.
std::unique_ptr<Browser> createWebEngineBrowser(QWidget *parent);
