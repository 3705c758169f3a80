#pragma once

// A horizontal strip of text options of which at most one is chosen: each option is a
// cell, the chosen one drawn on a rounded pill of the tint colour; cells are laid out
// from the left with a fixed gap between them (scrolling when they do not fit). A
// tap, or setSelectedIndex, slides the pill to the option; the delegate hears of the
// choice once the slide has ended (kSelectionAnimationDuration later), also for a
// choice made by code, and a later choice made during the slide is the one reported.
// clearSelection hides the pill and reports nothing. The titles come from the data
// source on reloadData. Main thread only; the data source and delegate are held weakly
// and may be released inside their own calls.

#include "platform/graphics/Color.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ScrollView.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tov {

class HorizontalSelectionView;

class HorizontalSelectionViewDataSource {
public:
    virtual ~HorizontalSelectionViewDataSource() = default;
    virtual int64_t numberOfItemsInHorizontalSelectionView(HorizontalSelectionView&) = 0;
    // Nothing past the list's end; such an option shows no title.
    virtual std::optional<std::string> horizontalSelectionViewTitleForItemAtIndex(HorizontalSelectionView&, int64_t index) = 0;
};

class HorizontalSelectionViewDelegate {
public:
    virtual ~HorizontalSelectionViewDelegate() = default;
    virtual void horizontalSelectionViewDidSelectItemAtIndex(HorizontalSelectionView&, int64_t index) = 0;
};

class HorizontalSelectionView : public View {
public:
    static constexpr int64_t kNoSelection = -1;
    static constexpr double kSelectionAnimationDuration = 0.3;
    // Cells are as wide as their title plus this on each side, at least as high as the strip.
    static constexpr double kCellPadding = 10;

    // The look of every cell.
    struct CellStyle {
        // The pill behind the chosen option.
        Color tintColor { Color::fromRGBA(0.18, 0.45, 0.91) };
        // The chosen option's title and the other options' titles.
        Color textColor { Color::white() };
        Color alternateTextColor { Color::gray() };
        Font font { Font::systemFont(17) };
        Font selectedFont { Font::systemFont(17, FontWeight::Medium) };
        // Rounded cells draw the choice as a pill; plain ones as a bar of colourHeight under the title.
        bool rounded { true };
        double colorHeight { 2 };
    };

    static std::shared_ptr<HorizontalSelectionView> create(const Rect& frame = {});
    std::string className() const override { return "HorizontalSelectionView"; }

    void setDataSource(std::weak_ptr<HorizontalSelectionViewDataSource> dataSource) { m_dataSource = std::move(dataSource); }
    void setDelegate(std::weak_ptr<HorizontalSelectionViewDelegate> delegate) { m_delegate = std::move(delegate); }

    const CellStyle& cellStyle() const { return m_style; }
    void setCellStyle(const CellStyle& style);
    // Space between two cells, in points.
    double cellGap() const { return m_cellGap; }
    void setCellGap(double gap);
    // The titles' colour while no option is chosen (unset: the cell style's alternate colour).
    std::optional<Color> alternateTextColor;

    // Reads the titles again; a selection past the new end is cleared.
    void reloadData();
    int64_t numberOfItems() const { return static_cast<int64_t>(m_cells.size()); }
    int64_t selectedIndex() const { return m_selectedIndex; }
    // Chooses the option and reports it after the slide; an index outside the options does nothing.
    void setSelectedIndex(int64_t index, bool animated = true);
    // No option chosen; nothing is reported and a pending report is dropped.
    void clearSelection();
    // The option's cell (its title in titleLabel), or null.
    std::shared_ptr<Button> cellAtIndex(int64_t index) const;
    const std::shared_ptr<View>& indicatorView() const { return m_indicator; }

    void layoutSubviews() override;

protected:
    friend class View;
    HorizontalSelectionView();

private:
    void cellTapped(int64_t index);
    void applyCellColors();
    Rect indicatorFrameForIndex(int64_t index) const;
    void reportSelection(uint64_t generation);

    std::weak_ptr<HorizontalSelectionViewDataSource> m_dataSource;
    std::weak_ptr<HorizontalSelectionViewDelegate> m_delegate;
    CellStyle m_style;
    double m_cellGap { 20 };
    std::shared_ptr<ScrollView> m_scrollView;
    std::shared_ptr<View> m_indicator;
    std::vector<std::shared_ptr<Button>> m_cells;
    int64_t m_selectedIndex { kNoSelection };
    // Counts choices, so that only the latest one is reported.
    uint64_t m_selectionGeneration { 0 };
};

} // namespace tov
