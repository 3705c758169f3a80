/*
 * Builds each sheet in the same order: load a parameter, create the sheet, set the marked row,
 * then hand over the parameter. The marked rows are fixed numbers here, not worked out from the
 * parameter, so a change to the options has to keep them in step. makeSheet wraps the three makers
 * behind one kind, for tests that run over all of them. customizeField and markOf then reach into
 * the rows of a sheet on screen and give null when there is nothing to find.
 */
#pragma once

// The three custom-value sheets made and opened as the advanced page opens them,
// with parameters as the engine loads them, and the Customize row of each.

#include "SheetTestSupport.h"
#include "compression/sheets/ZKBasicEmslTableViewCell.h"
#include "compression/sheets/ZKCustomizeEmslTableViewCell.h"
#include "compression/sheets/ZKCustomizeResolutionEmslTableViewCell.h"
#include "compression/sheets/ZKOSVideoBitRateActionEmslSheet.h"
#include "compression/sheets/ZKOSVideoFrameRateActionEmslSheet.h"
#include "compression/sheets/ZKOSVideoResolutionActionEmslSheet.h"

namespace sheettest {

enum class Kind { FrameRate,
    BitRate,
    Resolution };

inline const char* kindName(Kind kind)
{
    return kind == Kind::FrameRate ? "frame rate" : kind == Kind::BitRate ? "bit rate"
                                                                          : "resolution";
}

inline std::shared_ptr<ZKOSVideoFrameRateActionEmslSheet> makeFrameRateSheet(
    std::shared_ptr<ZKCompressVideoFrameRateEmslParameter>* out = nullptr)
{
    auto parameter = ZKCompressVideoFrameRateEmslParameter::create();
    parameter->loadCommonRecommandValuesWith("30");
    auto sheet = ZKOSVideoFrameRateActionEmslSheet::create();
    // Customize is row 0 in this sheet, so row 2 is the second option.
    sheet->setSelectedIndex(2);
    sheet->setFrameRateParameter(parameter);
    sheet->setExpertMode(true);
    if (out)
        *out = parameter;
    return sheet;
}

inline std::shared_ptr<ZKOSVideoBitRateActionEmslSheet> makeBitRateSheet(const std::string& original = "2847",
    std::shared_ptr<ZKCompressVideoBitRateEmslParameter>* out = nullptr)
{
    auto parameter = ZKCompressVideoBitRateEmslParameter::create();
    parameter->loadCommonRecommandValuesWith(original);
    // Replaces what the load produced with a fixed list, so tests do not depend on the engine's
    // own table. "2592" is both recommended and selected, and stands first, which makes it row 2
    // after Original and Customize.
    parameter->supportOptions = { "2592", "1000", "1500", "2000", "2500", "3000", "4000", "6000" };
    parameter->recommendedValue = "2592";
    parameter->selectedOption = "2592";
    auto sheet = ZKOSVideoBitRateActionEmslSheet::create();
    sheet->setSelectedIndex(2);
    sheet->setBitRateParameter(parameter);
    if (out)
        *out = parameter;
    return sheet;
}

inline std::shared_ptr<ZKOSVideoResolutionActionEmslSheet> makeResolutionSheet(tov::Size source = { 1920, 1080 },
    std::shared_ptr<ZKCompressVideoResolutionEmslParameter>* out = nullptr)
{
    auto parameter = ZKCompressVideoResolutionEmslParameter::create();
    parameter->loadCommonRecommandValuesWith(source);
    auto sheet = ZKOSVideoResolutionActionEmslSheet::create();
    // Row 0 is the Original row, so the sheet opens with the source's size marked.
    sheet->setSelectedIndex(0);
    sheet->setResolutionParameter(parameter);
    if (out)
        *out = parameter;
    return sheet;
}

// Unlike in the single makers, out is required here and is written without a null test.
inline std::shared_ptr<ZKOSCustomValueActionEmslSheet> makeSheet(Kind kind, std::shared_ptr<ZKCompressVideoEmslParameter>* out)
{
    switch (kind) {
    case Kind::FrameRate: {
        // A local of the exact type is needed because a pointer to a shared_ptr of the derived
        // class does not convert to one of the base. The assignment to out afterwards does
        // convert.
        std::shared_ptr<ZKCompressVideoFrameRateEmslParameter> p;
        auto sheet = makeFrameRateSheet(&p);
        *out = p;
        return sheet;
    }
    case Kind::BitRate: {
        std::shared_ptr<ZKCompressVideoBitRateEmslParameter> p;
        auto sheet = makeBitRateSheet("2847", &p);
        *out = p;
        return sheet;
    }
    case Kind::Resolution: {
        std::shared_ptr<ZKCompressVideoResolutionEmslParameter> p;
        auto sheet = makeResolutionSheet({ 1920, 1080 }, &p);
        *out = p;
        return sheet;
    }
    }
    return nullptr;
}

// The Customize row's first field (the width for the resolution sheet), when on screen.
inline std::shared_ptr<tov::TextField> customizeField(ZKOSCustomValueActionEmslSheet& sheet, bool second = false)
{
    // A row scrolled off screen gives a null cell, both casts then fail, and the result is null.
    // Without a Customize row the lookup falls back to row 0, whose cell passes a cast only if it
    // is one of the two Customize kinds.
    auto cell = sheet.collectionView()->cellForRowAtIndexPath({ 0, sheet.customizeRow().value_or(0) });
    // A cell with a single field ignores second.
    if (auto one = std::dynamic_pointer_cast<ZKCustomizeEmslTableViewCell>(cell))
        return one->textField();
    if (auto two = std::dynamic_pointer_cast<ZKCustomizeResolutionEmslTableViewCell>(cell))
        return second ? two->heightTextField() : two->widthTextField();
    return nullptr;
}

// Tries each row class in turn, since the mark's getter is reached through the concrete class. A
// null or unknown cell gives null.
inline std::shared_ptr<tov::ImageView> markOf(const std::shared_ptr<tov::TableViewCell>& cell)
{
    if (auto c = std::dynamic_pointer_cast<ZKCustomizeEmslTableViewCell>(cell))
        return c->mImageView();
    if (auto c = std::dynamic_pointer_cast<ZKCustomizeResolutionEmslTableViewCell>(cell))
        return c->mImageView();
    if (auto c = std::dynamic_pointer_cast<ZKOriginalEmslTableViewCell>(cell))
        return c->mImageView();
    if (auto c = std::dynamic_pointer_cast<ZKBasicEmslTableViewCell>(cell))
        return c->mImageView();
    return nullptr;
}

}
