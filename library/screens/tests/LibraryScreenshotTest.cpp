/*
 * Draws the library's root screen with one folder and four files, takes a screenshot and checks
 * colours at chosen points. The files get ages that fix their rows, the video and photo models get
 * flat-coloured thumbnails by hand, and the pixels are then read at the cells' icons and media
 * box. Both background queues must be stopped before the screen lists the files, or their results
 * could replace those colours.
 */
#include "LibraryScreenTestSupport.h"

#include "library/items/ZKFileParserEoesQueue.h"
#include "library/screens/ZKFileEoesTableViewCell.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Snapshot.h"

using namespace library_test;
using std::chrono::hours;

namespace {

std::shared_ptr<tov::Image> solid(uint8_t red, uint8_t green, uint8_t blue)
{
    // 106 × 80, the thumbnails' size; premultiplied BGRA.
    std::vector<uint8_t> pixels(106 * 80 * 4);
    for (size_t at = 0; at < pixels.size(); at += 4) {
        pixels[at] = blue;
        pixels[at + 1] = green;
        pixels[at + 2] = red;
        // Full alpha makes the premultiplied values equal to the plain ones, so the colour passed
        // in is the colour stored.
        pixels[at + 3] = 255;
    }
    return tov::Image::fromPixels(106, 80, pixels.data(), 106 * 4).releaseValue();
}

// Compares channel by channel on the 0 to 1 scale. The tolerance of 0.08 is about 20 steps of 255,
// so a red of 220 (0.863) matches 200 to 240.
bool near(const tov::Color& color, double red, double green, double blue)
{
    return std::abs(color.redComponent() - red) < 0.08 && std::abs(color.greenComponent() - green) < 0.08
        && std::abs(color.blueComponent() - blue) < 0.08;
}

}

TEST_F(LibraryScreenTest, ARootWithEveryKindOfRowRendersItsIconsThumbnailsAndMediaBox)
{
    // The thumbnails are the test's own: no queue answers over them later.
    ZKFileParserEoesQueue::sharedFileParserQueue()->stop();
    ZKThumbnailerEoesQueue::sharedThumbnailerQueue()->stop();
    file("Holiday/a.txt");
    folder("Holiday");
    // Creating a.txt changes the folder's own modification time, so the folder is dated after it
    // is filled. Ages of one to five hours then give rows 0 to 4: folder, video, photo, PDF, zip.
    setModificationTime(inDocuments("Holiday"), hours(1));
    file("clip.mp4", hours(2), std::string(64, 'v'));
    file("photo.jpg", hours(3), std::string(64, 'j'));
    file("paper.pdf", hours(4), std::string(64, 'p'));
    file("bundle.zip", hours(5), std::string(64, 'z'));
    show();
    ASSERT_EQ(root->fileModels.size(), 5u);
    auto& video = root->fileModels[1];
    video->setComputedThumbnail(solid(220, 30, 30));
    video->setMediaDuration(7000);
    video->setVideoSize({ 1280, 720 });
    root->fileModels[2]->setComputedThumbnail(solid(30, 180, 60));
    driver->runUntilIdle();

    auto shot = driver->screenshot();
    ASSERT_FALSE(shot.isError()) << shot.error().toString();
    auto& snapshot = *shot.value();
    // The row must be on screen, since the point to read comes from its live cell.
    const auto at = [&](size_t row, const std::function<tov::Point(ZKFileEoesTableViewCell&)>& where) {
        auto cell = std::static_pointer_cast<ZKFileEoesTableViewCell>(root->mTableView()->cellForRowAtIndexPath({ 0, static_cast<int64_t>(row) }));
        return snapshot.colorAt(where(*cell));
    };
    const auto iconCentre = [](ZKFileEoesTableViewCell& cell) {
        auto frame = cell.iconImageView()->frame();
        return cell.iconImageView()->superview()->convertPointToView({ frame.midX(), frame.midY() }, nullptr);
    };
    EXPECT_TRUE(near(at(1, iconCentre), 220 / 255.0, 30 / 255.0, 30 / 255.0)) << "the video's thumbnail";
    EXPECT_TRUE(near(at(2, iconCentre), 30 / 255.0, 180 / 255.0, 60 / 255.0)) << "the photo's thumbnail";
    // The media box's background, between its two labels, is not the row's white.
    auto box = at(1, [](ZKFileEoesTableViewCell& cell) {
        auto frame = cell.mediaInfoView()->frame();
        return cell.mediaInfoView()->superview()->convertPointToView({ frame.origin.x + 1, frame.origin.y + 1 }, nullptr);
    });
    // White has a red of 1; 252 of 255 (0.988) counts as tinted here, 253 (0.992) does not.
    EXPECT_LT(box.redComponent(), 0.99);
    // The icons of the folder, PDF and zip rows draw something in their middle.
    for (size_t row : { 0u, 3u, 4u }) {
        SCOPED_TRACE(row);
        auto cell = std::static_pointer_cast<ZKFileEoesTableViewCell>(root->mTableView()->cellForRowAtIndexPath({ 0, static_cast<int64_t>(row) }));
        ASSERT_TRUE(cell->iconImageView()->image());
        bool drawn = false;
        auto frame = cell->iconImageView()->frame();
        // Walks down the icon's vertical midline in steps of two points; one sample that differs
        // from white by 0.08 in some channel is enough.
        for (double y = frame.origin.y; y < frame.maxY(); y += 2) {
            auto point = cell->contentView()->convertPointToView({ frame.midX(), y }, nullptr);
            auto colour = snapshot.colorAt(point);
            drawn = drawn || !near(colour, 1, 1, 1);
        }
        EXPECT_TRUE(drawn);
    }
    // A copy to look at.
    if (const char* keep = std::getenv("TOVANIQUE_KEEP_SCREENSHOTS")) {
        EXPECT_FALSE(snapshot.writePNG(std::string(keep) + "/library-root.png").isError());
    }
}
