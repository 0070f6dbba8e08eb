// The main toolbar: its buttons, the dispatch by key, and the commands with
// their recording-state guards.
#include "Quillmar_frm.h"

#include "RecorderActions.h"
#include "core/ToolbarArt.h"
#include "core/Units.h"
#include "platform/widgets/AsxToolbar.h"
#include "platform/widgets/ExplorerBar.h"
#include "platform/widgets/StatusBar.h"

#include <QLabel>

#include <map>

namespace {

// The key does double duty: it names the command the button sends and picks its picture from
// ToolbarArt. Caption comes first here but last in ToolbarButtonDesign::button, so mind the order
// when adding a button.
ToolbarButtonDesign button(const QString &caption, const QString &key, const QString &toolTip, bool visible,
                         bool alwaysShowCaption)
{
    ToolbarButtonDesign b = ToolbarButtonDesign::button(key, toolTip, ToolbarArt::picture(key), caption);
    b.visible = visible;
    b.alwaysShowCaption = alwaysShowCaption;
    return b;
}

// The buttons More shows and Less hides, in the order they change.
const QStringList &extraMediaKeys()
{
    // "more" is left out because it moves the opposite way: it hides when these six show, and
    // shows when they hide.
    static const QStringList keys = {QStringLiteral("text"), QStringLiteral("draw"), QStringLiteral("web"),
                                     QStringLiteral("youtube"), QStringLiteral("desktop"), QStringLiteral("less")};
    return keys;
}

} // namespace

void Quillmar_frm::buildToolbar()
{
    main_TB = new asxToolbar(this);
    main_TB->setObjectName(QStringLiteral("main_TB"));
    // Built ahead of the list because it also needs a description, which the helper doesn't take.
    ToolbarButtonDesign slides = button(QStringLiteral("Slides"), QStringLiteral("slides"), {}, true, true);
    slides.description = QStringLiteral("Slides");
    // The visible flags spell out the starting state: the short set, as toolbar_less leaves it,
    // with Pause offered and Resume hidden, as showRecordState leaves it when nothing is paused.
    // Each button's key needs an entry in the map of main_TB_ButtonClick, or its click does
    // nothing.
    main_TB->setButtons({
        button(QStringLiteral("Open"), QStringLiteral("open"), QStringLiteral("open2"), true, false),
        button(QStringLiteral("Options"), QStringLiteral("options"), {}, true, false),
        ToolbarButtonDesign::separator(QStringLiteral("sep3")),
        button(QStringLiteral("Record"), QStringLiteral("record"), {}, true, true),
        button(QStringLiteral("Pause"), QStringLiteral("pause"), {}, true, true),
        button(QStringLiteral("Resume"), QStringLiteral("resume"), {}, false, true),
        button(QStringLiteral("Stop"), QStringLiteral("stop"), QStringLiteral("stop"), true, true),
        button(QStringLiteral("Review"), QStringLiteral("preview"), {}, true, false),
        ToolbarButtonDesign::separator(QStringLiteral("sepa1")),
        slides,
        button(QStringLiteral("Write"), QStringLiteral("text"), {}, false, true),
        button(QStringLiteral("Draw"), QStringLiteral("draw"), {}, false, true),
        button(QStringLiteral("Web"), QStringLiteral("web"), {}, false, true),
        button(QStringLiteral("YouTube"), QStringLiteral("youtube"), {}, false, false),
        button(QStringLiteral("Screen"), QStringLiteral("desktop"), {}, false, true),
        button(QStringLiteral("More"), QStringLiteral("more"), QStringLiteral("more"), true, false),
        button(QString(), QStringLiteral("less"), QStringLiteral("less"), false, false),
    });
    // Comes after setButtons, since the width is taken from the bar's size hint.
    fitToolbar();
    connect(main_TB, &asxToolbar::ButtonClick, this, [this](int, const QString &key) { main_TB_ButtonClick(key); });
}

void Quillmar_frm::fitToolbar()
{
    // The long set is wider than the design; the bar grows to the right,
    // where the window has room, rather than cutting off its last buttons.
    const QRect design = twipsRect(0, 0, 9300, 630);
    // The design width is the floor and the window width the ceiling. With a design of 620 pixels
    // and a window of 1015, a hint of 500 gives 620, 700 gives 700, and 1100 gives 1015.
    const int wanted = std::max(design.width(), main_TB->sizeHint().width());
    main_TB->setGeometry(design.x(), design.y(), std::min(wanted, width()), design.height());
}

void Quillmar_frm::main_TB_ButtonClick(const QString &key)
{
    using Command = void (Quillmar_frm::*)();
    // Built on the first click and shared from then on; it holds member pointers, not objects, so
    // it stays valid for any window.
    static const std::map<QString, Command> commands = {
        {QStringLiteral("open"), &Quillmar_frm::toolbar_open},
        {QStringLiteral("options"), &Quillmar_frm::toolbar_options},
        {QStringLiteral("record"), &Quillmar_frm::toolbar_record},
        {QStringLiteral("pause"), &Quillmar_frm::toolbar_pause},
        {QStringLiteral("resume"), &Quillmar_frm::toolbar_resume},
        {QStringLiteral("stop"), &Quillmar_frm::toolbar_stop},
        {QStringLiteral("preview"), &Quillmar_frm::toolbar_preview},
        {QStringLiteral("slides"), &Quillmar_frm::toolbar_slides},
        {QStringLiteral("text"), &Quillmar_frm::toolbar_text},
        {QStringLiteral("draw"), &Quillmar_frm::toolbar_draw},
        {QStringLiteral("web"), &Quillmar_frm::toolbar_web},
        {QStringLiteral("youtube"), &Quillmar_frm::toolbar_youtube},
        {QStringLiteral("desktop"), &Quillmar_frm::toolbar_screen},
        {QStringLiteral("more"), &Quillmar_frm::toolbar_more},
        {QStringLiteral("less"), &Quillmar_frm::toolbar_less},
    };
    // An unknown key runs no command and is not an error.
    const auto it = commands.find(key);
    if (it != commands.end())
        (this->*(it->second))();
    // A command may have shown or hidden buttons (More, Less, Pause, Resume), which changes the
    // width the bar asks for.
    fitToolbar();
}

void Quillmar_frm::toolbar_more()
{
    for (const QString &key : extraMediaKeys())
        main_TB->setButtonVisible(key, true);
    main_TB->setButtonVisible(QStringLiteral("more"), false);
    // Rebuilds the whole side menu, so the groups come back in their initial open or closed
    // states.
    AddExpBar();
}

void Quillmar_frm::toolbar_less()
{
    for (const QString &key : extraMediaKeys())
        main_TB->setButtonVisible(key, false);
    main_TB->setButtonVisible(QStringLiteral("more"), true);
    AddExpBarLess();
}

void Quillmar_frm::toolbar_open()
{
    // Only a running recording blocks this; a paused one lets it through.
    if (m_state.RecordState == RecordStates::Record)
        return;
    openSlides();
    myMediaType = QStringLiteral("slides");
    setMediaType();
    // Only the fullcam layout gives way, to full; any other layout is kept.
    if (myWindowMode == u"fullcam") {
        myWindowMode = QStringLiteral("full");
        setWindowMode();
    }
    StatusBar1->setPanel(1, QStringLiteral("Ready..."));
    // A child widget with a cursor of its own doesn't follow its parent, so window and stage are
    // each reset.
    unsetCursor();
    Picture1->unsetCursor();
    // Bars the current menu lacks are passed over.
    ebDemo->setGroupState(QStringLiteral("powerpoint"), 1);
    for (const char *key : {"camera", "draw", "text", "youtube", "help"})
        ebDemo->setGroupState(QString::fromLatin1(key), 0);
    // An alias of fields.asf_name_lb, so this writes the shared window fields.
    asf_name_lb = QStringLiteral("no_video");
}

void Quillmar_frm::toolbar_options()
{
    if (m_state.RecordState == RecordStates::Record)
        return;
    m_actions.showOptions();
}

void Quillmar_frm::toolbar_record()
{
    // Stricter than the other guards: a paused recording also refuses, so a second one can't start
    // over it.
    if (m_state.RecordState != RecordStates::Stop)
        return;
    m_actions.GoRecord();
}

void Quillmar_frm::toolbar_pause()
{
    if (m_state.RecordState != RecordStates::Record)
        return;
    m_actions.PauseRec();
    // After the action, since the buttons are set from the state it leaves behind.
    showRecordState();
}

void Quillmar_frm::toolbar_resume()
{
    if (m_state.RecordState != RecordStates::Pause)
        return;
    // A capture that can't go on stays paused; the presenter has been told why.
    m_actions.ResumeRec();
    showRecordState();
}

void Quillmar_frm::toolbar_stop()
{
    // Paused, Stop waits for Resume, unless Resume failed: then it saves
    // what was recorded.
    const bool stuck = m_state.RecordState == RecordStates::Pause && m_actions.resumeFailed();
    // Record goes on to stop; Pause does so only after a failed Resume; Stop returns, so a
    // repeated click is harmless.
    if (m_state.RecordState != RecordStates::Record && !stuck)
        return;
    m_actions.stopRecording();
    showRecordState();
}

void Quillmar_frm::showRecordState()
{
    // The recording owns its state; the bar offers what it allows.
    const bool paused = m_state.RecordState == RecordStates::Pause;
    // Exactly one of the two is visible; with no recording it is Pause.
    main_TB->setButtonVisible(QStringLiteral("pause"), !paused);
    main_TB->setButtonVisible(QStringLiteral("resume"), paused);
    // With no recording the on-air picture is left as it was.
    if (m_state.RecordState != RecordStates::Stop)
        countDown_trans->setVisible(!paused);
}

void Quillmar_frm::toolbar_preview()
{
    if (m_state.RecordState == RecordStates::Record)
        return;
    m_actions.showReview();
}

void Quillmar_frm::toolbar_screen()
{
    // Screen mode says itself when there is no recording to take it from.
    m_actions.Start_full();
}

void Quillmar_frm::chooseMedia(const QString &mediaType)
{
    // Set first, because setMediaType takes no argument and the choice reaches it through this
    // member.
    myMediaType = mediaType;
    setMediaType();
    if (myWindowMode == u"fullcam") {
        myWindowMode = QStringLiteral("full");
        setWindowMode();
    }
    // The board is prepared last, once the medium and layout are in place.
    if (mediaType == u"draw")
        DrawPrepare();
    StatusBar1->setPanel(6, myMediaType);
}

// These five have no recording guard, so the medium can be switched while recording.
void Quillmar_frm::toolbar_slides() { chooseMedia(QStringLiteral("slides")); }
void Quillmar_frm::toolbar_text() { chooseMedia(QStringLiteral("text")); }
void Quillmar_frm::toolbar_draw() { chooseMedia(QStringLiteral("draw")); }
void Quillmar_frm::toolbar_web() { chooseMedia(QStringLiteral("web")); }
void Quillmar_frm::toolbar_youtube() { chooseMedia(QStringLiteral("youtube")); }
