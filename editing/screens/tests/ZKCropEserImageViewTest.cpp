/*
 * Checks the crop view's geometry by calling its gesture handlers directly, without simulated
 * touches. A helper builds a view with the crop screen's settings, and each test then drives it
 * through pans, drags, pinches or frame changes and compares the resulting crop area. Areas are in
 * the picture's own coordinates, so they do not shift when the picture is centred in a wider view.
 * A view keeps its area between gestures, so a test that needs a known start selects a ratio
 * first, which lays the area out anew.
 */
#include "editing/screens/ZKCropEserImageView.h"
#include "editing/screens/CornerView.h"
#include "editing/screens/CropAreaView.h"
#include "editing/screens/MidLineView.h"

#include "platform/ui/ImageView.h"

#include <gtest/gtest.h>

using namespace tov;

namespace {

// The crop screen's settings over a 300 × 400 picture area.
std::shared_ptr<ZKCropEserImageView> makeCropView(double ratio = 0)
{
    auto view = ZKCropEserImageView::create({ 0, 0, 300, 400 });
    view->setImageAspectRatio(0.5625);
    view->setShowMidLines(true);
    view->setNeedScaleCrop(true);
    view->setShowCrossLines(true);
    view->setCornerBorderInImage(false);
    view->setCropAreaCornerWidth(44);
    view->setCropAreaCornerHeight(44);
    view->setMinSpace(30);
    view->setCropAreaCornerLineWidth(4);
    view->setCropAreaBorderLineWidth(2);
    view->setInitialScaleFactor(double(0.8f));
    view->setCropAspectRatio(0);
    // Replaces the 0.5625 set above and matches 300 / 400, so the picture fills the view without
    // margins.
    view->setImageAspectRatio(0.75);
    if (ratio != 0)
        view->setCropAspectRatio(ratio);
    return view;
}

void expectRect(const Rect& actual, const Rect& expected, double tolerance = 1e-4)
{
    EXPECT_NEAR(actual.origin.x, expected.origin.x, tolerance);
    EXPECT_NEAR(actual.origin.y, expected.origin.y, tolerance);
    EXPECT_NEAR(actual.size.width, expected.size.width, tolerance);
    EXPECT_NEAR(actual.size.height, expected.size.height, tolerance);
}

void expectInside(const Rect& area, Size picture)
{
    EXPECT_GE(area.origin.x, -1e-9);
    EXPECT_GE(area.origin.y, -1e-9);
    EXPECT_LE(area.maxX(), picture.width + 1e-9);
    EXPECT_LE(area.maxY(), picture.height + 1e-9);
}

void panArea(ZKCropEserImageView& view, Point translation)
{
    view.handleCropAreaPan(GestureState::Began, {});
    view.handleCropAreaPan(GestureState::Changed, translation);
    view.handleCropAreaPan(GestureState::Ended, translation);
}

// The area is the largest rectangle of the given ratio that fits the picture, shrunk by the factor
// about the picture's centre. At 16:9 and 0.8 the width limits it: 240 wide, 240 × 9 / 16 = 135
// high. Ratio 0 means free and takes the picture's own shape.
TEST(ZKCropEserImageView, ResetsToTheInitialShareOfThePictureAtEachRatio)
{
    const double f = double(0.8f);
    const struct {
        double ratio;
        Rect area;
    } cases[] = { { 0, { 150 - 150 * f, 200 - 200 * f, 300 * f, 400 * f } }, { 1, { 150 - 150 * f, 200 - 150 * f, 300 * f, 300 * f } },
        { 16.0 / 9, { 150 - 150 * f, 200 - 150 * f * 9 / 16, 300 * f, 300 * f * 9 / 16 } } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ratio);
        auto view = makeCropView(c.ratio);
        EXPECT_EQ(view->imageView()->frame(), Rect(0, 0, 300, 400));
        expectRect(view->cropAreaFrame(), c.area);
        // Corners lie around it, m = 2 outside.
        expectRect(view->corners()[0]->frame(), { c.area.origin.x - 2, c.area.origin.y - 2, 44, 44 });
        expectRect(view->corners()[3]->frame(), { c.area.maxX() - 42, c.area.maxY() - 42, 44, 44 });
        EXPECT_EQ(view->midLines()[0] != nullptr, c.ratio == 0) << "edge handles only while free";
    }
    // The worked example: (30, 40, 240, 320) in, the border's inside out.
    auto view = makeCropView();
    // The factor goes in before the ratio, because choosing a ratio is what lays the area out with
    // it.
    view->setInitialScaleFactor(0.8);
    view->setCropAspectRatio(0);
    expectRect(view->cropAreaFrame(), { 30, 40, 240, 320 });
    expectRect(view->cropContentFrame(), { 32, 42, 236, 316 });
    view->setCropAspectRatio(1);
    expectRect(view->cropAreaFrame(), { 30, 80, 240, 240 });
    view->setCropAspectRatio(16.0 / 9);
    expectRect(view->cropAreaFrame(), { 30, (400 - 135) / 2.0, 240, 135 });

    view->setCropAspectRatio(-1);
    EXPECT_EQ(view->cropAspectRatio(), 0);
    EXPECT_TRUE(view->midLines()[0]) << "free again, handles again";
    view->setInitialScaleFactor(1.5);
    EXPECT_EQ(view->initialScaleFactor(), 1);
}

// An edge drag moves one edge while the opposite one stays put. The left edge pulled right by 1000
// stops at x = 156, because the right edge stays at 30 + 240 = 270 and the width may not fall
// below 114.
TEST(ZKCropEserImageView, EdgeAndAreaDragsStayInsideThePictureAndAboveTheMinimum)
{
    auto view = makeCropView();
    view->setInitialScaleFactor(0.8);
    view->setCropAspectRatio(0);
    const Size picture { 300, 400 };
    const auto& lines = view->midLines();
    struct Drag {
        int handle;
        Point translation;
        Rect area;
    };
    // minH = minW = 30 + 2 × 44 − 2 × 2 = 114.
    const Drag drags[] = {
        { 1, { 0, 1000 }, { 30, 40, 240, 360 } },
        { 1, { 0, -1000 }, { 30, 40, 240, 114 } },
        { 0, { 0, -1000 }, { 30, 0, 240, 360 } },
        { 2, { 1000, 0 }, { 156, 40, 114, 320 } },
        { 3, { 1000, 0 }, { 30, 40, 270, 320 } },
    };
    for (const auto& d : drags) {
        SCOPED_TRACE(testing::Message() << d.handle << " by " << d.translation.x << "," << d.translation.y);
        // Puts the area back to (30, 40, 240, 320), so each row starts from there and not from the
        // previous drag.
        view->setCropAspectRatio(0);
        view->handleMidPan(*lines[d.handle], GestureState::Began, {});
        view->handleMidPan(*lines[d.handle], GestureState::Changed, d.translation);
        expectRect(view->cropAreaFrame(), d.area);
        expectRect(view->corners()[0]->frame(), { d.area.origin.x - 2, d.area.origin.y - 2, 44, 44 });
    }

    view->setCropAspectRatio(0);
    for (const Point t : { Point { 1000, -1000 }, Point { -1000, 1000 }, Point { 20, -15 } }) {
        SCOPED_TRACE(testing::Message() << t.x << "," << t.y);
        const Rect before = view->cropAreaFrame();
        panArea(*view, t);
        const Rect after = view->cropAreaFrame();
        EXPECT_EQ(after.size, before.size);
        expectInside(after, picture);
    }
    panArea(*view, { -1000, 1000 });
    expectRect(view->cropAreaFrame(), { 0, 80, 240, 320 });
}

// With a fixed ratio one axis follows the finger and the other is derived from it, while the
// corner opposite the dragged one stays put. In the first row the finger at y = 60 becomes the
// handle's centre, so the area's top goes to 60 − 22 + 2 = 40. The bottom stays at 240, which
// gives 200 × 200 with the left edge at 270 − 200 = 70.
TEST(ZKCropEserImageView, FixedRatioCornerDragsLeadWithTheAxisOfTheFreeRoom)
{
    const Size picture { 300, 400 };
    struct Case {
        const char* what;
        Point areaPan;
        Point location;
        Rect area;
    };
    // Ratio 1 from (30, 80, 240, 240); the top-left corner is dragged.
    const Case cases[] = {
        { "touching the top: g infinite, the height leads", { 0, -1000 }, { 10, 60 }, { 70, 40, 200, 200 } },
        { "touching top and left: g 0/0, the height leads", { -1000, -1000 }, { 10, 60 }, { 40, 40, 200, 200 } },
        { "touching the left: g 0, the width leads", { -1000, 0 }, { 60, 10 }, { 40, 120, 200, 200 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto view = makeCropView();
        view->setInitialScaleFactor(0.8);
        view->setCropAspectRatio(1);
        panArea(*view, c.areaPan);
        view->handleCornerPan(*view->corners()[0], c.location);
        expectRect(view->cropAreaFrame(), c.area);
        expectInside(view->cropAreaFrame(), picture);
    }

    // Dragged far past the picture at 1:2: held inside, ratio kept.
    auto view = makeCropView(0.5);
    for (int corner = 0; corner < 4; ++corner) {
        SCOPED_TRACE(corner);
        // Corners run top-left, top-right, bottom-left, bottom-right, so this pulls each one
        // outwards, away from the picture's centre.
        view->handleCornerPan(*view->corners()[corner], { corner % 2 ? 5000.0 : -5000.0, corner < 2 ? -5000.0 : 5000.0 });
        const Rect area = view->cropAreaFrame();
        expectInside(area, picture);
        EXPECT_NEAR(area.size.width / area.size.height, 0.5, 1e-9);
    }
    // A pinch never takes it past the picture either.
    view->handleCropAreaPinch(GestureState::Began, 1);
    view->handleCropAreaPinch(GestureState::Changed, 4);
    expectInside(view->cropAreaFrame(), picture);
    EXPECT_NEAR(view->cropAreaFrame().size.width / view->cropAreaFrame().size.height, 0.5, 1e-9);
    view->handleCropAreaPinch(GestureState::Changed, 0.01);
    EXPECT_NEAR(view->cropAreaFrame().size.width, 30 + 2 * 44, 1e-9) << "the pinch minimum: minSpace + 2 cw - 2 mm";
}

// A 400 × 400 view shows the 3:4 picture at 300 × 400 and leaves 50 on either side. The area's
// centre is expected at 150, half the picture's width and not half the view's.
TEST(ZKCropEserImageView, AFrameChangeLaysThePictureOutAgainAndResetsTheCrop)
{
    auto view = makeCropView();
    panArea(*view, { 1000, 1000 });
    view->setFrame({ 0, 0, 400, 400 });
    EXPECT_EQ(view->imageView()->frame(), Rect(50, 0, 300, 400));
    EXPECT_EQ(view->paddingLeftRight(), 50);
    const Rect area = view->cropAreaFrame();
    EXPECT_NEAR(area.origin.x + area.size.width / 2, 150, 1e-9) << "centred again";
    EXPECT_NEAR(area.origin.y + area.size.height / 2, 200, 1e-9);
    view->setFrame({ 0, 0, 300, 100 });
    EXPECT_EQ(view->imageView()->frame(), Rect(112, 0, 75, 100)) << "floor((300 − 75) / 2)";
}

}
