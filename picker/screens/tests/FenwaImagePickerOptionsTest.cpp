/*
 * Checks the picker's options object without a picker on screen: the crop rectangles it derives,
 * the settings it passes on to the shared config and manager, and the marks it draws in the theme
 * colour. A subclass stands in for the screen by supplying the container bounds and recording the
 * hook calls. The config and the manager outlive a single test, so the fixture resets both.
 */
#include "picker/screens/FenwaImagePickerOptions.h"
#include "picker/service/FenwaImagePickerConfig.h"
#include "picker/service/ZKOSFenwaImageIccpManager.h"
#include "platform/graphics/tests/GraphicsFixtures.h"
#include "platform/ui/Screen.h"

#include <gtest/gtest.h>

namespace {

// The options on a container of their own, noting what they tell the screen.
class ScreenOptions : public FenwaImagePickerOptions {
public:
    void configDefaultBtnTitle() override
    {
        // The base still runs, so the titles are really looked up and the counter only notes it.
        FenwaImagePickerOptions::configDefaultBtnTitle();
        ++titleLookups;
    }
    using FenwaImagePickerOptions::imagesMatchThemeColor;

    tov::Rect container { 0, 0, 390, 844 };
    std::vector<int64_t> columnsHeard;
    int titleLookups { 0 };

protected:
    void columnNumberDidChange(int64_t columns) override { columnsHeard.push_back(columns); }
    tov::Rect cropContainerBounds() const override { return container; }
};

class PickerOptions : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The crop offsets expected below depend on the phone screen's 844-point height.
        tov::Screen::main().configure(tov::Screen::phone());
        ZKOSFenwaImageIccpManager::deallocManager();
    }
    void TearDown() override
    {
        auto config = FenwaImagePickerConfig::sharedInstance();
        // The config instance stays alive between tests, so the settings changed here are put back
        // one by one.
        config->setPreferredLanguage(std::nullopt);
        config->setAllowPickingVideo(true);
        config->setShowSelectedIndex(false);
        ZKOSFenwaImageIccpManager::deallocManager();
    }
};

TEST_F(PickerOptions, TheCropSquareIsCentredInTheContainerAndMovedUpByHalfOfWhatItLacksOfTheScreen)
{
    ScreenOptions options;
    options.container = { 0, 0, 300, 744 };
    // The shorter side is 300, so the square is 200 wide and starts at (300 - 200) / 2 = 50 and
    // (744 - 200) / 2 = 272. cropRect() then moves it up by (844 - 744) / 2 = 50, to 222.
    options.configDefaultSetting();
    // Two thirds of the shorter side, centred; the other orientation's square is derived.
    EXPECT_EQ(options.cropRectPortrait, tov::Rect(50, 272, 200, 200));
    EXPECT_EQ(options.cropRectLandscape, tov::Rect(272, 50, 200, 200));
    // The container is 100 points shorter than the 844-point screen.
    EXPECT_EQ(options.cropRect(), tov::Rect(50, 222, 200, 200));

    // A circle of radius 60 needs a square of 120, centred again: (300 - 120) / 2 = 90 and (744 -
    // 120) / 2 = 312.
    options.setCircleCropRadius(60);
    EXPECT_EQ(options.cropRectPortrait, tov::Rect(90, 312, 120, 120));
    options.container = { 0, 0, 390, 844 };
    EXPECT_EQ(options.cropRect(), options.cropRectPortrait) << "a full-screen container moves nothing";
}

TEST_F(PickerOptions, ChangesReachTheSharedHoldersAndTheScreenThroughItsHooks)
{
    ScreenOptions options;
    // 9 is cut to 6 and 1 is raised to 2.
    options.setColumnNumber(9);
    options.setColumnNumber(1);
    EXPECT_EQ(options.columnsHeard, (std::vector<int64_t> { 6, 2 })) << "the screen hears the clamped value";
    EXPECT_EQ(ZKOSFenwaImageIccpManager::manager()->columnNumber(), 2);

    options.setAllowPickingVideo(false);
    EXPECT_FALSE(FenwaImagePickerConfig::sharedInstance()->allowPickingVideo());
    EXPECT_FALSE(options.allowTakeVideo);

    options.setPreferredLanguage("de");
    EXPECT_EQ(FenwaImagePickerConfig::sharedInstance()->preferredLanguage(), "de");
    EXPECT_EQ(options.titleLookups, 1) << "a new language looks the titles up again";
}

TEST_F(PickerOptions, TheMarksAreMadeAgainInANewThemeColour)
{
    ScreenOptions options;
    // Samples the middle of the image, counted in pixels because size() is in points.
    const auto discColour = [](const std::shared_ptr<tov::Image>& image) {
        return tov::test::renderUpright(*image)->colorAt(image->pixelWidth() / 2, image->pixelHeight() / 2);
    };
    options.configDefaultImageName();
    ASSERT_TRUE(options.photoNumberIconImage);
    EXPECT_EQ(options.photoNumberIconImage->size(), tov::Size(24, 24));
    EXPECT_TRUE(tov::test::colorsNear(discColour(options.photoNumberIconImage), options.iconThemeColor));
    EXPECT_TRUE(options.imagesMatchThemeColor());

    // Assigning the field redraws nothing, so the marks keep the old colour until they are made
    // again.
    options.iconThemeColor = tov::Color(0.9, 0.1, 0.1);
    EXPECT_FALSE(options.imagesMatchThemeColor()) << "the picker makes them again when it is shown";
    options.setShowSelectedIndex(true);
    EXPECT_TRUE(tov::test::colorsNear(discColour(options.photoSelImage), options.iconThemeColor)) << "the selected mark is the numbered disc";
    options.configDefaultImageName();
    EXPECT_TRUE(options.imagesMatchThemeColor());
    EXPECT_TRUE(tov::test::colorsNear(discColour(options.photoNumberIconImage), options.iconThemeColor));
}

}
