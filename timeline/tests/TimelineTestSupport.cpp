/*
 * Advances the run loop's clock in small steps for tests that play real media, holding it still
 * while a player waits for decoded data.
 */
#include "TimelineTestSupport.h"

#include "platform/foundation/RunLoop.h"

namespace timelinetest {

bool stepUntil(const std::vector<std::shared_ptr<tov::Player>>& players, const std::function<bool()>& done, double maxSeconds)
{
    constexpr double kStep = 0.01;
    for (double elapsed = 0; elapsed < maxSeconds; elapsed += kStep) {
        if (done())
            return true;
        tov::RunLoop::main().advance(kStep);
        const bool caughtUp = tov::test::runMainUntil([&] {
            for (const auto& player : players) {
                // A failed player does not hold the clock back, and done() coming true ends the
                // wait early.
                if (player && player->timeControlStatus() == tov::PlayerTimeControlStatus::WaitingToPlayAtSpecifiedRate
                    && player->status() != tov::PlayerStatus::Failed)
                    return done();
            }
            return true;
        });
        if (!caughtUp)
            return false;
    }
    return done();
}

}
