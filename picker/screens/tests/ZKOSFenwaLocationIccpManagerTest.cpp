/*
 * Drives the shared location manager through start, stop and update and checks which of the given
 * blocks run. A start is answered with a denied error on a later turn of the main run loop, so the
 * tests start, then cancel or check, and then run the loop until idle. The manager outlives each
 * test, so the fixture stops it afterwards, and a log sink collects the lines the tests inspect.
 */
#include "picker/screens/ZKOSFenwaLocationIccpManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"

#include <gtest/gtest.h>

namespace {

class LocationManager : public ::testing::Test {
protected:
    void SetUp() override
    {
        tov::setLogSink([this](const std::string& line) { lines.push_back(line); });
    }
    void TearDown() override
    {
        // The sink writes into this fixture's lines, so it must be gone before the fixture is
        // destroyed. The stop then drops any answer still queued, which would otherwise call
        // blocks holding references to a finished test's locals.
        tov::setLogSink(nullptr);
        ZKOSFenwaLocationIccpManager::manager()->stopUpdatingLocation();
    }
    std::vector<std::string> lines;
};

TEST_F(LocationManager, AStartIsAnsweredDeniedOnALaterTurnAndLogged)
{
    auto manager = ZKOSFenwaLocationIccpManager::manager();
    int successes = 0;
    std::vector<tov::Error> failures;
    manager->startLocationWithSuccessBlockFailureBlock([&](const auto&) { ++successes; },
        [&](const tov::Error& error) { failures.push_back(error); });
    EXPECT_TRUE(failures.empty()) << "the answer never comes inside the start";

    tov::RunLoop::main().runUntilIdle();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].domain, ZKOSFenwaLocationIccpManager::kLocationErrorDomain);
    EXPECT_EQ(failures[0].code, ZKOSFenwaLocationIccpManager::kLocationErrorDenied);
    EXPECT_EQ(successes, 0);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with("定位失败, 错误: kCLErrorDomain 1")) << lines[0];
}

TEST_F(LocationManager, AStopOrANewerStartDropsTheOlderAnswer)
{
    auto manager = ZKOSFenwaLocationIccpManager::manager();
    int first = 0, second = 0;
    manager->startLocationWithSuccessBlockFailureBlock(nullptr, [&](const tov::Error&) { ++first; });
    // No loop turn comes between start and stop, so the denied answer is still pending when it is
    // dropped.
    manager->stopUpdatingLocation();
    tov::RunLoop::main().runUntilIdle();
    EXPECT_EQ(first, 0);

    manager->startLocationWithSuccessBlockFailureBlock(nullptr, [&](const tov::Error&) { ++first; });
    // A newer start replaces the pending one without a stop in between: first stays 0 and second
    // ends at 1.
    manager->startLocationWithSuccessBlockFailureBlock(nullptr, [&](const tov::Error&) { ++second; });
    tov::RunLoop::main().runUntilIdle();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST_F(LocationManager, AnUpdateStopsAndHandsOverTheLocationsThenThePlacemarks)
{
    auto manager = ZKOSFenwaLocationIccpManager::manager();
    std::vector<tov::GeoLocation> got;
    int geocodes = 0;
    manager->startLocationWithSuccessBlockFailureBlockGeocoderBlock([&](const auto& locations) { got = locations; },
        nullptr, [&](const auto& placemarks) {
            ++geocodes;
            EXPECT_TRUE(placemarks.empty()) << "no geocoder on this platform"; });
    const tov::GeoLocation paris { 48.85, 2.35, std::nullopt };
    // The locations must arrive inside this call, since they are checked before the loop runs
    // again.
    manager->locationManagerDidUpdateLocations({ paris });
    EXPECT_FALSE(manager->isUpdatingLocation());
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], paris);
    tov::RunLoop::main().runUntilIdle();
    EXPECT_EQ(geocodes, 1);
    EXPECT_TRUE(lines.empty()) << "the denied answer of the start was dropped by the update's stop";
}

}
