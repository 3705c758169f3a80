/*
 * Gives the one-at-a-time work queue its media side: video and audio items are accepted, and each
 * new operation is a UPParsingOperation handed a weak reference to the queue.
 */
#include "library/items/ZKFileParserEoesQueue.h"

#include "library/items/UPParsingOperation.h"
#include "library/items/ZKOSFileEoesUtils.h"

#include <mutex>

std::shared_ptr<ZKFileParserEoesQueue> ZKFileParserEoesQueue::sharedFileParserQueue()
{
    static std::once_flag once;
    static std::shared_ptr<ZKFileParserEoesQueue> instance;
    // The constructor is protected, so std::make_shared could not call it. Owning the object by
    // shared_ptr is also what makes weak_from_this in makeOperation work.
    std::call_once(once, [] { instance = std::shared_ptr<ZKFileParserEoesQueue>(new ZKFileParserEoesQueue()); });
    return instance;
}

ZKFileParserEoesQueue::ZKFileParserEoesQueue()
    : ZKFileEoesWorkQueue("ZKFileParserEoesQueue", kStackQueueLabel)
{
}

bool ZKFileParserEoesQueue::acceptsFile(const ZKFileEoesModel& file) const
{
    return file.fileType() == ZKFileEoesTypeVideo || file.fileType() == ZKFileEoesTypeAudio;
}

std::shared_ptr<ZKFileEoesOperation> ZKFileParserEoesQueue::makeOperation(std::shared_ptr<ZKFileEoesModel> file)
{
    return UPParsingOperation::initWithFile(std::move(file), weak_from_this());
}
