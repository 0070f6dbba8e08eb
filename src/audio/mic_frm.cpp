#include "mic_frm.h"

#include "core/Units.h"
#include "platform/widgets/Accessibility.h"
#include "platform/widgets/MessageBox.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QWindow>

namespace {

QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height));
}

} // namespace

mic_frm::mic_frm(Mixer &mixer, WaveIn &waveIn, MessageBoxes &messages, QWidget *owner)
    : QWidget(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), m_messages(messages), m_owner(owner)
{
    installAccessibility();
    setObjectName(QStringLiteral("mic_frm"));
    setWindowTitle(QStringLiteral("Microphone Level"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setFixedSize(twipsToPixels(4590), twipsToPixels(2265));

    Label1 = new QLabel(QStringLiteral("Device"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(twipsRect(120, 240, 765, 240));
    cboDev = new QComboBox(this);
    cboDev->setObjectName(QStringLiteral("cboDev"));
    cboDev->setGeometry(twipsRect(870, 240, 3615, 315));
    cboDev->setAccessibleName(Label1->text());
    Label1->setBuddy(cboDev);

    Label2 = new QLabel(QStringLiteral("Line"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(twipsRect(120, 720, 615, 240));
    cboRecLine = new QComboBox(this);
    cboRecLine->setObjectName(QStringLiteral("cboRecLine"));
    cboRecLine->setGeometry(twipsRect(885, 720, 3615, 315));
    cboRecLine->setAccessibleName(Label2->text());
    Label2->setBuddy(cboRecLine);

    Label3 = new QLabel(QStringLiteral("Volume"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setGeometry(twipsRect(120, 1320, 690, 240));
    sldVol = new QSlider(Qt::Horizontal, this);
    sldVol->setObjectName(QStringLiteral("sldVol"));
    sldVol->setGeometry(twipsRect(765, 1245, 3090, 345));
    sldVol->setRange(0, 65535);
    sldVol->setSingleStep(1);
    sldVol->setPageStep(2000);
    sldVol->setAccessibleName(Label3->text());
    Label3->setBuddy(sldVol);

    lblVolPer = new QLabel(QStringLiteral("100%"), this);
    lblVolPer->setObjectName(QStringLiteral("lblVolPer"));
    lblVolPer->setGeometry(twipsRect(3900, 1320, 435, 195));

    Command1 = new QPushButton(QStringLiteral("Close"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(twipsRect(3360, 1800, 1095, 375));

    connect(cboDev, &QComboBox::currentIndexChanged, this, &mic_frm::cboDev_Click);
    connect(cboRecLine, &QComboBox::currentIndexChanged, this, &mic_frm::cboRecLine_Click);
    connect(sldVol, &QSlider::valueChanged, this, &mic_frm::sldVol_Change);
    connect(Command1, &QPushButton::clicked, this, &mic_frm::Command1_Click);

    m_recorder = std::make_unique<WaveInRecorder>(mixer, waveIn);
    Form_Load();
}

mic_frm::~mic_frm() = default;

QString mic_frm::volumePercent(qint64 value, int maximum)
{
    const qint64 percent = maximum != 0 ? value * 100 / maximum : 0;
    return QString::number(percent) + u'%';
}

void mic_frm::Form_Load()
{
    fillDevices(deviceNames(), 0);
}

QStringList mic_frm::deviceNames()
{
    QStringList names;
    const qint32 count = m_recorder->DeviceCount();
    for (qint32 i = 0; i < count; ++i)
        names << m_recorder->DeviceName(i);
    return names;
}

// A list filled here starts with no selection, so that setting the
// selection afterwards is a change that runs the list's handler, as a
// presenter's pick does.
void mic_frm::fillDevices(const QStringList &names, int position)
{
    {
        const QSignalBlocker block(cboDev);
        cboDev->clear();
        cboDev->addItems(names);
        cboDev->setCurrentIndex(-1);
    }
    if (cboDev->count() == 0) {
        showNoLine(true);
        return;
    }
    cboDev->setPlaceholderText(QString());
    cboDev->setCurrentIndex(position);
}

// Devices come and go while the window is hidden. The presenter's device
// stays chosen, with its line and level as last shown, while the server
// still has it where the list shows it; otherwise the list is read again and
// keeps that device if it is still there elsewhere, else shows the first
// one, as a fresh load does. A device that went is not selected again, so
// nothing is said about it.
void mic_frm::refreshDevices()
{
    const QStringList now = deviceNames();
    QStringList shown;
    for (int i = 0; i < cboDev->count(); ++i)
        shown << cboDev->itemText(i);
    const int chosen = cboDev->currentIndex();
    if (!now.isEmpty() && now == shown && chosen >= 0 && m_recorder->SelectedDevice() == chosen
        && m_recorder->MixerLineCount() > 0)
        return;
    const QString keep = chosen >= 0 ? cboDev->itemText(chosen) : QString();
    fillDevices(now, qMax(0, now.indexOf(keep)));
}

void mic_frm::cboDev_Click()
{
    const int position = cboDev->currentIndex();
    if (position < 0)
        return;
    {
        const QSignalBlocker block(cboRecLine);
        cboRecLine->clear();
    }
    if (!m_recorder->SelectDevice(position)) {
        m_messages.MsgBox(messageParent(), QStringLiteral("Couldn't select device!"), MsgButtons::OK,
                          MsgIcon::Exclamation);
        return;
    }
    {
        const QSignalBlocker block(cboRecLine);
        const qint32 count = m_recorder->MixerLineCount();
        for (qint32 i = 0; i < count; ++i)
            cboRecLine->addItem(m_recorder->MixerLineName(i));
        cboRecLine->setCurrentIndex(-1);
    }
    const qint32 selected = m_recorder->SelectedMixerLine();
    if (selected < 0 || selected >= cboRecLine->count()) {
        showNoLine(false);
        return;
    }
    cboRecLine->setCurrentIndex(selected);
}

void mic_frm::cboRecLine_Click()
{
    const int position = cboRecLine->currentIndex();
    if (position < 0)
        return;
    if (!m_recorder->SelectMixerLine(position))
        m_messages.MsgBox(messageParent(), QStringLiteral("Couldn't select mixer line!"), MsgButtons::OK,
                          MsgIcon::Exclamation);
    // Showing the line's volume changes nothing in the mixer: a source
    // boosted above the slider's end stays as it is, and the label gives its
    // real level. Only the presenter's own move of the slider writes.
    const qint64 volume = qMax<qint64>(0, m_recorder->MixerLineVolume());
    sldVol->setEnabled(true);
    {
        const QSignalBlocker block(sldVol);
        sldVol->setValue(int(qMin<qint64>(volume, sldVol->maximum())));
    }
    lblVolPer->setText(volumePercent(volume, sldVol->maximum()));
}

void mic_frm::sldVol_Change()
{
    m_recorder->setMixerLineVolume(sldVol->value());
    lblVolPer->setText(volumePercent(sldVol->value(), sldVol->maximum()));
}

void mic_frm::Command1_Click()
{
    hide();
}

// No line to record from (no device, or a mixer that names none): there is
// no volume, and the label says so rather than keep its design "100%", so
// that the recording check warns the presenter. The slider has nothing
// behind it and is taken out of reach, so that it can't show a level that
// isn't there. Nothing is written.
void mic_frm::showNoLine(bool noDevice)
{
    // An empty device list shows its placeholder: the presenter reads why
    // the lists are empty (no device, or a server that does not answer).
    cboDev->setPlaceholderText(!noDevice                         ? QString()
                               : m_recorder->soundSystemHung() ? noAnswer()
                                                               : noMicrophone());
    {
        const QSignalBlocker block(sldVol);
        sldVol->setValue(0);
    }
    sldVol->setEnabled(false);
    lblVolPer->setText(volumePercent(0, sldVol->maximum()));
}

QString mic_frm::microphoneMissing()
{
    refreshDevices();
    if (cboDev->count() > 0)
        return {};
    return m_recorder->soundSystemHung() ? noAnswer() : noMicrophone();
}

QWidget *mic_frm::messageParent()
{
    return isVisible() ? this : m_owner.data();
}

void mic_frm::ShowModal(QWidget *owner)
{
    if (isVisible())
        hide();
    refreshDevices();
    // Owned by `owner` for the window system only (kept above it, centred on
    // it); the window's lifetime stays with its holder.
    m_owner = owner;
    winId();
    if (QWindow *handle = windowHandle())
        handle->setTransientParent(owner ? owner->window()->windowHandle() : nullptr);
    setWindowModality(Qt::ApplicationModal);
    QPointer<mic_frm> self(this);
    QEventLoop loop;
    connect(this, &mic_frm::hidden, &loop, &QEventLoop::quit);
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    show();
    raise();
    activateWindow();
    loop.exec();
    if (self)
        setWindowModality(Qt::NonModal);
}

void mic_frm::closeEvent(QCloseEvent *event)
{
    event->accept();
    emit unloadRequested();
}

void mic_frm::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous()) // a minimised window is still showing
        emit hidden();
}
