/*
 * Places items in lines, section after section, in one pass that caches the frame of each item,
 * header and footer. prepareLayout asks the delegate for sizes and spacing, falls back to the
 * layout's own fields, breaks the items into lines and records each line's extent along the
 * scrolling axis. The query methods read that cache and do not call the delegate. Width and height
 * swap roles with scrollDirection, so changing it needs a new prepareLayout before the next query.
 */
#include "platform/ui/CollectionViewFlowLayout.h"

#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewDelegateFlowLayout.h"

#include <algorithm>

namespace tov {

void CollectionViewFlowLayout::prepareLayout()
{
    // Cleared before the early return, so a layout without a collection view answers with no
    // elements instead of old frames.
    m_sections.clear();
    m_contentSize = {};
    CollectionView* cv = collectionView();
    if (!cv)
        return;
    // Null when the delegate is not a flow-layout delegate; the values below then come from the
    // layout's own fields.
    auto flow = std::dynamic_pointer_cast<CollectionViewDelegateFlowLayout>(cv->collectionDelegate());
    const bool vertical = scrollDirection == CollectionViewScrollDirection::Vertical;
    const EdgeInsets contentInsets = cv->adjustedContentInset();
    const Size bounds = cv->bounds().size;
    // The room across the scrolling axis.
    const double across = vertical ? bounds.width - contentInsets.left - contentInsets.right
                                   : bounds.height - contentInsets.top - contentInsets.bottom;
    const int64_t sectionCount = cv->numberOfSections();
    double position = 0;
    for (int64_t s = 0; s < sectionCount; ++s) {
        Section section;
        section.start = position;
        // Only nullopt falls back to the layout's field; a delegate's answer of zero is kept as
        // zero. The same holds for the values below.
        const EdgeInsets inset = (flow ? flow->collectionViewLayoutInsetForSectionAtIndex(*cv, *this, s) : std::nullopt).value_or(sectionInset);
        const double lineSpacing = (flow ? flow->collectionViewLayoutMinimumLineSpacingForSectionAtIndex(*cv, *this, s) : std::nullopt).value_or(minimumLineSpacing);
        const double itemSpacing = (flow ? flow->collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(*cv, *this, s) : std::nullopt).value_or(minimumInteritemSpacing);
        const Size header = (flow ? flow->collectionViewLayoutReferenceSizeForHeaderInSection(*cv, *this, s) : std::nullopt).value_or(headerReferenceSize);
        const Size footer = (flow ? flow->collectionViewLayoutReferenceSizeForFooterInSection(*cv, *this, s) : std::nullopt).value_or(footerReferenceSize);

        // Only the length along the scrolling axis is used; the header spans the full room across.
        // It lies outside the section inset, which is added after it.
        const double headerLength = vertical ? header.height : header.width;
        if (headerLength > 0)
            section.header = vertical ? Rect(0, position, across, headerLength) : Rect(position, 0, headerLength, across);
        position += headerLength;
        position += vertical ? inset.top : inset.left;
        const double lineStart = vertical ? inset.left : inset.top;
        const double lineRoom = across - (vertical ? inset.left + inset.right : inset.top + inset.bottom);

        const int64_t count = cv->numberOfItemsInSection(s);
        std::vector<Size> sizes(static_cast<size_t>(count));
        for (int64_t i = 0; i < count; ++i)
            sizes[static_cast<size_t>(i)] = (flow ? flow->collectionViewLayoutSizeForItemAtIndexPath(*cv, *this, { s, i }) : std::nullopt).value_or(itemSize);
        section.items.resize(sizes.size());
        size_t i = 0;
        while (i < sizes.size()) {
            // Fill one line: at least one item, then as many as fit.
            size_t n = 1;
            // With a room of 300, items 90 wide and a spacing of 10, used grows 90, 190, 290; a
            // fourth item would need 390, so the line takes three. An item larger than the room
            // still gets a line of its own, which keeps the outer loop advancing.
            double used = vertical ? sizes[i].width : sizes[i].height;
            while (i + n < sizes.size()) {
                const double next = vertical ? sizes[i + n].width : sizes[i + n].height;
                // The small tolerance keeps rounding in the sums from pushing out an item that
                // fits exactly.
                if (used + itemSpacing + next > lineRoom + 1e-9)
                    break;
                used += itemSpacing + next;
                ++n;
            }
            const bool last = i + n == sizes.size();
            double thickness = 0;
            for (size_t k = i; k < i + n; ++k)
                thickness = std::max(thickness, vertical ? sizes[k].height : sizes[k].width);
            const double spare = lineRoom - used;
            // Three items of 90 in a room of 300 leave 10 spare, so the gap becomes 10 + 10 / 2 =
            // 15 and the third item ends at 300. The n > 1 test also avoids dividing by zero.
            const double gap = (!last && n > 1) ? itemSpacing + spare / static_cast<double>(n - 1) : itemSpacing;
            double along = lineStart;
            for (size_t k = i; k < i + n; ++k) {
                const Size sz = sizes[k];
                const double length = vertical ? sz.width : sz.height;
                const double depth = vertical ? sz.height : sz.width;
                // Shallower items are centred in the line: a depth of 40 in a thickness of 60
                // moves the item by 10.
                const double offset = (thickness - depth) / 2;
                section.items[k] = vertical ? Rect(along, position + offset, sz.width, sz.height)
                                            : Rect(position + offset, along, sz.width, sz.height);
                along += length + gap;
            }
            section.lines.push_back({ position, position + thickness, i, n });
            position += thickness;
            i += n;
            // Spacing goes between lines only, so the section's closing inset follows the last
            // line directly.
            if (i < sizes.size())
                position += lineSpacing;
        }
        position += vertical ? inset.bottom : inset.right;
        const double footerLength = vertical ? footer.height : footer.width;
        if (footerLength > 0)
            section.footer = vertical ? Rect(0, position, across, footerLength) : Rect(position, 0, footerLength, across);
        position += footerLength;
        section.end = position;
        m_sections.push_back(std::move(section));
    }
    m_contentSize = vertical ? Size { across, position } : Size { position, across };
}

std::vector<CollectionViewLayoutAttributes> CollectionViewFlowLayout::layoutAttributesForElementsInRect(const Rect& rect) const
{
    std::vector<CollectionViewLayoutAttributes> out;
    const bool vertical = scrollDirection == CollectionViewScrollDirection::Vertical;
    const double lo = vertical ? rect.minY() : rect.minX();
    const double hi = vertical ? rect.maxY() : rect.maxX();
    for (size_t s = 0; s < m_sections.size(); ++s) {
        const Section& section = m_sections[s];
        // Extents that only touch do not count: a section ending at 100 is skipped for a band
        // starting at 100.
        if (section.end <= lo || section.start >= hi)
            continue;
        if (!section.header.isEmpty() && section.header.intersects(rect))
            out.push_back({ { static_cast<int64_t>(s), 0 }, CollectionElementCategory::SupplementaryView, kCollectionElementKindSectionHeader, section.header });
        // The first line that ends after the band's start, then on while lines start before its end.
        auto it = std::upper_bound(section.lines.begin(), section.lines.end(), lo, [](double v, const Line& l) { return v < l.end; });
        for (; it != section.lines.end() && it->start < hi; ++it) {
            for (size_t k = it->firstItem; k < it->firstItem + it->count; ++k) {
                // The line test covers the scrolling axis only; this one drops items that lie
                // beyond the rectangle across it.
                if (section.items[k].intersects(rect))
                    out.push_back({ { static_cast<int64_t>(s), static_cast<int64_t>(k) }, CollectionElementCategory::Cell, {}, section.items[k] });
            }
        }
        if (!section.footer.isEmpty() && section.footer.intersects(rect))
            out.push_back({ { static_cast<int64_t>(s), 0 }, CollectionElementCategory::SupplementaryView, kCollectionElementKindSectionFooter, section.footer });
    }
    return out;
}

std::optional<CollectionViewLayoutAttributes> CollectionViewFlowLayout::layoutAttributesForItemAtIndexPath(const IndexPath& path) const
{
    if (path.section < 0 || static_cast<size_t>(path.section) >= m_sections.size())
        return std::nullopt;
    const Section& section = m_sections[static_cast<size_t>(path.section)];
    if (path.row < 0 || static_cast<size_t>(path.row) >= section.items.size())
        return std::nullopt;
    return CollectionViewLayoutAttributes { path, CollectionElementCategory::Cell, {}, section.items[static_cast<size_t>(path.row)] };
}

std::optional<CollectionViewLayoutAttributes> CollectionViewFlowLayout::layoutAttributesForSupplementaryViewOfKindAtIndexPath(
    const std::string& kind, const IndexPath& path) const
{
    if (path.section < 0 || static_cast<size_t>(path.section) >= m_sections.size())
        return std::nullopt;
    const Section& section = m_sections[static_cast<size_t>(path.section)];
    const bool header = kind == kCollectionElementKindSectionHeader;
    const Rect frame = header ? section.header : section.footer;
    // prepareLayout leaves the frame empty when the header or footer has no length, so an empty
    // frame means there is none.
    if (frame.isEmpty())
        return std::nullopt;
    // The row is 0 whatever the caller passed, matching the path layoutAttributesForElementsInRect
    // gives the same view.
    return CollectionViewLayoutAttributes { { path.section, 0 }, CollectionElementCategory::SupplementaryView, kind, frame };
}

} // namespace tov
