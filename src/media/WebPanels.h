#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class Browser;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class asxToolbar;

// The web panel `PicWeb` (address box and browsing bar for `WebBrowser1`)
// and the YouTube panel `yt_pic` (video address and play button for
// `WebBrowser2`). The browsers join once the stage has them; until then the
// panels' commands do nothing.
class WebPanels : public QObject {
    Q_OBJECT
public:
    // ctrlKey: whether Ctrl is down at the moment of the call.
    WebPanels(QWidget &PicWeb, QWidget &yt_pic, std::function<bool()> ctrlKey, QObject *parent = nullptr);

    void attachBrowsers(Browser *webBrowser1, Browser *webBrowser2);
    // The two start pages on the service host.
    void navigateStartPages();

    void web_TB_ButtonClick(const QString &key);
    void http_txt_KeyPress(int keyAscii);
    void WebBrowser1_NewWindow2(bool &cancel);
    void Timer1_Timer();
    void asxToolbar1_ButtonClick(const QString &key);
    void Command3_Click();
    void yturl_txt_GotFocus();
    void yturl_txt_LostFocus();

    // The player page's address for a video address as typed.
    static QString playerAddress(const QString &serviceHost, const QString &videoAddress);

    // Web panel.
    QLineEdit *http_txt = nullptr;
    asxToolbar *web_TB = nullptr;
    QLabel *Label24 = nullptr;   // the page zoom, below the visible area
    // YouTube panel.
    QLineEdit *yturl_txt = nullptr;
    asxToolbar *asxToolbar1 = nullptr;
    QPushButton *Command3 = nullptr;

    // One-shot: makes the web browser silent shortly after start-up.
    QTimer Timer1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void zoomStep(int delta);

    std::function<bool()> m_ctrlKey;
    Browser *m_web = nullptr;
    Browser *m_youtube = nullptr;
    bool m_silentDue = false;  // the timer has ticked
    int m_zoomAsked = 0;  // the zoom the page has not answered yet; 0 for none
};
