/*
 * Fills a TableViewLayout with row heights and corrects them as cells are measured. rebuild
 * replaces all the heights, measureEstimatedRows then swaps estimates for real heights in the
 * band, and the rect methods read the result. To save earlier measurements across an update, a
 * copy of the old layout must be handed to keepMeasuredHeights after rebuild.
 */
#include "platform/ui/TableViewRowGeometry.h"

#include "platform/ui/TableViewSectionHeights.h"

#include <algorithm>

namespace tov {

namespace {

// Each pass measures the rows a band shows; rows that shrink let more rows in, which
// the next pass measures. A handful of passes settles any real screen; the bound only
// keeps content whose height never settles from spinning.
constexpr int kMaxMeasurePasses = 8;

}

void TableViewRowGeometry::rebuild(const Source& source)
{
    // Negative counts are taken as 0; cast to size_t they would ask for a huge vector.
    std::vector<TableViewLayout::Section> sections(static_cast<size_t>(std::max<int64_t>(0, source.sections)));
    for (int64_t s = 0; s < static_cast<int64_t>(sections.size()); ++s) {
        auto& section = sections[static_cast<size_t>(s)];
        const auto rows = static_cast<size_t>(std::max<int64_t>(0, source.rowsInSection(s)));
        section.rowHeights.resize(rows);
        section.estimated.resize(rows);
        // The buffer is shared by all sections, so the last section's answers are cleared before
        // the next is asked.
        m_asked.assign(rows, std::nullopt);
        source.rowHeights(s, m_asked);
        for (size_t r = 0; r < rows; ++r) {
            const auto height = TableViewSectionHeights::row(m_asked[r], source.defaultRowHeight, source.estimatedRowHeight);
            section.rowHeights[r] = height.height;
            section.estimated[r] = height.estimated;
        }
        section.headerHeight = source.headerHeight(s);
        section.footerHeight = source.footerHeight(s);
    }
    m_layout.setSections(std::move(sections));
    m_layout.setTableHeaderHeight(source.tableHeaderHeight);
    m_layout.setTableFooterHeight(source.tableFooterHeight);
    m_layout.setBottomPadding(source.bottomPadding);
}

TableViewRowGeometry::Measured TableViewRowGeometry::measureEstimatedRows(Rect band, const Measure& measure)
{
    Measured result;
    for (int pass = 0; pass < kMaxMeasurePasses; ++pass) {
        // The band of this pass: the table's offset moves with the rows above it.
        const Rect shown = band.offsetBy(0, result.shift);
        // Whether this pass altered a height. If none did, the band shows the same rows as before
        // and the loop can stop.
        bool changed = false;
        for (const IndexPath& path : m_layout.rowsInRange(shown.minY(), shown.maxY())) {
            if (!m_layout.isEstimated(path))
                continue;
            const double before = m_layout.rowHeight(path);
            const auto measured = measure(path, before);
            // Without a measurement the row stays estimated and can be measured later.
            if (!measured)
                continue;
            // A row that starts above the band's top pushes down what is shown below it. With the
            // top at 100, a row at 88 growing from 44 to 60 adds 16 to the shift, and the next
            // pass looks from 116.
            const bool above = m_layout.rowY(path) < shown.minY();
            // Set even when the height equals the estimate, so that the row is not measured again.
            m_layout.setRowHeight(path, *measured, false);
            if (*measured == before)
                continue;
            changed = true;
            if (above)
                result.shift += *measured - before;
        }
        if (!changed)
            break;
        result.changed = true;
    }
    return result;
}

void TableViewRowGeometry::keepMeasuredHeights(const TableViewLayout& before,
    const std::function<std::optional<IndexPath>(const IndexPath&)>& map)
{
    for (int64_t s = 0; s < before.numberOfSections(); ++s) {
        for (int64_t r = 0; r < before.numberOfRows(s); ++r) {
            if (before.isEstimated({ s, r }))
                continue;
            // Only rows still estimated take the old height; one that got a definite height in the
            // rebuild keeps it. The loop itself reads no offsets, so they need not be summed again
            // for each row.
            if (auto to = map({ s, r }); to && m_layout.isEstimated(*to))
                m_layout.setRowHeight(*to, before.rowHeight({ s, r }), false);
        }
    }
}

Rect TableViewRowGeometry::rectForRow(const IndexPath& path, double width) const
{
    // The layout answers 0 for a missing row, which would look like an empty row at the top; the
    // null rectangle tells them apart.
    if (!m_layout.isValid(path))
        return Rect::null();
    return Rect(0, m_layout.rowY(path), width, m_layout.rowHeight(path));
}

Rect TableViewRowGeometry::rectForSection(int64_t section, double width) const
{
    // Unlike rectForRow, a section that does not exist gives a rectangle of no height at 0, not a
    // null one.
    return Rect(0, m_layout.sectionY(section), width, m_layout.sectionHeight(section));
}

Rect TableViewRowGeometry::rectForHeader(int64_t section, double width) const
{
    return Rect(0, m_layout.sectionY(section), width, m_layout.headerHeight(section));
}

Rect TableViewRowGeometry::rectForFooter(int64_t section, double width) const
{
    return Rect(0, m_layout.footerY(section), width, m_layout.footerHeight(section));
}

} // namespace tov
