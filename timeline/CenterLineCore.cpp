/*
 * Draws the play-head and turns the strip position beneath it into a time. A new fraction is
 * multiplied by the duration, written into the label, sent to the player through the container
 * unless that is suppressed, and stored in the timeline view. The container and the timeline view
 * are held weakly, so either may be gone when a position arrives, and that step is then skipped.
 * Drawing depends on the label's height, which is why layoutTimeLabel() also asks for a redraw.
 */
#include "timeline/CenterLineCore.h"

#include "timeline/TimelineContainerCore.h"
#include "timeline/VideoTimelineCore.h"

#include "platform/ui/BezierPath.h"
#include "platform/ui/Font.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/TextLayout.h"

#include <cmath>
#include <cstdio>

using namespace tov;

// The family is kept as a reference, so it has to outlive the view.
CenterLineCore::CenterLineCore(const TimelineFamily& family)
    : m_family(family)
    , m_timeLabel(Label::create())
{
    setBackgroundColor(Color::clear());
    userInteractionEnabled = false;
}

void CenterLineCore::setUpWithContainer(const std::shared_ptr<TimelineContainerCore>& container)
{
    parentView = container;
    setNeedsDisplay();
    m_timeLabel->setAdjustsFontSizeToFitWidth(true);
    m_timeLabel->setTextAlignment(TextAlignment::Center);
    m_timeLabel->setText("00:00.00");
    // The split play-head is a bare line: its label is kept but never shown.
    if (m_family.playheadTimeBox)
        addSubview(m_timeLabel);
}

void CenterLineCore::layoutTimeLabel()
{
    setNeedsDisplay();
    Rect frame = m_timeLabel->frame();
    // Leaves 9 points free on each side: a view 80 wide gets a label 62 wide. The label's height
    // is kept, and the font size follows from it: 20 points give a font of 18.
    frame.size.width = bounds().size.width - 18;
    frame.origin = { 9, 0 };
    m_timeLabel->setFrame(frame);
    m_timeLabel->setTextColor(Color::fromHSB(0.94, 0.68, 0.95, 0.94));
    updateTimeText();
    const double size = 0.9 * m_timeLabel->frame().size.height;
    m_timeLabel->setFont(Font::named("HelveticaNeue-CondensedBold", size).value_or(Font::boldSystemFont(size)));
}

// The suppression flag works for one update only. It is cleared at the end even when there is no
// container, so a position set by the container does not silence the user's next scroll.
void CenterLineCore::setPositionFraction(double fraction)
{
    currentTime = duration * fraction;
    // A strip without width gives no fraction; the play-head then stands at 0.
    if (!std::isfinite(currentTime))
        currentTime = 0;
    updateTimeText();
    if (!ignoreSendScrollToParent) {
        if (auto container = parentView.lock())
            container->seekPlayer(currentTime);
    }
    if (auto main = mainView.lock())
        main->currentTime = currentTime;
    ignoreSendScrollToParent = false;
}

// Splits by truncation, so a part never rounds up into the next: 75.5 gives 1 minute, a rest of
// 15.5, then 15 and 50, hence "01:15.50"; 59.999 stays at "00:59.99".
std::string CenterLineCore::timeText(double seconds)
{
    if (!std::isfinite(seconds))
        seconds = 0;
    const long long minutes = static_cast<long long>(std::trunc(seconds / 60));
    const double rest = seconds - 60.0 * double(minutes);
    const long long wholeSeconds = static_cast<long long>(std::trunc(rest));
    const long long hundredths = static_cast<long long>(std::trunc((rest - double(wholeSeconds)) * 100));
    char text[64];
    std::snprintf(text, sizeof text, "%02lld:%02lld.%02lld", minutes, wholeSeconds, hundredths);
    return text;
}

void CenterLineCore::updateTimeText()
{
    m_timeLabel->setText(timeText(currentTime));
}

void CenterLineCore::drawSideShadows(GraphicsContext& context)
{
    const double w = bounds().size.width;
    const double h = bounds().size.height;
    const std::vector<Color> colors { Color::fromWhite(0, 0.06), Color::clear() };
    const std::vector<double> locations { 0, 1 };
    // About three points of soft shadow on each side of the line, nothing beyond.
    context.fillLinearGradient({ w / 2 - 4, 0, 3.3, h }, colors, locations, { w / 2 - 0.7, 0 }, { w / 2 - 4, 0 });
    context.fillLinearGradient({ w / 2 + 0.7, 0, 3.3, h }, colors, locations, { w / 2 + 0.7, 0 }, { w / 2 + 4, 0 });
}

void CenterLineCore::drawRect(GraphicsContext& context, const Rect&)
{
    const double w = bounds().size.width;
    const double h = bounds().size.height;
    drawSideShadows(context);
    BezierPath line;
    if (m_family.playheadTimeBox) {
        const double labelHeight = m_timeLabel->frame().size.height;
        // The saved state confines the shadow to the pill; without the restore the line stroked
        // below would cast it too.
        context.saveGState();
        context.setShadow({ 0, 0 }, 6, Color::fromWhite(0, 0.3));
        context.setFillColor(Color::fromWhite(1, 0.92));
        context.fillPath(BezierPath::roundedRect({ 6, 0.3, w - 12, labelHeight + 1 }, labelHeight));
        context.restoreGState();
        // The line starts at the label's lower edge so that it does not run through the digits.
        line.moveTo({ w / 2, labelHeight });
        context.setLineWidth(1.4);
    } else {
        line.moveTo({ w / 2, 0 });
        context.setLineWidth(2);
    }
    line.lineTo({ w / 2, h });
    context.setStrokeColor(Color::fromWhite(1, 0.7));
    context.strokePath(line);
}
