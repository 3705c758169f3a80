#pragma once

// The bar of a tab bar controller: one button per item, side by side, each an image
// over a title, the selected one in the selected colour (or its selected image),
// over a background drawn from its appearance (standard; scroll edge while the
// content is at its edge, which it is unless told otherwise). Without a scroll-edge
// appearance the bar at the edge is transparent, as the platform's is. The bar
// reaches down over the home-indicator area; its 49 points of items sit above it.
// Main thread only; its tab bar controller holds it and sets its items.

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TabBarAppearance.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/View.h"

#include <functional>
#include <optional>
#include <vector>

namespace tov {

class TabBar : public View {
public:
    static std::shared_ptr<TabBar> create(const Rect& frame = {});
    ~TabBar() override;
    std::string className() const override { return "TabBar"; }

    static constexpr double kHeight = 49;

    const std::vector<std::shared_ptr<TabBarItem>>& items() const { return m_items; }
    void setItems(std::vector<std::shared_ptr<TabBarItem>> items, bool animated = false);
    std::shared_ptr<TabBarItem> selectedItem() const { return m_selected.lock(); }
    void setSelectedItem(const std::shared_ptr<TabBarItem>& item);
    // The button that shows the item at the index (null outside the items).
    std::shared_ptr<View> itemView(size_t index) const;

    // Called when the user taps an item (not when the selection is set in code).
    std::function<void(TabBarItem&)> onSelect;

    std::optional<TabBarAppearance> standardAppearance() const { return m_standard; }
    void setStandardAppearance(std::optional<TabBarAppearance> appearance);
    std::optional<TabBarAppearance> scrollEdgeAppearance() const { return m_scrollEdge; }
    void setScrollEdgeAppearance(std::optional<TabBarAppearance> appearance);
    TabBarAppearance currentAppearance() const;
    Color backgroundDrawColor() const;
    bool isTranslucent() const { return m_translucent; }
    void setTranslucent(bool translucent);
    bool isAtScrollEdge() const { return m_atScrollEdge; }
    void setAtScrollEdge(bool atEdge);
    // The home-indicator area the bar covers below its items.
    void setContentBottomInset(double inset);

    void layoutSubviews() override;
    void drawRect(GraphicsContext& context, const Rect& rect) override;
    uint64_t drawingFingerprint() const override;

protected:
    friend class View;
    TabBar() = default;

private:
    struct ItemViews {
        std::shared_ptr<View> button;
        std::shared_ptr<ImageView> image;
        std::shared_ptr<Label> title;
    };
    void rebuild();
    void refresh();

    std::vector<std::shared_ptr<TabBarItem>> m_items;
    std::vector<ItemViews> m_views;
    std::weak_ptr<TabBarItem> m_selected;
    std::optional<TabBarAppearance> m_standard;
    std::optional<TabBarAppearance> m_scrollEdge;
    bool m_translucent { true };
    bool m_atScrollEdge { true };
    double m_bottomInset { 0 };
};

} // namespace tov
