#pragma once

// An on/off switch, 51 x 31 points: a rounded track (the on tint when on, grey when
// off) and a white thumb. A tap flips it; dragging the thumb across decides by
// where it is let go. Each change made by the user sends value-changed once;
// setOn by code sends nothing. Main thread only.

#include "platform/ui/Control.h"

#include <optional>

namespace tov {

class Switch : public Control {
public:
    static std::shared_ptr<Switch> create(const Rect& frame = {});
    std::string className() const override { return "Switch"; }

    bool isOn() const { return m_on; }
    // Animation is accepted but the thumb moves at once.
    void setOn(bool on, bool animated = false);
    // The track's colour when on (the platform's green when unset).
    std::optional<Color> onTintColor;
    std::optional<Color> thumbTintColor;

    static constexpr Size kSize { 51, 31 };
    Size intrinsicContentSize() const override { return kSize; }
    Size sizeThatFits(Size) const override { return kSize; }
    void setFrame(const Rect& frame) override;
    void drawRect(GraphicsContext& context, const Rect& rect) override;
    uint64_t drawingFingerprint() const override;
    std::string debugDetails() const override;

protected:
    friend class View;
    Switch() = default;
    bool beginTracking(const Touch& touch, const Event& event) override;
    bool continueTracking(const Touch& touch, const Event& event) override;
    void endTracking(const Touch* touch, const Event* event) override;
    void cancelTracking(const Event* event) override;

private:
    bool m_on { false };
    // While a finger drags the thumb: its position from 0 (off) to 1 (on).
    std::optional<double> m_dragPosition;
    double m_touchStartX { 0 };
    bool m_moved { false };
};

} // namespace tov
