#include "platform/foundation/ProcessExit.h"

namespace tov {

namespace {

// Never destroyed: workers may still hold its tokens while the process's globals go.
std::stop_source& source()
{
    static auto* stop = new std::stop_source();
    return *stop;
}

}

std::stop_token ProcessExit::stopToken()
{
    return source().get_token();
}

bool ProcessExit::isAnnounced()
{
    return source().stop_requested();
}

void ProcessExit::announce()
{
    source().request_stop();
}

} // namespace tov
