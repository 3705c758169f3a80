#pragma once

// The shared queue that makes thumbnails of image items (type 2) one at a time in the
// background; other items are ignored. Called on the main thread; lives for the
// process (sharedThumbnailerQueue, made once, thread-safely).

#include "library/items/ZKFileEoesWorkQueue.h"

class ZKThumbnailerEoesQueue : public ZKFileEoesWorkQueue {
public:
    static constexpr const char* kStackQueueLabel = "com.harrowsend.tollbrook.fetchthumb";

    static std::shared_ptr<ZKThumbnailerEoesQueue> sharedThumbnailerQueue();

protected:
    ZKThumbnailerEoesQueue();
    bool acceptsFile(const ZKFileEoesModel& file) const override;
    std::shared_ptr<ZKFileEoesOperation> makeOperation(std::shared_ptr<ZKFileEoesModel> file) override;
};
