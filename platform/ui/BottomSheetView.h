#pragma once

// A panel that springs up from the bottom edge over a dimmed copy of what lies
// behind it: a header above a body, the body holding a list (as tall as its owner
// wants, within a cap) and optionally a fixed row under it, and running down to the
// screen's edge below the safe area. The header's top corners are rounded by a mask
// made again after every layout, so a rotation keeps them. A downward drag moves the
// panel; released past a fraction of its height it asks to close, else it springs
// back; an upward drag leaves it in place. A tap on the dim asks to close too.
// The owner gives the numbers (Metrics) and decides what a close request does: the
// panel never closes by itself. Main thread only; the owner holds it.

#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>

namespace tov {

class ViewController;

class BottomSheetView : public View {
public:
    struct Spring {
        double duration;
        double dampingRatio;
        double initialVelocity;
    };
    struct Metrics {
        // Black at this alpha covers what lies behind the panel.
        double dimmingAlpha { 0.6 };
        double headerHeight { 50 };
        double headerCornerRadius { 10 };
        // The list never grows into this much room above the panel...
        double reservedHeight { 200 };
        // ...but may always be this tall, however short the view.
        double minimumListHeight { 66 };
        // A drag released at least this part of the panel's height down closes it.
        double closeFraction { 0.5 };
        Spring entrySpring { 0.65, 0.8, 0 };
        Spring exitSpring { 0.55, 1, 0 };
        Spring dragSpring { 0.5, 0.7, 1 };
    };

    static std::shared_ptr<BottomSheetView> create(const Rect& frame, const Metrics& metrics);
    std::string className() const override { return "BottomSheetView"; }

    const Metrics& metrics() const { return m_metrics; }
    const std::shared_ptr<View>& dimmingView() const { return m_dimming; }
    // Header above body; the panel moves as one.
    const std::shared_ptr<View>& panelView() const { return m_panel; }
    const std::shared_ptr<View>& headerView() const { return m_header; }
    void setHeaderView(std::shared_ptr<View> header);
    // The panel's body: it holds the list and the row under it.
    const std::shared_ptr<View>& bodyView() const { return m_body; }
    const std::shared_ptr<View>& listView() const { return m_list; }
    void setListView(std::shared_ptr<View> list);
    // A row of fixed height under the list, inset from both sides.
    const std::shared_ptr<View>& accessoryView() const { return m_accessory; }
    void setAccessoryView(std::shared_ptr<View> accessory, double height, double horizontalInset);

    // The height the list asks for; it gets min(that, maximumListHeight()).
    double listContentHeight() const { return m_listContentHeight; }
    void setListContentHeight(double height);
    double maximumListHeight() const;
    double listHeight() const;

    // Called for a tap on the dim and for a drag released past the close fraction.
    std::function<void()> closeRequestHandler;
    const std::shared_ptr<PanGestureRecognizer>& dragGesture() const { return m_drag; }
    // The last drag translation (window points; down is positive).
    Point dragTranslation() const { return m_dragTranslation; }

    // Hides the panel until the entry animation.
    void hidePanelForEntry();
    // Shows the panel below the edge and springs it up while the dim fades in.
    void animateIn();
    // Springs the panel down out of sight while the dim fades out; then hides it,
    // puts it back and calls the completion.
    void animateOut(std::function<void()> completion);
    // The sheet's way to close: once only, the presented screen takes no more touches
    // (nothing is chosen twice while the panel leaves), the panel slides out, then
    // the screen that presented it dismisses it. Without a presenter only the panel
    // goes.
    void closePresentation(ViewController& presented);
    bool isClosing() const { return m_closing; }

    void layoutSubviews() override;

protected:
    friend class View;
    explicit BottomSheetView(const Metrics& metrics);

private:
    void handleDrag();
    double panelHeight() const;
    void maskHeaderCorners();

    Metrics m_metrics;
    std::shared_ptr<View> m_dimming;
    std::shared_ptr<View> m_panel;
    std::shared_ptr<View> m_header;
    std::shared_ptr<View> m_body;
    std::shared_ptr<View> m_list;
    std::shared_ptr<View> m_accessory;
    double m_accessoryHeight { 0 };
    double m_accessoryInset { 0 };
    double m_listContentHeight { 0 };
    std::shared_ptr<PanGestureRecognizer> m_drag;
    Point m_dragTranslation;
    bool m_closing { false };
};

} // namespace tov
