#include "platform/ui/LabelMetrics.h"

#include "platform/ui/Label.h"

#include <algorithm>

namespace tov {

double LabelMetrics::wholeTextHeight(Label& label, double width)
{
    // As tall as any text can be: the lines decide.
    constexpr double kUnlimited = 1e9;
    const double lines = label.sizeThatFits({ width, kUnlimited }).height;
    if (lines <= 0)
        return 0;
    // Where the glyphs land when the label is exactly as tall as its lines.
    const Rect frame = label.frame();
    label.setFrame(Rect(frame.minX(), frame.minY(), width, lines));
    const Rect ink = label.drawnTextRect();
    label.setFrame(frame);
    if (ink.isEmpty())
        return lines;
    // The text is drawn centred on its lines: room for the larger overhang on both sides.
    const double overhang = std::max({ 0.0, -ink.minY(), ink.maxY() - lines });
    return lines + 2 * overhang;
}

} // namespace tov
