/*
 * Checks the estimate that turns a source video and the chosen settings into an output size, bit
 * rate, frame rate and file size. Each table row becomes a fresh model and factory, the shared
 * manager writes its results into the model, and these are compared exactly. Further tests cover
 * the preset and quality lookups behind the estimate, a factory with no parameter objects, and the
 * audio session setup.
 */
#include "compression/engine/ZKCompressEmslManager.h"
#include "platform/media/AudioSession.h"

#include <gtest/gtest.h>

namespace {

// Bit rates are in bits per second and durations in seconds. A frame rate of -1 stands for
// unknown, and a trim of 0 means that the full duration counts.
struct Source {
    tov::Size size;
    uint64_t bitRate;
    int64_t frameRate;
    double duration;
    double trimDuration;
};

// Rows often fill in settings that their mode ignores, which shows that they have no effect.
// Normal mode takes the size from the preset and the bit rate from the quality index; advanced
// mode takes them from the resolution and kbps texts. The frame rate text counts in both modes.
struct Choice {
    int64_t mode;
    int64_t preset;
    int64_t qualityIndex;
    std::string resolution;
    std::string frameRate;
    std::string kbps;
};

struct Expected {
    tov::Size size;
    uint64_t bitRate;
    uint64_t frameRate;
    uint64_t bytes;
};

// A new factory has no parameter objects, so they are created here and given only a selected
// option, without running their loaders. Codec 1 and "mov" are the same for each row, and the test
// expects both to be copied to the model.
std::shared_ptr<ZKCompressVideoEmslFactory> factoryFor(const Choice& choice)
{
    auto factory = ZKCompressVideoEmslFactory::create();
    factory->convertMode = choice.mode;
    factory->easyCompressResolutionType = choice.preset;
    factory->selectedCompressBitRateIndex = choice.qualityIndex;
    factory->videoCodecType = 1;
    factory->resolutionParameter = ZKCompressVideoResolutionEmslParameter::create();
    factory->resolutionParameter->selectedOption = choice.resolution;
    factory->frameRateParameter = ZKCompressVideoFrameRateEmslParameter::create();
    factory->frameRateParameter->selectedOption = choice.frameRate;
    factory->bitRateParameter = ZKCompressVideoBitRateEmslParameter::create();
    factory->bitRateParameter->selectedOption = choice.kbps;
    factory->formatParameter = ZKCompressVideoOutputFormatParameter::create();
    factory->formatParameter->selectedOption = "mov";
    return factory;
}

} // namespace

TEST(ZKCompressEmslManager, EstimatesTheOutputOfTheWorkedExamples)
{
    constexpr int64_t kNormal = 0;
    constexpr int64_t kAdvanced = 1;
    const Source portrait1080 { { 1080, 1920 }, 10'000'000, 30, 60, 0 };
    // Bytes are seconds × (bit rate / 8 + 16,000). The square row gives 8,000,000 × 0.85 =
    // 6,800,000 bit/s, so 850,000 + 16,000 = 866,000 bytes for one second. In the trimmed row 10 s
    // replace 60 s: 10 × 641,000 = 6,410,000. For 1170 × 2532, the long side becomes 2532 × 720 /
    // 1170, about 1558.2, cut to 1558. An odd long side goes up, 1919 to 1920, but 853 is first
    // cut to 852 and is then already even.
    struct Case {
        const char* name;
        Source source;
        Choice choice;
        Expected expected;
    } cases[] = {
        // 60 × 625,000 video bytes + 60 × 16,000 audio allowance.
        { "720P at 50 % of a 60 s 1080 × 1920 video", portrait1080, { kNormal, 3, 3, "720*1280", "30", "2000" }, { { 720, 1280 }, 5'000'000, 30, 38'460'000 } },
        { "the same with a 10 s trim", { { 1080, 1920 }, 10'000'000, 30, 60, 10 }, { kNormal, 3, 3, "720*1280", "30", "2000" }, { { 720, 1280 }, 5'000'000, 30, 6'410'000 } },
        { "landscape 1920 × 1080 at 720P", { { 1920, 1080 }, 8'000'000, 30, 1, 0 }, { kNormal, 3, 0, "", "30", "" }, { { 1280, 720 }, 8'000'000, 30, 1'016'000 } },
        { "square 1080 × 1080 at 720P", { { 1080, 1080 }, 8'000'000, 30, 1, 0 }, { kNormal, 3, 1, "", "30", "" }, { { 720, 720 }, 6'800'000, 30, 866'000 } },
        { "720 × 1280 at 1080P is never enlarged", { { 720, 1280 }, 4'000'000, 30, 1, 0 }, { kNormal, 2, 3, "", "30", "" }, { { 720, 1280 }, 2'000'000, 30, 266'000 } },
        { "1170 × 2532 at 720P", { { 1170, 2532 }, 4'000'000, 30, 1, 0 }, { kNormal, 3, 3, "", "30", "" }, { { 720, 1558 }, 2'000'000, 30, 266'000 } },
        { "853 × 480 at 480P: the single-precision ratio rounds down", { { 853, 480 }, 1'000'000, 30, 1, 0 }, { kNormal, 4, 3, "", "30", "" }, { { 852, 480 }, 500'000, 30, 78'500 } },
        { "1079 × 1919 at the source size: only the long side made even", { { 1079, 1919 }, 1'000'000, 30, 1, 0 }, { kNormal, 0, 3, "", "30", "" }, { { 1079, 1920 }, 500'000, 30, 78'500 } },
        { "quality index 9 uses 0.85", { { 1080, 1920 }, 10'000'000, 30, 1, 0 }, { kNormal, 3, 9, "", "30", "" }, { { 720, 1280 }, 8'500'000, 30, 1'078'500 } },
        { "unknown preset keeps the selected resolution", portrait1080, { kNormal, 7, 3, "540*960", "30", "" }, { { 540, 960 }, 5'000'000, 30, 38'460'000 } },
        { "advanced: only the short side of the option counts", { { 1920, 1080 }, 10'000'000, 30, 1, 0 }, { kAdvanced, 3, 3, "1080*1920", "30", "2000" }, { { 1920, 1080 }, 2'000'000, 30, 266'000 } },
        { "advanced: 6000 kbps capped by a 3,000,000 bit/s source", { { 1920, 1080 }, 3'000'000, 30, 1, 0 }, { kAdvanced, 3, 3, "720*1280", "30", "6000" }, { { 1280, 720 }, 3'000'000, 30, 391'000 } },
        { "advanced: 60 fps capped by a 30 fps source", { { 1920, 1080 }, 3'000'000, 30, 1, 0 }, { kAdvanced, 3, 3, "720*1280", "60", "2000" }, { { 1280, 720 }, 2'000'000, 30, 266'000 } },
        { "advanced: 60 fps on an unknown frame rate", { { 1920, 1080 }, 3'000'000, -1, 1, 0 }, { kAdvanced, 3, 3, "720*1280", "60", "2000" }, { { 1280, 720 }, 2'000'000, 60, 266'000 } },
        { "advanced: 24 fps below the source", { { 1920, 1080 }, 3'000'000, 30, 1, 0 }, { kAdvanced, 3, 3, "720*1280", "24", "2000" }, { { 1280, 720 }, 2'000'000, 24, 266'000 } },
        { "advanced: an unreadable resolution gives (0, 0)", { { 1920, 1080 }, 3'000'000, 30, 1, 0 }, { kAdvanced, 3, 3, "1280x720", "30", "2000" }, { { 0, 0 }, 2'000'000, 30, 266'000 } },
        { "normal: bit rate 0 stays 0", { { 1920, 1080 }, 0, 30, 1, 0 }, { kNormal, 3, 0, "", "30", "" }, { { 1280, 720 }, 0, 30, 16'000 } },
        { "advanced: bit rate 0 stays 0", { { 1920, 1080 }, 0, 30, 1, 0 }, { kAdvanced, 3, 3, "720*1280", "30", "2000" }, { { 1280, 720 }, 0, 30, 16'000 } },
        { "a zero-size source gives (0, 0)", { { 0, 0 }, 0, -1, 0, 0 }, { kNormal, 3, 3, "720*1280", "25", "2000" }, { { 0, 0 }, 0, 25, 0 } },
        { "a zero-size source in the advanced mode gives (0, 0)", { { 0, 0 }, 0, -1, 0, 0 }, { kAdvanced, 3, 3, "720*1280", "25", "2000" }, { { 0, 0 }, 0, 25, 0 } },
        { "a zero-height source gives no NaN", { { 1920, 0 }, 1'000'000, 30, 1, 0 }, { kAdvanced, 3, 3, "0*0", "25", "2000" }, { { 0, 0 }, 1'000'000, 25, 141'000 } },
    };
    auto manager = ZKCompressEmslManager::shareInstance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new model for each row keeps results from an earlier row out of the comparison, as the
        // manager itself is shared.
        auto model = ZKAssetEmslModel::create();
        model->beforeVideoSize = c.source.size;
        model->beforeBitRate = c.source.bitRate;
        model->beforeFrameRate = c.source.frameRate;
        model->duration = c.source.duration;
        model->trimDuration = c.source.trimDuration;
        auto factory = factoryFor(c.choice);
        // The model is both input and output: the before values, duration and trim must be set by
        // now, and the after values are filled in by this call.
        manager->caculateBrimvaleCompressModelForWithFactory(*model, *factory);
        EXPECT_EQ(model->afterVideoSize, c.expected.size) << tov::toString(model->afterVideoSize);
        EXPECT_EQ(model->afterBitRate, c.expected.bitRate);
        EXPECT_EQ(model->afterFrameRate, c.expected.frameRate);
        EXPECT_EQ(model->afterVideoFileSize, c.expected.bytes);
        EXPECT_EQ(model->videoCodec, 1);
        EXPECT_EQ(model->outputFormat, "mov");
    }
}

TEST(ZKCompressEmslManager, PresetAndQualityTablesCoverEveryIndex)
{
    auto manager = ZKCompressEmslManager::shareInstance();
    EXPECT_EQ(manager, ZKCompressEmslManager::shareInstance());
    // Both sides are odd, and preset 0 must hand them back unchanged. Rounding to an even long
    // side belongs to the estimate, where the same source gives 1079 × 1920.
    const tov::Size source { 1079, 1919 };
    // Presets outside 0 to 5 give an empty size. The estimate relies on this to fall back to the
    // selected resolution, as its row with preset 7 shows.
    struct PresetCase {
        int64_t preset;
        tov::Size size;
    } presets[] = { { 0, source }, { 1, { 1440, 2560 } }, { 2, { 1080, 1920 } }, { 3, { 720, 1280 } }, { 4, { 480, 854 } }, { 5, { 360, 640 } }, { 6, {} }, { -1, {} } };
    for (const auto& c : presets) {
        SCOPED_TRACE(c.preset);
        EXPECT_EQ(manager->targetVideoSizeForResolutionSourceSize(c.preset, source), c.size);
    }
    // An index outside 0 to 5 gives 0.85, the same factor as index 1, not the 0.5 that a new
    // factory selects with index 3.
    struct QualityCase {
        int64_t index;
        float factor;
    } qualities[] = { { 0, 1.0f }, { 1, 0.85f }, { 2, 0.7f }, { 3, 0.5f }, { 4, 0.3f }, { 5, 0.15f }, { 6, 0.85f }, { -1, 0.85f } };
    for (const auto& c : qualities) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(manager->currSelectedPercentForIndex(c.index), c.factor);
    }
}

TEST(ZKCompressEmslManager, AFactoryWithoutLoadedParametersStillGivesSafeValues)
{
    auto model = ZKAssetEmslModel::create();
    model->beforeVideoSize = { 1080, 1920 };
    model->beforeBitRate = 4'000'000;
    model->duration = 2;
    // Only the factory's own defaults apply: preset 3 gives 720 × 1280 and quality index 3 halves
    // 4,000,000 bit/s. Two seconds then make 2 × (250,000 + 16,000) = 532,000 bytes. With no frame
    // rate or format object to read, those results stay 0 and empty.
    auto factory = ZKCompressVideoEmslFactory::create();
    ZKCompressEmslManager::shareInstance()->caculateBrimvaleCompressModelForWithFactory(*model, *factory);
    EXPECT_EQ(model->afterVideoSize, (tov::Size { 720, 1280 }));
    EXPECT_EQ(model->afterBitRate, 2'000'000u);
    EXPECT_EQ(model->afterFrameRate, 0u);
    EXPECT_EQ(model->afterVideoFileSize, 532'000u);
    EXPECT_EQ(model->outputFormat, "");
}

TEST(ZKCompressEmslManager, SetupAudioSessionPutsTheSharedSessionIntoActivePlayback)
{
    auto& session = tov::AudioSession::sharedInstance();
    // The session is shared by the whole process, so it is reset first, to keep earlier state from
    // satisfying the checks, and again at the end for the tests that follow.
    session.reset();
    ZKCompressEmslManager::shareInstance()->setupAudioSession();
    EXPECT_EQ(session.category(), tov::kAudioSessionCategoryPlayback);
    EXPECT_TRUE(session.isActive());
    session.reset();
}
