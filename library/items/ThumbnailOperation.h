#pragma once

// The thumbnail queue's operation: asks the thumbnail service for pictures of one
// image item and stores each picture that arrives into the operation's item, so a
// better one arriving later replaces an earlier one. The first answer, whatever it
// carries, ends the operation. The work runs on the main thread (the queue's worker
// waits for it to begin); pictures are stored on the main queue.

#include "library/items/ZKFileEoesOperation.h"
#include "platform/graphics/Geometry.h"

#include <memory>

namespace tov {
class Image;
}

class ThumbnailOperation : public ZKFileEoesOperation {
public:
    // The size the library's rows show, in points.
    static constexpr tov::Size kThumbnailSize { 106, 80 };

    static std::shared_ptr<ThumbnailOperation> initWithFile(std::shared_ptr<ZKFileEoesModel> file, std::weak_ptr<ZKFileEoesWorkQueue> queue);

    // Main thread. Ends at once for an item that has its thumbnail or is no image.
    void fetchThumbnailIfNeeded();
    // Main thread: the request itself.
    void generateThumbnail();
    // The image drawn into a new bitmap of size points times the screen's scale, at
    // scale 1. Main thread.
    static std::shared_ptr<tov::Image> scaleToSizeSize(const std::shared_ptr<tov::Image>& image, tov::Size size);

protected:
    using ZKFileEoesOperation::ZKFileEoesOperation;
    void runWork() override;
};
