/*
 * Checks the video speed screen at two levels. The SpeedTables tests call its static helpers with
 * small tables: duration text, speed rounding, file types, sheet row indexes and encoder settings.
 * The SpeedScreenTest fixture imports a real clip, opens the screen on it, moves the slider or
 * picks a codec, then runs an actual export and probes the written file. Settings pass from the
 * controls into the screen's factory and asset model, and from there into the export, so a test
 * changes them before it starts the run. A finished export is recognised by the waiting view going
 * away.
 */
#include "EditScreensTestSupport.h"

#include "compression/engine/ZKCompressVideoBitRateEmslParameter.h"
#include "compression/engine/ZKCompressVideoFrameRateEmslParameter.h"
#include "compression/engine/ZKCompressVideoOutputFormatParameter.h"
#include "compression/engine/ZKCompressVideoResolutionEmslParameter.h"
#include "compression/sheets/ZKOSVideoCodecSheetViewController.h"
#include "compression/sheets/ZKOSVideoResolutionActionEmslSheet.h"
#include "editing/engine/ZKVideoSpeedExportSession.h"
#include "editing/screens/ZKSaveVideoFileEserViewController.h"
#include "editing/screens/ZKSpeedTableViewCell.h"
#include "editing/screens/ZKSpeedVideoViewController.h"
#include "editing/screens/ZKVideoSpeedCustomSlider.h"
#include "library/items/ZKFilesPreviewEoesController.h"

#include "platform/media/FormatDescription.h"
#include "platform/media/MediaConstants.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace tov;
using namespace edittest;

namespace {

// Exports and split runs are real encodes, which a loaded machine may take minutes
// over; the wall-time cap only stops a hang.
constexpr double kEncodeWallSeconds = 600;

TEST(SpeedTables, DurationsSpeedStepsContainersAndNames)
{
    struct Duration {
        double seconds;
        float speed;
        const char* text;
    };
    // Both times are cut to whole seconds, not rounded: 65.4 s gives 1:05, and 65.4 / 2 = 32.7 s
    // gives 0:32. In the second row 0.3f is slightly more than 0.3, so 30 / 0.3f falls just short
    // of 100 s and shows as 1:39 instead of 1:40.
    for (const auto& c : { Duration { 65.4, 2, "Duration: 1:05 -> 0:32" }, Duration { 30, 0.3f, "Duration: 0:30 -> 1:39" },
             Duration { 10, 10, "Duration: 0:10 -> 0:01" } }) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ZKSpeedTableViewCell::durationText(c.seconds, c.speed), c.text);
    }
    struct Step {
        float slider;
        float speed;
    };
    // Slider values snap to the nearest tenth: 2.46 goes up to 2.5, 2.44 down to 2.4, and 9.96
    // reaches the round value 10.
    for (const auto& c : { Step { 2.46f, 2.5f }, Step { 2.44f, 2.4f }, Step { 0.1f, 0.1f }, Step { 9.96f, 10 } }) {
        SCOPED_TRACE(c.slider);
        EXPECT_FLOAT_EQ(ZKSpeedTableViewCell::speedForSliderValue(c.slider), c.speed);
    }
    struct Container {
        const char* extension;
        const char* type;
    };
    // Matching ignores case, as QT and M4V show, and an extension outside the list, such as avi,
    // falls back to MPEG-4.
    for (const auto& c : { Container { "mov", kFileTypeQuickTimeMovie }, Container { "QT", kFileTypeQuickTimeMovie }, Container { "mp4", kFileTypeMPEG4 },
             Container { "M4V", kFileTypeAppleM4V }, Container { "m4a", kFileTypeAppleM4A }, Container { "3gp", kFileType3GPP },
             Container { "3gpp", kFileType3GPP }, Container { "3g2", kFileType3GPP2 }, Container { "3gp2", kFileType3GPP2 },
             Container { "avi", kFileTypeMPEG4 }, Container { "", kFileTypeMPEG4 } }) {
        SCOPED_TRACE(c.extension);
        EXPECT_EQ(ZKSpeedVideoViewController::fileTypeFromFileExtension(c.extension), c.type);
    }
    // With no asset to take a name from, the base name is Video and the given extension is
    // appended.
    EXPECT_EQ(ZKSpeedVideoViewController::outputFileName(nullptr, "mov"), "Video.mov");
    EXPECT_EQ(ZKAssetEmslModel::bitRateForFileSize(1000000, 0), 0u) << "a zero-duration model";
    // Bytes become bits and are spread over the duration: 1000000 * 8 / 2 s = 4000000 bits per
    // second.
    EXPECT_EQ(ZKAssetEmslModel::bitRateForFileSize(1000000, 2), 4000000u);

    auto slider = ZKVideoSpeedCustomSlider::create({ 0, 0, 300, 29 });
    // The track is 2 points high and centred in the bounds: (29 - 2) / 2 = 13.5. Its x and width
    // are those of the bounds passed in, not of the slider's own frame.
    EXPECT_EQ(slider->trackRectForBounds({ 5, 0, 300, 29 }), (Rect { 5, 13.5, 300, 2 }));
}

TEST(SpeedTables, TheSheetsMarkTheSelectedRow)
{
    // Expected indexes follow the row order of the sheets: the original value first if there is
    // one, then the custom row if there is one, then the options. Frame rate has only a custom row
    // in front, so "30" at option index 2 lands on row 3. Resolution has both, so "640*360" at
    // option index 1 also lands on row 3.
    ZKCompressVideoFrameRateEmslParameter frameRate;
    frameRate.supportOptions = { "24", "25", "30" };
    frameRate.isContainCustom = true;
    ZKCompressVideoResolutionEmslParameter resolution;
    resolution.supportOptions = { "1280*720", "640*360" };
    resolution.originalOption = "1920*1080";
    resolution.isContainOriginalValue = true;
    resolution.isContainCustom = true;
    struct Case {
        const char* name;
        ZKCompressVideoEmslParameter* parameter;
        const char* selected;
        const char* custom;
        int64_t index;
    };
    // A value counts as custom when it equals customOption. The same kind of value without that
    // match, like "29", has no row and gives -1, so no row is marked.
    const Case cases[] = {
        { "frame rate 30", &frameRate, "30", "", 3 },
        { "frame rate custom", &frameRate, "48", "48", 0 },
        { "frame rate unknown", &frameRate, "29", "", -1 },
        { "resolution original", &resolution, "1920*1080", "", 0 },
        { "resolution custom", &resolution, "500*500", "500*500", 1 },
        { "resolution 640*360", &resolution, "640*360", "", 3 },
        { "resolution unknown", &resolution, "2*2", "", -1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.parameter->selectedOption = c.selected;
        c.parameter->customOption = c.custom;
        EXPECT_EQ(ZKSpeedVideoViewController::getSelectedIndexForParameter(*c.parameter), c.index);
    }
}

TEST(SpeedTables, HDRStaysOnlyWithHEVC)
{
    // The shared pointer is kept in its own variable because model is only a reference into the
    // object it owns.
    auto made = ZKAssetEmslModel::create();
    auto& model = *made;
    model.afterVideoSize = { 1920, 1080 };
    model.afterBitRate = 5000000;
    // The matrix tag is left out on purpose: it lets the second case below show that each colour
    // tag is taken on its own, with BT.2100 HLG transfer kept while the matrix stays at BT.709.
    const std::map<std::string, std::string> hlg { { "isBT2020PQorHLG", "true" }, { "colorPrimaries", kColorPrimariesITU_R_2020 },
        { "transferFunction", kTransferFunctionITU_R_2100_HLG } };
    struct Case {
        int64_t codec;
        std::map<std::string, std::string> colors;
        const char* codecType;
        const char* profile;
        const char* transfer;
        const char* matrix;
    };
    // H.264 drops to BT.709 even for an HLG source. HEVC uses Main 10 and the source's colours
    // only if the HDR flag is "true"; otherwise it uses Main with BT.709.
    const Case cases[] = {
        { 0, hlg, kVideoCodecTypeH264, kProfileLevelH264BaselineAutoLevel, kTransferFunctionITU_R_709_2, kYCbCrMatrixITU_R_709_2 },
        { 1, hlg, kVideoCodecTypeHEVC, kProfileLevelHEVCMain10AutoLevel, kTransferFunctionITU_R_2100_HLG, kYCbCrMatrixITU_R_709_2 },
        { 1, { { "isBT2020PQorHLG", "false" } }, kVideoCodecTypeHEVC, kProfileLevelHEVCMainAutoLevel, kTransferFunctionITU_R_709_2, kYCbCrMatrixITU_R_709_2 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.codec << " " << c.profile);
        model.videoCodec = c.codec;
        const auto settings = ZKSpeedVideoViewController::videoOutputSettingsForModel(model, c.colors);
        EXPECT_EQ(settings.codec, c.codecType);
        EXPECT_EQ(settings.width, 1920);
        EXPECT_EQ(settings.compressionProperties.averageBitRate, 5000000);
        EXPECT_EQ(settings.compressionProperties.profileLevel, c.profile);
        ASSERT_TRUE(settings.colorProperties);
        EXPECT_EQ(settings.colorProperties->transferFunction, c.transfer);
        EXPECT_EQ(settings.colorProperties->yCbCrMatrix, c.matrix) << "a missing tag keeps BT.709";
    }
    // The audio settings take no model, so every export that keeps its sound asks for the same AAC
    // stereo format whatever the source had.
    const auto audio = ZKSpeedVideoViewController::audioOutputSettings();
    EXPECT_EQ(audio.formatID, kAudioFormatMPEG4AAC);
    EXPECT_EQ(audio.numberOfChannels, 2);
    EXPECT_EQ(audio.sampleRate, 44100);
    EXPECT_EQ(audio.encoderBitRate, 128000);
    ASSERT_TRUE(audio.channelLayout);
    EXPECT_EQ(audio.channelLayout->channelLayoutTag, kAudioChannelLayoutTagStereo);
}

// Holds one opened screen together with the clip behind it. The source path is kept so that tests
// can read its metadata again or delete the file before an export.
struct SpeedScreenTest : EditScreensTest {
    std::string source;
    std::shared_ptr<const PhotoAsset> photo;
    std::shared_ptr<NavigationController> stack;
    std::shared_ptr<ZKSpeedVideoViewController> screen;

    // As the home screen opens it: the picked video's URL and a model of its asset.
    void open(const std::string& path)
    {
        source = path;
        photo = importVideo(source);
        ASSERT_TRUE(photo);
        screen = ZKSpeedVideoViewController::create();
        screen->setVideoURL(source);
        screen->setAssetModel(ZKAssetEmslModel::modelWithAsset(photo));
        stack = present(screen);
    }
    std::shared_ptr<TableViewCell> row(const std::string& title) const
    {
        // The row index comes from the position of the title in the section's item list, so tests
        // name rows by title and survive a change of order. An unknown title gives null.
        const auto& items = screen->parameterSectionItems();
        const auto found = std::find(items.begin(), items.end(), title);
        if (found == items.end())
            return nullptr;
        return screen->tableView()->cellForRowAtIndexPath({ 0, int64_t(found - items.begin()) });
    }
    std::shared_ptr<ZKSpeedTableViewCell> speedRow() const { return std::dynamic_pointer_cast<ZKSpeedTableViewCell>(row("Adjust Speed")); }
    void slideTo(float value)
    {
        auto cell = speedRow();
        // Setting the value from code is not a user action, so the control events are sent by
        // hand: value changed as during a drag, then touch up inside as when the finger lifts.
        cell->slider()->setValue(value);
        cell->slider()->sendActionsForControlEvents(ControlEventValueChanged);
        cell->slider()->sendActionsForControlEvents(ControlEventTouchUpInside);
    }
    // Runs the export; the written file, or "" when none was pushed.
    std::string exportAndWait()
    {
        screen->onStartWorkBarItemTouched();
        // The waiting view disappears when the run ends, whether it succeeded or failed. Which of
        // the two happened is read from the top of the stack afterwards.
        test::runMainAndClockUntil([&] { return !screen->convertWaitingView(); }, 60, 0.05, kEncodeWallSeconds);
        driver->runUntilAnimationsEnd(2);
        auto result = std::dynamic_pointer_cast<ZKSaveVideoFileEserViewController>(stack->topViewController());
        if (!result)
            return {};
        const std::string path = result->videoFilePath();
        // Goes back to the speed screen so the same test can change settings and export again.
        stack->popViewController(false);
        driver->runUntilIdle();
        return path;
    }
    static FormatDescription videoFormat(const std::string& path)
    {
        const auto tracks = Asset::createWithURL(path)->tracksWithMediaType(MediaType::Video);
        // A file without a video track, or a track without a format, gives an empty description.
        // The comparison in the test then fails instead of reading past an empty list.
        return tracks.empty() || tracks.front()->formatDescriptions.empty() ? FormatDescription {} : tracks.front()->formatDescriptions.front();
    }
    static float frameRate(const std::string& path)
    {
        const auto tracks = Asset::createWithURL(path)->tracksWithMediaType(MediaType::Video);
        return tracks.empty() ? 0 : tracks.front()->nominalFrameRate;
    }
    // Chooses a codec as the codec sheet's OK does.
    void chooseCodec(int64_t codec)
    {
        // The sheet is not presented; it only serves as the sender argument. Codec 0 is H.264 and
        // 1 is HEVC.
        auto sheet = ZKOSVideoCodecSheetViewController::create();
        screen->baseDoneButtonPressedAction(codec, *sheet);
    }
};

TEST_F(SpeedScreenTest, TheTableShowsTheSettingsAndTheSlidersSpeed)
{
    open(makeClip("clip.mp4", 6, 320, 180));
    EXPECT_EQ(screen->title(), "Video Speed");
    EXPECT_EQ(screen->parameterSectionItems(),
        (std::vector<std::string> { "Adjust Speed", "Video Mute", "Output Format", "Codecs", "Video Resolution", "Frame Rate", "Bit rate" }));
    auto speed = speedRow();
    ASSERT_TRUE(speed);
    EXPECT_EQ(speed->frame().size.height, 100);
    EXPECT_EQ(speed->mTitleLabel()->text(), "Speed: 1.0x");
    EXPECT_EQ(speed->durationLabel()->text(), "Duration: 0:06 -> 0:06");
    EXPECT_FLOAT_EQ(screen->factory()->speedValue, 1) << "the first filling sets 1";
    // 2.46 snaps to 2.5, and the new length is 6 / 2.5 = 2.4 s, shown as 0:02. The cell fetched
    // earlier is checked again, so its labels must change in place without a table reload.
    slideTo(2.46f);
    EXPECT_EQ(speed->mTitleLabel()->text(), "Speed: 2.5x");
    EXPECT_FLOAT_EQ(speed->slider()->value(), 2.46f) << "the slider stays where it was left";
    EXPECT_FLOAT_EQ(screen->factory()->speedValue, 2.5f);
    EXPECT_EQ(speed->durationLabel()->text(), "Duration: 0:06 -> 0:02");
    // After a reload the cell is fetched anew and filled from the stored speed, which must be the
    // chosen one and not the initial 1.
    screen->reloadTableViewData();
    driver->runUntilIdle();
    EXPECT_EQ(speedRow()->mTitleLabel()->text(), "Speed: 2.5x");

    EXPECT_EQ(row("Output Format")->detailTextLabel()->text(), "mp4");
    EXPECT_EQ(row("Codecs")->detailTextLabel()->text(), "H.264(AVC)");
    EXPECT_EQ(row("Video Resolution")->detailTextLabel()->text(), "320*180");
    EXPECT_EQ(row("Frame Rate")->frame().size.height, 44);
    EXPECT_TRUE(row("Video Mute")->accessoryView() == screen->videoMuteSwitch());

    // A tap on a setting opens its sheet.
    driver->tap(*row("Video Resolution"));
    driver->runUntilAnimationsEnd(2);
    // The sheet arrives inside its own navigation controller, so the type check is made on the top
    // controller of that stack.
    auto sheetStack = std::dynamic_pointer_cast<NavigationController>(stack->presentedViewController());
    ASSERT_TRUE(sheetStack);
    EXPECT_TRUE(std::dynamic_pointer_cast<ZKOSVideoResolutionActionEmslSheet>(sheetStack->topViewController()));
    EXPECT_EQ(screen->previousResolutionStr, "320*180");
    sheetStack->dismissViewController(false);
    driver->runUntilIdle();
}

TEST_F(SpeedScreenTest, HEVCBringsItsOwnBitRateAndH264ComesBack)
{
    open(makeClip("clip.mp4", 0.5, 1920, 1080));
    auto& bitRate = *screen->factory()->bitRateParameter;
    // 1080p at 30 fps, as the resolution and frame-rate sheets would store them.
    screen->factory()->resolutionParameter->selectedOption = "1920*1080";
    screen->factory()->frameRateParameter->selectedOption = "30";
    // Works out the H.264 recommendation for 1080p at 30 fps through the parameter itself, with
    // the stored recommendation cleared first. The last check compares with this string, so no
    // H.264 figure has to be written into the test.
    const std::string h264 = [&] {
        bitRate.recommendedValue.reset();
        bitRate.loadCommonRecommandValuesWithVideoResolutionFrameRate(bitRate.originalOption, "1920*1080", "30");
        return bitRate.selectedOption;
    }();
    chooseCodec(1);
    EXPECT_EQ(screen->factory()->videoCodecType, 1);
    EXPECT_EQ(row("Codecs")->detailTextLabel()->text(), "H.265(HEVC)");
    // 1920 * 1080 * 30 = 62208000 pixels per second; times 0.04 and divided by 1000 this gives
    // 2488.32. The stored option is text and may be rounded, hence the tolerance of 1.
    EXPECT_NEAR(std::stod(bitRate.selectedOption), 2488.32, 1);
    ASSERT_TRUE(bitRate.customRecommendedBitrate);
    // The frame rate is the first argument, before width and height.
    EXPECT_FLOAT_EQ(bitRate.customRecommendedBitrate(30, 1920, 1080), 2488.32f);
    chooseCodec(0);
    // Going back to H.264 must undo the HEVC recommendation as well, or the lower HEVC figure
    // would stay in force for H.264.
    EXPECT_EQ(bitRate.selectedOption, h264);
}

TEST_F(SpeedScreenTest, ExportsReTimedFilesWithTheChosenSettings)
{
    open(makeClip("clip.mp4", 6));
    // At double speed the 6 s clip becomes 6 / 2 = 3 s, with sound still present and the 160 by 90
    // frame size unchanged.
    slideTo(2);
    const std::string first = exportAndWait();
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(std::filesystem::path(first).filename(), "clip.mp4");
    EXPECT_EQ(std::filesystem::path(first).parent_path(), documents());
    auto probed = probe(first);
    EXPECT_NEAR(probed.seconds, 3, 0.1);
    EXPECT_EQ(probed.size, (Size { 160, 90 }));
    EXPECT_TRUE(probed.audio);
    EXPECT_EQ(videoFormat(first).mediaSubType, fourCC("avc1"));

    // The name is taken now; mute, HEVC and no known frame rate.
    driver->tap(*screen->videoMuteSwitch());
    EXPECT_TRUE(screen->assetModel()->isVideoMute);
    chooseCodec(1);
    // A frame rate of 0 means none is known. The export has to settle on a usable rate by itself,
    // and the written file is expected to run at about 30 fps.
    screen->assetModel()->afterFrameRate = 0;
    const std::string second = exportAndWait();
    ASSERT_FALSE(second.empty());
    // The first export still lies in Documents, so the second gets a numbered name and does not
    // overwrite it.
    EXPECT_EQ(std::filesystem::path(second).filename(), "clip(1).mp4");
    EXPECT_FALSE(probe(second).audio);
    EXPECT_EQ(videoFormat(second).mediaSubType, fourCC("hvc1"));
    EXPECT_NEAR(frameRate(second), 30, 0.5);
}

TEST_F(SpeedScreenTest, AnHLGSourceKeepsMain10WithHEVCAndBecomesBT709WithH264)
{
    test::ClipSpec spec;
    spec.seconds = 0.5;
    spec.codec = kVideoCodecTypeHEVC;
    spec.profileLevel = kProfileLevelHEVCMain10AutoLevel;
    spec.tenBitSource = true;
    // All three BT.2020/HLG tags are set here, unlike in the settings table, so the HEVC result
    // below is expected to carry the BT.2020 matrix too.
    spec.color = VideoColorProperties { kColorPrimariesITU_R_2020, kTransferFunctionITU_R_2100_HLG, kYCbCrMatrixITU_R_2020 };
    open(test::makeClip("hlg.mov", spec));
    // The flag is text, "true" or "false". An unreadable path yields a map with a single entry and
    // no error.
    EXPECT_EQ(ZKSpeedVideoViewController::fetchColorMetadataInfoWithFilePath(source).at("isBT2020PQorHLG"), "true");
    EXPECT_EQ(ZKSpeedVideoViewController::fetchColorMetadataInfoWithFilePath(makeClip("sdr.mp4", 1)).at("isBT2020PQorHLG"), "false");
    EXPECT_EQ(ZKSpeedVideoViewController::fetchColorMetadataInfoWithFilePath("/nowhere.mp4").size(), 1u);

    chooseCodec(1);
    const std::string hevc = exportAndWait();
    ASSERT_FALSE(hevc.empty());
    auto format = videoFormat(hevc);
    EXPECT_EQ(format.bitsPerComponent, 10);
    EXPECT_EQ(format.colorPrimaries, kColorPrimariesITU_R_2020);
    EXPECT_EQ(format.transferFunction, kTransferFunctionITU_R_2100_HLG);
    EXPECT_EQ(format.yCbCrMatrix, kYCbCrMatrixITU_R_2020);

    // The same screen exports once more with H.264: ten bits become eight, and primaries and
    // transfer function change to BT.709. This also shows that nothing of the HEVC run sticks.
    chooseCodec(0);
    const std::string avc = exportAndWait();
    ASSERT_FALSE(avc.empty());
    format = videoFormat(avc);
    EXPECT_EQ(format.bitsPerComponent, 8);
    EXPECT_EQ(format.colorPrimaries, kColorPrimariesITU_R_709_2);
    EXPECT_EQ(format.transferFunction, kTransferFunctionITU_R_709_2);
}

TEST_F(SpeedScreenTest, APreviewIsShownFromTheTemporaryFolderAndDeletedWhenItCloses)
{
    open(makeClip("short.mp4", 3, 320, 180));
    slideTo(2);
    screen->onPreviewBarItemTouched();
    auto hud = screen->convertWaitingView();
    ASSERT_TRUE(hud);
    EXPECT_EQ(hud->label()->text(), "Generating a partial preview...");
    ASSERT_TRUE(test::runMainAndClockUntil([&] { return !screen->convertWaitingView(); }, 60, 0.05, kEncodeWallSeconds));
    driver->runUntilAnimationsEnd(2);
    auto preview = std::dynamic_pointer_cast<ZKFilesPreviewEoesController>(stack->presentedViewController());
    ASSERT_TRUE(preview);
    ASSERT_EQ(preview->fileModels().size(), 1u);
    const std::string path = preview->fileModels()[0]->filePath;
    // A preview goes to the temporary folder, and Documents must stay empty, so previews do not
    // turn up among the user's results.
    EXPECT_EQ(std::filesystem::path(path).parent_path(), Sandbox::current()->temporaryDirectory());
    EXPECT_NEAR(probe(path).seconds, 1.5, 0.1) << "all 3 s, re-timed";
    EXPECT_TRUE(filesIn(documents()).empty());
    // The test gives up its own reference before the dismissal; otherwise it would keep the
    // preview controller alive after closing, and the file check below could run too early.
    preview.reset();
    stack->dismissViewController(false);
    driver->runUntilIdle();
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(SpeedScreenTest, ACancelLeavesNoFileAndAMissingSourceSaysFailed)
{
    open(makeClip("clip.mp4", 6, 320, 180));
    // Half speed doubles the output to 12 s, which makes the run long enough to be cancelled while
    // it is under way.
    slideTo(0.5f);
    screen->onStartWorkBarItemTouched();
    auto hud = screen->convertWaitingView();
    ASSERT_TRUE(hud);
    EXPECT_EQ(hud->button()->titleForState(ControlStateNormal), "Cancel");
    driver->tap(*hud->button());
    // The session is let go of at once on cancel, while the waiting view may take longer to
    // disappear, which is why the next step waits for it.
    EXPECT_FALSE(screen->assetExportSession());
    ASSERT_TRUE(test::runMainAndClockUntil([&] { return !screen->convertWaitingView(); }, 30, 0.05, kEncodeWallSeconds));
    // Background work may still be winding down after the waiting view has gone. Looking into
    // Documents before the workers are done could miss a file that is written or removed late.
    tov::test::waitForWorkers();
    driver->runUntilIdle();
    EXPECT_TRUE(filesIn(documents()).empty());
    EXPECT_EQ(stack->topViewController(), screen);
    EXPECT_EQ(toastText(*stack->view()), "") << "a cancel is silent";

    // The file is deleted after the screen has opened, so the failure arises in the export and not
    // while opening. This also shows that a new run can start after a cancel.
    std::filesystem::remove(source);
    EXPECT_EQ(exportAndWait(), "");
    EXPECT_TRUE(filesIn(documents()).empty());
    EXPECT_EQ(toastText(*stack->view()), "Failed");
}

}
