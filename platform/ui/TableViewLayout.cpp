/*
 * Turns the heights of sections and rows into vertical offsets and finds what lies at a position.
 * Setters store heights and mark the offsets dirty; queries that need offsets call rebuild first,
 * which returns at once when nothing changed. rowsInRange searches within the sections that
 * sectionsInRange finds, and rowAt asks rowsInRange for a very thin band. A section or row that
 * does not exist gives 0, false or no result.
 */
#include "platform/ui/TableViewLayout.h"

#include <algorithm>

namespace tov {

void TableViewLayout::setSections(std::vector<Section> sections)
{
    m_sections = std::move(sections);
    // Gives each row a flag, since isEstimated indexes the flags by row without a further check.
    // Rows that came without one count as measured.
    for (Section& s : m_sections)
        s.estimated.resize(s.rowHeights.size(), false);
    m_dirty = true;
}

void TableViewLayout::setTableHeaderHeight(double height)
{
    m_tableHeader = height;
    m_dirty = true;
}

void TableViewLayout::setTableFooterHeight(double height)
{
    m_tableFooter = height;
    m_dirty = true;
}

void TableViewLayout::setBottomPadding(double height)
{
    m_bottomPadding = height;
    m_dirty = true;
}

int64_t TableViewLayout::numberOfRows(int64_t section) const
{
    if (section < 0 || section >= numberOfSections())
        return 0;
    return static_cast<int64_t>(m_sections[static_cast<size_t>(section)].rowHeights.size());
}

bool TableViewLayout::isValid(const IndexPath& path) const
{
    // A section out of range has 0 rows, so this rejects it too. Callers rely on that before they
    // index the vectors.
    return path.row >= 0 && path.row < numberOfRows(path.section);
}

bool TableViewLayout::isEstimated(const IndexPath& path) const
{
    return isValid(path) && m_sections[static_cast<size_t>(path.section)].estimated[static_cast<size_t>(path.row)];
}

void TableViewLayout::setRowHeight(const IndexPath& path, double height, bool estimated)
{
    if (!isValid(path))
        return;
    Section& s = m_sections[static_cast<size_t>(path.section)];
    // The flag is stored even when the height stays the same, so a row whose estimate was right
    // still counts as measured. Offsets depend on heights alone, so only a new height makes them
    // dirty.
    s.estimated[static_cast<size_t>(path.row)] = estimated;
    double& h = s.rowHeights[static_cast<size_t>(path.row)];
    if (h != height) {
        h = height;
        m_dirty = true;
    }
}

// Walks down the table adding up heights. With a table header of 10, a section header of 20, two
// rows of 44 and a footer of 5, the section starts at 10, its rows at 30 and 74, the rows end at
// 118 and the next section starts at 123.
void TableViewLayout::rebuild() const
{
    if (!m_dirty)
        return;
    m_dirty = false;
    m_sectionStarts.assign(m_sections.size(), 0);
    m_rowStarts.resize(m_sections.size());
    double y = m_tableHeader;
    for (size_t i = 0; i < m_sections.size(); ++i) {
        const Section& s = m_sections[i];
        m_sectionStarts[i] = y;
        y += s.headerHeight;
        auto& starts = m_rowStarts[i];
        // One entry more than there are rows: the last is where the rows end. Row r thus ends at
        // starts[r + 1], and footerY can use back() even for a section without rows.
        starts.resize(s.rowHeights.size() + 1);
        for (size_t r = 0; r < s.rowHeights.size(); ++r) {
            starts[r] = y;
            y += s.rowHeights[r];
        }
        starts[s.rowHeights.size()] = y;
        y += s.footerHeight;
    }
    // The padding comes before the table footer, which tableFooterY relies on when it subtracts
    // the footer from the end.
    m_contentHeight = y + m_bottomPadding + m_tableFooter;
}

double TableViewLayout::rowY(const IndexPath& path) const
{
    if (!isValid(path))
        return 0;
    rebuild();
    return m_rowStarts[static_cast<size_t>(path.section)][static_cast<size_t>(path.row)];
}

double TableViewLayout::rowHeight(const IndexPath& path) const
{
    if (!isValid(path))
        return 0;
    return m_sections[static_cast<size_t>(path.section)].rowHeights[static_cast<size_t>(path.row)];
}

double TableViewLayout::sectionY(int64_t section) const
{
    if (section < 0 || section >= numberOfSections())
        return 0;
    rebuild();
    return m_sectionStarts[static_cast<size_t>(section)];
}

double TableViewLayout::sectionHeight(int64_t section) const
{
    if (section < 0 || section >= numberOfSections())
        return 0;
    return footerY(section) + footerHeight(section) - sectionY(section);
}

double TableViewLayout::headerHeight(int64_t section) const
{
    if (section < 0 || section >= numberOfSections())
        return 0;
    return m_sections[static_cast<size_t>(section)].headerHeight;
}

double TableViewLayout::footerHeight(int64_t section) const
{
    if (section < 0 || section >= numberOfSections())
        return 0;
    return m_sections[static_cast<size_t>(section)].footerHeight;
}

double TableViewLayout::footerY(int64_t section) const
{
    if (section < 0 || section >= numberOfSections())
        return 0;
    rebuild();
    return m_rowStarts[static_cast<size_t>(section)].back();
}

double TableViewLayout::tableFooterY() const
{
    rebuild();
    return m_contentHeight - m_tableFooter;
}

double TableViewLayout::contentHeight() const
{
    rebuild();
    return m_contentHeight;
}

std::vector<int64_t> TableViewLayout::sectionsInRange(double minY, double maxY) const
{
    rebuild();
    std::vector<int64_t> out;
    // The last section starting before the band's top, then on while they start inside it.
    auto it = std::upper_bound(m_sectionStarts.begin(), m_sectionStarts.end(), minY);
    // The search gives the first section starting below minY, so the one before it is where the
    // band begins. With starts 10 and 123 and minY 130, that is section 1. A band starting above
    // all sections begins with the first.
    size_t first = it == m_sectionStarts.begin() ? 0 : static_cast<size_t>(it - m_sectionStarts.begin()) - 1;
    for (size_t i = first; i < m_sections.size() && m_sectionStarts[i] < maxY; ++i) {
        const double end = m_rowStarts[i].back() + m_sections[i].footerHeight;
        // A section that ends exactly at minY is outside the band, except one of no height that
        // sits right there.
        if (end > minY || (end == m_sectionStarts[i] && end >= minY))
            out.push_back(static_cast<int64_t>(i));
    }
    return out;
}

std::vector<IndexPath> TableViewLayout::rowsInRange(double minY, double maxY) const
{
    std::vector<IndexPath> out;
    // sectionsInRange has rebuilt the offsets, so m_rowStarts can be read directly here.
    for (int64_t section : sectionsInRange(minY, maxY)) {
        const auto& starts = m_rowStarts[static_cast<size_t>(section)];
        const size_t count = starts.size() - 1;
        // The end entry is left out of the search, so it cannot be taken for a row. A section
        // without rows gives row 0 and the loop does not run.
        auto it = std::upper_bound(starts.begin(), starts.begin() + static_cast<std::ptrdiff_t>(count), minY);
        size_t row = it == starts.begin() ? 0 : static_cast<size_t>(it - starts.begin()) - 1;
        for (; row < count && starts[row] < maxY; ++row) {
            // Fails when the band starts in the footer: with rows ending at 118 and minY 120, the
            // search lands on the last row, which does not reach the band.
            if (starts[row + 1] > minY)
                out.push_back({ section, static_cast<int64_t>(row) });
        }
    }
    return out;
}

std::optional<IndexPath> TableViewLayout::rowAt(double y) const
{
    // The band needs some height, because a row must start before maxY to be found. On the edge
    // between two rows the lower one is returned; a position in a header or footer gives none.
    auto rows = rowsInRange(y, y + 0.001);
    if (rows.empty())
        return std::nullopt;
    return rows.front();
}

} // namespace tov
