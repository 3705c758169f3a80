#pragma once

// A request for thumbnails of one file: its file URL (or path), the size wanted in
// points, the scale (pixels per point) and the representation kinds wanted, a mask of
// ThumbnailRepresentationType bits. A request is handed to a generator once and can
// be cancelled through it; after the cancel its handler is never called again.
// Thread-safe; shared by the caller and the generator.

#include "platform/graphics/Geometry.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace tov {

// The kinds, in the order of their quality; the values are the platform's bits.
enum class ThumbnailRepresentationType : uint32_t {
    Icon = 1 << 0,
    LowQualityThumbnail = 1 << 1,
    Thumbnail = 1 << 2,
};
inline constexpr uint32_t kThumbnailRepresentationTypesAll = 0x7;

class ThumbnailRequest {
public:
    static std::shared_ptr<ThumbnailRequest> create(std::string fileURL, Size size, double scale,
        uint32_t representationTypes = kThumbnailRepresentationTypesAll);

    const std::string& fileURL() const { return m_fileURL; }
    // The file system path of the URL.
    const std::string& path() const { return m_path; }
    Size size() const { return m_size; }
    double scale() const { return m_scale; }
    uint32_t representationTypes() const { return m_types; }
    bool wants(ThumbnailRepresentationType type) const { return m_types & static_cast<uint32_t>(type); }
    // The largest picture a thumbnail may have: size x scale, in whole pixels.
    Size maximumPixelSize() const;

    bool isCancelled() const;

private:
    friend class ThumbnailGenerator;
    ThumbnailRequest(std::string fileURL, Size size, double scale, uint32_t types);

    const std::string m_fileURL;
    const std::string m_path;
    const Size m_size;
    const double m_scale;
    const uint32_t m_types;

    // Held while a handler runs and while cancelling, so that no handler starts after
    // a cancel has returned. Recursive: a handler may cancel its own request.
    mutable std::recursive_mutex m_deliveryMutex;
    // Guarded by m_deliveryMutex.
    bool m_cancelled { false };
};

} // namespace tov
