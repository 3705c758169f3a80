#pragma once

// The bar at the top of a navigation controller: shows the top item's title (or
// title view) between its left items (or the back button, titled after the item
// below) and its right items, over a background drawn from one of three appearances
// (standard; scroll edge while the content is at its top edge, which it is unless
// told otherwise; compact when the bar is short). A bar without an appearance of its
// own takes the app-wide one (appearance()). The bar reaches up under the status bar;
// its 44 points of content (32 when compact) sit below contentTop.
// Main thread only; its navigation controller holds it and sets its items.

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBarAppearance.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/View.h"

#include <functional>
#include <optional>
#include <vector>

namespace tov {

class NavigationBar : public View {
public:
    static std::shared_ptr<NavigationBar> create(const Rect& frame = {});
    ~NavigationBar() override;
    std::string className() const override { return "NavigationBar"; }

    static constexpr double kHeight = 44;
    static constexpr double kCompactHeight = 32;

    const std::vector<std::shared_ptr<NavigationItem>>& items() const { return m_items; }
    void setItems(std::vector<std::shared_ptr<NavigationItem>> items, bool animated = false);
    std::shared_ptr<NavigationItem> topItem() const { return m_items.empty() ? nullptr : m_items.back(); }
    std::shared_ptr<NavigationItem> backItem() const
    {
        return m_items.size() < 2 ? nullptr : m_items[m_items.size() - 2];
    }

    // The app-wide appearances of bars that have none of their own.
    struct Appearances {
        NavigationBarAppearance standard;
        std::optional<NavigationBarAppearance> scrollEdge;
        std::optional<NavigationBarAppearance> compact;
    };
    static Appearances& appearance();

    std::optional<NavigationBarAppearance> standardAppearance() const { return m_standard; }
    void setStandardAppearance(std::optional<NavigationBarAppearance> appearance);
    std::optional<NavigationBarAppearance> scrollEdgeAppearance() const { return m_scrollEdge; }
    void setScrollEdgeAppearance(std::optional<NavigationBarAppearance> appearance);
    std::optional<NavigationBarAppearance> compactAppearance() const { return m_compact; }
    void setCompactAppearance(std::optional<NavigationBarAppearance> appearance);
    // The appearance that applies now. Without a scroll-edge appearance the bar at
    // the edge uses the standard one with a transparent background, as the platform
    // does.
    NavigationBarAppearance currentAppearance() const;
    // The colour the bar's background is drawn in now.
    Color backgroundDrawColor() const;

    bool isTranslucent() const { return m_translucent; }
    void setTranslucent(bool translucent);
    bool isAtScrollEdge() const { return m_atScrollEdge; }
    void setAtScrollEdge(bool atEdge);
    bool isCompact() const { return m_compact_; }
    void setCompact(bool compact);
    double contentTop() const { return m_contentTop; }
    void setContentTop(double top);
    double contentHeight() const { return m_compact_ ? kCompactHeight : kHeight; }

    // Called when the back button is tapped.
    std::function<void()> onBack;
    const std::shared_ptr<Button>& backButton() const { return m_backButton; }
    const std::shared_ptr<Label>& titleLabel() const { return m_titleLabel; }
    bool isBackButtonShown() const;

    void layoutSubviews() override;
    void drawRect(GraphicsContext& context, const Rect& rect) override;
    uint64_t drawingFingerprint() const override;

protected:
    friend class View;
    NavigationBar();

private:
    void rebuild();
    void watchItems();

    std::vector<std::shared_ptr<NavigationItem>> m_items;
    std::optional<NavigationBarAppearance> m_standard;
    std::optional<NavigationBarAppearance> m_scrollEdge;
    std::optional<NavigationBarAppearance> m_compact;
    bool m_translucent { true };
    bool m_atScrollEdge { true };
    bool m_compact_ { false };
    double m_contentTop { 0 };
    std::shared_ptr<Label> m_titleLabel;
    std::shared_ptr<Button> m_backButton;
    std::shared_ptr<View> m_titleView;
    std::vector<std::shared_ptr<View>> m_leftViews;
    std::vector<std::shared_ptr<View>> m_rightViews;
};

} // namespace tov
