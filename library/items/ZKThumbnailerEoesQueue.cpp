/*
 * Fills in what the base work queue leaves open for thumbnails: the one shared instance, which
 * items are taken and the operation that works on each of them.
 */
#include "library/items/ZKThumbnailerEoesQueue.h"

#include "library/items/ThumbnailOperation.h"
#include "library/items/ZKOSFileEoesUtils.h"

#include <mutex>

std::shared_ptr<ZKThumbnailerEoesQueue> ZKThumbnailerEoesQueue::sharedThumbnailerQueue()
{
    static std::once_flag once;
    static std::shared_ptr<ZKThumbnailerEoesQueue> instance;
    // The constructor is protected, so std::make_shared could not call it; the plain new inside
    // this member function can.
    std::call_once(once, [] { instance = std::shared_ptr<ZKThumbnailerEoesQueue>(new ZKThumbnailerEoesQueue()); });
    return instance;
}

ZKThumbnailerEoesQueue::ZKThumbnailerEoesQueue()
    : ZKFileEoesWorkQueue("ZKThumbnailerEoesQueue", kStackQueueLabel)
{
}

bool ZKThumbnailerEoesQueue::acceptsFile(const ZKFileEoesModel& file) const
{
    return file.fileType() == ZKFileEoesTypeImage;
}

std::shared_ptr<ZKFileEoesOperation> ZKThumbnailerEoesQueue::makeOperation(std::shared_ptr<ZKFileEoesModel> file)
{
    return ThumbnailOperation::initWithFile(std::move(file), weak_from_this());
}
