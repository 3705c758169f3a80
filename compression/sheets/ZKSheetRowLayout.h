#pragma once

// The measures and label styles the parameter sheets' rows share, so that the mark,
// the titles and the details of every row kind line up. Main thread only.

#include "platform/graphics/Geometry.h"
#include "platform/ui/Label.h"

#include <memory>

namespace ZKSheetRowLayout {

inline constexpr double kSideMargin = 16;
inline constexpr double kMarkSide = 20;
// Where the texts start: after the mark and a gap.
inline constexpr double kTextLeft = kSideMargin + kMarkSide + 12;

// The mark, vertically centred on y.
tov::Rect markFrame(double centerY);
std::shared_ptr<tov::Label> makeTitleLabel();
// Grey, smaller.
std::shared_ptr<tov::Label> makeDetailLabel();

}
