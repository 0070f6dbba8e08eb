#include "Quillmar_frm.h"

#include "RecorderActions.h"
#include "platform/x11/WindowHelpers.h"
#include "core/DataFolder.h"
#include "core/ProgramFolder.h"
#include "core/Units.h"
#include "drawing/DrawingBoard.h"
#include "media/CameraPanel.h"
#include "drawing/DrawingBoardWidgets.h"
#include "frmAbout.h"
#include "platform/widgets/Accessibility.h"
#include "media/SlideDeck.h"
#include "media/SlideImport.h"
#include "media/SlideInk.h"
#include "media/SlideTimingLog.h"
#include "media/SlidesPanel.h"
#include "platform/widgets/ExplorerBar.h"
#include "platform/widgets/ImageBox.h"
#include "platform/widgets/StatusBar.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>

namespace {
// The client area of the window design: 15225 x 7995 twips.
constexpr double ClientWidthTwips = 15225;
constexpr double ClientHeightTwips = 7995;
} // namespace

Quillmar_frm::Quillmar_frm(ProgramState &state, const PlatformServices &platform, RecorderActions &actions,
                           QWidget *parent)
    : QWidget(parent), CommonDialog1(*platform.dialogs, this), cdlColor(*platform.dialogs, this),
      CommonDialog4(*platform.dialogs, this), m_state(state), m_platform(platform),
      m_actions(actions)
{
    installAccessibility();
    setObjectName(QStringLiteral("Quillmar_frm"));
    setFixedSize(twipsToPixels(ClientWidthTwips), twipsToPixels(ClientHeightTwips));
    setWindowTitle(QStringLiteral("Vantorel Recorder"));

    frmAboutInstance.setFactory([this] {
        auto box = std::make_unique<frmAbout>(*m_platform.shell, *m_platform.messages, this);
        connect(box.get(), &frmAbout::unloaded, this, [this] {
            // Destroyed once the close has finished; the next reference makes a new box.
            if (frmAbout *old = frmAboutInstance.release())
                old->deleteLater();
        });
        return box;
    });

    endProgram = [] { QCoreApplication::exit(0); };

    buildToolbar();
    buildMenuPanels();
    ebDemo = new ExplorerBar(this);
    ebDemo->setObjectName(QStringLiteral("ebDemo"));
    ebDemo->setGeometry(twipsRect(0, 650, 3885, 6240));
    connect(ebDemo, &ExplorerBar::ItemClick, this, &Quillmar_frm::ebDemo_ItemClick);
    buildStage();
    buildBottomRow();
    buildSlides();
    buildDrawing();
    buildChooser();
    buildCamera();
    // What these panels' design places beyond their edges (the older pens,
    // the hue, the tools below their frame) stays out of sight, also to Tab.
    for (QWidget *panel : {PicDraw1, Pic_notes, Picture2})
        hideClippedWidgets(panel);

    Form_Initialize();
}

Quillmar_frm::~Quillmar_frm()
{
    // The slide objects hold references to widgets; they go first.
    m_cameraPanel.reset();
    m_camera.reset();
    m_boardUi.reset();
    m_board.reset();
    m_import.reset();
    m_ink.reset();
    m_deck.reset();
}

void Quillmar_frm::Form_Initialize()
{
    // Nothing of the toolkit needs loading by hand here: the application
    // object has set up the display connection and the styles.
}

void Quillmar_frm::Show()
{
    if (!m_loaded)
        Form_Load();
    show();
}

void Quillmar_frm::Form_Load()
{
    m_loaded = true;
    // Each step stands alone: one that fails leaves the rest to run.
    AddExpBarLess();

    m_actions.registerHotKey(this);

    slide_img->NewImage(747, 420);
    slide_img->LoadImageFile(programFile(QStringLiteral("PPT.png")));
    slide_img->ResizeImage(747, 420);

    m_state.DataFolder = DataFolderRules::dataFolderPath();
    const QString previewFolder = DataFolderRules::previewFolderPath();
    if (!DirExists(m_state.DataFolder))
        QDir().mkpath(m_state.DataFolder);
    if (!DirExists(previewFolder))
        QDir().mkpath(previewFolder);

    deleteAll();
    ResizeSlide();
    navigateStartPages();
    m_state.RecordState = RecordStates::Stop;
    Timer1().start();

    setWindowTitle(QStringLiteral("Vantorel Recorder (") + aboutBox().version_lb->text() + u')');

    myWindowMode = QStringLiteral("full");
    myMediaType = QStringLiteral("slides");
    StatusBar1->setPanel(5, myWindowMode);
    StatusBar1->setPanel(6, myMediaType);
}

void Quillmar_frm::deleteAll()
{
    m_state.DataFolder = DataFolderRules::dataFolderPath();
    DataFolderRules::deleteMatching(m_state.DataFolder, DataFolderRules::workFilePatterns());
}

bool Quillmar_frm::DirExists(const QString &DName) const
{
    return DataFolderRules::DirExists(DName);
}

void Quillmar_frm::closeEvent(QCloseEvent *event)
{
    event->accept();
    Form_Unload();
}

void Quillmar_frm::Form_Unload()
{
    if (m_unloading)
        return;
    m_unloading = true;
    // A running recording is stopped and saved first; a paused one is given up.
    if (m_state.RecordState == RecordStates::Record)
        toolbar_stop();
    CloseCam();
    m_unloading = false;
    if (endProgram)
        endProgram();
}

frmAbout &Quillmar_frm::aboutBox()
{
    return frmAboutInstance();
}

void Quillmar_frm::center_form()
{
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    move(centeredPosition(screen->geometry(), frameGeometry().size()));
}
