#pragma once

// The media-information queue's operation: runs one parser over a video or audio
// item. The checks and the storing run on the main thread; a video's probe runs on
// the operation's own worker thread, so a file that is slow or broken to open never
// stalls the main thread. The parse's completion ends the operation.

#include "library/items/ZKFileEoesOperation.h"
#include "library/items/ZKOSMediaInfoEoesParseer.h"

#include <memory>
#include <optional>
#include <string>

class UPParsingOperation : public ZKFileEoesOperation {
public:
    static std::shared_ptr<UPParsingOperation> initWithFile(std::shared_ptr<ZKFileEoesModel> file, std::weak_ptr<ZKFileEoesWorkQueue> queue);

    // Made on first use. Main thread.
    const std::shared_ptr<ZKOSMediaInfoEoesParseer>& mediaInfoParseer();
    // Main thread: starts the parse of a video or audio item (answering the path to
    // probe for a video); any other item ends the operation at once.
    std::optional<std::string> parse();

protected:
    using ZKFileEoesOperation::ZKFileEoesOperation;
    void runWork() override;

private:
    // Main thread only.
    std::shared_ptr<ZKOSMediaInfoEoesParseer> m_mediaInfoParseer;
};
