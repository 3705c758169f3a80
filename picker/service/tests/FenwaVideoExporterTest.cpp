/*
 * Checks exporting a library video to a file, reading a video's first frame and asking for a
 * player item. The fixture writes a short movie, adds it to a test library and fetches it back, so
 * the tests have both the plain file and the library asset. Exports and player items are answered
 * on the main queue, which each test runs until a success or failure has been noted. First frames
 * are returned directly, and the export test uses one to show that the written file can be
 * decoded.
 */
#include "picker/service/FenwaVideoExporter.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/testing/TestEnvironment.h"
#include "platform/media/AssetExportPreset.h"
#include "platform/photos/tests/PhotosTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Counts the entries directly inside a folder. With an error code passed in, a folder that cannot
// be opened gives the end iterator instead of throwing, so it counts as 0.
size_t filesIn(const std::filesystem::path& folder)
{
    std::error_code ignored;
    size_t count = 0;
    for (auto it = std::filesystem::directory_iterator(folder, ignored); it != std::filesystem::directory_iterator(); ++it)
        ++count;
    return count;
}

class ExporterLibrary : public tov::test::PhotoLibraryTest {
protected:
    // The order matters: the library has to be open before the movie is added, and the asset can
    // be fetched only by the identifier that adding it returns.
    void SetUp() override
    {
        PhotoLibraryTest::SetUp();
        openLibrary();
        moviePath = folder + "/clip.mp4";
        tov::test::writeMovie(moviePath, 64, 48, 10, 20);
        const auto identifier = createAsset(moviePath, true);
        video = tov::PhotoAsset::fetchAssetsWithLocalIdentifiers({ identifier }).firstObject();
    }
    std::string moviePath;
    std::shared_ptr<const tov::PhotoAsset> video;
};

TEST_F(ExporterLibrary, AnExportWritesAFreshPlayableFileAndAnswersOnMain)
{
    struct Case {
        const char* preset;
        tov::TimeRange range;
    };
    const Case cases[] = {
        { "", tov::TimeRange::zero() }, // medium quality, everything
        { tov::kAssetExportPresetPassthrough, tov::TimeRange::make(tov::MediaTime::make(0, 10), tov::MediaTime::make(10, 10)) },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.preset);
        std::optional<std::string> output;
        std::optional<std::string> failure;
        bool onMain = false;
        FenwaVideoExporter::exportVideo(
            video, testCase.preset, testCase.range,
            [&](const std::string& path) {
                onMain = tov::DispatchQueue::main()->isCurrent();
                output = path;
            },
            [&](const std::string& message, const std::optional<tov::Error>&) { failure = message; });
        // Either outcome ends the wait, so a failed export is reported at once and does not use up
        // the longer limit given here.
        ASSERT_TRUE(tov::test::runMainUntil([&] { return output || failure; }, 60));
        // The message is read only when the assertion fails, which is exactly when there is one.
        ASSERT_FALSE(failure) << *failure;
        EXPECT_TRUE(onMain);
        // The file must lie directly in the sandbox's temporary folder, not in a subfolder.
        EXPECT_EQ(std::filesystem::path(*output).parent_path(), tov::Sandbox::current()->temporaryDirectory());
        EXPECT_GT(std::filesystem::file_size(*output), 0u);
        const auto frame = FenwaVideoExporter::firstFrameOfVideoFile(*output);
        ASSERT_NE(frame, nullptr) << "the export plays";
        // Neither the medium preset nor passthrough may change the 64 x 48 frame.
        EXPECT_EQ(frame->pixelSize(), (tov::Size { 64, 48 }));
    }
}

TEST_F(ExporterLibrary, AnExportOfNothingFailsOnMainAndLeavesNoFile)
{
    const auto temporary = tov::Sandbox::current()->temporaryDirectory();
    // Counted before the export, as other files may already be there; only the difference matters.
    const size_t before = filesIn(temporary);
    std::optional<std::string> failure;
    bool onMain = false;
    bool succeeded = false;
    FenwaVideoExporter::exportVideo(
        nullptr, "", tov::TimeRange::zero(), [&](const std::string&) { succeeded = true; },
        [&](const std::string& message, const std::optional<tov::Error>&) {
            onMain = tov::DispatchQueue::main()->isCurrent();
            failure = message;
        });
    // The main queue has not run yet, so a failure noted by now would have been reported from
    // inside the call.
    EXPECT_FALSE(failure) << "failures are never answered on the caller's stack";
    ASSERT_TRUE(tov::test::runMainUntil([&] { return failure.has_value(); }));
    EXPECT_TRUE(onMain);
    EXPECT_FALSE(succeeded);
    // Compared as exact text, so a change to the wording has to be made here as well.
    EXPECT_EQ(*failure, "视频导出失败");
    EXPECT_EQ(filesIn(temporary), before);
}

TEST_F(ExporterLibrary, TheFirstFrameOfAFileAndAPlayerItemOfTheLibraryVideo)
{
    const auto frame = FenwaVideoExporter::firstFrameOfVideoFile(moviePath);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->pixelSize(), (tov::Size { 64, 48 }));
    // Four bytes that form no movie and a path with no file both give null, so callers have to
    // check the frame before using it.
    EXPECT_EQ(FenwaVideoExporter::firstFrameOfVideoFile(writeFixture("bogus.mp4", { 0, 1, 2, 3 })), nullptr);
    EXPECT_EQ(FenwaVideoExporter::firstFrameOfVideoFile(folder + "/missing.mp4"), nullptr);

    std::shared_ptr<tov::PlayerItem> item;
    // Kept apart from the item so that an answer with a null item still ends the wait and fails at
    // the check for it, not as a timeout.
    bool answered = false;
    bool onMain = false;
    FenwaVideoExporter::requestPlayerItem(video, nullptr, [&](std::shared_ptr<tov::PlayerItem> made, const tov::RequestInfo&) {
        onMain = tov::DispatchQueue::main()->isCurrent();
        item = std::move(made);
        answered = true;
    });
    ASSERT_TRUE(tov::test::runMainUntil([&] { return answered; }));
    EXPECT_TRUE(onMain);
    EXPECT_NE(item, nullptr);
}

}
