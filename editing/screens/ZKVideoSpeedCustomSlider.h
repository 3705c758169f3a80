#pragma once

// The speed row's slider: the platform slider with a 2-point track centred vertically.
// Main thread only.

#include "platform/ui/Slider.h"

#include <memory>

class ZKVideoSpeedCustomSlider : public tov::Slider {
public:
    static std::shared_ptr<ZKVideoSpeedCustomSlider> create(const tov::Rect& frame = {});
    std::string className() const override { return "ZKVideoSpeedCustomSlider"; }

    tov::Rect trackRectForBounds(const tov::Rect& bounds) const override;

protected:
    friend class tov::View;
    ZKVideoSpeedCustomSlider() = default;
};
