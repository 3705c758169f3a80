/*
 * Runs the two queries of ZKSpatialAudioUtil: one against short generated clips with different
 * audio tracks, the other against the device itself.
 */
#include "compression/engine/ZKSpatialAudioUtil.h"
#include "platform/media/Asset.h"
#include "platform/media/tests/MediaFixtures.h"

#include <gtest/gtest.h>

TEST(ZKSpatialAudioUtil, AnAssetIsSpatialWhenOneAudioTrackHasMoreThanTwoChannels)
{
    // `tracks` holds one channel count per audio track: { 1, 6 } is a mono track followed by one
    // of six channels, {} is no audio. The mono-first row fails if just the first track is looked
    // at.
    struct Case {
        const char* name;
        std::vector<int> tracks;
        bool video;
        bool spatial;
    } cases[] = {
        { "stereo", { 2 }, true, false },
        { "mono", { 1 }, true, false },
        { "no audio", {}, true, false },
        { "six channels", { 6 }, true, true },
        { "mono, then six channels", { 1, 6 }, true, true },
        { "audio only, six channels", { 6 }, false, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tov::test::ClipSpec spec;
        spec.width = 32;
        spec.height = 18;
        spec.seconds = 0.2;
        spec.video = c.video;
        spec.audioChannels = c.tracks;
        auto asset = tov::Asset::createWithURL(tov::test::makeClip(std::string(c.name) + ".mp4", spec));
        EXPECT_EQ(ZKSpatialAudioUtil::isSpatialAudio(asset), c.spatial);
    }
    // No asset, and an asset whose file does not exist, must both answer false.
    EXPECT_FALSE(ZKSpatialAudioUtil::isSpatialAudio(nullptr));
    EXPECT_FALSE(ZKSpatialAudioUtil::isSpatialAudio(tov::Asset::createWithURL(tov::test::temporaryPath("missing.mp4"))));
}

TEST(ZKSpatialAudioUtil, TheDeviceEncodesSixChannelAudio)
{
    // The AAC-LC stand-in for HE-AAC takes six channels, so spatial audio can be kept.
    EXPECT_TRUE(ZKSpatialAudioUtil::checkDeviceSupportAudioProperty());
}
