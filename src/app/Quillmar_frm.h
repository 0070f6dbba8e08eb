#pragma once

#include "core/DefaultInstance.h"
#include "core/ProgramState.h"
#include "PlatformServices.h"
#include "platform/web/Browser.h"
#include "platform/widgets/CommonDialog.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class asxToolbar;
class ExplorerBar;
class ExplorerBarItem;
class ImageBox;
class QLabel;
class QPushButton;
class QTextEdit;
class QTimer;
class RecorderActions;
class SlideDeck;
class SlideImport;
class SlideInk;
class SlideTimingLog;
class StatusBar;
class WebPanels;
class Whiteboard;
class frmAbout;
class DrawingBoard;
class Camera;
class CameraPanel;
class DrawingBoardUi;
struct SlidesPanel;

// The main window: toolbar, side menu, stage and status bar. It keeps the
// window-level state the subsystems share and forwards each command to the
// subsystem that does the work. Its definition is split by concern:
//   Quillmar_frm.cpp          start-up and closing
//   Quillmar_frm_toolbar.cpp  the main toolbar and its commands
//   Quillmar_frm_menu.cpp     the side menu
//   Quillmar_frm_stage.cpp    the stage and its media surfaces
//   Quillmar_frm_layout.cpp   the window modes' rectangles in twips
//   Quillmar_frm_chooser.cpp  the layout chooser and the side layout's background
//   Quillmar_frm_slides.cpp   slide import, display, paging, ink and timing log
//   Quillmar_frm_camera.cpp   the camera window and its panel
//   Quillmar_frm_draw.cpp     the drawing board and its panel
//   Quillmar_frm_web.cpp      the web and YouTube panels and the whiteboard
class Quillmar_frm : public QWidget {
    Q_OBJECT
public:
    Quillmar_frm(ProgramState &state, const PlatformServices &platform, RecorderActions &actions,
                 QWidget *parent = nullptr);
    ~Quillmar_frm() override;

    // Start-up and closing.
    void Form_Initialize();
    void Form_Load();
    void Show();                       // Form_Load on the first show, then shown
    void Form_Unload();
    void deleteAll();
    bool DirExists(const QString &DName) const;
    // Runs when closing has done its work; ends the program unless replaced.
    std::function<void()> endProgram;

    // Main toolbar.
    void main_TB_ButtonClick(const QString &key);
    void toolbar_more();
    void toolbar_less();
    void toolbar_open();
    void toolbar_options();
    void toolbar_record();
    void toolbar_pause();
    void toolbar_resume();
    void toolbar_stop();
    // Pause or Resume offered, and the on-air picture, as the recording state says.
    void showRecordState();
    void toolbar_screen();
    void toolbar_preview();
    void toolbar_slides();
    void toolbar_text();
    void toolbar_draw();
    void toolbar_web();
    void toolbar_youtube();

    // Side menu.
    void AddExpBarLess();
    void AddExpBar();
    void ebDemo_ItemClick(ExplorerBarItem *item);

    // Stage.
    void setMediaType();

    // Window modes: how camera and media share the stage.
    void setWindowMode();
    void FullCam();
    void SideWindow();
    void Fullmedia();
    void MixedMode();
    void SideMode();
    void side_by_side_mode();
    void checkCamIcon();

    // The layout chooser below the side menu, and the camera presets.
    void Picture19_Click();   // camera only
    void Picture4_Click();    // side by side
    void Picture24_Click();   // side by side
    void Picture17_Click();   // mixed, camera top left
    void Picture21_Click();   // mixed, camera top right
    void Picture22_Click();   // mixed, camera bottom left
    void Picture23_Click();   // mixed, camera bottom right
    void Picture26_Click();   // media only
    void Label12_Click();     // the camera panel's older preset

    // The side layout's background picture.
    void changeback_btn_Click();
    QLabel *back_img = nullptr;
    CommonDialog CommonDialog4;
    // Whether the camera's live picture is on; the camera panel answers.
    std::function<bool()> CamPreview = [] { return false; };

    // Slides.
    void openSlides();
    void LoadSlide();
    void ResizeSlide();
    void XMLSlideFinish();
    // The slide deck keeps the window's slide caption, "Slide n/count".
    SlideDeck &slides() { return *m_deck; }
    SlideInk &ink() { return *m_ink; }
    SlideImport &slideImport() { return *m_import; }
    const SlidesPanel &slidesPanel() const { return *m_slidesPanel; }

    // Web and YouTube panels.
    bool CtrlKey() const;
    // The browsers join the stage and load the service's start pages.
    void navigateStartPages();
    QTimer &Timer1();
    WebPanels &webPanels() { return *m_web; }
    Browser *webBrowser1() const { return m_webBrowser1.get(); }
    Browser *webBrowser2() const { return m_webBrowser2.get(); }
    // Makes the stage's two browsers; a test puts fakes in before Form_Load.
    BrowserFactory browserFactory = createWebEngineBrowser;
    // Run once the browsers are made, after the first paint: what else is slow
    // to load (the capture engine) joins then rather than at the countdown.
    std::function<void()> afterBrowsers;

    // Whiteboard.
    Whiteboard &whiteboard() { return *m_whiteboard; }

    // The microphone picture beside the stage.
    void Image3_Click();

    // The stage's rectangle on the screen, border included: what is recorded.
    QRect stageScreenRect() const;

    // Camera panel: the camera control and its panel in the side menu.
    CameraPanel &cameraPanel() { return *m_cameraPanel; }
    void CloseCam();

    // Drawing board.
    void DrawPrepare();
    DrawingBoard &board() { return *m_board; }
    DrawingBoardUi &boardUi() { return *m_boardUi; }
    // The board's colour dialog, apart from the shared one.
    CommonDialog cdlColor;

    // Helpers.
    void center_form();
    frmAbout &aboutBox();
    bool aboutBoxLoaded() const { return frmAboutInstance.isLoaded(); }

    ProgramState &state() { return m_state; }
    const PlatformServices &platform() const { return m_platform; }

    // Layout of camera and media, and the medium on the stage.
    QString myWindowMode;
    QString myMediaType;

    // State fields the user never sees, by the names the program knows them.
    MainWindowFields fields;
    QString &ppt_txt = fields.ppt_txt;
    QString &asf_name_lb = fields.asf_name_lb;
    QString &TempVidFile_txt = fields.TempVidFile_txt;
    QString &Text2 = fields.Text2;
    QString &background_txt = fields.background_txt;
    QString &mouse_lb = fields.mouse_lb;

    CommonDialog CommonDialog1;

    // Window elements, named as the rest of the program knows them.
    asxToolbar *main_TB = nullptr;
    ExplorerBar *ebDemo = nullptr;
    QWidget *Picture1 = nullptr;          // the stage, the recorded area
    QWidget *slide_img_back = nullptr;
    ImageBox *slide_img = nullptr;
    QWidget *picPaint = nullptr;
    QTextEdit *textBoard_txt = nullptr;
    QWidget *WebBrowser1 = nullptr;       // holds the web panel's browser
    QWidget *WebBrowser2 = nullptr;       // holds the YouTube panel's browser
    QWidget *VideoCap1_back = nullptr;
    QLabel *cam_icon_trans = nullptr;
    QLabel *cam_icon_trans_s = nullptr;
    QPushButton *changeback_btn = nullptr;
    QWidget *Picture_cont1 = nullptr;
    asxToolbar *navigation_TB = nullptr;
    QLabel *countDown_trans = nullptr;
    QLabel *Image3 = nullptr;
    StatusBar *StatusBar1 = nullptr;

    // Panels the side menu hosts.
    QWidget *PicDraw1 = nullptr;
    QWidget *Pic_notes = nullptr;
    QWidget *textBoard_pic = nullptr;
    QWidget *Picture2 = nullptr;
    QWidget *PicWeb = nullptr;
    QWidget *yt_pic = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildToolbar();
    void fitToolbar();
    void buildMenuPanels();
    void buildStage();
    void buildBottomRow();
    void buildSlides();
    void buildDrawing();
    void buildChooser();
    void buildCamera();
    void chooseMix(double left, double top);
    void chooseLayout(const QString &mode);
    void buildWebPanels();
    void buildWhiteboard();
    void makeBrowsers();
    void startBrowsers();
    void chooseMedia(const QString &mediaType);

    ProgramState &m_state;
    PlatformServices m_platform;
    RecorderActions &m_actions;
    DefaultInstance<frmAbout> frmAboutInstance;
    std::unique_ptr<Camera> m_camera;
    std::unique_ptr<CameraPanel> m_cameraPanel; // after the camera: it goes first
    std::unique_ptr<DrawingBoard> m_board;
    std::unique_ptr<DrawingBoardUi> m_boardUi;
    std::unique_ptr<SlideTimingLog> m_timingLog;
    std::unique_ptr<SlideDeck> m_deck;
    std::unique_ptr<SlidesPanel> m_slidesPanel;
    std::unique_ptr<SlideInk> m_ink;
    std::unique_ptr<SlideImport> m_import;
    WebPanels *m_web = nullptr;
    Whiteboard *m_whiteboard = nullptr;
    std::unique_ptr<Browser> m_webBrowser1;
    std::unique_ptr<Browser> m_webBrowser2;
    bool m_loaded = false;
    bool m_browsersDue = false;  // the browsers are to be made and sent to their start pages
    bool m_painted = false;      // the window has been drawn once
    bool m_unloading = false;
};
