#pragma once

#include "platform/web/Browser.h"

#include <QStringList>
#include <QWidget>

#include <memory>
#include <utility>

// Notes what it was asked to do instead of loading pages. Calls are kept in
// order as "navigate:<address>", "back", "forward", "stop", "zoom:<text>".
class FakeBrowser : public Browser {
public:
    explicit FakeBrowser(QWidget *parent = nullptr) : m_widget(std::make_unique<QWidget>(parent))
    {
        m_widget->setObjectName(QStringLiteral("FakeBrowserView"));
    }

    QWidget *widget() override { return m_widget.get(); }
    void Navigate(const QString &address) override { calls << QStringLiteral("navigate:") + address; }
    void GoBack() override { calls << QStringLiteral("back"); }
    void GoForward() override { calls << QStringLiteral("forward"); }
    void Stop() override { calls << QStringLiteral("stop"); }
    void setBodyZoom(const QString &zoom, std::function<void(bool)> done) override
    {
        if (hasBody)
            calls << QStringLiteral("zoom:") + zoom;
        const bool body = hasBody;
        if (!done)
            return;
        if (answerLater)
            unanswered << [done, body] { done(body); };
        else
            done(body);
    }
    // Answers the zoom requests held back by answerLater, oldest first.
    void answerAll()
    {
        const auto answers = std::exchange(unanswered, {});
        for (const auto &answer : answers)
            answer();
    }
    void setSilent(bool silent) override { m_silent = silent; }
    bool Silent() const override { return m_silent; }

    // A page asking for a new window; true when it would open.
    bool requestNewWindow() { return newWindowAllowed(); }

    QStringList calls;
    bool hasBody = true;       // false: the page has no document body to zoom
    bool answerLater = false;  // true: a page that answers only on answerAll()
    QList<std::function<void()>> unanswered;

private:
    std::unique_ptr<QWidget> m_widget;
    bool m_silent = false;
};
