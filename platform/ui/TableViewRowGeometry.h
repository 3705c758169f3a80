#pragma once

// Where a table's rows are, as the table learns their heights: built from the
// heights the table and its delegate give (estimates for rows sized by their
// content), refined as rows on screen are measured, and carried over to the rows'
// new places when rows are inserted or deleted. Answers which rows meet a band and
// the rectangles of rows, sections, headers and footers. Main thread only; owned by
// its table view.

#include "platform/graphics/Geometry.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/TableViewLayout.h"

#include <functional>
#include <optional>
#include <vector>

namespace tov {

class TableViewRowGeometry {
public:
    struct Source {
        int64_t sections { 0 };
        std::function<int64_t(int64_t section)> rowsInSection;
        // Fills in the delegate's height for each of a section's rows (sized to its
        // count), none where it gives none. A whole section per call: tables of many
        // thousand rows are rebuilt on every reload.
        std::function<void(int64_t section, std::vector<std::optional<double>>& heights)> rowHeights;
        std::function<double(int64_t section)> headerHeight;
        std::function<double(int64_t section)> footerHeight;
        double defaultRowHeight { 44 };
        double estimatedRowHeight { 44 };
        double tableHeaderHeight { 0 };
        double tableFooterHeight { 0 };
        double bottomPadding { 0 };
    };
    void rebuild(const Source& source);

    // A row's height measured from its cell, laid out at its current height; none
    // when the row has no cell.
    using Measure = std::function<std::optional<double>(const IndexPath&, double currentHeight)>;
    struct Measured {
        bool changed { false };
        // How far the band must move down to keep what it shows in place: the growth
        // of rows above it.
        double shift { 0 };
    };
    // Measures the rows in band still at an estimated height. Measuring may bring
    // other rows into the band, so it goes again, a few times at most.
    Measured measureEstimatedRows(Rect band, const Measure& measure);
    // After an update: rows measured before keep their height at their new place
    // (map gives it, or none for a row that went).
    void keepMeasuredHeights(const TableViewLayout& before, const std::function<std::optional<IndexPath>(const IndexPath&)>& map);

    const TableViewLayout& layout() const { return m_layout; }
    void setTableHeaderHeight(double height) { m_layout.setTableHeaderHeight(height); }
    void setTableFooterHeight(double height) { m_layout.setTableFooterHeight(height); }

    // Null for a row that does not exist.
    Rect rectForRow(const IndexPath& path, double width) const;
    Rect rectForSection(int64_t section, double width) const;
    Rect rectForHeader(int64_t section, double width) const;
    Rect rectForFooter(int64_t section, double width) const;

private:
    TableViewLayout m_layout;
    // The delegate's answers for one section, kept to spare an allocation per reload.
    std::vector<std::optional<double>> m_asked;
};

} // namespace tov
