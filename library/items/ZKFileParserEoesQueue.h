#pragma once

// The shared queue that reads media information (duration, video size, thumbnail) of
// video and audio items (types 4 and 3) one at a time in the background; other items
// are ignored. Called on the main thread; lives for the process
// (sharedFileParserQueue, made once, thread-safely).

#include "library/items/ZKFileEoesWorkQueue.h"

class ZKFileParserEoesQueue : public ZKFileEoesWorkQueue {
public:
    static constexpr const char* kStackQueueLabel = "com.harrowsend.tollbrook.fileparse";

    static std::shared_ptr<ZKFileParserEoesQueue> sharedFileParserQueue();

protected:
    ZKFileParserEoesQueue();
    bool acceptsFile(const ZKFileEoesModel& file) const override;
    std::shared_ptr<ZKFileEoesOperation> makeOperation(std::shared_ptr<ZKFileEoesModel> file) override;
};
