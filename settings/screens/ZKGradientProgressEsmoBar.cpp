/*
 * Draws the bar in two layers, the track over the whole bounds and then the filled part on top.
 * The setters store a value and ask for a redraw, and drawRect works only from those stored
 * values.
 */
#include "settings/screens/ZKGradientProgressEsmoBar.h"

#include "platform/ui/GraphicsContext.h"

#include <algorithm>
#include <cmath>

std::shared_ptr<ZKGradientProgressEsmoBar> ZKGradientProgressEsmoBar::create(const tov::Rect& frame)
{
    return View::make<ZKGradientProgressEsmoBar>(frame);
}

void ZKGradientProgressEsmoBar::setProgress(double progress)
{
    // The finite test comes first because std::clamp would let NaN through. Infinity therefore
    // gives 0, not 1, while 1.5 gives 1.
    m_progress = std::isfinite(progress) ? std::clamp(progress, 0.0, 1.0) : 0.0;
    setNeedsDisplay();
}

void ZKGradientProgressEsmoBar::setProgressTintColors(std::vector<tov::Color> colors)
{
    m_tintColors = std::move(colors);
    setNeedsDisplay();
}

void ZKGradientProgressEsmoBar::setTrackTintColor(const tov::Color& color)
{
    m_trackTintColor = color;
    setNeedsDisplay();
}

void ZKGradientProgressEsmoBar::drawRect(tov::GraphicsContext& context, const tov::Rect&)
{
    const tov::Rect b = bounds();
    context.setFillColor(m_trackTintColor);
    context.fillRect(b);
    if (m_tintColors.empty() || m_progress <= 0)
        return;
    const tov::Rect filled { b.minX(), b.minY(), b.width() * m_progress, b.height() };
    if (m_tintColors.size() == 1) {
        context.setFillColor(m_tintColors.front());
        context.fillRect(filled);
        return;
    }
    // The colours spread evenly over the filled part.
    std::vector<double> locations;
    // Four colours land at 0, 1/3, 2/3 and 1. The single-colour case has returned above, so the
    // divisor is at least 1.
    for (size_t i = 0; i < m_tintColors.size(); ++i)
        locations.push_back(static_cast<double>(i) / static_cast<double>(m_tintColors.size() - 1));
    context.fillLinearGradient(filled, m_tintColors, locations, { filled.minX(), filled.midY() }, { filled.maxX(), filled.midY() });
}
