/*
 * Keeps a process-wide atomic tally that grows only when a decode is noted on the main thread.
 */
#include "platform/graphics/ImageDecodeCounter.h"

#include "platform/foundation/RunLoop.h"

#include <atomic>

namespace tov {

namespace {

std::atomic<uint64_t> g_mainThreadDecodes { 0 };

}

uint64_t ImageDecodeCounter::mainThreadDecodes()
{
    return g_mainThreadDecodes.load();
}

void ImageDecodeCounter::noteDecode()
{
    if (isMainThread())
        ++g_mainThreadDecodes;
}

} // namespace tov
