/*
 * Keeps the current page within the page count and draws the dots from these two numbers. Both
 * setters clamp and ask for a redraw; a tap ends in endTracking, which moves one page and then
 * sends value-changed. The tints are plain fields that request no redraw themselves, so the
 * fingerprint is built from them.
 */
#include "platform/ui/PageControl.h"

#include "platform/ui/Fingerprint.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Touch.h"

#include <algorithm>

namespace tov {

namespace {

// 7-point dots, 16 points apart, in a 26-point-high strip.
constexpr double kDot = 7;
constexpr double kPitch = 16;
constexpr double kHeight = 26;

}

std::shared_ptr<PageControl> PageControl::create(const Rect& frame)
{
    return make<PageControl>(frame);
}

void PageControl::setNumberOfPages(int64_t pages)
{
    m_pages = std::max<int64_t>(0, pages);
    // The inner max keeps the upper bound at 0 when there are no pages, since std::clamp needs
    // ordered bounds. Going from 5 pages to 3 moves page 4 to 2.
    m_current = std::clamp<int64_t>(m_current, 0, std::max<int64_t>(0, m_pages - 1));
    updateHidden();
    setNeedsDisplay();
}

void PageControl::setCurrentPage(int64_t page)
{
    m_current = std::clamp<int64_t>(page, 0, std::max<int64_t>(0, m_pages - 1));
    setNeedsDisplay();
}

void PageControl::updateHidden()
{
    // The flag is read when the page count is set, so set it before the count.
    if (hidesForSinglePage)
        setHidden(m_pages <= 1);
}

Size PageControl::sizeForNumberOfPages(int64_t pages) const
{
    return { static_cast<double>(std::max<int64_t>(0, pages)) * kPitch, kHeight };
}

void PageControl::endTracking(const Touch* touch, const Event*)
{
    if (!touch || !bounds().contains(touch->locationInView(this)) || m_pages == 0)
        return;
    const bool forward = touch->locationInView(this).x >= bounds().midX();
    const int64_t next = std::clamp<int64_t>(m_current + (forward ? 1 : -1), 0, m_pages - 1);
    // At either end the clamp gives the same page back, and no event is sent.
    if (next == m_current)
        return;
    m_current = next;
    setNeedsDisplay();
    sendActionsForControlEvents(ControlEventValueChanged);
}

uint64_t PageControl::drawingFingerprint() const
{
    return Fingerprint().add(pageIndicatorTintColor).add(currentPageIndicatorTintColor).value();
}

void PageControl::drawRect(GraphicsContext& context, const Rect&)
{
    const Rect b = bounds();
    const double width = static_cast<double>(m_pages) * kPitch;
    // Centres the row, and each dot in its pitch: 3 pages in bounds 100 wide from 0 start at 50 -
    // 24 + 4.5 = 30.5.
    const double x0 = b.midX() - width / 2 + (kPitch - kDot) / 2;
    for (int64_t i = 0; i < m_pages; ++i) {
        const bool current = i == m_current;
        context.setFillColor(current ? currentPageIndicatorTintColor.value_or(Color::white())
                                     : pageIndicatorTintColor.value_or(Color::fromWhite(1, 0.35)));
        context.fillEllipse(Rect(x0 + static_cast<double>(i) * kPitch, b.midY() - kDot / 2, kDot, kDot));
    }
}

std::string PageControl::debugDetails() const
{
    return View::debugDetails() + " page=" + std::to_string(m_current) + "/" + std::to_string(m_pages);
}

} // namespace tov
