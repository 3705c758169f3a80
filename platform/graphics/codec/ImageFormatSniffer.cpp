#include "platform/graphics/codec/ImageCodecs.h"

#include <cstring>
#include <libheif/heif.h>

namespace tov::codec {

ImageFormat sniffImageFormat(std::span<const uint8_t> data)
{
    auto startsWith = [&](const char* magic, size_t length) {
        return data.size() >= length && std::memcmp(data.data(), magic, length) == 0;
    };
    if (startsWith("\xFF\xD8\xFF", 3))
        return ImageFormat::Jpeg;
    if (startsWith("\x89PNG\r\n\x1A\n", 8))
        return ImageFormat::Png;
    if (startsWith("GIF87a", 6) || startsWith("GIF89a", 6))
        return ImageFormat::Gif;
    // libheif knows the brands of its own ISO base media files (heic, heix, mif1,
    // avif...); it only looks at the leading "ftyp" box.
    if (data.size() >= 12) {
        const heif_filetype_result kind = heif_check_filetype(data.data(), static_cast<int>(std::min<size_t>(data.size(), 64)));
        if (kind == heif_filetype_yes_supported || kind == heif_filetype_yes_unsupported)
            return ImageFormat::Heif;
    }
    return ImageFormat::Unknown;
}

} // namespace tov::codec
