/*
 * Parses one video or audio item, moving between two threads. The worker first waits while the
 * main thread checks the item and starts the parse, then probes the path it got back, and finally
 * hands the result to the parser on the main thread.
 */
#include "library/items/UPParsingOperation.h"

#include "library/items/ZKOSFileEoesUtils.h"
#include "platform/foundation/DispatchQueue.h"

std::shared_ptr<UPParsingOperation> UPParsingOperation::initWithFile(std::shared_ptr<ZKFileEoesModel> file, std::weak_ptr<ZKFileEoesWorkQueue> queue)
{
    return std::shared_ptr<UPParsingOperation>(new UPParsingOperation(std::move(file), std::move(queue)));
}

const std::shared_ptr<ZKOSMediaInfoEoesParseer>& UPParsingOperation::mediaInfoParseer()
{
    if (!m_mediaInfoParseer)
        m_mediaInfoParseer = ZKOSMediaInfoEoesParseer::create();
    return m_mediaInfoParseer;
}

std::optional<std::string> UPParsingOperation::parse()
{
    auto item = file();
    if (!item || (item->fileType() != ZKFileEoesTypeVideo && item->fileType() != ZKFileEoesTypeAudio)) {
        workDidAnswer();
        return std::nullopt;
    }
    // The operation owns the parser, so a strong reference in the completion could tie the two
    // into a cycle.
    std::weak_ptr<UPParsingOperation> weakSelf = std::static_pointer_cast<UPParsingOperation>(shared_from_this());
    // The error, if any, only ends the operation.
    return mediaInfoParseer()->beginParse(item, true, [weakSelf](const auto&, const auto&) {
        if (auto self = weakSelf.lock())
            self->workDidAnswer();
    });
}

void UPParsingOperation::runWork()
{
    std::optional<std::string> probePath;
    std::shared_ptr<ZKOSMediaInfoEoesParseer> parser;
    tov::dispatchSyncMain([&] {
        probePath = parse();
        // Copied while on the main thread, because the member must not be read from the worker.
        parser = m_mediaInfoParseer;
    });
    // Without a path there is nothing to probe, and the operation is ended by parse() or by the
    // completion.
    if (!probePath || !parser)
        return;
    auto probe = ZKOSMediaInfoEoesParseer::probeVideoAtPath(*probePath);
    tov::dispatchAsyncMain([parser, probe] { parser->fetchThumbnailWithProbe(probe); });
}
