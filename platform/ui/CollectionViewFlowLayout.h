#pragma once

// The line-based layout: items flow along lines (rows when scrolling vertically,
// columns when horizontally) separated by at least the interitem spacing, lines
// separated by the line spacing, each section inside its insets with an optional
// header and footer. Full lines spread their spare room between their items; the
// last line of a section keeps the minimum spacing. Sizes come from the delegate
// (CollectionViewDelegateFlowLayout) or from the layout's own values.
// Main thread only; held by its collection view.

#include "platform/ui/CollectionViewLayout.h"

#include <cstddef>
#include <vector>

namespace tov {

enum class CollectionViewScrollDirection { Vertical,
    Horizontal };

class CollectionViewFlowLayout : public CollectionViewLayout {
public:
    static std::shared_ptr<CollectionViewFlowLayout> create() { return std::make_shared<CollectionViewFlowLayout>(); }

    Size itemSize { 50, 50 };
    double minimumLineSpacing { 10 };
    double minimumInteritemSpacing { 10 };
    EdgeInsets sectionInset;
    Size headerReferenceSize;
    Size footerReferenceSize;
    CollectionViewScrollDirection scrollDirection { CollectionViewScrollDirection::Vertical };

    void prepareLayout() override;
    Size collectionViewContentSize() const override { return m_contentSize; }
    std::vector<CollectionViewLayoutAttributes> layoutAttributesForElementsInRect(const Rect& rect) const override;
    std::optional<CollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(const IndexPath& indexPath) const override;
    std::optional<CollectionViewLayoutAttributes> layoutAttributesForSupplementaryViewOfKindAtIndexPath(const std::string& kind,
        const IndexPath& indexPath) const override;

private:
    struct Line {
        double start { 0 };
        double end { 0 };
        size_t firstItem { 0 };
        size_t count { 0 };
    };
    struct Section {
        std::vector<Rect> items;
        std::vector<Line> lines;
        Rect header;
        Rect footer;
        // The section's extent along the scrolling axis.
        double start { 0 };
        double end { 0 };
    };

    std::vector<Section> m_sections;
    Size m_contentSize;
};

} // namespace tov
