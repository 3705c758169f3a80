/*
 * Supplies the track rectangle that replaces the platform slider's own.
 */
#include "editing/screens/ZKVideoSpeedCustomSlider.h"

std::shared_ptr<ZKVideoSpeedCustomSlider> ZKVideoSpeedCustomSlider::create(const tov::Rect& frame)
{
    return make<ZKVideoSpeedCustomSlider>(frame);
}

tov::Rect ZKVideoSpeedCustomSlider::trackRectForBounds(const tov::Rect& bounds) const
{
    constexpr double kTrackHeight = 2;
    // A slider 31 high gets y = (31 - 2) * 0.5 = 14.5.
    return { bounds.origin.x, (bounds.size.height - kTrackHeight) * 0.5, bounds.size.width, kTrackHeight };
}
