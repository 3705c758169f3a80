#include "picker/UIImageMyBundle.h"

#include "picker/FenwaImagePickerConfig.h"
#include "picker/NSBundleFenwaImagePicker.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Device.h"

#include <algorithm>
#include <vector>

namespace MyBundle {

namespace {

// Picker images are drawn at twice the point size.
constexpr double kPickerImageScale = 2.0;

// The frame budget of a GIF preview when the configuration gives none.
constexpr int64_t kDefaultGifPreviewMaxImages = 50;
// A dropped frame's time goes to the frame kept before it, but never more than three
// times over, so that a long GIF plays somewhat faster rather than in slow jumps.
constexpr size_t kMaxFrameWeight = 3;
// Delays this short mean "as fast as possible", which players show as a tenth.
constexpr float kShortestFrameDelay = 0.011f;
constexpr float kDefaultFrameDelay = 0.1f;

std::string withoutScaleSuffix(std::string name)
{
    if (auto at = name.find("@2x"); at != std::string::npos)
        name.erase(at, 3);
    return name;
}

}

std::shared_ptr<tov::Image> fenwa_imageNamedFromMyBundle(const std::string& name)
{
    if (name.empty())
        return nullptr;
    if (auto bundle = FenwaImagePicker::fenwa_imagePickerBundle()) {
        if (auto path = bundle->pathForResource(name + "@2x", "png")) {
            if (auto image = tov::Image::fromFile(*path, kPickerImageScale); !image.isError())
                return image.releaseValue();
        }
    }
    if (auto resource = tov::Bundle::main()->imageResource(withoutScaleSuffix(name))) {
        if (auto image = tov::Image::fromFile(resource->path, resource->scale); !image.isError())
            return image.releaseValue();
    }
    return nullptr;
}

std::shared_ptr<tov::Image> fenwa_animatedGIFWithData(std::span<const uint8_t> data)
{
    if (data.empty())
        return nullptr;
    auto decoded = tov::Image::fromData(data);
    if (decoded.isError())
        return nullptr;
    auto source = decoded.releaseValue();
    const size_t frameCount = source->images().size();
    if (frameCount <= 1)
        return source;

    int64_t maxImages = FenwaImagePickerConfig::sharedInstance()->gifPreviewMaxImagesCount();
    if (maxImages <= 0)
        maxImages = kDefaultGifPreviewMaxImages;
    const auto budget = static_cast<size_t>(maxImages);
    // Rounded to the nearest whole step, so that the kept count lands near the budget.
    const size_t step = frameCount + budget / 2 < budget ? 1 : (frameCount + budget / 2) / budget;
    const float weight = static_cast<float>(std::min(step, kMaxFrameWeight));

    const double scale = tov::Device::current().scale;
    std::vector<std::shared_ptr<tov::Image>> frames;
    float total = 0;
    for (size_t index = 0; index < frameCount; index += step) {
        const auto& frame = source->images()[index];
        if (!frame)
            continue;
        total += fenwa_frameDurationAtIndexSource(index, *source) * weight;
        frames.push_back(tov::Image::withScaleAndOrientation(frame->normalized(), scale, tov::ImageOrientation::Up));
    }
    if (frames.empty())
        return nullptr;
    const double duration = total > 0 ? total : static_cast<double>(frameCount) * kDefaultFrameDelay;
    return tov::Image::animated(std::move(frames), duration);
}

float fenwa_frameDurationAtIndexSource(size_t index, const tov::Image& source)
{
    const auto& delays = source.frameDelays();
    float delay = index < delays.size() ? static_cast<float>(delays[index]) : kDefaultFrameDelay;
    if (delay < kShortestFrameDelay)
        delay = kDefaultFrameDelay;
    return delay;
}

}
