/*
 * Exercises Image end to end by decoding bytes, drawing the result and reading pixels back, so
 * that a wrong turn or a lost colour shows as a failed comparison. The orientation tests start
 * from a marker image whose red and blue blocks together tell all eight orientations apart; one
 * block alone could only name four corners. Their path is encoded fixture bytes, Image::fromData,
 * renderUpright, then colorInCorner compared through colorsNear. The remaining tests cover the
 * EXIF parser, quality mapping, round trips, damaged input, files, cropping, scaling and
 * animation. Tests share no state: each builds the images and bytes it needs.
 */
#include "platform/graphics/Image.h"
#include "platform/graphics/codec/ImageCodecs.h"
#include "platform/graphics/tests/GraphicsFixtures.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <unistd.h>

using namespace tov;
using namespace tov::test;

namespace {

// The order matters: cornerName uses the numeric value as an index into its table of names.
enum class Corner { TopLeft,
    TopRight,
    BottomLeft,
    BottomRight };

const char* cornerName(Corner c)
{
    static const char* names[] = { "top left", "top right", "bottom left", "bottom right" };
    return names[static_cast<int>(c)];
}

// The colour in the middle of the marker-sized block at a corner of the upright image.
Color colorInCorner(const BitmapContext& context, Corner corner)
{
    // Half a block in from both edges lands in the middle of the block, away from edges blurred by
    // a lossy codec. In a 64 x 32 context the inset is 6, so the right column is 64 - 1 - 6 = 57,
    // inside the block's 52 to 63, and the bottom row is 25, inside 20 to 31.
    const int inset = kMarkerBlock / 2;
    const bool right = corner == Corner::TopRight || corner == Corner::BottomRight;
    const bool bottom = corner == Corner::BottomLeft || corner == Corner::BottomRight;
    const int x = right ? context.pixelWidth() - 1 - inset : inset;
    const int y = bottom ? context.pixelHeight() - 1 - inset : inset;
    return context.colorAt(x, y);
}

// The high quality keeps the block colours close enough for the default tolerance of colorsNear.
// The fixture is expected to encode, so the result is released without a check.
std::vector<uint8_t> markerJpeg()
{
    return makeMarkerImage()->jpegData(0.95).releaseValue();
}

} // namespace

TEST(Image, JpegWithEachExifOrientationDecodesToTheUprightSizeWithItsMarkersInPlace)
{
    // The marker image has red in its stored top-left corner and blue in its stored
    // top-right corner; each orientation says where they must show.
    struct Case {
        int exif;
        ImageOrientation orientation;
        Size points; // at scale 2
        Corner red;
        Corner blue;
    };
    // Decoding at scale 2 halves the pixel counts: wide is 32 x 16 points and tall is 16 x 32.
    // Orientations 5 to 8 swap the axes and so use tall.
    const Size wide { kMarkerWidth / 2.0, kMarkerHeight / 2.0 };
    const Size tall { kMarkerHeight / 2.0, kMarkerWidth / 2.0 };
    // Each row follows the two stored top corners through the turn. For EXIF 6, a quarter turn
    // clockwise carries top left to top right and top right to bottom right. For EXIF 5, a flip
    // across the main diagonal leaves top left alone and sends top right to bottom left.
    const Case cases[] = {
        { 1, ImageOrientation::Up, wide, Corner::TopLeft, Corner::TopRight },
        { 2, ImageOrientation::UpMirrored, wide, Corner::TopRight, Corner::TopLeft },
        { 3, ImageOrientation::Down, wide, Corner::BottomRight, Corner::BottomLeft },
        { 4, ImageOrientation::DownMirrored, wide, Corner::BottomLeft, Corner::BottomRight },
        { 5, ImageOrientation::LeftMirrored, tall, Corner::TopLeft, Corner::BottomLeft },
        { 6, ImageOrientation::Right, tall, Corner::TopRight, Corner::BottomRight },
        { 7, ImageOrientation::RightMirrored, tall, Corner::BottomRight, Corner::TopRight },
        { 8, ImageOrientation::Left, tall, Corner::BottomLeft, Corner::TopLeft },
    };
    const std::vector<uint8_t> plain = markerJpeg();
    for (const Case& c : cases) {
        // Alternate the TIFF byte order so both parser paths are exercised.
        const bool bigEndian = c.exif % 2 == 0;
        SCOPED_TRACE("EXIF orientation " + std::to_string(c.exif) + (bigEndian ? " (MM)" : " (II)"));
        auto decoded = Image::fromData(withExifOrientation(plain, c.exif, bigEndian), 2.0);
        // Must be an ASSERT, since the next line dereferences the value; a failure therefore ends
        // the test without trying the later orientations.
        ASSERT_FALSE(decoded.isError()) << decoded.error().toString();
        const Image& image = *decoded.value();
        EXPECT_EQ(image.orientation(), c.orientation);
        EXPECT_EQ(imageOrientationFromExif(c.exif), c.orientation);
        EXPECT_EQ(exifFromImageOrientation(c.orientation), c.exif);
        EXPECT_EQ(image.size(), c.points);
        // The pixel size stays that of the stored bitmap even for the tall cases. Only size()
        // takes the orientation into account, so EXIF 6 reports 64 x 32 pixels but 16 x 32 points.
        EXPECT_EQ(image.pixelWidth(), kMarkerWidth);
        EXPECT_EQ(image.pixelHeight(), kMarkerHeight);

        // Drawn upright into a bitmap context...
        auto drawn = renderUpright(image);
        EXPECT_TRUE(colorsNear(colorInCorner(*drawn, c.red), Color::red())) << "red expected " << cornerName(c.red);
        EXPECT_TRUE(colorsNear(colorInCorner(*drawn, c.blue), Color::blue())) << "blue expected " << cornerName(c.blue);

        // ...and redrawn upright by normalized(), which must agree.
        const auto upright = image.normalized();
        // Checking the tag alone would pass if normalized() merely relabelled the image, and
        // checking the colours alone would pass if it returned the image unchanged. Both are
        // needed to show that the pixels themselves were turned.
        EXPECT_EQ(upright->orientation(), ImageOrientation::Up);
        EXPECT_EQ(upright->size(), c.points);
        auto normalizedDrawn = renderUpright(*upright);
        EXPECT_TRUE(colorsNear(colorInCorner(*normalizedDrawn, c.red), Color::red())) << "normalized: red expected " << cornerName(c.red);
        EXPECT_TRUE(colorsNear(colorInCorner(*normalizedDrawn, c.blue), Color::blue())) << "normalized: blue expected " << cornerName(c.blue);
    }
}

// Anything the parser cannot read as an orientation from 1 to 8 must come back as 0. Each bad
// payload differs from a good one in a single respect where possible, so a failure points at one
// check in the parser.
TEST(Image, ExifOrientationParserReadsOnlyWellFormedTags)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> payload;
        int expected;
    };
    // Offsets below count from the payload's start: 6 bytes of "Exif\0\0", the
    // 8-byte TIFF header, then IFD0's entry count (14) and its one entry (16).
    auto patched = [](std::initializer_list<std::pair<size_t, uint8_t>> changes) {
        // The base is big-endian, so the low byte of each field is at its higher offset, which is
        // the byte the cases below change. It holds orientation 6, so a patch that goes unnoticed
        // shows up as 6 instead of 0.
        std::vector<uint8_t> p = exifPayload(6, true);
        for (const auto& [at, value] : changes)
            p[at] = value;
        return p;
    };
    std::vector<uint8_t> truncated = exifPayload(6, false);
    // The one entry is 12 bytes long and starts at offset 16. Cutting from the end has to leave it
    // incomplete, so the parser must check that the whole entry fits before it reads the value.
    truncated.resize(truncated.size() - 8);
    // The patches by number: byte 13 makes the IFD offset 0xF0, 240 bytes past the TIFF header and
    // beyond the payload. Byte 15 makes the count 64 entries where one exists; with byte 17
    // turning tag 0x0112 into 0x0113 the search must stop at the end and give 0, but with the tag
    // intact the first entry still gives 6. Byte 19 changes the type from 3 (SHORT) to 4 (LONG).
    const Case cases[] = {
        { "big-endian", exifPayload(6, true), 6 },
        { "little-endian", exifPayload(3, false), 3 },
        { "value 9 is no orientation", exifPayload(9, true), 0 },
        { "value 0 is no orientation", exifPayload(0, false), 0 },
        { "not EXIF", patched({ { 0, 'X' } }), 0 },
        { "unknown byte order", patched({ { 6, 'X' } }), 0 },
        { "IFD offset past the end", patched({ { 13, 0xF0 } }), 0 },
        { "entry count past the end, tag absent", patched({ { 15, 0x40 }, { 17, 0x13 } }), 0 },
        { "entry count past the end, tag first", patched({ { 15, 0x40 } }), 6 },
        { "wrong type (LONG)", patched({ { 19, 4 } }), 0 },
        { "entry cut short", truncated, 0 },
        { "empty", {}, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(codec::exifOrientationFromApp1(c.payload), c.expected);
    }
}

TEST(Image, JpegQualityMapsOntoLibjpegsScale)
{
    // The expected values are a hundred times the input, rounded to nearest and clamped to 1 to
    // 100: 0.904 gives 90.4 and so 90, 0.905 gives 91, and 0.004 would round to 0 but is raised to
    // 1. NaN fails every ordered comparison, so it needs its own path to the lowest quality.
    const std::pair<double, int> cases[] = {
        { 0.0, 1 },
        { 0.004, 1 },
        { 0.3, 30 },
        { 0.5, 50 },
        { 0.904, 90 },
        { 0.905, 91 },
        { 1.0, 100 },
        { 1.5, 100 },
        { -0.2, 1 },
        { std::numeric_limits<double>::quiet_NaN(), 1 },
        { std::numeric_limits<double>::infinity(), 100 },
    };
    for (const auto& [quality, expected] : cases) {
        SCOPED_TRACE("quality " + std::to_string(quality));
        EXPECT_EQ(codec::jpegQualityFromUnit(quality), expected);
    }
}

TEST(Image, JpegAtHigherQualityIsLargerAndDecodesToTheSameSize)
{
    // Noise has detail for the quantiser to throw away, so the two qualities differ clearly in
    // size. A flat image could compress to nearly the same length at both.
    const auto noise = makeNoiseImage(96, 64);
    const auto high = noise->jpegData(0.9).releaseValue();
    const auto low = noise->jpegData(0.3).releaseValue();
    EXPECT_GT(high.size(), low.size());
    for (const auto* bytes : { &high, &low }) {
        auto decoded = Image::fromData(*bytes).releaseValue();
        EXPECT_EQ(decoded->pixelSize(), (Size { 96, 64 }));
        // JPEG has no alpha channel, so the decoded image must report itself opaque.
        EXPECT_TRUE(decoded->isOpaque());
    }
}

TEST(Image, EncodingWritesTheUprightPixels)
{
    // A Right-oriented 64 x 32 bitmap shows 32 x 64: the encoded file must too, and
    // with no orientation tag left to apply twice.
    const auto sideways = Image::withScaleAndOrientation(makeMarkerImage(), 1, ImageOrientation::Right);
    // The same checks run for both encoders because each has to turn the pixels before writing
    // them.
    for (bool png : { false, true }) {
        SCOPED_TRACE(png ? "PNG" : "JPEG");
        const auto bytes = png ? sideways->pngData().releaseValue() : sideways->jpegData(0.95).releaseValue();
        auto decoded = Image::fromData(bytes).releaseValue();
        EXPECT_EQ(decoded->orientation(), ImageOrientation::Up);
        // The stored 64 x 32 bitmap has to come back as 32 x 64 pixels. With an Up orientation
        // that can only be true if the encoder wrote turned rows.
        EXPECT_EQ(decoded->pixelWidth(), kMarkerHeight);
        EXPECT_EQ(decoded->pixelHeight(), kMarkerWidth);
        auto drawn = renderUpright(*decoded);
        EXPECT_TRUE(colorsNear(colorInCorner(*drawn, Corner::TopRight), Color::red()));
        EXPECT_TRUE(colorsNear(colorInCorner(*drawn, Corner::BottomRight), Color::blue()));
    }
}

TEST(Image, PngRoundTripKeepsSizeScaleAndPremultipliedPixels)
{
    // Translucent and opaque pixels side by side, so both the alpha and the
    // alpha-less encodings are covered.
    auto translucent = BitmapContext::create({ 20, 10 }).releaseValue();
    // PNG stores straight alpha, so these pixels are divided by alpha on writing and multiplied
    // again on reading. With rounding to nearest, the division is off by at most half a step and
    // an alpha below 1 shrinks that error, so even the 0.1 fill can be expected back exactly.
    translucent->fillRect(Rect(0, 0, 10, 10), Color(0.9, 0.2, 0.4, 0.5));
    translucent->fillRect(Rect(10, 0, 10, 5), Color(0.1, 0.7, 0.3, 0.1));
    for (const auto& original : { translucent->makeImage(), makeNoiseImage(33, 17) }) {
        SCOPED_TRACE(original->isOpaque() ? "opaque" : "translucent");
        const auto bytes = original->pngData().releaseValue();
        auto decoded = Image::fromData(bytes, 2.0).releaseValue();
        EXPECT_EQ(decoded->pixelWidth(), original->pixelWidth());
        EXPECT_EQ(decoded->pixelHeight(), original->pixelHeight());
        EXPECT_EQ(decoded->scale(), 2.0);
        // Halving is not rounded to whole points: the 33 x 17 noise image must report 16.5 x 8.5.
        EXPECT_EQ(decoded->size(), (Size { original->pixelWidth() / 2.0, original->pixelHeight() / 2.0 }));
        EXPECT_EQ(decoded->isOpaque(), original->isOpaque());
        int differing = 0;
        for (int y = 0; y < original->pixelHeight(); ++y) {
            // Compares 4 bytes for each pixel and leaves out the rest of the stride, because the
            // two images may pad their rows differently. Each row that differs adds one to the
            // count, so a failure tells how much of the image changed.
            differing += std::memcmp(original->data() + y * original->stride(), decoded->data() + y * decoded->stride(),
                             static_cast<size_t>(original->pixelWidth()) * 4)
                != 0;
        }
        EXPECT_EQ(differing, 0) << "rows whose premultiplied pixels changed";
    }
}

TEST(Image, GifRoundTripKeepsFramesDelaysAndColours)
{
    const std::vector<std::shared_ptr<Image>> frames = {
        makeSolidImage(24, 16, Color::red()),
        makeSolidImage(24, 16, Color::green()),
        makeSolidImage(24, 16, Color::blue()),
    };
    // Unequal delays make a swapped or averaged delay visible. They are centiseconds, so the total
    // is 10 + 25 + 50 = 85, or 0.85 seconds.
    const std::vector<int> delays = { 10, 25, 50 };
    const auto bytes = encodeGif(frames, delays);
    auto decoded = Image::fromData(bytes);
    ASSERT_FALSE(decoded.isError()) << decoded.error().toString();
    const Image& gif = *decoded.value();
    ASSERT_TRUE(gif.isAnimated());
    // These sizes are asserted because the loop below indexes both vectors up to 2.
    ASSERT_EQ(gif.images().size(), 3u);
    ASSERT_EQ(gif.frameDelays().size(), 3u);
    EXPECT_NEAR(gif.duration(), 0.85, 1e-9);
    const Color colors[] = { Color::red(), Color::green(), Color::blue() };
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        EXPECT_NEAR(gif.frameDelays()[i], delays[i] / 100.0, 1e-9);
        EXPECT_EQ(gif.images()[i]->size(), (Size { 24, 16 }));
        EXPECT_TRUE(colorsNear(renderUpright(*gif.images()[i])->colorAt(12, 8), colors[i]));
    }
    // The animated image itself shows the first frame.
    EXPECT_TRUE(colorsNear(renderUpright(gif)->colorAt(3, 3), Color::red()));

    // A single frame has nothing to animate, so its delay of 7 is dropped along with the animation
    // and the result is an ordinary image.
    auto still = Image::fromData(encodeGif({ frames[1] }, { 7 })).releaseValue();
    EXPECT_FALSE(still->isAnimated()) << "a one-frame GIF is a still image";
    EXPECT_EQ(still->size(), (Size { 24, 16 }));
}

TEST(Image, HeicDecodesUprightWithItsRotationApplied)
{
    const auto marker = makeMarkerImage();
    // An unturned encode doubles as the probe for an HEVC encoder: empty bytes mean there is none,
    // and the test is skipped with the fixture's reason.
    const HeicResult plain = encodeHeic(*marker, 1);
    if (plain.bytes.empty())
        GTEST_SKIP() << plain.skipReason;
    const HeicResult rotated = encodeHeic(*marker, 6);
    struct Case {
        const char* name;
        // Held by reference, so plain and rotated must outlive the table of cases.
        const std::vector<uint8_t>& bytes;
        Size points;
        Corner red;
        Corner blue;
    };
    // No scale is passed, so points equal pixels here. The quarter turn gives 32 x 64, with the
    // blocks where EXIF 6 puts them in the JPEG test.
    const Case cases[] = {
        { "no rotation", plain.bytes, { kMarkerWidth, kMarkerHeight }, Corner::TopLeft, Corner::TopRight },
        { "a quarter turn clockwise", rotated.bytes, { kMarkerHeight, kMarkerWidth }, Corner::TopRight, Corner::BottomRight },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto decoded = Image::fromData(c.bytes);
        ASSERT_FALSE(decoded.isError()) << decoded.error().toString();
        const Image& image = *decoded.value();
        // libheif already turned the pixels, so the image must not claim a turn too.
        EXPECT_EQ(image.orientation(), ImageOrientation::Up);
        EXPECT_EQ(image.size(), c.points);
        auto drawn = renderUpright(image);
        // The tolerance is 0.2 instead of the default 0.12 to leave room for the loss in HEVC
        // encoding.
        EXPECT_TRUE(colorsNear(colorInCorner(*drawn, c.red), Color::red(), 0.2)) << colorInCorner(*drawn, c.red).toString();
        EXPECT_TRUE(colorsNear(colorInCorner(*drawn, c.blue), Color::blue(), 0.2)) << colorInCorner(*drawn, c.blue).toString();
    }
}

TEST(Image, CorruptOrForeignDataGivesAnErrorNotACrash)
{
    const std::vector<uint8_t> jpeg = markerJpeg();
    const std::vector<uint8_t> png = makeMarkerImage()->pngData().releaseValue();
    const std::vector<uint8_t> gif = encodeGif({ makeSolidImage(8, 8, Color::red()) }, { 10 });
    // Taking the smaller of the two lengths keeps the end iterator within the vector when a file
    // is shorter than the requested cut.
    auto head = [](const std::vector<uint8_t>& bytes, size_t n) {
        return std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(std::min(n, bytes.size())));
    };
    // The length is passed explicitly because some signatures contain zero bytes, where a C string
    // would end early. The filler follows a fixed formula (11, 48, 85, ...), so a failure repeats
    // exactly.
    auto withGarbage = [](const char* magic, size_t magicLength) {
        std::vector<uint8_t> bytes(magic, magic + magicLength);
        for (int i = 0; i < 200; ++i)
            bytes.push_back(static_cast<uint8_t>(i * 37 + 11));
        return bytes;
    };
    // A JPEG whose frame header claims 60000 x 60000 pixels.
    std::vector<uint8_t> huge = jpeg;
    // Looks for the baseline frame header, FF C0, from just after the start-of-image marker. Two
    // length bytes and one precision byte follow the marker, which puts the height at i + 5 and
    // the width at i + 7. The loop bound keeps i + 8 inside the file. Should no such marker be
    // found, the bytes stay valid and the TooLarge case fails.
    for (size_t i = 2; i + 9 < huge.size(); ++i) {
        if (huge[i] == 0xFF && huge[i + 1] == 0xC0) {
            huge[i + 5] = 0xEA; // height 0xEA60 = 60000
            huge[i + 6] = 0x60;
            huge[i + 7] = 0xEA; // width
            huge[i + 8] = 0x60;
            break;
        }
    }
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        ImageErrorCode code;
    };
    // Too little or foreign data is UnknownFormat, but once a signature is recognised any damage
    // is CorruptData. The 60000 x 60000 claim must be refused from the header, as it would need
    // 14.4 billion bytes at 4 per pixel. A GIF's fixed header is 6 + 7 = 13 bytes, so that cut
    // leaves no frame. The HEIC literal is split after \x18 because a following f would be read as
    // another hex digit.
    const Case cases[] = {
        { "empty", {}, ImageErrorCode::UnknownFormat },
        { "text", { 'h', 'e', 'l', 'l', 'o' }, ImageErrorCode::UnknownFormat },
        { "JPEG cut inside its headers", head(jpeg, 40), ImageErrorCode::CorruptData },
        { "JPEG magic then garbage", withGarbage("\xFF\xD8\xFF\xE0", 4), ImageErrorCode::CorruptData },
        { "JPEG claiming 60000 x 60000", huge, ImageErrorCode::TooLarge },
        { "PNG cut in half", head(png, png.size() / 2), ImageErrorCode::CorruptData },
        { "PNG signature then garbage", withGarbage("\x89PNG\r\n\x1A\n", 8), ImageErrorCode::CorruptData },
        { "GIF cut after its header", head(gif, 13), ImageErrorCode::CorruptData },
        { "GIF signature then garbage", withGarbage("GIF89a\x08\0\x08\0\0\0\0", 13), ImageErrorCode::CorruptData },
        { "HEIC brand then garbage", withGarbage("\0\0\0\x18"
                                                 "ftypheic\0\0\0\0mif1heic",
                                         24),
            ImageErrorCode::CorruptData },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto decoded = Image::fromData(c.bytes);
        ASSERT_TRUE(decoded.isError());
        EXPECT_EQ(decoded.error().domain, kImageErrorDomain);
        EXPECT_EQ(decoded.error().code, static_cast<int64_t>(c.code)) << decoded.error().toString();
    }
}

TEST(Image, JpegCutInsideItsScanDataStillDecodesToItsFullSize)
{
    // As on the phone platform, a partly written photo shows what arrived.
    const auto noise = makeNoiseImage(64, 64)->jpegData(0.8).releaseValue();
    // Noise makes the scan data by far the largest part of the file, so a cut at two thirds falls
    // well past the headers. That is the difference from the 40-byte cut above, which must fail:
    // here the dimensions are already known.
    const std::vector<uint8_t> cut(noise.begin(), noise.begin() + static_cast<ptrdiff_t>(noise.size() * 2 / 3));
    auto decoded = Image::fromData(cut);
    ASSERT_FALSE(decoded.isError()) << decoded.error().toString();
    EXPECT_EQ(decoded.value()->pixelSize(), (Size { 64, 64 }));
}

TEST(Image, FromFileReadsTheFileAndNamesItInErrors)
{
    // The process id keeps test processes running at the same time out of each other's folder.
    const auto dir = std::filesystem::temp_directory_path() / ("tov-image-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto path = (dir / "marker.png").string();
    {
        const auto bytes = makeMarkerImage()->pngData().releaseValue();
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before fromFile opens the path.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    auto image = Image::fromFile(path, 2.0);
    ASSERT_FALSE(image.isError()) << image.error().toString();
    EXPECT_EQ(image.value()->size(), (Size { kMarkerWidth / 2.0, kMarkerHeight / 2.0 }));

    auto missing = Image::fromFile((dir / "missing.png").string());
    ASSERT_TRUE(missing.isError());
    // A file that cannot be opened reports the system's own error, not one from the image domain,
    // so callers can tell a missing file from a damaged one.
    EXPECT_EQ(missing.error().domain, kPOSIXErrorDomain);
    EXPECT_EQ(missing.error().code, ENOENT);

    // Opening a directory may succeed and only reading it fail, so just the presence of an error
    // is checked.
    auto folder = Image::fromFile(dir.string());
    EXPECT_TRUE(folder.isError());
    std::filesystem::remove_all(dir);
}

TEST(Image, CropTakesUprightPointsAndScaleKeepsColours)
{
    // Stored 64 x 32 at scale 2, shown a quarter turn clockwise: 16 x 32 points with
    // red at the top right and blue at the bottom right.
    const auto image = Image::withScaleAndOrientation(makeMarkerImage(), 2, ImageOrientation::Right);
    // The rectangle is in upright points: x 10 to 16 and y 0 to 6 become pixels 20 to 32 and 0 to
    // 12 at scale 2, exactly the red block. Nothing is resampled, so the colour tolerance can be
    // as tight as 0.01.
    auto corner = image->cropped(Rect(10, 0, 6, 6));
    ASSERT_FALSE(corner.isError()) << corner.error().toString();
    EXPECT_EQ(corner.value()->orientation(), ImageOrientation::Up);
    EXPECT_EQ(corner.value()->scale(), 2.0);
    EXPECT_EQ(corner.value()->pixelSize(), (Size { 12, 12 }));
    EXPECT_TRUE(colorsNear(renderUpright(*corner.value())->colorAt(6, 6), Color::red(), 0.01));

    // Only 16 - 12 = 4 points remain to the right and 32 - 28 = 4 below, which is 8 x 8 pixels,
    // all within the blue block. A rectangle wholly outside, like the next one, is an error and
    // not an empty image.
    auto clipped = image->cropped(Rect(12, 28, 100, 100)).releaseValue();
    EXPECT_EQ(clipped->size(), (Size { 4, 4 })) << "clipped to the image";
    EXPECT_TRUE(colorsNear(renderUpright(*clipped)->colorAt(4, 4), Color::blue(), 0.01));
    EXPECT_TRUE(image->cropped(Rect(40, 40, 5, 5)).isError());

    // The explicit scale of 1 replaces the image's 2, so 32 x 64 upright pixels shrink to 8 x 16,
    // a factor of 4. The 12-pixel blocks become 3 pixels wide, covering x 5 to 7, and the samples
    // at x 6 hit their centres.
    auto half = image->scaledTo({ 8, 16 }, 1);
    ASSERT_FALSE(half.isError());
    EXPECT_EQ(half.value()->pixelSize(), (Size { 8, 16 }));
    EXPECT_EQ(half.value()->scale(), 1.0);
    auto drawn = renderUpright(*half.value());
    EXPECT_TRUE(colorsNear(drawn->colorAt(6, 1), Color::red()));
    EXPECT_TRUE(colorsNear(drawn->colorAt(6, 14), Color::blue()));
    EXPECT_TRUE(colorsNear(drawn->colorAt(1, 8), Color::fromWhite(0.8)));
    EXPECT_TRUE(image->scaledTo({ 0, 10 }).isError());
}

TEST(Image, AnimatedImagesShareDurationAndNormaliseEveryFrame)
{
    const auto a = Image::withScaleAndOrientation(makeMarkerImage(), 1, ImageOrientation::Left);
    const auto b = Image::withScaleAndOrientation(makeSolidImage(kMarkerWidth, kMarkerHeight, Color::green()), 1, ImageOrientation::Left);
    const auto animated = Image::animated({ a, b }, 1.5);
    ASSERT_TRUE(animated);
    // A total duration is split evenly: 1.5 seconds over two frames is 0.75 each.
    EXPECT_EQ(animated->frameDelays(), (std::vector<double> { 0.75, 0.75 }));
    EXPECT_EQ(animated->size(), (Size { kMarkerHeight, kMarkerWidth }));
    const auto upright = animated->normalized();
    ASSERT_EQ(upright->images().size(), 2u);
    EXPECT_EQ(upright->frameDelays(), animated->frameDelays());
    for (const auto& frame : upright->images()) {
        EXPECT_EQ(frame->orientation(), ImageOrientation::Up);
        // The width becomes 32, the stored height, which shows that each frame's pixels were
        // turned and not just its tag changed.
        EXPECT_EQ(frame->pixelWidth(), kMarkerHeight);
    }
    // Invalid input gives a null image here, not an error value: two frames with one delay, or no
    // frames at all.
    EXPECT_FALSE(Image::animated({ a, b }, std::vector<double> { 0.1 })) << "one delay per frame";
    EXPECT_FALSE(Image::animated({}, 1.0));
}
