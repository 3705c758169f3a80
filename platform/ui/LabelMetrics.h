#pragma once

// Sizes for containers that lay labels out (alerts, HUDs): what a label needs to
// draw its text whole. Main thread only, as labels are.

namespace tov {

class Label;

class LabelMetrics {
public:
    // The height that draws the label's text whole at the width: its lines' height,
    // or more where a fallback font's glyphs (Arabic) reach above or below the lines.
    static double wholeTextHeight(Label& label, double width);
};

} // namespace tov
