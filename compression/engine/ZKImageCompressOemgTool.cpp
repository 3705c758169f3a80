/*
 * Works out aspect-fill geometry, draws a photo into a new bitmap with it, and lowers JPEG quality
 * until the data fits a byte limit. A bitmap or an encode that fails ends the call through TRY
 * with that error.
 */
#include "compression/engine/ZKImageCompressOemgTool.h"

#include "platform/foundation/Device.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/BitmapContext.h"

#include <cstdio>

namespace {

// The quality step is a single-precision 0.1 subtracted from a double, so ten steps
// end just below zero rather than at 0.0; the loop bound below relies on that.
constexpr float kQualityStep = 0.1f;
constexpr double kLowestQuality = 0.001;

} // namespace

tov::Rect ZKImageCompressOemgTool::aspectFillRect(tov::Size imageSize, tov::Size targetSize)
{
    // A 400 by 300 photo in a 100 by 100 target has aspect 1.33, above 1, so the height is filled:
    // the width becomes 133.3 and x is -16.7, which crops both sides equally. Otherwise the width
    // is filled and y goes negative.
    double aspect = imageSize.width / imageSize.height;
    if (aspect > targetSize.width / targetSize.height) {
        double width = aspect * targetSize.height;
        return { -(width - targetSize.width) / 2, 0, width, targetSize.height };
    }
    double height = targetSize.width / aspect;
    return { 0, -(height - targetSize.height) / 2, targetSize.width, height };
}

tov::ErrorOr<std::shared_ptr<tov::Image>> ZKImageCompressOemgTool::ResizeImageWithImageAndSizeScale(const tov::Image& image, tov::Size size, bool stretch)
{
    auto context = TRY(tov::BitmapContext::create(size, tov::Device::current().scale, false));
    tov::Rect rect = stretch ? tov::Rect { 0, 0, size.width, size.height } : aspectFillRect(image.size(), size);
    context->clearRect(rect);
    context->drawImage(image, rect);
    return context->makeImage();
}

tov::ErrorOr<std::vector<uint8_t>> ZKImageCompressOemgTool::OnlyCompressToDataWithImageFileSize(const tov::Image& image, uint64_t limitBytes)
{
    double quality = 1.0;
    auto data = TRY(image.jpegData(quality));
    while (data.size() > limitBytes) {
        quality -= kQualityStep;
        data = TRY(image.jpegData(quality));
        char line[64];
        std::snprintf(line, sizeof line, "%f,%lu", quality, static_cast<unsigned long>(data.size()));
        tov::logLine(line);
        // Tested after the encode, so the lowest quality is tried too. After nine steps quality is
        // still about 0.1 and the loop goes on; the tenth ends it whatever the size.
        if (quality <= kLowestQuality)
            break;
    }
    char line[64];
    std::snprintf(line, sizeof line, "compressed to %.2f KB", static_cast<double>(data.size()) / 1024);
    tov::logLine(line);
    return data;
}
