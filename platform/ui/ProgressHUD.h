#pragma once

// A progress HUD: a rounded bezel in the middle of the view it covers, holding an
// indicator (a large activity indicator, a pie, a ring or a bar for the progress, a
// custom view, or none in text mode), a label, a multi-line details label and an optional button
// (Cancel, with a target-action). The bezel fits what it holds, also when a text
// changes while it is shown (the details wrap to as many lines as they need, the bezel
// growing with them). It covers the whole view and takes every touch
// under it. Shown and hidden with a fade (kAnimationDuration) or at once; hiding
// after a delay runs on the main loop's clock. Once hidden it calls its completion
// and, when removeFromSuperViewOnHide is set, leaves its view.
// Main thread only; its superview holds it.

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUDBezelView.h"
#include "platform/ui/ProgressHUDIndicatorView.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>

namespace tov {

enum class ProgressHUDMode { Indeterminate,
    Determinate,
    AnnularDeterminate,
    DeterminateHorizontalBar,
    CustomView,
    Text };

class ProgressHUD : public View {
public:
    // Adds a HUD covering the view (null: the application's first window) and shows it.
    static std::shared_ptr<ProgressHUD> showHUDAddedTo(const std::shared_ptr<View>& view, bool animated);
    // The topmost HUD on the view (its direct subviews only), or null.
    static std::shared_ptr<ProgressHUD> HUDForView(const View& view);
    // Hides that HUD, removed from its view when hidden; false when there was none.
    static bool hideHUDForView(View& view, bool animated);
    // A HUD the size of the view, not yet added or shown.
    static std::shared_ptr<ProgressHUD> create(const Rect& frame);
    ~ProgressHUD() override;
    std::string className() const override { return "ProgressHUD"; }

    static constexpr double kAnimationDuration = 0.3;
    static constexpr double kMargin = 20;
    static constexpr double kSpacing = 4;

    ProgressHUDMode mode() const { return m_mode; }
    void setMode(ProgressHUDMode mode);
    double progress() const { return m_progress; }
    void setProgress(double progress);
    const std::shared_ptr<Label>& label() const { return m_label; }
    const std::shared_ptr<Label>& detailsLabel() const { return m_detailsLabel; }
    // Shown while it has a title.
    const std::shared_ptr<Button>& button() const { return m_button; }
    // The view shown in the custom-view mode.
    void setCustomView(std::shared_ptr<View> view);
    // The colour of the texts, the indicator and the button.
    const Color& contentColor() const { return m_contentColor; }
    void setContentColor(const Color& color);
    const std::shared_ptr<ProgressHUDBezelView>& bezelView() const { return m_bezel; }
    // The bezel's centre is this far from the HUD's.
    Point offset;
    bool removeFromSuperViewOnHide { false };
    std::function<void()> completionBlock;

    void showAnimated(bool animated);
    void hideAnimated(bool animated);
    void hideAnimatedAfterDelay(bool animated, double delay);
    // Shown, or fading in or out.
    bool isShowing() const { return m_showing; }

    void layoutSubviews() override;
    // Touches that reach the HUD stop here: nothing under it hears them.
    void touchesBegan(const TouchSet&, const Event&) override { }
    void touchesMoved(const TouchSet&, const Event&) override { }
    void touchesEnded(const TouchSet&, const Event&) override { }
    void touchesCancelled(const TouchSet&, const Event&) override { }

protected:
    friend class View;
    ProgressHUD();

private:
    void updateIndicator();
    // Sizes and centres the bezel around its contents.
    void layoutBezel();
    void applyContentColor();
    void done();

    ProgressHUDMode m_mode { ProgressHUDMode::Indeterminate };
    double m_progress { 0 };
    Color m_contentColor;
    std::shared_ptr<ProgressHUDBezelView> m_bezel;
    std::shared_ptr<View> m_indicator;
    std::shared_ptr<View> m_customView;
    std::shared_ptr<Label> m_label;
    std::shared_ptr<Label> m_detailsLabel;
    std::shared_ptr<Button> m_button;
    bool m_showing { false };
    // Each show or hide bumps it, so that a stale delayed hide or fade does nothing.
    uint64_t m_generation { 0 };
    uint64_t m_delayTimer { 0 };
};

} // namespace tov
