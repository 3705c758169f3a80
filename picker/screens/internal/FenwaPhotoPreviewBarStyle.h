#pragma once

// The photo preview pager's bar sizes and colours, shared by the pager's sources.

#include "platform/graphics/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"

#include <string>

namespace FenwaPhotoPreviewBarStyle {

inline constexpr double kBarHeight = 44;
inline constexpr double kBarButtonSide = 44;
inline constexpr double kNumberBadgeSide = 24;
// A select image no wider than this is drawn at its own size, centred.
inline constexpr double kSmallSelectImageWidth = 27;

inline tov::Color barColor() { return tov::Color(34 / 255.0, 34 / 255.0, 34 / 255.0, 0.7); }

inline double titleWidth(const std::string& title, double fontSize)
{
    auto label = tov::Label::create();
    label->setFont(tov::Font::systemFont(fontSize));
    label->setText(title);
    return label->sizeThatFits({ 1e6, 1e6 }).width;
}

}
