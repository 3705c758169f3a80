/*
 * Fetches a picture for one image item and ends the operation at the first answer. The worker
 * thread hops to the main thread to check the item and send the request, then returns while the
 * answer is still pending. The generator's handler queues each picture it receives for storing on
 * the main thread, and the end of the operation is reported from the handler itself.
 */
#include "library/items/ThumbnailOperation.h"

#include "library/items/ZKOSFileEoesUtils.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Image.h"
#include "platform/services/ThumbnailGenerator.h"
#include "platform/ui/Screen.h"

#include <algorithm>
#include <atomic>
#include <cmath>

std::shared_ptr<ThumbnailOperation> ThumbnailOperation::initWithFile(std::shared_ptr<ZKFileEoesModel> file, std::weak_ptr<ZKFileEoesWorkQueue> queue)
{
    return std::shared_ptr<ThumbnailOperation>(new ThumbnailOperation(std::move(file), std::move(queue)));
}

void ThumbnailOperation::runWork()
{
    tov::dispatchSyncMain([this] { fetchThumbnailIfNeeded(); });
}

void ThumbnailOperation::fetchThumbnailIfNeeded()
{
    auto item = file();
    if (!item || item->computedThumbnail() || item->fileType() != ZKFileEoesTypeImage) {
        workDidAnswer();
        return;
    }
    generateThumbnail();
}

void ThumbnailOperation::generateThumbnail()
{
    auto item = file();
    if (!item) {
        workDidAnswer();
        return;
    }
    auto request = tov::ThumbnailRequest::create(item->fileURL, kThumbnailSize, tov::Screen::main().scale());
    // The handler holds a strong reference, so the operation lives until the generator lets go of
    // the handler, even if the queue has dropped it by then.
    auto self = std::static_pointer_cast<ThumbnailOperation>(shared_from_this());
    // The handler can run several times for one request, so the flag is shared between the runs
    // and atomic. exchange returns the old value, which is false for the first run only, so
    // workDidAnswer is called once from here.
    auto answered = std::make_shared<std::atomic<bool>>(false);
    tov::ThumbnailGenerator::sharedGenerator()->generateRepresentationsForRequest(request,
        [self, answered](std::shared_ptr<tov::ThumbnailRepresentation> representation, tov::ThumbnailRepresentationType, std::optional<tov::Error> error) {
            if (representation && representation->image && !error) {
                // Stored into whichever object the latest listing handed the operation.
                tov::dispatchAsyncMain([self, image = representation->image] {
                    if (auto item = self->file())
                        item->setComputedThumbnail(image);
                });
            }
            if (!answered->exchange(true))
                self->workDidAnswer();
        });
}

std::shared_ptr<tov::Image> ThumbnailOperation::scaleToSizeSize(const std::shared_ptr<tov::Image>& image, tov::Size size)
{
    if (!image)
        return nullptr;
    double scale = tov::Screen::main().scale();
    // A size of 106 by 80 points at scale 2 gives 212 by 160 pixels. The lower bound of 1 keeps a
    // tiny size, such as 0.2 points, from rounding to an empty bitmap.
    tov::Size pixels { std::max(1.0, std::round(size.width * scale)), std::max(1.0, std::round(size.height * scale)) };
    auto context = tov::BitmapContext::create(pixels);
    if (context.isError())
        return nullptr;
    context.value()->drawImage(*image, tov::Rect { 0, 0, pixels.width, pixels.height });
    return context.value()->makeImage();
}
