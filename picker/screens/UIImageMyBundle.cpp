#include "picker/screens/UIImageMyBundle.h"

#include "picker/service/FenwaImagePickerConfig.h"
#include "picker/service/NSBundleFenwaImagePicker.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Device.h"

#include <algorithm>
#include <deque>
#include <map>
#include <mutex>
#include <utility>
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

// Decoded bundle images by file and scale. Cells ask for the same few icons each time
// they show an item: decoding a PNG every time would put a decode on the main thread
// for every cell that scrolls in. The picker has a few dozen images, so the bound is
// never reached in use; it only keeps a caller with endless names from growing it.
constexpr size_t kMaxCachedImages = kMaxCachedBundleImages;

class DecodedImages {
public:
    std::shared_ptr<tov::Image> image(const std::string& path, double scale)
    {
        const Key key { path, scale };
        {
            std::lock_guard lock(m_mutex);
            if (auto it = m_images.find(key); it != m_images.end())
                return it->second;
        }
        auto decoded = tov::Image::fromFile(path, scale);
        if (decoded.isError())
            return nullptr;
        std::lock_guard lock(m_mutex);
        auto [it, added] = m_images.emplace(key, decoded.releaseValue());
        if (added) {
            m_order.push_back(key);
            while (m_order.size() > kMaxCachedImages) {
                m_images.erase(m_order.front());
                m_order.pop_front();
            }
        }
        return it->second;
    }
    size_t count() const
    {
        std::lock_guard lock(m_mutex);
        return m_images.size();
    }

private:
    using Key = std::pair<std::string, double>;
    mutable std::mutex m_mutex;
    // Guarded by m_mutex.
    std::map<Key, std::shared_ptr<tov::Image>> m_images;
    std::deque<Key> m_order;
};

DecodedImages& decodedImages()
{
    // Leaked on purpose: cells may ask for images while statics are torn down.
    static auto* images = new DecodedImages();
    return *images;
}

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
            if (auto image = decodedImages().image(*path, kPickerImageScale))
                return image;
        }
    }
    if (auto resource = tov::Bundle::main()->imageResource(withoutScaleSuffix(name))) {
        if (auto image = decodedImages().image(resource->path, resource->scale))
            return image;
    }
    return nullptr;
}

size_t fenwa_cachedBundleImageCount()
{
    return decodedImages().count();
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
