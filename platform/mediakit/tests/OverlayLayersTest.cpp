#include "MediaFixtures.h"
#include "SampleReading.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/testing/TestEnvironment.h"
#include "platform/media/Asset.h"
#include "platform/mediakit/SynchronizedLayer.h"
#include "platform/mediakit/VideoCompositionCoreAnimationTool.h"

#include <gtest/gtest.h>

namespace tov {
namespace {

std::shared_ptr<Layer> whiteBox(Rect frame)
{
    auto box = Layer::create();
    box->setFrame(frame);
    box->setBackgroundColor(Color(1, 1, 1, 1));
    return box;
}

std::shared_ptr<MediaAnimation> fadeIn(double begin, double duration)
{
    auto fade = MediaAnimation::keyframe(kMediaAnimationKeyPathOpacity, { 0, 1 });
    fade->beginTime = begin;
    fade->duration = duration;
    fade->removedOnCompletion = false;
    return fade;
}

TEST(VideoCompositionCoreAnimationTool, DrawsEachFrameIntoTheVideoLayerAndTheTreeOverItAtTheFramesTime)
{
    test::ClipSpec spec;
    spec.width = 160;
    spec.height = 90;
    auto asset = Asset::createWithURL(test::makeClip("source.mp4", spec));
    VideoComposition composition = VideoComposition::videoCompositionWithPropertiesOfAsset(asset);

    auto parent = Layer::create();
    parent->setFrame(Rect(0, 0, 160, 90));
    // The video in the right half only; a box fading in over the left half's bottom,
    // gone again once its fade is over (the model is transparent).
    auto video = Layer::create();
    video->setFrame(Rect(80, 0, 80, 90));
    auto box = whiteBox(Rect(0, 0, 80, 45));
    box->setOpacity(0);
    box->addMediaAnimation(fadeIn(0.2, 0.4));
    parent->addSublayer(video);
    parent->addSublayer(box);
    composition.animationTool = VideoCompositionCoreAnimationTool::videoCompositionCoreAnimationToolWithPostProcessingAsVideoLayerInLayer(video, parent);
    // The tool works from its copy: this change does not show.
    box->setFrame(Rect(0, 45, 80, 45));

    auto pictures = test::readPictures(asset, composition);
    ASSERT_GE(pictures.size(), 29u);
    struct Case {
        size_t frame;
        double opacity;
    } cases[] = { { 0, 0 }, { 6, 0 }, { 9, 0.25 }, { 12, 0.5 }, { 15, 0.75 }, { 21, 0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        const auto& p = pictures[c.frame];
        EXPECT_NEAR(p.at(40, 70), 16 + 219 * c.opacity, 6);
        EXPECT_LT(p.at(40, 20), 24) << "nothing over the top-left";
        // The marker of the stored picture's top-left corner, now at the right half's.
        EXPECT_GT(p.cr[size_t(2) * size_t(p.width / 2) + 41], 160);
    }
}

TEST(SynchronizedLayer, ItsSublayersFollowTheItemsTimeAndTheModelShowsWithoutAnItem)
{
    auto item = PlayerItem::createWithURL(test::makeClip("synced.mp4", {}));
    ASSERT_TRUE(test::runMainUntil([&] { return item->status() == PlayerItemStatus::ReadyToPlay; }));
    auto sync = SynchronizedLayer::synchronizedLayerWithPlayerItem(item);
    auto box = whiteBox(Rect(0, 0, 10, 10));
    box->addMediaAnimation(fadeIn(0, 1));
    sync->addSublayer(box);
    EXPECT_NEAR(box->presentationOpacity(), 0, 1e-9);
    item->seekToTime(MediaTime::make(1, 4));
    EXPECT_NEAR(box->presentationOpacity(), 0.25, 1e-9);
    // The main clock moving does not move an item that is not playing.
    RunLoop::main().advance(0.5);
    EXPECT_NEAR(box->presentationOpacity(), 0.25, 1e-9);
    item.reset();
    EXPECT_EQ(sync->playerItem(), nullptr);
    EXPECT_DOUBLE_EQ(box->presentationOpacity(), 1) << "no item, no media time: the model";
}

} // namespace
} // namespace tov
