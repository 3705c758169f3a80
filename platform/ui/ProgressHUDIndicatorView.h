#pragma once

// The progress indicator of a progress HUD: a pie, a ring or a bar filled to the
// progress, in one colour. Main thread only; its HUD holds it.

#include "platform/ui/View.h"

namespace tov {

enum class ProgressIndicatorStyle { Pie,
    Ring,
    Bar };

class ProgressHUDIndicatorView : public View {
public:
    static std::shared_ptr<ProgressHUDIndicatorView> create(ProgressIndicatorStyle style);
    std::string className() const override { return "ProgressHUDIndicatorView"; }

    ProgressIndicatorStyle style() const { return m_style; }
    double progress() const { return m_progress; }
    // Clamped to 0...1.
    void setProgress(double progress);
    const Color& color() const { return m_color; }
    void setColor(const Color& color);

    Size intrinsicContentSize() const override;
    void drawRect(GraphicsContext& context, const Rect& rect) override;

protected:
    friend class View;
    explicit ProgressHUDIndicatorView(ProgressIndicatorStyle style);

private:
    ProgressIndicatorStyle m_style;
    double m_progress { 0 };
    Color m_color;
};

} // namespace tov
