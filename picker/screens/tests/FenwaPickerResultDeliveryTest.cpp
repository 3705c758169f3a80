/*
 * Checks where the picker's results go: a finished pick to the delegate and the completion
 * handles, a single selection to a delegate that listens for it. The finish test runs a table of
 * picks through finishPicking() and reads at once what was heard. The selection test waits for
 * images, so it runs the main loop first. Both use the photo and the video that the fixture adds
 * to a test library.
 */
#include "picker/screens/FenwaPickerResultDelivery.h"
#include "picker/screens/tests/PickerScreenTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A delegate that listens to selecting and deselecting too.
class SelectionListener : public picker_test::RecordingPickerDelegate {
public:
    // delegateHearsSelection() turns true for a delegate that gives these answers; the recording
    // delegate underneath does not count as listening, which the selection test checks first.
    bool implementsDidSelectAsset() const override { return true; }
    bool implementsDidDeselectAsset() const override { return true; }
    void imagePickerControllerDidSelectAssetPhotoIsSelectOriginalPhoto(ZKOSFenwaImagePickerIccpController&, const AssetPointer& asset,
        const ImagePointer& photo, bool original) override
    {
        // The marks appear only when an image came or the full image flag is set, so one string
        // comparison covers asset, image and flag.
        heard.push_back("select " + asset->valueForKey("filename") + (photo ? " with image" : "") + (original ? " full" : ""));
    }
    void imagePickerControllerDidDeselectAssetPhotoIsSelectOriginalPhoto(ZKOSFenwaImagePickerIccpController&, const AssetPointer& asset,
        const ImagePointer&, bool) override
    {
        heard.push_back("deselect " + asset->valueForKey("filename"));
    }
    std::vector<std::string> heard;
};

class ResultDelivery : public picker_test::PickerScreens {
protected:
    void SetUp() override
    {
        PickerScreens::SetUp();
        openLibrary();
        photo = assetFor(addPhoto("p.png"));
        video = assetFor(addVideo("v.mov"));
    }
    std::shared_ptr<const tov::PhotoAsset> photo, video;
};

TEST_F(ResultDelivery, ASingleVideoPickGoesOutAsAVideoEverythingElseAsPhotosThroughDelegateAndHandles)
{
    auto cover = tov::Image::fromPixels(1, 1, std::vector<uint8_t>(4, 255).data(), 4).releaseValue();
    struct Case {
        const char* name;
        int64_t maxImagesCount;
        bool videos;
        bool withCover;
        bool videoFirst;
        std::vector<std::string> delegateHeard;
        std::string handleHeard;
    };
    // The video route needs both a video and a limit of one pick. With a limit of 9 the same video
    // goes out as photos, through two delegate calls, while a missing cover does not change the
    // route.
    const Case cases[] = {
        { "one video, one pick", 1, true, true, true, { "video v.mov with cover" }, "video" },
        { "one video without its cover", 1, true, false, true, { "video v.mov without cover" }, "video" },
        { "one video among many picks", 9, true, true, true, { "photos v.mov", "photos+infos 1" }, "photos full=false" },
        { "one photo, one pick", 1, false, true, false, { "photos p.png", "photos+infos 1" }, "photos full=true" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The delegate is shared by the cases, so its record is emptied for each; the handle's
        // text is a fresh local.
        delegate->calls.clear();
        auto made = makePicker(c.maxImagesCount, c.videos, false);
        std::string handle;
        // Both handles write to a local by reference, which works because finishPicking() calls
        // them before it returns.
        made->didFinishPickingVideoHandle = [&](const auto&, const auto&) { handle = "video"; };
        made->didFinishPickingPhotosHandle = [&](const auto&, const auto&, bool full) {
            handle = std::string("photos full=") + (full ? "true" : "false");
        };
        std::vector<FenwaPickerResultDelivery::ImagePointer> photos;
        if (c.withCover)
            photos.push_back(cover);
        // The last argument is the full image flag that the photos handle reports: false for the
        // video rows, true for the photo row.
        FenwaPickerResultDelivery(made).finishPicking(photos, { c.videoFirst ? video : photo }, {}, !c.videos);
        EXPECT_EQ(delegate->calls, c.delegateHeard);
        EXPECT_EQ(handle, c.handleHeard);
    }
}

TEST_F(ResultDelivery, SelectionIsToldWithTheFinalImageOnlyToADelegateThatListensAndOnlyWhileTheAskerIsThere)
{
    auto listener = std::make_shared<SelectionListener>();
    auto made = makePicker(9, false, false);
    // Made before the listener is set, yet it finds the listener afterwards: the delegate is
    // looked up through the picker at each question, not kept from the start.
    FenwaPickerResultDelivery delivery(made);
    EXPECT_FALSE(delivery.delegateHearsSelection(true)) << "the recording delegate does not listen";
    made->setPickerDelegate(listener);
    EXPECT_TRUE(delivery.delegateHearsSelection(true));
    EXPECT_TRUE(delivery.delegateHearsSelection(false));

    // The last argument asks whether the asker is still there. A value carries the full image
    // flag, and an empty optional means it has gone.
    delivery.tellSelection(photo, true, [] { return std::optional<bool>(true); });
    delivery.tellSelection(photo, false, [] { return std::optional<bool>(false); });
    // The asker went before the image came: nothing is told.
    delivery.tellSelection(photo, true, [] { return std::optional<bool>(); });
    ASSERT_TRUE(tov::test::runMainUntil([&] { return listener->heard.size() >= 2; }));
    // The extra second gives the third request time to be heard if it were wrongly told; the exact
    // comparison below would then fail.
    driver->advance(1);
    // The two requests may finish in either order.
    std::sort(listener->heard.begin(), listener->heard.end());
    EXPECT_EQ(listener->heard, (std::vector<std::string> { "deselect p.png", "select p.png with image full" }));
}

}
