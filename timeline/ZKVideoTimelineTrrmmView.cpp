/*
 * Adds a label band to the shared timeline and fills it from the trim range. Setting the trim
 * moves the container's range and then rewrites the labels; the two trim getters rewrite them as
 * well, so reading a value also changes what is shown. The constructor's label positions and
 * widths are provisional until layoutLabelBand fits them to the view's width.
 */
#include "timeline/ZKVideoTimelineTrrmmView.h"

#include "timeline/ZKTimelineTrrmmView.h"

#include "frame/base/ZKLocalizeEoesUtil.h"

#include "platform/ui/Font.h"
#include "platform/ui/TextLayout.h"

#include <cmath>
#include <cstdio>

using namespace tov;

namespace {

// The text is both the lookup key and the default.
std::string localized(const std::string& text)
{
    return ZKLocalizeEoesUtil::localizedStringForKeyWithDefault(text, text);
}

// Cuts toward zero: 9.9 becomes 9, and -0.5 becomes 0, which formats as 0:00 and not as dashes.
long wholeSeconds(double seconds)
{
    return static_cast<long>(std::trunc(seconds));
}

}

std::shared_ptr<ZKVideoTimelineTrrmmView> ZKVideoTimelineTrrmmView::create(const Rect& frame)
{
    auto view = make<ZKVideoTimelineTrrmmView>(frame);
    view->setUp();
    return view;
}

ZKVideoTimelineTrrmmView::ZKVideoTimelineTrrmmView()
    : VideoTimelineCore(kTrimTimelineFamily, ZKTimelineTrrmmView::create())
    , m_topView(View::create({ 0, 0, 200, 37 }))
    , m_exportLabel(Label::create({ 0, 0, 200, 20 }))
    , m_leftLabel(Label::create({ 0, 20, 50, 16 }))
    , m_middleLabel(Label::create({ 50, 20, 50, 16 }))
    , m_rightLabel(Label::create({ 100, 20, 50, 16 }))
{
    m_exportLabel->setTextColor(Color::white());
    m_exportLabel->setFont(Font::systemFont(16));
    m_exportLabel->setText(localized("Time"));
    m_topView->addSubview(m_exportLabel);
    m_middleLabel->setTextAlignment(TextAlignment::Center);
    m_rightLabel->setTextAlignment(TextAlignment::Right);
    for (const auto& label : { m_leftLabel, m_middleLabel, m_rightLabel }) {
        label->setTextColor(Color::white());
        label->setFont(Font::systemFont(14));
        m_topView->addSubview(label);
    }
    m_topView->setBackgroundColor(Color::fromRGBA(10.0 / 255, 10.0 / 255, 10.0 / 255, 1));
    addSubview(m_topView);
}

ZKTimelineTrrmmView& ZKVideoTimelineTrrmmView::container() const
{
    return static_cast<ZKTimelineTrrmmView&>(*timelineView());
}

std::string ZKVideoTimelineTrrmmView::formatMinutesSeconds(long seconds)
{
    if (seconds < 0)
        return "--:--";
    // Room for the largest 64-bit value: at most 18 digits of minutes, a colon, two digits and the
    // terminator.
    char text[48];
    // 9 gives 0:09, 59 gives 0:59 and 60 gives 1:00. There is no hour field, so 3725 gives 62:05.
    if (seconds < 10)
        std::snprintf(text, sizeof text, "0:0%ld", seconds);
    else if (seconds < 60)
        std::snprintf(text, sizeof text, "0:%ld", seconds);
    else
        std::snprintf(text, sizeof text, "%ld:%02ld", seconds / 60, seconds % 60);
    return text;
}

void ZKVideoTimelineTrrmmView::setTrimWithStartEnd(double start, double end)
{
    container().setTrim(start, end);
    updateTrimLabels(start, end);
}

double ZKVideoTimelineTrrmmView::currentTrimStart()
{
    // One read serves both the labels and the returned value, so they agree.
    const auto trim = container().currentTrim();
    updateTrimLabels(trim.start, trim.end);
    return trim.start;
}

double ZKVideoTimelineTrrmmView::currentTrimEnd()
{
    const auto trim = container().currentTrim();
    updateTrimLabels(trim.start, trim.end);
    return trim.end;
}

void ZKVideoTimelineTrrmmView::updateTrimLabels(double start, double end)
{
    const long s = wholeSeconds(start);
    const long e = wholeSeconds(end);
    m_leftLabel->setText(localized("Start") + " " + formatMinutesSeconds(s));
    // The length is taken from the truncated ends so that it matches the labels beside it: 1.9 to
    // 5.1 shows 0:01, 0:04 and 0:05, though the exact length is 3.2. When the end's whole second
    // lies before the start's, it shows --:--.
    m_middleLabel->setText(formatMinutesSeconds(e - s));
    m_rightLabel->setText(localized("Tail") + " " + formatMinutesSeconds(e));
}

void ZKVideoTimelineTrrmmView::layoutLabelBand()
{
    const double width = frame().size.width;
    Rect band = m_topView->frame();
    // With the constructor's height of 37, starting at -1 makes the band end at y 36.
    band.origin.y = -1;
    band.size.width = width;
    m_topView->setFrame(band);
    Rect title = m_exportLabel->frame();
    title.origin.x = 16;
    title.size.width = width - 32;
    m_exportLabel->setFrame(title);
    // Three equal columns, the outer two cut by a 16-point margin: at width 360 the labels span 16
    // to 120, 120 to 240 and 240 to 344.
    const double third = m_topView->frame().size.width / 3;
    auto place = [](Label& label, double x, double w) {
        Rect frame = label.frame();
        frame.origin.x = x;
        frame.size.width = w;
        label.setFrame(frame);
    };
    place(*m_leftLabel, 16, third - 16);
    place(*m_middleLabel, third, third);
    place(*m_rightLabel, 2 * third, third - 16);
}

void ZKVideoTimelineTrrmmView::sendVideoTimelineStopped()
{
    // The locked pointer keeps the receiver alive for the length of the call.
    if (auto receiver = playStatusReceiver.lock())
        receiver->videoTimelineStopped();
}

void ZKVideoTimelineTrrmmView::sendVideoTimelineMoved()
{
    if (auto receiver = playStatusReceiver.lock())
        receiver->videoTimelineMoved();
}

void ZKVideoTimelineTrrmmView::sendVideoTimelineTrimChanged()
{
    if (auto receiver = playStatusReceiver.lock())
        receiver->videoTimelineTrimChanged();
}
