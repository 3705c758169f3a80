#pragma once

// A slider: a thumb on a horizontal track between a minimum and a maximum value.
// The track left of the thumb has the minimum tint, the rest the maximum tint; the
// thumb is a white disc or an image per control state. Only a finger that starts on
// the thumb moves it; value-changed is sent while dragging (continuous) or once at
// the end, then touch-up-inside or -outside as for any control. Setting the value
// by code sends nothing. Subclasses may move the track (trackRectForBounds) and the
// thumb (thumbRectForBounds). Main thread only.

#include "platform/graphics/Image.h"
#include "platform/ui/Control.h"

#include <map>
#include <optional>

namespace tov {

class Slider : public Control {
public:
    static std::shared_ptr<Slider> create(const Rect& frame = {});
    std::string className() const override { return "Slider"; }

    float value() const { return m_value; }
    // Clamped to the range; animation is accepted but the thumb moves at once.
    void setValue(float value, bool animated = false);
    float minimumValue() const { return m_minimum; }
    void setMinimumValue(float value);
    float maximumValue() const { return m_maximum; }
    void setMaximumValue(float value);
    bool continuous { true };

    std::optional<Color> minimumTrackTintColor;
    std::optional<Color> maximumTrackTintColor;
    std::optional<Color> thumbTintColor;
    void setThumbImage(std::shared_ptr<Image> image, ControlStates state);
    std::shared_ptr<Image> thumbImageForState(ControlStates state) const;
    std::shared_ptr<Image> currentThumbImage() const { return thumbImageForState(state()); }

    virtual Rect trackRectForBounds(const Rect& bounds) const;
    virtual Rect thumbRectForBounds(const Rect& bounds, const Rect& trackRect, float value) const;

    Size intrinsicContentSize() const override;
    void drawRect(GraphicsContext& context, const Rect& rect) override;
    uint64_t drawingFingerprint() const override;
    std::string debugDetails() const override;

protected:
    friend class View;
    Slider() = default;
    bool beginTracking(const Touch& touch, const Event& event) override;
    bool continueTracking(const Touch& touch, const Event& event) override;
    void endTracking(const Touch* touch, const Event* event) override;

private:
    Size thumbSize() const;

    float m_value { 0 };
    float m_minimum { 0 };
    float m_maximum { 1 };
    std::map<ControlStates, std::shared_ptr<Image>> m_thumbImages;
    // Where the finger held the thumb, and the value then.
    double m_grabX { 0 };
    float m_grabValue { 0 };
    bool m_changedDuringDrag { false };
};

} // namespace tov
