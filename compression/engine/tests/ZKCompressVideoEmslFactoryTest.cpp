/*
 * Checks how the video settings object starts out and how it builds its recommendations from the
 * first selected model. Loading reads that model's size and bit rate and creates the resolution,
 * frame rate, bit rate and format parameters; before that they are null. Other tests cover
 * repeated loading, a bit rate that changes after loading, and the stored default container.
 */
#include "compression/engine/ZKCompressVideoEmslFactory.h"
#include "platform/foundation/UserDefaults.h"

#include <gtest/gtest.h>

namespace {

// The model has to be attached before initRecommendParameter(), which takes the source values from
// it. The rate is given in bits per second.
std::shared_ptr<ZKCompressVideoEmslFactory> loadedFactory(tov::Size size, uint64_t bitRate)
{
    auto model = ZKAssetEmslModel::create();
    model->beforeVideoSize = size;
    model->beforeBitRate = bitRate;
    auto factory = ZKCompressVideoEmslFactory::create();
    factory->firstAssetModel = model;
    factory->initRecommendParameter();
    return factory;
}

} // namespace

TEST(ZKCompressVideoEmslFactory, StartsInTheNormalModeAt720PAndHalfTheBitRateWithH264)
{
    auto factory = ZKCompressVideoEmslFactory::create();
    EXPECT_EQ(factory->convertMode, 0);
    EXPECT_EQ(factory->easyCompressResolutionType, 3);
    EXPECT_EQ(factory->selectedCompressBitRateIndex, 3);
    EXPECT_EQ(factory->videoCodecType, 0);
    EXPECT_EQ(factory->speedValue, 0.0f);
    EXPECT_EQ(factory->videoCodecTypeToString(), "H.264(AVC)");
    // One check for four pointers: it fails as soon as any of them is set.
    EXPECT_FALSE(factory->resolutionParameter || factory->frameRateParameter || factory->bitRateParameter || factory->formatParameter);
    factory->videoCodecType = 1;
    EXPECT_EQ(factory->videoCodecTypeToString(), "H.265(HEVC)");
    // An unknown codec value reads as H.264, the same as the default 0.
    factory->videoCodecType = 5;
    EXPECT_EQ(factory->videoCodecTypeToString(), "H.264(AVC)");
}

TEST(ZKCompressVideoEmslFactory, RecommendsFromAPortrait1080pModel)
{
    auto factory = loadedFactory({ 1080, 1920 }, 10'000'000);

    EXPECT_EQ(factory->resolutionParameter->originalOption, "1080*1920");
    EXPECT_EQ(factory->resolutionParameter->selectedOption, "720*1280");

    auto frameRate = factory->frameRateParameter;
    EXPECT_EQ(frameRate->supportOptions, (std::vector<std::string> { "24", "25", "30", "50", "60" }));
    EXPECT_EQ(frameRate->selectedOption, "25");
    EXPECT_EQ(frameRate->originalOption, "25");
    EXPECT_EQ(frameRate->displayName, "fps");
    EXPECT_FALSE(frameRate->isContainOriginalValue);
    EXPECT_TRUE(frameRate->isContainCustom);
    EXPECT_EQ(frameRate->minValidateValue, 1);
    EXPECT_EQ(frameRate->maxValidateValue, 120);

    auto bitRate = factory->bitRateParameter;
    EXPECT_EQ(bitRate->originalOption, "10000");
    // Computed for the recommended output, 720 × 1280 at 25 fps, not for the 1080p source: 23,040
    // × 0.072 = 1658.88, cut to 1658. It is not one of the standard rates, so it also heads the
    // list.
    EXPECT_EQ(bitRate->recommendedValue, "1658");
    EXPECT_EQ(bitRate->selectedOption, "1658");
    EXPECT_EQ(bitRate->supportOptions.front(), "1658");

    auto format = factory->formatParameter;
    EXPECT_EQ(format->supportOptions, (std::vector<std::string> { "mp4", "mov", "m4v" }));
    EXPECT_EQ(format->selectedOption, "mp4");
    EXPECT_FALSE(format->isContainOriginalValue || format->isContainCustom);

    // A second call resets every advanced choice to its recommendation.
    auto firstBitRate = factory->bitRateParameter;
    factory->resolutionParameter->selectedOption = "360*640";
    factory->initRecommendParameter();
    EXPECT_NE(factory->bitRateParameter, firstBitRate);
    EXPECT_EQ(factory->resolutionParameter->selectedOption, "720*1280");
}

TEST(ZKCompressVideoEmslFactory, TheSourceKbpsIsTheBitRateDividedBy1000)
{
    // The division drops the remainder: 1,999,999 gives 1999 and 999 gives 0.
    struct Case {
        uint64_t bitRate;
        std::string original;
        bool disabledOriginal;
    } cases[] = {
        { 1'999'999, "1999", false },
        // Below 128 kbps the Original row is disabled, yet the recommendation still
        // comes from the resolution.
        { 999, "0", true },
        { 0, "0", true },
        { 30'000'000, "30000", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bitRate);
        // The factory is a temporary that is gone after this statement; the copied shared pointer
        // keeps the parameter alive for the checks.
        auto bitRate = loadedFactory({ 1080, 1920 }, c.bitRate)->bitRateParameter;
        EXPECT_EQ(bitRate->originalOption, c.original);
        EXPECT_EQ(bitRate->disabledOriginalValue, c.disabledOriginal);
        EXPECT_EQ(bitRate->selectedOption, "1658");
    }
}

// The screen's probe replaces the file-based rate with the video track's: the
// Original row then offers that one, on the object the pages already hold.
TEST(ZKCompressVideoEmslFactory, ReloadingTheSourceBitRateFollowsTheProbedRate)
{
    auto factory = loadedFactory({ 640, 360 }, 1'650'000);
    auto bitRate = factory->bitRateParameter;
    EXPECT_EQ(bitRate->originalOption, "1650");
    factory->firstAssetModel->beforeBitRate = 1'499'000;
    factory->reloadSourceBitRate();
    // The parameter must be updated in place, because a replacement would leave other holders with
    // the old rate.
    EXPECT_EQ(factory->bitRateParameter, bitRate);
    EXPECT_EQ(bitRate->originalOption, "1499");

    auto unloaded = ZKCompressVideoEmslFactory::create();
    // Before loading there is no parameter to update, and the call must neither fail nor create
    // one.
    unloaded->reloadSourceBitRate();
    EXPECT_FALSE(unloaded->bitRateParameter);
}

TEST(ZKCompressVideoEmslFactory, TheStoredDefaultContainerIsSelectedAndAnOutOfRangeIndexFallsBackToTheFirst)
{
    struct Case {
        int64_t stored;
        std::string selected;
    } cases[] = { { 0, "mp4" }, { 1, "mov" }, { 2, "m4v" }, { 3, "mp4" }, { -1, "mp4" }, { 99, "mp4" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // Written before the factory is loaded, because the format parameter takes its selection
        // from this setting while loading. Each row overwrites the value of the one before.
        tov::UserDefaults::standard()->setInteger(ZKCompressVideoOutputFormatParameter::kDefaultExportFormatKey, c.stored);
        auto format = loadedFactory({ 640, 360 }, 1'000'000)->formatParameter;
        EXPECT_EQ(format->selectedOption, c.selected);
        // The stored choice becomes the recommendation as well as the selection, and the fallback
        // to "mp4" applies to both.
        EXPECT_EQ(format->recommendedValue, c.selected);
    }
}
