#pragma once

// The heights a table gives its rows and its sections' headers and footers: the
// delegate's answer first, then the table's own setting, then the style's rule (a
// plain header or footer with a title or a view is a 28-point bar; a grouped section
// keeps 18 points above it and gives a title 38). A row whose height is automatic
// takes the estimate until it is measured on screen. Plain arithmetic; any thread.

#include <optional>

namespace tov {

class TableViewSectionHeights {
public:
    struct Supplementary {
        // The delegate's answer, if it gave one.
        std::optional<double> asked;
        // The table's sectionHeaderHeight or sectionFooterHeight.
        double tableSetting { 0 };
        bool grouped { false };
        bool hasTitle { false };
        bool hasView { false };
    };
    struct Row {
        double height { 0 };
        // True while the height is only the estimate.
        bool estimated { false };
    };

    static double header(const Supplementary& header);
    static double footer(const Supplementary& footer);
    static Row row(std::optional<double> asked, double rowHeight, double estimatedRowHeight);
};

} // namespace tov
