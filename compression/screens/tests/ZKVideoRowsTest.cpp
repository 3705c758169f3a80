// The thumbnail binder and the two video rows: the compress list's preview row and the
// result screen's row. Pictures come from a fake source the test answers by hand, so
// the order of answers (late, degraded, final, for a reused row) is the test's own.

#include "PageTestSupport.h"
#include "compression/screens/ZKBrimvaleEndEmslTableViewCell.h"
#include "compression/screens/ZKPreviewEmslTableViewCell.h"
#include "compression/screens/ZKThumbnailEmslBinder.h"
#include "compression/screens/ZKVideoRowEmslParts.h"
#include "frame/base/ZKColorConstructors.h"
#include "platform/graphics/Image.h"
#include "platform/photos/RequestInfo.h"
#include "platform/ui/SystemColor.h"

#include <cmath>
#include <limits>
#include <map>

using namespace pagetest;

namespace {

// A picture source that answers only when the test says so.
class FakeThumbnails {
public:
    struct Pending {
        std::string assetIdentifier;
        ZKOSFenwaImageIccpManager::PhotoCompletion completion;
    };

    std::shared_ptr<ZKThumbnailEmslBinder> binder()
    {
        // The binder gets two callbacks: the first stores the completion under a new id and
        // answers nothing yet, the second only notes the cancelled id.
        return ZKThumbnailEmslBinder::create(
            [this](const ZKThumbnailEmslBinder::AssetPointer& asset, double, ZKOSFenwaImageIccpManager::PhotoCompletion completion) {
                const tov::ImageRequestID id = m_nextID++;
                // Entries are not removed, on cancel or after an answer, so a test can still
                // deliver a cancelled request's picture or answer one id twice, first degraded and
                // then final.
                requests[id] = { asset->localIdentifier, std::move(completion) };
                return id;
            },
            [this](tov::ImageRequestID id) { cancelled.push_back(id); });
    }
    void answer(tov::ImageRequestID id, const std::shared_ptr<tov::Image>& image, bool degraded)
    {
        tov::RequestInfo info;
        info.degraded = degraded;
        // The degraded flag goes out twice, in the info and as its own argument, and the two
        // agree. An id that was never requested makes at() throw.
        requests.at(id).completion(image, info, degraded);
    }

    std::map<tov::ImageRequestID, Pending> requests;
    std::vector<tov::ImageRequestID> cancelled;

private:
    // Starts at 1 because the binder reports 0 when it holds no request.
    tov::ImageRequestID m_nextID { 1 };
};

std::shared_ptr<const tov::PhotoAsset> fakeAsset(const std::string& identifier, double duration = 60, int64_t width = 1920,
    int64_t height = 1080)
{
    tov::AssetRecord record;
    record.localIdentifier = identifier;
    record.mediaType = tov::AssetMediaType::Video;
    record.pixelWidth = width;
    record.pixelHeight = height;
    record.duration = duration;
    return tov::PhotoAsset::create(record, {});
}

// A new picture each call, told apart by identity.
// A model of the fake asset.
std::shared_ptr<ZKAssetEmslModel> modelOf(const std::string& identifier)
{
    auto model = ZKAssetEmslModel::create();
    model->asset = fakeAsset(identifier);
    return model;
}

std::shared_ptr<tov::Image> picture()
{
    return tov::test::makeImage(4, 4);
}

// Serves as delegate for both kinds of row. Each tap is kept with the address of the sending row,
// as a plain pointer, so that both row types fit one list and a test can check that the row passed
// itself.
class RowTaps : public ZKPreviewEmslTableViewCellDelegate, public ZKBrimvaleEndEmslTableViewCellDelegate {
public:
    void compressVideoTableViewCellBrimvaleBeforePreviewTouched(ZKPreviewEmslTableViewCell& cell) override { record("before", &cell); }
    void compressVideoTableViewCellBrimvaleAfterPreviewTouched(ZKPreviewEmslTableViewCell& cell) override { record("after", &cell); }
    void onAfterPreviewButtonTouchedWithCell(ZKBrimvaleEndEmslTableViewCell& cell) override { record("afterPreview", &cell); }
    void onAfterShareButtonTouchedWithCell(ZKBrimvaleEndEmslTableViewCell& cell) override { record("afterShare", &cell); }
    void onAfterSaveButtonTouchedWithCell(ZKBrimvaleEndEmslTableViewCell& cell) override { record("afterSave", &cell); }
    void onBeforePreviewButtonTouchedWithCell(ZKBrimvaleEndEmslTableViewCell& cell) override { record("beforePreview", &cell); }
    void onBeforeDeleteButtonTouchedWithCell(ZKBrimvaleEndEmslTableViewCell& cell) override { record("beforeDelete", &cell); }

    std::vector<std::pair<std::string, const void*>> taps;

private:
    void record(const std::string& name, const void* row) { taps.emplace_back(name, row); }
};

}

TEST(ZKVideoRowEmslParts, SizesAndLengthsAreCutAndNeverTurnNaNIntoIntegers)
{
    // The fraction is dropped, not rounded: 1279.6 would otherwise read 1280.
    EXPECT_EQ(ZKVideoRowEmslParts::pixelSizeText({ 1279.6, 719.5 }), "1279x719");
    EXPECT_EQ(ZKVideoRowEmslParts::pixelSizeText({ 1920, 1080 }), "1920x1080");
    // Casting NaN or infinity to an integer is undefined in C++, so they need fixed outcomes: NaN
    // gives 0 and infinity the largest int64_t.
    EXPECT_EQ(ZKVideoRowEmslParts::pixelSizeText({ std::nan(""), std::numeric_limits<double>::infinity() }),
        "0x" + std::to_string(std::numeric_limits<int64_t>::max()));
    EXPECT_EQ(ZKVideoRowEmslParts::playLengthText(12.7), "0:12");
    // 9.99 stays at 9 seconds, and seconds are padded to two digits; 75 splits into 1 minute and
    // 15.
    EXPECT_EQ(ZKVideoRowEmslParts::playLengthText(9.99), "0:09");
    EXPECT_EQ(ZKVideoRowEmslParts::playLengthText(75), "1:15");
    EXPECT_EQ(ZKVideoRowEmslParts::playLengthText(std::nan("")), "0:00");
}

TEST(ZKThumbnailEmslBinder, AReusedRowNeverShowsTheOldPictureAndStillGetsItsOwn)
{
    FakeThumbnails source;
    auto binder = source.binder();
    std::vector<std::shared_ptr<tov::Image>> shown;
    int clears = 0;
    binder->showImage = [&](const auto& image) { shown.push_back(image); };
    // Blanking is recorded as null in the same list, so shown.back() tells what the row shows now,
    // be it a picture or nothing.
    binder->clearImage = [&] { shown.push_back(nullptr), ++clears; };

    const auto first = fakeAsset("first");
    const auto second = fakeAsset("second");
    binder->bindAsset(first, 100);
    ASSERT_EQ(binder->imageRequestID(), 1);
    // Reused for another video while the first picture loads: blanked at once, the
    // first request cancelled, the second one held.
    binder->bindAsset(second, 100);
    // Both binds were for a new asset, so each blanked the row, the very first one included.
    EXPECT_EQ(clears, 2);
    EXPECT_EQ(source.cancelled, std::vector<tov::ImageRequestID> { 1 });
    EXPECT_EQ(binder->imageRequestID(), 2);
    EXPECT_EQ(binder->representedAssetIdentifier(), "second");

    // The first picture arrives late: dropped, and the second request is left alone.
    const auto late = picture();
    source.answer(1, late, false);
    // Still the null from the second bind: the answer's asset is no longer the one the row
    // represents.
    EXPECT_EQ(shown.back(), nullptr);
    EXPECT_EQ(source.cancelled.size(), 1u);
    EXPECT_EQ(binder->imageRequestID(), 2);

    // Degraded then final: both shown; the id goes to 0 only after the final one.
    const auto degraded = picture();
    const auto final = picture();
    source.answer(2, degraded, true);
    EXPECT_EQ(shown.back(), degraded);
    EXPECT_EQ(binder->imageRequestID(), 2);
    source.answer(2, final, false);
    EXPECT_EQ(shown.back(), final);
    EXPECT_EQ(binder->imageRequestID(), 0);

    // The same asset again keeps its picture (no flicker) and asks anew; a request
    // already finished is not cancelled.
    binder->bindAsset(second, 100);
    EXPECT_EQ(shown.back(), final);
    EXPECT_EQ(clears, 2);
    EXPECT_EQ(binder->imageRequestID(), 3);
    EXPECT_EQ(source.cancelled.size(), 1u);
    // Bound again before the answer: the held request is cancelled for the new one.
    binder->bindAsset(second, 100);
    // Request 3 was still open, unlike request 2 before it, whose final answer had set the held id
    // to 0.
    EXPECT_EQ(source.cancelled.back(), 3);
    // The cancelled request's final answer still shows (same asset) but leaves the
    // newer request held.
    source.answer(3, final, false);
    // Had the old answer reset the id to 0, the binder would lose its handle on request 4 and
    // could no longer cancel it.
    EXPECT_EQ(binder->imageRequestID(), 4);
}

TEST_F(PageTest, ThePreviewRowShowsTheModelAndWritesTheAssetsValuesIntoIt)
{
    auto row = ZKPreviewEmslTableViewCell::create();
    FakeThumbnails source;
    row->setThumbnailBinder(source.binder());
    auto model = ZKAssetEmslModel::create();
    model->asset = fakeAsset("clip", 95.4, 1920, 1080);
    model->beforeVideoFileSize = 3;
    model->afterVideoFileSize = 1;
    model->beforeBitRate = 8'000'000;
    model->afterBitRate = 1'500'000;
    model->afterVideoSize = { 1280.9, 720.2 };
    model->afterFrameRate = 0;
    row->setAssetModel(model);

    // Assigning the model changes it as well: the row copies the asset's length and pixel size
    // into fields the test left unset.
    EXPECT_DOUBLE_EQ(model->duration, 95.4);
    EXPECT_EQ(model->beforeVideoSize, tov::Size(1920, 1080));
    EXPECT_EQ(row->beforeVideoSizeLabel()->text(), "1920x1080");
    EXPECT_EQ(row->afterVideoSizeLabel()->text(), "1280x720");
    EXPECT_EQ(row->beforeVideoFileSizeLabel()->text().find("≈"), std::string::npos);
    // Searching back from position 0 tests the start of the text. Only the result's size is marked
    // as approximate.
    EXPECT_EQ(row->afterVideoFileSizeLabel()->text().rfind("≈", 0), 0u);
    EXPECT_EQ(row->beforeBitRateLabel()->text(), "8.0Mbps");
    EXPECT_EQ(row->afterBitRateLabel()->text(), "1.5Mbps");
    // An unset source rate leaves its label empty, while a result rate of 0 is printed as it is.
    EXPECT_EQ(row->beforeFrameRateLabel()->text(), "");
    EXPECT_EQ(row->afterFrameRateLabel()->text(), "0 FPS");
    // The compress screen probes the source and reloads.
    model->beforeFrameRate = 30;
    row->setAssetModel(model);
    EXPECT_EQ(row->beforeFrameRateLabel()->text(), "30 FPS");

    const tov::Color orange = ZKColorConstructors::colorWithHexRGB("#FF8557");
    struct Case {
        uint64_t after;
        uint64_t before;
        std::string text;
        bool orangeText;
    };
    // The percentage is the result's size over the source's, rounded: 1 of 3 gives 33 and 6 of 3
    // gives 200. The colour depends on the sizes themselves, not on the rounded text.
    const Case cases[] = {
        { 1, 3, "33%", false },
        { 3, 3, "100%", false },
        { 6, 3, "200%", true },
        // Just over 1: rounds to 100 but is coloured as larger.
        { 1'000'001, 1'000'000, "100%", true },
        { 0, 3, "0%", false },
        // No source size: no ratio, no text.
        { 5, 0, "", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + " of " + std::to_string(c.before));
        model->afterVideoFileSize = c.after;
        model->beforeVideoFileSize = c.before;
        // The model is changed in place, so the row has to be told to redraw.
        row->updateViewDisplay();
        EXPECT_EQ(row->savePercentageLabel()->text(), c.text);
        // One row goes through the cases in turn, so the orange of the two larger results must be
        // set back to the label colour for the one after them.
        EXPECT_EQ(row->savePercentageLabel()->textColor(), c.orangeText ? orange : tov::SystemColor::label());
    }

    RowTaps taps;
    // The deleter does nothing because taps lives on the stack; the shared pointer is there only
    // to fit setDelegate.
    auto receiver = std::shared_ptr<RowTaps>(&taps, [](RowTaps*) {});
    row->setDelegate(receiver);
    // The handlers are called directly here; the result row's test goes through real touches.
    row->onBeforePreviewButtonTouched();
    row->onAfterPreviewButtonTouched();
    EXPECT_EQ(taps.taps, (std::vector<std::pair<std::string, const void*>> { { "before", row.get() }, { "after", row.get() } }));
}

// On a phone each thumbnail fills its half; on a tablet's width it keeps the phone's
// proportions, centred over its texts, instead of a thin band across the video.
TEST_F(PageTest, ThePreviewRowsThumbnailsKeepTheirProportionsOnAWideScreen)
{
    struct Case {
        double width;
        double thumbnailWidth;
    };
    // At 390 each thumbnail is 147 wide; from 744 on the width stays at 160, and only the space
    // around the thumbnail grows.
    const Case cases[] = {
        { 390, 147 },
        { 744, 160 },
        { 1024, 160 },
        { 1366, 160 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        auto row = ZKPreviewEmslTableViewCell::create();
        row->setFrame({ 0, 0, c.width, ZKPreviewEmslTableViewCell::kRowHeight });
        // Frames are computed in layout, so it must run before they are read.
        row->layoutIfNeeded();
        // The percentage label is the middle column. What remains is split into two equal halves,
        // and each thumbnail is centred in its own, the right one measured back from the row's
        // right edge.
        const double half = (c.width - row->savePercentageLabel()->frame().width()) / 2;
        const tov::Rect before = row->beforeImageView()->frame();
        const tov::Rect after = row->afterImageView()->frame();
        EXPECT_DOUBLE_EQ(before.width(), c.thumbnailWidth);
        EXPECT_DOUBLE_EQ(after.width(), c.thumbnailWidth);
        EXPECT_DOUBLE_EQ(before.midX(), half / 2);
        EXPECT_DOUBLE_EQ(after.midX(), c.width - half / 2);
        // The texts start at the thumbnail's left edge, so they move inwards with it on a wide
        // row.
        EXPECT_EQ(row->beforeVideoFileSizeLabel()->frame().minX(), before.minX());
        EXPECT_EQ(row->afterBitRateLabel()->frame().minX(), after.minX());
        // The button has the thumbnail's exact frame, so its touch area moves and grows with the
        // picture.
        EXPECT_EQ(row->beforePreviewButton()->frame(), before);
    }
}

TEST_F(PageTest, AReusedPreviewRowIsBlankUntilItsOwnPictureComes)
{
    auto row = ZKPreviewEmslTableViewCell::create();
    FakeThumbnails source;
    row->setThumbnailBinder(source.binder());
    auto first = modelOf("first");
    auto second = modelOf("second");

    row->setAssetModel(first);
    const auto firstPicture = picture();
    // One request feeds both image views: a single answer to id 1 fills the before and the after
    // picture.
    source.answer(1, firstPicture, false);
    EXPECT_EQ(row->beforeImageView()->image(), firstPicture);
    EXPECT_EQ(row->afterImageView()->image(), firstPicture);

    row->setAssetModel(second);
    // Checked before request 2 is answered; the first video's picture must not stay visible
    // meanwhile.
    EXPECT_EQ(row->beforeImageView()->image(), nullptr);
    EXPECT_EQ(row->afterImageView()->image(), nullptr);
    const auto secondPicture = picture();
    source.answer(2, secondPicture, false);
    EXPECT_EQ(row->afterImageView()->image(), secondPicture);
}

TEST_F(PageTest, TheResultRowShowsTheWrittenFileBesideTheSourceAndPassesItselfOnEveryTap)
{
    auto row = ZKBrimvaleEndEmslTableViewCell::create();
    FakeThumbnails source;
    row->setThumbnailBinder(source.binder());
    auto model = modelOf("clip");
    model->duration = 60;
    // The result's length comes from the trimmed 12.7 seconds, cut to 0:12, and the source's from
    // the full 60, shown as 1:00.
    model->trimDuration = 12.7;
    model->afterVideoSize = { 1279.6, 719.5 };
    model->beforeVideoSize = { 1920, 1080 };
    // Sizes are shown in units of 1,000,000 bytes, so 12'300'000 reads 12.3MB.
    model->afterRealFileSize = 12'300'000;
    model->beforeVideoFileSize = 75'000'000;
    // Only the file name reaches the label; the folders are replaced by a fixed display path.
    model->destFilePath = "/home/someone/Documents/IMG_0001.mp4";
    row->setAssetModel(model);

    EXPECT_EQ(row->afterTimeLengthLabel()->text(), "0:12");
    EXPECT_EQ(row->beforeTimeLengthLabel()->text(), "1:00");
    EXPECT_EQ(row->afterResolutionLabel()->text(), "1279x719");
    EXPECT_EQ(row->beforeResolutionLabel()->text(), "1920x1080");
    EXPECT_EQ(row->afterCompressedLabel()->text(), "Compressed: 12.3MB");
    EXPECT_EQ(row->beforeFileSizeLabel()->text(), "75.0MB");
    EXPECT_EQ(row->afterFilePathLabel()->text(), "Cached to local path: /My Creation/IMG_0001.mp4");
    EXPECT_EQ(row->beforeOriginalLabel()->text(), "Original video:");
    EXPECT_EQ(row->afterShareLabel()->text(), "Share");
    EXPECT_EQ(row->afterSaveLabel()->text(), "Save to Photos");
    EXPECT_EQ(row->beforeDeleteLabel()->text(), "Remove from Photos");
    // The overlays sit at the thumbnails' bottom corners, rounded there only.
    row->layoutIfNeeded();
    const tov::Rect thumbnail = row->afterIconImageView()->frame();
    EXPECT_DOUBLE_EQ(row->afterResolutionLabel()->frame().minX(), thumbnail.minX());
    EXPECT_DOUBLE_EQ(row->afterResolutionLabel()->frame().maxY(), thumbnail.maxY());
    EXPECT_DOUBLE_EQ(row->afterTimeLengthLabel()->frame().maxX(), thumbnail.maxX());
    EXPECT_EQ(row->afterResolutionLabel()->layer()->maskedCorners(), uint32_t(tov::RectCornerBottomLeft));
    EXPECT_EQ(row->afterTimeLengthLabel()->layer()->maskedCorners(), uint32_t(tov::RectCornerBottomRight));

    // Assigning the same model again asks again and cancels the outstanding request.
    row->setAssetModel(model);
    // Request 1 was never answered, so it was still held when the model came again.
    EXPECT_EQ(source.cancelled, std::vector<tov::ImageRequestID> { 1 });

    RowTaps taps;
    auto receiver = std::shared_ptr<RowTaps>(&taps, [](RowTaps*) {});
    row->setDelegate(receiver);
    // Real touches need the row inside a shown view with a frame and finished layout, otherwise
    // the driver would have nothing to hit.
    auto host = tov::ViewController::create();
    show(host);
    host->view()->addSubview(row);
    row->setFrame({ 0, 100, 390, ZKBrimvaleEndEmslTableViewCell::kRowHeight });
    driver->runUntilIdle();
    for (const auto& button : { row->afterPreviewButton(), row->afterShareButton(), row->afterSaveButton(), row->beforePreviewButton(),
             row->beforeDeleteButton() }) {
        driver->tap(*button);
        driver->runUntilIdle();
    }
    const std::vector<std::pair<std::string, const void*>> expected { { "afterPreview", row.get() }, { "afterShare", row.get() },
        { "afterSave", row.get() }, { "beforePreview", row.get() }, { "beforeDelete", row.get() } };
    EXPECT_EQ(taps.taps, expected);
}
