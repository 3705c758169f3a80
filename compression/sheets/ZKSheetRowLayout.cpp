/*
 * Turns the shared measures into frames and ready-styled labels for the rows.
 */
#include "compression/sheets/ZKSheetRowLayout.h"

namespace ZKSheetRowLayout {

tov::Rect markFrame(double centerY)
{
    // In a row 80 high, a centre of 40 puts the mark at y 30 to 50 and x 16 to 36.
    return { kSideMargin, centerY - kMarkSide / 2, kMarkSide, kMarkSide };
}

std::shared_ptr<tov::Label> makeTitleLabel()
{
    auto label = tov::Label::create();
    label->setFont(tov::Font::systemFont(15));
    return label;
}

std::shared_ptr<tov::Label> makeDetailLabel()
{
    auto label = tov::Label::create();
    label->setFont(tov::Font::systemFont(13));
    label->setTextColor(tov::Color::gray());
    return label;
}

}
