#include "picker/screens/ZKOSFenwaPhotoPreviewIccpView.h"
#include "picker/screens/ZKOSFenwaProgressIccpView.h"
#include "picker/screens/tests/PickerGifFixture.h"
#include "picker/service/ZKOSFenwaImageIccpManager.h"
#include "platform/photos/tests/PhotosTestSupport.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

namespace {

constexpr double kWidth = 390;
constexpr double kHeight = 844;

// A full-screen photo view in a window, over a photo library of the test's own.
class PhotoPreviewView : public tov::test::PhotoLibraryTest {
protected:
    void SetUp() override
    {
        PhotoLibraryTest::SetUp();
        openLibrary();
        ZKOSFenwaImageIccpManager::deallocManager();
        FenwaImagePickerConfig::sharedInstance()->setNotScaleImage(true);
        view = ZKOSFenwaPhotoPreviewIccpView::create({ { 0, 0 }, { kWidth, kHeight } });
        driver.window().addSubview(view);
        driver.runUntilIdle();
    }
    void TearDown() override
    {
        view->removeFromSuperview();
        view.reset();
        ZKOSFenwaImageIccpManager::deallocManager();
        PhotoLibraryTest::TearDown();
    }

    std::shared_ptr<ZKOSFenwaAssetIccpModel> addModel(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        const std::string identifier = createAsset(writeFixture(name, bytes));
        auto asset = tov::PhotoAsset::fetchAssetsWithLocalIdentifiers({ identifier }).firstObject();
        return ZKOSFenwaImageIccpManager::manager()->createModelWithAsset(asset);
    }
    // Worker results in real time, the clock (the cloud stand-in, animations) moved on
    // only while no worker is busy.
    bool waitFor(const std::function<bool()>& condition, double virtualSeconds = 10)
    {
        return tov::test::runMainAndClockUntil(condition, virtualSeconds);
    }
    bool settle()
    {
        return driver.runUntil([&] { return !view->scrollView()->isZooming() && !view->scrollView()->isDecelerating(); });
    }

    tov::UITestDriver driver { tov::Window::create({ { 0, 0 }, { kWidth, kHeight } }) };
    std::shared_ptr<ZKOSFenwaPhotoPreviewIccpView> view;
};

TEST_F(PhotoPreviewView, MaximumZoomGrowsWithAPanoramasRatio)
{
    struct Case {
        int width, height;
        bool crop;
        double expected;
    };
    const Case cases[] = {
        { 4000, 1000, false, 2.5 * 4 / 1.5 }, // about 6.67
        { 3000, 1000, false, 5 },
        { 1500, 1000, false, 2.5 }, // exactly 1.5 : 1 is not a panorama
        { 1000, 1000, false, 2.5 },
        { 1000, 1000, true, 4 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << (c.crop ? " crop" : ""));
        auto model = addModel("p" + std::to_string(c.width) + ".jpg", tov::test::makeJpeg(c.width, c.height));
        view->allowCrop = c.crop;
        view->setModel(model);
        EXPECT_NEAR(view->scrollView()->maximumZoomScale, c.expected, 1e-9);
    }
    EXPECT_NEAR(view->scrollView()->maximumZoomScale, 4, 1e-9);
}

TEST_F(PhotoPreviewView, DoubleTapZoomsToTheTappedPointAndBack)
{
    view->setModel(addModel("square.jpg", tov::test::makeJpeg(1000, 1000)));
    // The full picture, not just the early small one: its arrival lays the page out
    // again, which would cut a zoom short.
    ASSERT_TRUE(waitFor([&] { return view->imageView()->image() != nullptr && view->imageRequestID() == 0; }));
    // The square photo fills the width and sits in the middle of the page.
    EXPECT_EQ(view->imageContainerView()->frame(), (tov::Rect { { 0, 237 }, { 370, 370 } }));

    const tov::Point tap { kWidth / 2 + 40, kHeight / 2 + 30 };
    const tov::Point inImage = view->imageView()->convertPointFromView(tap, nullptr);
    driver.doubleTap(tap);
    ASSERT_TRUE(settle());
    // The rectangle zoomed to is the page's size over the maximum zoom; the 20-point
    // narrower scroll view fits it at a little less than the maximum.
    const double maximum = view->scrollView()->maximumZoomScale;
    EXPECT_DOUBLE_EQ(view->scrollView()->zoomScale(), std::min(370 / (kWidth / maximum), kHeight / (kHeight / maximum)));
    // The tapped spot of the picture is now in the middle across, and still in view
    // (up and down the picture can only scroll to its edge).
    const tov::Point after = view->imageView()->convertPointToView(inImage, view->scrollView().get());
    const tov::Rect visible = view->scrollView()->bounds();
    EXPECT_NEAR(after.x, visible.origin.x + visible.size.width / 2, 1);
    EXPECT_TRUE(visible.contains(after));

    driver.advance(0.5);
    driver.doubleTap(tap);
    ASSERT_TRUE(settle());
    EXPECT_DOUBLE_EQ(view->scrollView()->zoomScale(), 1);
}

TEST_F(PhotoPreviewView, ImagesFitThePageAndAPointOfOverflowSnapsToItsHeight)
{
    struct Case {
        tov::Size image;
        tov::Rect container;
        bool bounces;
    };
    const Case cases[] = {
        { { 370, 845 }, { { 0.5, 0 }, { 369, 844 } }, false }, // one point taller than the page after scaling
        { { 740, 400 }, { { 0, 322 }, { 370, 200 } }, false },
        { { 100, 1000 }, { { 143, 0 }, { 84, 844 } }, false },
        { { 0, 0 }, { { 0, 0 }, { 370, 844 } }, false }, // no image yet: the whole page
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.image.width << " x " << c.image.height);
        std::shared_ptr<tov::Image> image;
        if (c.image.width > 0)
            image = tov::test::makeImage(static_cast<int>(c.image.width), static_cast<int>(c.image.height));
        view->imageView()->setImage(image);
        view->resizeSubviews();
        EXPECT_EQ(view->imageContainerView()->frame(), c.container);
        EXPECT_EQ(view->imageView()->frame().size, c.container.size);
        EXPECT_EQ(view->scrollView()->contentSize(), (tov::Size { 370, kHeight }));
        EXPECT_EQ(view->scrollView()->alwaysBounceVertical, c.bounces);
    }
}

TEST_F(PhotoPreviewView, ACloudPhotoShowsItsRingWhileDownloadingAndGivingItUpReportsZero)
{
    const std::string cloud = createAsset(writeFixture("cloud.jpg", tov::test::makeJpeg(600, 400)));
    const std::string local = createAsset(writeFixture("local.jpg", tov::test::makeJpeg(600, 400)));
    configuration.cloudOnlyOriginalFilenames = { "cloud.jpg" };
    openLibrary();
    auto manager = ZKOSFenwaImageIccpManager::manager();
    auto modelOf = [&](const std::string& id) {
        return manager->createModelWithAsset(tov::PhotoAsset::fetchAssetsWithLocalIdentifiers({ id }).firstObject());
    };
    std::vector<double> reported;
    view->imageProgressUpdateBlock = [&](double p) { reported.push_back(p); };

    // Downloaded to the end: the ring shows (never below 2 %), then the image and 1.
    view->setModel(modelOf(cloud));
    ASSERT_TRUE(waitFor([&] { return !reported.empty(); }));
    EXPECT_FALSE(view->progressView()->isHidden());
    EXPECT_GE(view->progressView()->progress(), ZKOSFenwaPhotoPreviewIccpView::kMinimumShownProgress);
    EXPECT_NE(view->imageRequestID(), 0);
    ASSERT_TRUE(waitFor([&] { return view->imageView()->image() != nullptr; }));
    EXPECT_EQ(reported.back(), 1);
    EXPECT_TRUE(view->progressView()->isHidden());
    EXPECT_EQ(view->imageRequestID(), 0);
    for (double p : reported)
        EXPECT_GT(p, 0);

    // Given up half way for another photo: 0 is reported and the old download stops.
    openLibrary(); // the downloaded copy goes back to the cloud
    view->imageView()->setImage(nullptr);
    reported.clear();
    view->setModel(modelOf(cloud));
    ASSERT_TRUE(waitFor([&] { return !reported.empty() && reported.back() > 0; }));
    view->setModel(modelOf(local));
    ASSERT_GE(reported.size(), 2u);
    EXPECT_EQ(reported[reported.size() - 2] < 1 ? reported.back() : -1, 0);
    reported.clear();
    waitFor([] { return false; }, configuration.cloudDownloadSeconds * 2);
    for (double p : reported)
        EXPECT_EQ(p, 1) << "only the local photo reports, once it has arrived";
    EXPECT_TRUE(view->progressView()->isHidden());
}

TEST_F(PhotoPreviewView, AGifModelPlaysItsDecodedFrames)
{
    auto model = addModel("moving.gif", picker_test::makeAnimatedGif(12, { 10 }));
    ASSERT_EQ(model->type, FenwaAssetModelMediaType::PhotoGif);
    view->setModel(model);
    // The still comes first, then the original data, decoded for the preview. The
    // request for the data can come and go between two looks, so only its end is awaited.
    ASSERT_TRUE(waitFor([&] {
        auto image = view->imageView()->image();
        return !view->isRequestingGIF() && image && image->isAnimated();
    }));
    ASSERT_TRUE(view->imageView()->image() && view->imageView()->image()->isAnimated());
    EXPECT_EQ(view->imageView()->image()->images().size(), 12u);
    EXPECT_NEAR(view->imageView()->image()->duration(), 1.2, 1e-4);
    EXPECT_TRUE(view->progressView()->isHidden());
}

}
