#pragma once

// Where a frame strip gets its thumbnails: one source per batch of times, made for
// the asset with the batch's settings and kept by the strip until every time has
// been answered, so that a reload can cancel what is still pending. The default
// source is the platform's image generator; tests put in their own to hold answers
// back or make them fail. Answers may come on any thread; the strip hops them to the
// main queue.

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/media/Asset.h"
#include "platform/media/MediaTime.h"

#include <functional>
#include <memory>
#include <vector>

class FrameImageSource {
public:
    struct Settings {
        tov::Size maximumSize;
        tov::MediaTime tolerance;
    };
    // The requested time and the image, or none when the time failed or was cancelled.
    using Answer = std::function<void(tov::MediaTime requestedTime, std::shared_ptr<tov::Image> image)>;
    using Factory = std::function<std::shared_ptr<FrameImageSource>(const std::shared_ptr<tov::Asset>&, const Settings&)>;

    virtual ~FrameImageSource() = default;
    // Answers every time exactly once, in order.
    virtual void generate(std::vector<tov::MediaTime> times, Answer answer) = 0;
    // Answers every time not yet answered as cancelled (no image).
    virtual void cancel() = 0;

    // Sources on the platform's image generator, with the preferred track transform
    // applied. The sources one factory makes share one decoder per asset: a file
    // opened once and read forward, one picture at a time, rather than a decoder per
    // batch, each opening the file and all of them competing for the cores. The
    // newest batch goes first, since it is what the strip shows now; each batch's
    // times in the order given; a cancelled batch's times are answered at once.
    static Factory makeGenerators();
};
