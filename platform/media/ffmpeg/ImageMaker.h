#pragma once

// Private to platform/media. Turns decoded pictures into images the toolkit can
// draw: premultiplied BGRA (opaque) at a chosen size, with an HDR picture
// tone-mapped to BT.709 first so that its colours stay right on an SDR screen.
// Owned by one thread; its scaling contexts are reused while the source stays the same.

#include "platform/foundation/ErrorOr.h"
#include "platform/graphics/Image.h"
#include "platform/media/ffmpeg/FFmpeg.h"
#include "platform/media/ffmpeg/FrameConverter.h"

#include <memory>

namespace tov::ff {

class ImageMaker {
public:
    ErrorOr<std::shared_ptr<Image>> makeImage(const AVFrame* picture, int width, int height, ImageOrientation orientation = ImageOrientation::Up);

private:
    FrameConverter m_toneMapper;
    FrameConverter m_toBGRA;
};

} // namespace tov::ff
