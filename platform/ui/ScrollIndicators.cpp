/*
 * Places two bar layers over a host layer. The constructor adds both hidden, and each update then
 * works out from the given state alone whether a bar shows, how long it is and where it lies.
 * Apart from the layers nothing is kept between updates, so the owner must call again after each
 * change of bounds, content or motion.
 */
#include "platform/ui/ScrollIndicators.h"

#include "platform/ui/Layer.h"

#include <algorithm>

namespace tov {

namespace {

std::shared_ptr<Layer> makeIndicator()
{
    auto layer = Layer::create();
    layer->setBackgroundColor(Color::fromWhite(0, 0.35));
    layer->setCornerRadius(ScrollIndicators::kThickness / 2);
    layer->setHidden(true);
    layer->setZPosition(1000);
    return layer;
}

}

ScrollIndicators::ScrollIndicators(Layer& host)
    : m_horizontal(makeIndicator())
    , m_vertical(makeIndicator())
{
    host.addSublayer(m_horizontal);
    host.addSublayer(m_vertical);
}

void ScrollIndicators::update(const State& s)
{
    const Rect& b = s.bounds;
    const Color color = s.style == ScrollViewIndicatorStyle::White ? Color::fromWhite(1, 0.35) : Color::fromWhite(0, 0.35);
    auto place = [&](Layer& layer, bool shown, double visibleLength, double contentLength, double offset, bool vertical) {
        if (!shown || contentLength <= visibleLength || visibleLength <= 0) {
            layer.setHidden(true);
            return;
        }
        // With 400 points visible of 1600, the track is 394 and the bar 98.5 long; at offset 600
        // of 1200 it starts at 3 + 295.5 x 0.5 = 150.75.
        const double track = visibleLength - 2 * kInset;
        const double length = std::max(kMinimumLength, track * visibleLength / contentLength);
        // An overscrolled offset would push the bar out of its track without the clamp.
        const double fraction = std::clamp(offset / (contentLength - visibleLength), 0.0, 1.0);
        const double position = kInset + (track - length) * fraction;
        layer.setBackgroundColor(color);
        if (vertical)
            layer.setFrame(Rect(b.maxX() - kInset - kThickness, b.minY() + position, kThickness, length));
        else
            layer.setFrame(Rect(b.minX() + position, b.maxY() - kInset - kThickness, length, kThickness));
        layer.setHidden(false);
    };
    place(*m_vertical, s.moving && s.showsVertical, b.height(), s.contentSize.height, b.minY(), true);
    place(*m_horizontal, s.moving && s.showsHorizontal, b.width(), s.contentSize.width, b.minX(), false);
}

} // namespace tov
