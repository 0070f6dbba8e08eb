#include "CaptureOptions_frm.h"

#include "RecordingSession.h"

#include "core/Units.h"
#include "platform/widgets/MessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

// The range is written out here, while the arrow buttons take their limits from RecordingSession,
// so a change of those constants needs this text changed too.
const QString CaptureOptions_frm::FrameRateHelp = QStringLiteral(
    "Typically, Vantorel Recorder records at 24 frames per second (fps) to improve the quality of video output and "
    "give the appearance of seamless movement. When increasing frame rate, we recommend that you also keep in mind "
    "how it will affect the overall recording file size. Range 12 - 50.");

// The formula, worked through: 5,250,000 bytes over 60 seconds is 5,250,000 * 8 / 60 = 700,000
// bits per second, or 700 Kbps.
const QString CaptureOptions_frm::BitRateHelp = QStringLiteral(
    "Bitrate is the number of bits used per unit of playback time to represent a continuous video after source "
    "coding (data compression). Typically, Vantorel Recorder records at 700 Kbps. The encoding bitrate of WMV video "
    "file is the size of a video file in bytes divided by the playback time of the recording (in seconds), "
    "multiplied by eight. A higher bit rate means that the video has more information.");

const QString CaptureOptions_frm::MouseCursorHelp = QStringLiteral(
    "Capture and include your mouse cursor movements in the video recording. Check only if you need it. Capturing "
    "the mouse cursor uses substantial CPU resources and has lower priority than capturing the slides");

namespace {

// In place of an engine that could not be made: nothing records, and a start
// says why, so the presenter is told instead of the program failing.
class MissingScreenCapture : public ScreenCapture {
public:
    // StartCapture returns nothing, so the message left here is the sole sign of the failure. A
    // caller has to read lastError before it pauses or stops, as both clear it.
    void StartCapture() override { m_error = QStringLiteral("The screen capture component could not be loaded."); }
    void PauseCapture() override { m_error.clear(); }
    void StopCapture() override { m_error.clear(); }
    // The counts are zero, so loops over codecs, devices and lines, like those in Form_Load, run
    // no round and the empty names are not asked for.
    int32_t VideoCodecCount() override { return 0; }
    QString VideoCodecName(int32_t) override { return {}; }
    int32_t AudioDeviceCount() override { return 0; }
    QString AudioDeviceName(int32_t) override { return {}; }
    int32_t AudioLineCount() override { return 0; }
    QString AudioLineName(int32_t) override { return {}; }
    QString lastError() const override { return m_error; }

private:
    QString m_error;
};

} // namespace

// The result is a reference into m_engine, so it is valid as long as the fields object lives, and
// callers must not delete it.
ScreenCapture &CaptureOptionsFields::CaptureEngine()
{
    // The factory may be empty, and it may also return null; either way m_engine is still null at
    // the next test.
    if (!m_engine && m_factory)
        m_engine = m_factory();
    if (!m_engine)
        m_engine = std::make_unique<MissingScreenCapture>();
    return *m_engine;
}

UpDownButtons::UpDownButtons(const QString &what, QWidget *parent) : QWidget(parent)
{
    // Passing the widget to the layout's constructor installs it at once, so the buttons added
    // below are stacked in order, up above down.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    up = new QToolButton(this);
    down = new QToolButton(this);
    up->setArrowType(Qt::UpArrow);
    down->setArrowType(Qt::DownArrow);
    // The buttons show an arrow and no text, so a screen reader has just this name to tell them
    // apart, such as "Frame rate up".
    up->setAccessibleName(what + QStringLiteral(" up"));
    down->setAccessibleName(what + QStringLiteral(" down"));
    for (QToolButton *b : {up, down}) {
        // A tool button keeps to its size hint by default; expanding both ways makes the pair
        // share the small area beside the text box equally.
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        b->setAutoRaise(false);
        layout->addWidget(b);
    }
    // clicked carries a checked flag that UpClick doesn't take; Qt drops the extra argument.
    connect(up, &QToolButton::clicked, this, &UpDownButtons::UpClick);
    connect(down, &QToolButton::clicked, this, &UpDownButtons::DownClick);
}

HelpIcon::HelpIcon(const QString &accessibleName, QWidget *parent) : QLabel(parent)
{
    setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(12, 12));
    // The 12-pixel picture is stretched to whatever geometry the window gives the label.
    setScaledContents(true);
    setCursor(Qt::PointingHandCursor);
    // Focus comes by Tab and not by mouse, so clicking the icon leaves the cursor in the text box
    // being edited.
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(accessibleName);
    setToolTip(accessibleName);
}

void HelpIcon::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    // A press that is dragged off the icon and released elsewhere doesn't count as a click, as
    // with an ordinary button.
    if (rect().contains(event->position().toPoint()))
        emit Click();
}

void HelpIcon::keyPressEvent(QKeyEvent *event)
{
    // A key handled here is not passed to the base class, so the event stays accepted and Return
    // doesn't travel on to the dialog, where it would press the default button. Other keys do go
    // on, so Escape still closes the window. Key_Enter is the one on the numeric keypad.
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        emit Click();
    else
        QLabel::keyPressEvent(event);
}

// Both references are kept, not copied, so the fields and the message boxes must outlive the
// window. The texts and check marks set here are the design values that a newly loaded window
// shows after a Cancel.
CaptureOptions_frm::CaptureOptions_frm(CaptureOptionsFields &fields, MessageBoxes &messages, QWidget *parent)
    : QDialog(parent), m_fields(fields), m_messages(messages)
{
    setObjectName(QStringLiteral("CaptureOptions_frm"));
    setWindowTitle(QStringLiteral("Recording Options"));
    // The layout is measured for a small dialog font; Tahoma or, where it is
    // missing, a sans serif of the same metrics keeps the captions whole.
    QFont dialogFont;
    dialogFont.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    dialogFont.setPointSize(8);
    // Set before the captions are measured further down, because their size hints depend on the
    // font they inherit from the dialog.
    setFont(dialogFont);
    setFixedSize(twipsToPixels(5970), twipsToPixels(2955));

    Frame1 = new QGroupBox(QStringLiteral(" Video Options "), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(twipsRect(120, 120, 5775, 2295));

    Label2 = new QLabel(QStringLiteral("Video Recording Frame Rate (fps)"), Frame1);
    Label2->setGeometry(twipsRect(240, 480, 2460, 330));
    txtfps = new QLineEdit(QStringLiteral("24"), Frame1);
    txtfps->setGeometry(twipsRect(3960, 525, 615, 330));
    txtfps->setAccessibleName(QStringLiteral("Video Recording Frame Rate (fps)"));
    Label2->setBuddy(txtfps);
    UpDown1 = new UpDownButtons(QStringLiteral("Frame rate"), Frame1);
    UpDown1->setGeometry(twipsRect(4560, 525, 255, 330));
    Picture6 = new HelpIcon(QStringLiteral("Frame rate help"), Frame1);
    Picture6->setGeometry(twipsRect(5160, 600, 180, 180));

    Label1 = new QLabel(QStringLiteral("WMV Video Bitrate (Kbps)"), Frame1);
    Label1->setGeometry(twipsRect(240, 885, 1965, 330));
    bitrate_txt = new QLineEdit(QStringLiteral("700"), Frame1);
    bitrate_txt->setGeometry(twipsRect(3960, 960, 615, 330));
    bitrate_txt->setAccessibleName(QStringLiteral("WMV Video Bitrate (Kbps)"));
    Label1->setBuddy(bitrate_txt);
    UpDown2 = new UpDownButtons(QStringLiteral("Bitrate"), Frame1);
    UpDown2->setGeometry(twipsRect(4560, 960, 255, 330));
    Picture1 = new HelpIcon(QStringLiteral("Bitrate help"), Frame1);
    Picture1->setGeometry(twipsRect(5160, 1005, 180, 180));

    capturecursor_chk = new QCheckBox(QStringLiteral("Capture Mouse Cursor"), Frame1);
    capturecursor_chk->setGeometry(twipsRect(240, 1320, 2295, 375));
    capturecursor_chk->setChecked(true);
    highlightCursor_chk = new QCheckBox(QStringLiteral("Highlight Mouse Cursor"), Frame1);
    highlightCursor_chk->setGeometry(twipsRect(240, 1800, 2175, 375));
    highlightCursor_chk->setChecked(false);
    Picture4 = new HelpIcon(QStringLiteral("Mouse cursor help"), Frame1);
    Picture4->setGeometry(twipsRect(5160, 1920, 180, 180));

    // A caption a little wider in this font than in the design's grows into
    // the free space before the text boxes rather than losing its last letters.
    for (QWidget *caption : std::initializer_list<QWidget *>{Label2, Label1, capturecursor_chk, highlightCursor_chk})
        if (caption->sizeHint().width() > caption->width())
            caption->resize(caption->sizeHint().width(), caption->height());

    Command1 = new QPushButton(QStringLiteral("OK"), this);
    Command1->setGeometry(twipsRect(3840, 2520, 975, 375));
    Command2 = new QPushButton(QStringLiteral("Cancel"), this);
    Command2->setGeometry(twipsRect(4920, 2520, 975, 375));

    // Below the client area: filled at load, seen by no one.
    VideoCodecsLabel = new QLabel(QStringLiteral("AVI Codecs Available"), this);
    // The dialog is fixed at a height of 2955 twips, and this label starts at 3240 and the list at
    // 3540, so both are clipped away.
    VideoCodecsLabel->setGeometry(twipsRect(240, 3240, 2400, 255));
    VideoCodecs_cmb = new QComboBox(this);
    // Form_Load relies on this: in a list that is not editable, setCurrentText can only select an
    // entry that exists, while here it can put in a text that the engine did not report.
    VideoCodecs_cmb->setEditable(true);
    VideoCodecs_cmb->setGeometry(twipsRect(240, 3540, 4200, 315));
    VideoCodecs_cmb->setAccessibleName(VideoCodecsLabel->text());
    // Out of sight, so out of the Tab order too.
    VideoCodecs_cmb->setFocusPolicy(Qt::NoFocus);
    VideoCodecsLabel->setBuddy(VideoCodecs_cmb);

    // Just an alias for the fields' timer. It has no parent among this window's objects, so
    // destroying the window doesn't stop it.
    Timer2 = &m_fields.Timer2;

    const auto name = [](QObject *o, const char *n) { o->setObjectName(QLatin1String(n)); };
    name(Label2, "Label2");
    name(txtfps, "txtfps");
    name(UpDown1, "UpDown1");
    name(Picture6, "Picture6");
    name(Label1, "Label1");
    name(bitrate_txt, "bitrate_txt");
    name(UpDown2, "UpDown2");
    name(Picture1, "Picture1");
    name(capturecursor_chk, "capturecursor_chk");
    name(highlightCursor_chk, "highlightCursor_chk");
    name(Picture4, "Picture4");
    name(Command1, "Command1");
    name(Command2, "Command2");
    name(VideoCodecs_cmb, "VideoCodecs_cmb");

    connect(Command1, &QPushButton::clicked, this, &CaptureOptions_frm::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &CaptureOptions_frm::Command2_Click);
    connect(UpDown1, &UpDownButtons::DownClick, this, &CaptureOptions_frm::UpDown1_DownClick);
    connect(UpDown1, &UpDownButtons::UpClick, this, &CaptureOptions_frm::UpDown1_UpClick);
    connect(UpDown2, &UpDownButtons::DownClick, this, &CaptureOptions_frm::UpDown2_DownClick);
    connect(UpDown2, &UpDownButtons::UpClick, this, &CaptureOptions_frm::UpDown2_UpClick);
    connect(Picture6, &HelpIcon::Click, this, &CaptureOptions_frm::Picture6_Click);
    connect(Picture1, &HelpIcon::Click, this, &CaptureOptions_frm::Picture1_Click);
    connect(Picture4, &HelpIcon::Click, this, &CaptureOptions_frm::Picture4_Click);

    // Comes last because it fills VideoCodecs_cmb, which must exist by then. It also makes the
    // capture engine on the first load of the window.
    Form_Load();
}

// Appends to the list without clearing it, so a second call on the same window would list the
// codecs twice.
void CaptureOptions_frm::Form_Load()
{
    ScreenCapture &engine = CaptureEngine();
    const int32_t codecs = engine.VideoCodecCount();
    for (int32_t i = 0; i < codecs; ++i)
        VideoCodecs_cmb->addItem(engine.VideoCodecName(i));
    // Must follow the filling: the first item added to an empty list becomes the current one and
    // would replace this text.
    VideoCodecs_cmb->setCurrentText(QStringLiteral("Microsoft Video 1"));
    // Read and not kept.
    const int32_t devices = engine.AudioDeviceCount();
    for (int32_t i = 0; i < devices; ++i)
        engine.AudioDeviceName(i);
    const int32_t lines = engine.AudioLineCount();
    for (int32_t i = 0; i < lines; ++i)
        engine.AudioLineName(i);
}

void CaptureOptions_frm::Command1_Click()
{
    accept(); // hides; the controls keep their values
}

void CaptureOptions_frm::Command2_Click()
{
    reject();
}

// Cancel, Escape and the close box meet here, because QDialog sends the last two to this virtual
// method. The signal comes after the base class has hidden the window, and nothing of the window
// is used after it.
void CaptureOptions_frm::reject()
{
    QDialog::reject();
    emit unloadRequested();
}

// The frame-rate limits are tests for equality, the bit-rate limits tests of
// order: a typed value outside the range steps on from there.
void CaptureOptions_frm::UpDown1_DownClick()
{
    // Read afresh from the box at each click, so a number typed by hand is the one that is
    // stepped. At the limit the text is left as it stands.
    const long long value = leadingNumber(txtfps->text());
    if (value != RecordingSession::LowestFrameRate)
        txtfps->setText(QString::number(value - 1));
}

void CaptureOptions_frm::UpDown1_UpClick()
{
    const long long value = leadingNumber(txtfps->text());
    if (value != RecordingSession::HighestFrameRate)
        txtfps->setText(QString::number(value + 1));
}

void CaptureOptions_frm::UpDown2_DownClick()
{
    const long long value = leadingNumber(bitrate_txt->text());
    // 800 goes down to 700 and 700 stays. A typed 300 stays too, since it is already below the
    // limit.
    if (value > 700)
        bitrate_txt->setText(QString::number(value - 100));
}

void CaptureOptions_frm::UpDown2_UpClick()
{
    const long long value = leadingNumber(bitrate_txt->text());
    // From the design value 700, eight clicks lead to 1500, where the stepping ends. A typed 300
    // goes up to 400.
    if (value < 1500)
        bitrate_txt->setText(QString::number(value + 100));
}

void CaptureOptions_frm::Picture6_Click()
{
    m_messages.MsgBox(this, FrameRateHelp, MsgButtons::OK, MsgIcon::Information);
}

void CaptureOptions_frm::Picture1_Click()
{
    m_messages.MsgBox(this, BitRateHelp, MsgButtons::OK, MsgIcon::Information);
}

void CaptureOptions_frm::Picture4_Click()
{
    m_messages.MsgBox(this, MouseCursorHelp, MsgButtons::OK, MsgIcon::Information);
}

// The recording's procedures of this window: capture start, pause, resume and
// stop read this window's options and run on the session, which switches the
// clock.
QString CaptureOptions_frm::StartRec()
{
    // Without a session the answer is empty, the same as for a capture that runs, so
    // setRecordingSession has to be called before the first start.
    if (!m_session)
        return {};
    // The controls are read at this moment, so later changes count for the next start. The two
    // numbers go over as typed text, and the order of the four values must match the session's
    // options.
    return m_session->StartRec({txtfps->text(), bitrate_txt->text(), capturecursor_chk->isChecked(),
                                highlightCursor_chk->isChecked()});
}

void CaptureOptions_frm::PauseRec()
{
    if (m_session)
        m_session->PauseRec();
}

bool CaptureOptions_frm::ResumeRec()
{
    // The session reports a reason as text, and an empty one means success. Without a session
    // there is nothing to resume, which also counts as success.
    return !m_session || m_session->ResumeRec().isEmpty();
}

void CaptureOptions_frm::StopRec()
{
    if (m_session)
        m_session->StopRec();
}
