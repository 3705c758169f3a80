/*
 * Tests the image side of compression: the geometry of an aspect fill, the drawing of a resized
 * photo, and the search for a JPEG quality that meets a size limit. Synthetic photos make the
 * results readable: coloured bands show which part of the picture survived a resize, and random
 * noise gives JPEG sizes that clearly differ between qualities. The number of encoding steps is
 * observed through the log sink.
 */
#include "compression/engine/ZKImageCompressOemgTool.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/BitmapContext.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

enum class Band { Red,
    Green,
    Blue };

// A photo in three bands along its long side: the first eighth red, the last eighth
// blue, green between. An aspect fill shows only the green centre.
std::shared_ptr<tov::Image> bandedPhoto(tov::Size size)
{
    auto context = tov::BitmapContext::create(size, 1.0, true).releaseValue();
    bool alongX = size.width >= size.height;
    double length = alongX ? size.width : size.height;
    // Builds the strip between two distances along the long side, at full extent across it. For a
    // 400 by 300 photo the red strip is x 0 to 50 and the blue one x 350 to 400.
    auto band = [&](double from, double to) {
        return alongX ? tov::Rect { from, 0, to - from, size.height } : tov::Rect { 0, from, size.width, to - from };
    };
    // Green covers the whole picture first and the two ends are painted over it, so the order of
    // the fills matters.
    context->fillRect(band(0, length), tov::Color::fromRGBA(0, 1, 0, 1));
    context->fillRect(band(0, length / 8), tov::Color::fromRGBA(1, 0, 0, 1));
    context->fillRect(band(length * 7 / 8, length), tov::Color::fromRGBA(0, 0, 1, 1));
    return context->makeImage();
}

// Names the strongest channel instead of matching exact colours, so slight blending from
// resampling does not matter. The coordinates are pixels, not points, and must lie inside the
// image.
Band bandAt(const tov::Image& image, int x, int y)
{
    const uint8_t* pixel = image.data() + y * image.stride() + x * 4;
    // Premultiplied B, G, R, A in memory on this little-endian machine.
    uint8_t blue = pixel[0], green = pixel[1], red = pixel[2];
    if (red > green && red > blue)
        return Band::Red;
    return blue > green ? Band::Blue : Band::Green;
}

// The fixed seed gives the same pixels on each run. Noise compresses badly, so the encoded size
// drops clearly as the quality falls. Alpha stays 255, which keeps any colour value valid in a
// premultiplied picture.
std::shared_ptr<tov::Image> noisyPhoto(int width, int height)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(width * height * 4));
    std::mt19937 random(7);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = static_cast<uint8_t>(random());
        pixels[i + 1] = static_cast<uint8_t>(random());
        pixels[i + 2] = static_cast<uint8_t>(random());
        pixels[i + 3] = 255;
    }
    return tov::Image::fromPixels(width, height, pixels.data(), width * 4).releaseValue();
}

} // namespace

TEST(ZKImageCompressOemgTool, AspectFillCentresThePhotoAndCropsTheOverflow)
{
    // The larger of the two side ratios is the scale. For 4000 by 3000 into 1000 by 1000 that is
    // max(1/4, 1/3) = 1/3, so the width becomes 4000/3; the 1000/3 too much is split evenly, which
    // puts x at -500/3.
    struct Case {
        tov::Size image, target;
        tov::Rect expected;
    } cases[] = {
        { { 4000, 3000 }, { 1000, 1000 }, { -500.0 / 3, 0, 4000.0 / 3, 1000 } },
        { { 3000, 4000 }, { 1000, 1000 }, { 0, -500.0 / 3, 1000, 4000.0 / 3 } },
        { { 1920, 1080 }, { 1280, 720 }, { 0, 0, 1280, 720 } },
        { { 1000, 1000 }, { 400, 200 }, { 0, -100, 400, 400 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(tov::toString(c.image) + " into " + tov::toString(c.target));
        tov::Rect rect = ZKImageCompressOemgTool::aspectFillRect(c.image, c.target);
        // Thirds have no exact binary form, hence a small tolerance instead of equality.
        EXPECT_NEAR(rect.origin.x, c.expected.origin.x, 1e-9);
        EXPECT_NEAR(rect.origin.y, c.expected.origin.y, 1e-9);
        EXPECT_NEAR(rect.size.width, c.expected.size.width, 1e-9);
        EXPECT_NEAR(rect.size.height, c.expected.size.height, 1e-9);
    }
}

TEST(ZKImageCompressOemgTool, ResizeShowsTheCentreOrStretchesTheWholePhoto)
{
    // Filling 100 by 100 from 400 by 300 scales by 1/3 to a width of 133.3 and cuts 16.7 from each
    // end. The 50 wide end bands shrink to the same 16.7, so an aspect fill loses them entirely,
    // while a stretch keeps all three.
    struct Case {
        const char* name;
        tov::Size photo;
        bool stretch;
        Band start, middle, end;
    } cases[] = {
        { "landscape, aspect fill", { 400, 300 }, false, Band::Green, Band::Green, Band::Green },
        { "landscape, stretched", { 400, 300 }, true, Band::Red, Band::Green, Band::Blue },
        { "portrait, aspect fill", { 300, 400 }, false, Band::Green, Band::Green, Band::Green },
        { "portrait, stretched", { 300, 400 }, true, Band::Red, Band::Green, Band::Blue },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto resized = ZKImageCompressOemgTool::ResizeImageWithImageAndSizeScale(*bandedPhoto(c.photo), { 100, 100 }, c.stretch);
        ASSERT_FALSE(resized.isError()) << resized.error().toString();
        const auto& image = *resized.value();
        EXPECT_EQ(image.size(), (tov::Size { 100, 100 }));
        EXPECT_EQ(image.scale(), tov::Device::current().scale);
        // The result carries the device's scale, so it may have more than 100 pixels a side;
        // sample positions are therefore taken from the pixel width.
        int last = image.pixelWidth() - 1;
        int mid = image.pixelWidth() / 2;
        // Sample a few pixels in from the edge, along the photo's long side.
        constexpr int kInset = 6;
        bool alongX = c.photo.width >= c.photo.height;
        auto at = [&](int along) { return alongX ? bandAt(image, along, mid) : bandAt(image, mid, along); };
        EXPECT_EQ(at(kInset), c.start);
        EXPECT_EQ(at(mid), c.middle);
        EXPECT_EQ(at(last - kInset), c.end);
    }
}

TEST(ZKImageCompressOemgTool, ResizeToAnEmptySizeFails)
{
    // One zero side is enough to make the size empty, and it must come back as an error instead of
    // an empty image.
    EXPECT_TRUE(ZKImageCompressOemgTool::ResizeImageWithImageAndSizeScale(*bandedPhoto({ 40, 30 }), { 0, 10 }, false).isError());
}

TEST(ZKImageCompressOemgTool, LowersTheJpegQualityInTenthsUntilTheDataFits)
{
    auto photo = noisyPhoto(160, 120);
    auto best = photo->jpegData(1.0).releaseValue();
    auto middle = photo->jpegData(0.5).releaseValue();
    auto lowest = photo->jpegData(0.0).releaseValue();
    // The encoded sizes serve as limits below, so they must really differ; otherwise the rows
    // could not tell one quality from another.
    ASSERT_GT(best.size(), middle.size());
    ASSERT_GT(middle.size(), lowest.size());

    struct Case {
        const char* name;
        uint64_t limit;
        size_t steps;
        std::vector<uint8_t> expected;
    } cases[] = {
        { "fits at quality 1.0: no further encode", best.size(), 0, best },
        // 1.0 - 5 × 0.1f lands just below 0.5, which libjpeg reads as 50.
        { "fits at the fifth step", middle.size(), 5, middle },
        { "never fits: ten steps, the lowest quality", 1, 10, lowest },
    };
    // A limit equal to the best size needs no step, so a size that just reaches the limit counts
    // as fitting. A limit of 1 byte cannot be met, and the lowest quality is then returned as a
    // success, not as an error.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> lines;
        tov::setLogSink([&lines](const std::string& line) { lines.push_back(line); });
        auto data = ZKImageCompressOemgTool::OnlyCompressToDataWithImageFileSize(*photo, c.limit);
        // The sink refers to the local line list, so it is removed before an assertion can leave
        // the test and destroy that list.
        tov::setLogSink(nullptr);
        ASSERT_FALSE(data.isError());
        EXPECT_EQ(data.value(), c.expected);
        // One line per step and one for the result.
        EXPECT_EQ(lines.size(), c.steps + 1);
    }
}
