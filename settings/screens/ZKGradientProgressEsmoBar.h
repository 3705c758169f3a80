#pragma once

// A flat progress bar: a grey track with the filled part drawn as a horizontal
// gradient through a list of colours, spread evenly from left to right (one colour:
// a plain bar). The free-space header's used-space bar. Main thread only; its
// superview holds it.

#include "platform/graphics/Color.h"
#include "platform/ui/View.h"

#include <vector>

class ZKGradientProgressEsmoBar : public tov::View {
public:
    static std::shared_ptr<ZKGradientProgressEsmoBar> create(const tov::Rect& frame = {});
    std::string className() const override { return "ZKGradientProgressEsmoBar"; }

    // 0 to 1; other values are clamped.
    double progress() const { return m_progress; }
    void setProgress(double progress);
    const std::vector<tov::Color>& progressTintColors() const { return m_tintColors; }
    void setProgressTintColors(std::vector<tov::Color> colors);
    const tov::Color& trackTintColor() const { return m_trackTintColor; }
    void setTrackTintColor(const tov::Color& color);

    void drawRect(tov::GraphicsContext& context, const tov::Rect& rect) override;

protected:
    friend class View;
    ZKGradientProgressEsmoBar() = default;

private:
    double m_progress { 0 };
    std::vector<tov::Color> m_tintColors;
    tov::Color m_trackTintColor;
};
