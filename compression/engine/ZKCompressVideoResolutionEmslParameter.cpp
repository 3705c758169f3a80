/*
 * Converts between pixel sizes and "width*height" strings, and builds the resolution choice from
 * the source size. The loader writes the source size in that form, and resolutionSizeFromFormat
 * turns such a string back into numbers. The bit-rate loader reads its resolution through the same
 * parser, so the format has to stay the same on both sides.
 */
#include "compression/engine/ZKCompressVideoResolutionEmslParameter.h"

#include "compression/engine/EngineNumbers.h"
#include "platform/foundation/MainThread.h"

#include <algorithm>

std::shared_ptr<ZKCompressVideoResolutionEmslParameter> ZKCompressVideoResolutionEmslParameter::create()
{
    return std::shared_ptr<ZKCompressVideoResolutionEmslParameter>(new ZKCompressVideoResolutionEmslParameter);
}

tov::Size ZKCompressVideoResolutionEmslParameter::resolutionSizeFromFormat(const std::string& format)
{
    // Split at every "*": "a*b*c" has three pieces and "1280x720" one, so neither
    // is a size.
    std::vector<std::string> pieces;
    size_t start = 0;
    while (true) {
        size_t star = format.find('*', start);
        // The last piece runs to the end of the text, so even an empty string yields one piece and
        // is rejected below.
        pieces.push_back(format.substr(start, star == std::string::npos ? std::string::npos : star - start));
        if (star == std::string::npos)
            break;
        start = star + 1;
    }
    if (pieces.size() != 2)
        return {};
    int32_t width = ZKEngineNumbers::intValue(pieces[0]);
    int32_t height = ZKEngineNumbers::intValue(pieces[1]);
    // One bad side rejects the whole size, so callers need to test only for (0, 0).
    if (width < 1 || height < 1)
        return {};
    return { static_cast<double>(width), static_cast<double>(height) };
}

void ZKCompressVideoResolutionEmslParameter::loadCommonRecommandValuesWith(tov::Size sourceSize)
{
    TOV_ASSERT_MAIN_THREAD("ZKCompressVideoResolutionEmslParameter::loadCommonRecommandValuesWith");
    displayName = "";
    // Fractions are cut off and the source's orientation is kept: 1920 × 1080 gives "1920*1080",
    // while the presets below put the short side first.
    originalOption = std::to_string(ZKEngineNumbers::truncToInt32(sourceSize.width)) + "*"
        + std::to_string(ZKEngineNumbers::truncToInt32(sourceSize.height));
    supportOptions = { "2160*3840", "1440*2560", "1080*1920", "720*1280", "540*960", "480*854", "360*640" };
    minWidthValidateValue = 2;
    maxWidthValidateValue = 4096;
    minHeightValidateValue = 2;
    maxHeightValidateValue = 4096;

    // For example, 1280 × 720 keeps "1280*720", while 1920 × 1080 gets "720*1280". A short side
    // under 2, as with a zero size, gets "720*1280" too.
    double shortSide = std::min(sourceSize.width, sourceSize.height);
    // Small sources keep their own size; everything larger is brought down to 720p.
    if (shortSide >= 2 && shortSide <= 720)
        recommendedValue = originalOption;
    else
        recommendedValue = "720*1280";
    // The height bounds are what the short side is checked against.
    disabledOriginalValue = !(shortSide >= minHeightValidateValue && shortSide <= maxHeightValidateValue);
    selectedOption = *recommendedValue;
    isContainOriginalValue = true;
    isContainCustom = true;
}
