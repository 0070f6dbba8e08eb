#include "SlideDeck.h"

#include "SlideTimingLog.h"
#include "core/DataFolder.h"
#include "core/ProgramState.h"
#include "core/Units.h"
#include "platform/widgets/ImageBox.h"

#include <QWidget>

namespace {
// Width over height of the preview, applied to the stage height.
constexpr float PreviewAspect = 1.777f;

// Accepts ASCII digits only, and at most nine of them, so the conversion and the plus one in
// LoadSlide cannot overflow.
bool isDecimal(const QString &text)
{
    if (text.isEmpty() || text.size() > 9)
        return false;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}
} // namespace

SlideDeck::SlideDeck(ProgramState &state, ImageBox &slide_img, ImageBox &slide_img_N, QWidget &slide_img_back,
                     SlideTimingLog &timingLog, std::function<void(const QString &)> showCaption)
    : m_state(state), m_slide_img(slide_img), m_slide_img_N(slide_img_N), m_slide_img_back(slide_img_back),
      m_timingLog(timingLog), m_showCaption(std::move(showCaption))
{
}

QString SlideDeck::slideFile(const QString &name)
{
    return DataFolderRules::findFileNoCase(DataFolderRules::dataFolderPath(), name);
}

void SlideDeck::updateCaption()
{
    SlideCaption = QStringLiteral("Slide ") + m_state.CurrentSlide + u'/' + m_state.SlideCount;
}

void SlideDeck::LoadSlide()
{
    updateCaption();
    const QString current = m_state.CurrentSlide;
    // The successor is the current number plus one ("9" gives "10"); a
    // current slide that is no number has no successor to show.
    QString next;
    if (isDecimal(current))
        next = QString::number(current.toLongLong() + 1);

    // Only the deck's own slides, 1 to SlideCount, are looked for: a picture
    // beyond the count is none of this deck's (one the clean-up could not
    // delete), and a slide that isn't there is shown blank without opening
    // anything.
    const long long count = leadingNumber(m_state.SlideCount);
    auto file = [&](const QString &number, const QString &ext) {
        if (!isDecimal(number) || number.toLongLong() < 1 || number.toLongLong() > count)
            return QString();
        return slideFile(QStringLiteral("Slide") + number + ext);
    };
    // Every box is loaded, found or not: a box whose file is missing goes
    // blank instead of keeping a picture of another slide or another deck.
    const QString currentPng = file(current, QStringLiteral(".png"));
    if (!currentPng.isEmpty()) {
        m_slide_img.LoadImageFile(currentPng);
        m_slide_img_N.LoadImageFile(file(next, QStringLiteral(".png")));
    } else {
        m_slide_img.LoadImageFile(file(current, QStringLiteral(".jpg")));
        m_slide_img_N.LoadImageFile(file(next, QStringLiteral(".jpg")));
    }
    ResizeSlide();
}

void SlideDeck::ResizeSlide()
{
    const float w = float(m_slide_img_back.width());
    const float h = float(m_slide_img_back.height());
    m_slide_img.ResizeImage(roundHalfEven(w), roundHalfEven(h));
    // The preview's width depends on the stage height alone: a height of 450 gives 450 * 1.777 =
    // 799.65, rounded to 800.
    m_slide_img_N.ResizeImage(roundHalfEven(h * PreviewAspect), roundHalfEven(h));
}

void SlideDeck::navigation_TB_ButtonClick(const QString &key)
{
    const long long current = leadingNumber(m_state.CurrentSlide);
    QString target;
    if (key == u"first") {
        // An empty caption means that no slide has been shown yet, so there is nothing to page
        // through.
        if (SlideCaption.isEmpty())
            return;
        target = QStringLiteral("1");
    } else if (key == u"pre") {
        if (current < 2)
            return;
        target = QString::number(current - 1);
    } else if (key == u"next") {
        // Paging stops at the ends: on slide 5 of 5 "next" returns here, and "pre" returns on
        // slide 1, both without a reload or a timing entry.
        if (leadingNumber(m_state.SlideCount) <= current)
            return;
        target = QString::number(current + 1);
    } else if (key == u"last") {
        if (SlideCaption.isEmpty())
            return;
        target = m_state.SlideCount;
    } else {
        return;
    }
    // The state must change before the calls below, because LoadSlide takes the slide number from
    // it.
    m_state.CurrentSlide = target;
    updateCaption();
    LoadSlide();
    m_timingLog.updateXMLSlideTime();
    if (m_showCaption)
        m_showCaption(QStringLiteral("Slide ") + m_state.CurrentSlide + u'/' + m_state.SlideCount);
}
