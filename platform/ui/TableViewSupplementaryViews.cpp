/*
 * Keeps two maps from section to view, one for headers and one for footers, in step with the
 * visible band. Both go through the same two passes: views that left the band are taken off first,
 * then the sections in it get their view made or moved. The lookups read these maps and give null
 * for a section with no view on the table.
 */
#include "platform/ui/TableViewSupplementaryViews.h"

#include <set>

namespace tov {

void TableViewSupplementaryViews::tile(View& container, const TableViewLayout& layout, double minY, double maxY, double width,
    const Make& make, const Recycle& recycle)
{
    tileKind(m_headers, false, container, layout, minY, maxY, width, make, recycle);
    tileKind(m_footers, true, container, layout, minY, maxY, width, make, recycle);
}

void TableViewSupplementaryViews::tileKind(Shown& shown, bool footer, View& container, const TableViewLayout& layout, double minY,
    double maxY, double width, const Make& make, const Recycle& recycle)
{
    std::set<int64_t> sections;
    for (int64_t s : layout.sectionsInRange(minY, maxY))
        sections.insert(s);
    auto place = [&](int64_t s) {
        const double y = footer ? layout.footerY(s) : layout.sectionY(s);
        const double h = footer ? layout.footerHeight(s) : layout.headerHeight(s);
        return Rect(0, y, width, h);
    };
    // Touching an edge is not enough: a header from 72 to 100 is out of a band that starts at 100.
    auto inBand = [&](const Rect& frame) { return frame.height() > 0 && frame.minY() < maxY && frame.maxY() > minY; };
    for (auto it = shown.begin(); it != shown.end();) {
        // A section can be in range while its header is not, as when a long section has scrolled
        // past its top, so the frame is tested too.
        if (sections.count(it->first) && inBand(place(it->first))) {
            ++it;
            continue;
        }
        it->second->removeFromSuperview();
        if (recycle)
            recycle(it->second);
        it = shown.erase(it);
    }
    for (int64_t s : sections) {
        const Rect frame = place(s);
        if (!inBand(frame))
            continue;
        auto it = shown.find(s);
        if (it == shown.end()) {
            auto view = make ? make(s, footer) : nullptr;
            // A refusal is not remembered, so make is asked again at the next tile while the
            // section stays in the band.
            if (!view)
                continue;
            it = shown.emplace(s, view).first;
            container.addSubview(view);
        }
        // Views already shown are framed again too, since the layout or the width may have changed
        // since the last tile.
        it->second->setFrame(frame);
    }
}

void TableViewSupplementaryViews::removeAll(const Recycle& recycle)
{
    for (auto* shown : { &m_headers, &m_footers }) {
        for (const auto& [section, view] : *shown) {
            view->removeFromSuperview();
            // Runs while the map is being walked, so recycle must not tile or remove these views
            // itself.
            if (recycle)
                recycle(view);
        }
        shown->clear();
    }
}

std::shared_ptr<View> TableViewSupplementaryViews::header(int64_t section) const
{
    auto it = m_headers.find(section);
    return it == m_headers.end() ? nullptr : it->second;
}

std::shared_ptr<View> TableViewSupplementaryViews::footer(int64_t section) const
{
    auto it = m_footers.find(section);
    return it == m_footers.end() ? nullptr : it->second;
}

} // namespace tov
