#pragma once

// The spinning wheel that says "working": twelve spokes whose brightness turns one
// step every 1/12 s of the main loop's clock while animating; hidden when stopped
// (unless hidesWhenStopped is off). Medium is 20 points, large 37. Main thread only.

#include "platform/ui/View.h"

#include <optional>

namespace tov {

enum class ActivityIndicatorViewStyle { Medium,
    Large,
    White,
    WhiteLarge,
    Gray };

class ActivityIndicatorView : public View {
public:
    static std::shared_ptr<ActivityIndicatorView> create(ActivityIndicatorViewStyle style = ActivityIndicatorViewStyle::Medium);
    ~ActivityIndicatorView() override;
    std::string className() const override { return "ActivityIndicatorView"; }

    ActivityIndicatorViewStyle style() const { return m_style; }
    void setStyle(ActivityIndicatorViewStyle style);
    // The spokes' colour (by style when unset: grey, or white for the white styles).
    std::optional<Color> color;
    bool hidesWhenStopped() const { return m_hidesWhenStopped; }
    void setHidesWhenStopped(bool hides);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_animating; }
    // The spoke drawn brightest now (0..11).
    int currentStep() const { return m_step; }

    Size intrinsicContentSize() const override;
    Size sizeThatFits(Size) const override { return intrinsicContentSize(); }
    void drawRect(GraphicsContext& context, const Rect& rect) override;
    uint64_t drawingFingerprint() const override;
    std::string debugDetails() const override;

protected:
    friend class View;
    explicit ActivityIndicatorView(ActivityIndicatorViewStyle style);

private:
    void scheduleStep();

    ActivityIndicatorViewStyle m_style;
    bool m_hidesWhenStopped { true };
    bool m_animating { false };
    int m_step { 0 };
    uint64_t m_timer { 0 };
};

} // namespace tov
