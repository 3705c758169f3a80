#pragma once

// The vertical geometry of a table view: the table header, then per section a
// header, its rows and a footer, then the table footer. Rows may carry an estimated
// height until they are measured. Offsets are prefix sums, rebuilt lazily after a
// change (one pass over the rows), so that finding the rows in a rectangle is a
// binary search. Owned by its table view; main thread only.

#include "platform/ui/IndexPath.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tov {

class TableViewLayout {
public:
    struct Section {
        double headerHeight { 0 };
        double footerHeight { 0 };
        std::vector<double> rowHeights;
        // True for rows whose height is only an estimate so far.
        std::vector<bool> estimated;
    };

    void setSections(std::vector<Section> sections);
    void setTableHeaderHeight(double height);
    void setTableFooterHeight(double height);
    // Space after the last section (grouped tables' bottom margin).
    void setBottomPadding(double height);

    int64_t numberOfSections() const { return static_cast<int64_t>(m_sections.size()); }
    int64_t numberOfRows(int64_t section) const;
    bool isValid(const IndexPath& path) const;
    bool isEstimated(const IndexPath& path) const;
    // Replaces a row's height (measured when the row was laid out).
    void setRowHeight(const IndexPath& path, double height, bool estimated = false);

    double tableHeaderHeight() const { return m_tableHeader; }
    double rowY(const IndexPath& path) const;
    double rowHeight(const IndexPath& path) const;
    double sectionY(int64_t section) const;
    double sectionHeight(int64_t section) const;
    double headerHeight(int64_t section) const;
    double footerHeight(int64_t section) const;
    double footerY(int64_t section) const;
    double tableFooterY() const;
    double contentHeight() const;

    // The rows that meet the band [minY, maxY), in order.
    std::vector<IndexPath> rowsInRange(double minY, double maxY) const;
    // The sections whose header, rows or footer meet the band.
    std::vector<int64_t> sectionsInRange(double minY, double maxY) const;
    std::optional<IndexPath> rowAt(double y) const;

private:
    void rebuild() const;

    std::vector<Section> m_sections;
    double m_tableHeader { 0 };
    double m_tableFooter { 0 };
    double m_bottomPadding { 0 };
    // Derived, rebuilt when dirty.
    mutable bool m_dirty { true };
    mutable std::vector<double> m_sectionStarts;
    mutable std::vector<std::vector<double>> m_rowStarts;
    mutable double m_contentHeight { 0 };
};

} // namespace tov
