#pragma once

// A thin bar that shows progress from 0 to 1: the filled part in the progress tint
// (the tint colour when unset), the rest in the track tint. Main thread only.

#include "platform/ui/View.h"

#include <optional>

namespace tov {

enum class ProgressViewStyle { Default,
    Bar };

class ProgressView : public View {
public:
    static std::shared_ptr<ProgressView> create(ProgressViewStyle style = ProgressViewStyle::Default, const Rect& frame = {});
    std::string className() const override { return "ProgressView"; }

    ProgressViewStyle style() const { return m_style; }
    float progress() const { return m_progress; }
    // Clamped to 0..1; an animated change slides the bar over 0.25 s.
    void setProgress(float progress, bool animated = false);
    std::optional<Color> progressTintColor;
    std::optional<Color> trackTintColor;

    Size intrinsicContentSize() const override;
    Size sizeThatFits(Size size) const override;
    void layoutSubviews() override;
    std::string debugDetails() const override;

protected:
    friend class View;
    explicit ProgressView(ProgressViewStyle style);

private:
    void updateColors();

    ProgressViewStyle m_style;
    float m_progress { 0 };
    // The filled part is a layer, so that an animated change animates its bounds.
    std::shared_ptr<Layer> m_fill;
};

} // namespace tov
