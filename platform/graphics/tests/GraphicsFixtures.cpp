/*
 * Builds the images and encoded files that the graphics tests feed to the code under test, and the
 * helpers that judge the results. Pictures are drawn with BitmapContext or generated, then encoded
 * to GIF through FFmpeg or to HEIC through libheif. Orientation is added either as an Exif segment
 * spliced into a JPEG or as a libheif encoding option. The GIF and HEIC encoders read pixels as
 * native-endian ARGB words, row by row through the image's stride.
 */
#include "platform/graphics/tests/GraphicsFixtures.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <libheif/heif.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

namespace tov::test {

// Two differently coloured corners on a grey ground make rotations and mirrorings distinguishable
// from one another.
std::shared_ptr<Image> makeMarkerImage()
{
    auto context = BitmapContext::create({ kMarkerWidth, kMarkerHeight }).releaseValue();
    context->fillRect(Rect(0, 0, kMarkerWidth, kMarkerHeight), Color::fromWhite(0.8));
    context->fillRect(Rect(0, 0, kMarkerBlock, kMarkerBlock), Color::red());
    context->fillRect(Rect(kMarkerWidth - kMarkerBlock, 0, kMarkerBlock, kMarkerBlock), Color::blue());
    return context->makeImage();
}

// width and height are pixels, whereas the context wants points, hence the divisions: 3 pixels at
// scale 2 become 1.5 points and come back as 3 pixels.
std::shared_ptr<Image> makeSolidImage(int width, int height, const Color& color, double scale)
{
    auto context = BitmapContext::create({ width / scale, height / scale }, scale).releaseValue();
    context->fillRect(Rect(0, 0, width / scale, height / scale), color);
    return context->makeImage();
}

std::shared_ptr<Image> makeNoiseImage(int width, int height)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    // The seed must not be 0, since xorshift maps 0 to itself and would yield a black image.
    uint32_t state = 0x12345678u;
    for (size_t i = 0; i < pixels.size(); i += 4) {
        // xorshift32: fixed noise, the same on every run.
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        pixels[i] = static_cast<uint8_t>(state);
        pixels[i + 1] = static_cast<uint8_t>(state >> 8);
        pixels[i + 2] = static_cast<uint8_t>(state >> 16);
        pixels[i + 3] = 255;
    }
    return Image::fromPixels(width, height, pixels.data(), width * 4).releaseValue();
}

// Builds the smallest Exif block that holds an orientation: 6 bytes of signature, then 26 of TIFF
// (header 8, entry count 2, entry 12, next-IFD offset 4). The value is not range-checked, so tests
// can also write invalid ones.
std::vector<uint8_t> exifPayload(int exifOrientation, bool bigEndian)
{
    std::vector<uint8_t> out = { 'E', 'x', 'i', 'f', 0, 0 };
    auto u16 = [&](unsigned v) {
        if (bigEndian) {
            out.push_back(static_cast<uint8_t>(v >> 8));
            out.push_back(static_cast<uint8_t>(v));
        } else {
            out.push_back(static_cast<uint8_t>(v));
            out.push_back(static_cast<uint8_t>(v >> 8));
        }
    };
    // Swaps the halves as well as the bytes within them: 8 is written as 00 00 00 08 in big-endian
    // order and 08 00 00 00 in little-endian order.
    auto u32 = [&](unsigned v) {
        if (bigEndian) {
            u16(v >> 16);
            u16(v & 0xFFFF);
        } else {
            u16(v & 0xFFFF);
            u16(v >> 16);
        }
    };
    out.push_back(bigEndian ? 'M' : 'I');
    out.push_back(bigEndian ? 'M' : 'I');
    u16(42);
    // Offsets count from the byte-order mark, not from the Exif signature before it.
    u32(8); // IFD0 right after the header
    u16(1); // one entry
    u16(0x0112); // orientation
    u16(3); // SHORT
    u32(1); // count
    // A SHORT sits at the start of its 4-byte value field in both byte orders, so it is written
    // before the padding. A single u32 would put it in the wrong half for big-endian data.
    u16(static_cast<unsigned>(exifOrientation));
    u16(0); // value field padding
    u32(0); // no next IFD
    return out;
}

// Puts a new APP1 segment straight after the start-of-image marker and copies the rest of the JPEG
// behind it. The input must begin with that two-byte marker, which is skipped in the copy.
std::vector<uint8_t> withExifOrientation(const std::vector<uint8_t>& jpeg, int exifOrientation, bool bigEndian)
{
    const std::vector<uint8_t> payload = exifPayload(exifOrientation, bigEndian);
    // A JPEG segment length counts its own two bytes: 32 bytes of payload give 34, written as 00
    // 22. It is big-endian whatever order the Exif data uses.
    const size_t length = payload.size() + 2;
    std::vector<uint8_t> out = { 0xFF, 0xD8, 0xFF, 0xE1, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length) };
    out.insert(out.end(), payload.begin(), payload.end());
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

// Needs at least one frame, one delay per frame, and frames of the same size as the first. Delays
// are in hundredths of a second, the codec's time base.
std::vector<uint8_t> encodeGif(const std::vector<std::shared_ptr<Image>>& frames, const std::vector<int>& delays)
{
    const int w = frames.front()->pixelWidth();
    const int h = frames.front()->pixelHeight();
    AVFormatContext* oc = nullptr;
    EXPECT_GE(avformat_alloc_output_context2(&oc, nullptr, "gif", nullptr), 0);
    // Collects the file in memory. The buffer must be in place before the header is written.
    EXPECT_GE(avio_open_dyn_buf(&oc->pb), 0);
    // The last frame has no successor to measure its delay against.
    av_opt_set_int(oc->priv_data, "final_delay", delays.back(), 0);
    AVStream* stream = avformat_new_stream(oc, nullptr);
    const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_GIF);
    AVCodecContext* codec = avcodec_alloc_context3(encoder);
    codec->width = w;
    codec->height = h;
    codec->pix_fmt = AV_PIX_FMT_RGB8;
    codec->time_base = { 1, 100 };
    EXPECT_GE(avcodec_open2(codec, encoder, nullptr), 0);
    EXPECT_GE(avcodec_parameters_from_context(stream->codecpar, codec), 0);
    stream->time_base = codec->time_base;
    EXPECT_GE(avformat_write_header(oc, nullptr), 0);

    AVPacket* packet = av_packet_alloc();
    // Takes packets until the encoder has none ready. Timestamps are rescaled because writing the
    // header may change the stream's time base, and av_write_frame leaves the packet's reference
    // with the caller.
    auto drain = [&] {
        while (avcodec_receive_packet(codec, packet) == 0) {
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            EXPECT_GE(av_write_frame(oc, packet), 0);
            av_packet_unref(packet);
        }
    };
    int64_t pts = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        AVFrame* frame = av_frame_alloc();
        frame->format = AV_PIX_FMT_RGB8;
        frame->width = w;
        frame->height = h;
        EXPECT_GE(av_frame_get_buffer(frame, 0), 0);
        const Image& image = *frames[i];
        for (int y = 0; y < h; ++y) {
            const auto* in = reinterpret_cast<const uint32_t*>(image.data() + static_cast<size_t>(y) * image.stride());
            for (int x = 0; x < w; ++x) {
                const uint32_t argb = in[x];
                // Alpha is ignored, so translucent pixels come out as over black. Grey 204 packs
                // to 6 << 5 | 6 << 2 | 3, which is 219.
                const unsigned r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
                // RGB8 packs 3 bits red, 3 green, 2 blue, red in the high bits.
                frame->data[0][y * frame->linesize[0] + x] = static_cast<uint8_t>((r >> 5) << 5 | (g >> 5) << 2 | (b >> 6));
            }
        }
        // A frame lasts until the next one's timestamp: delays of 10, 20 and 30 give timestamps 0,
        // 10 and 30, and final_delay supplies the last 30.
        frame->pts = pts;
        pts += delays[i];
        EXPECT_GE(avcodec_send_frame(codec, frame), 0);
        av_frame_free(&frame);
        drain();
    }
    // A null frame tells the encoder that no more input follows, so the drain after it collects
    // what it still holds.
    avcodec_send_frame(codec, nullptr);
    drain();
    EXPECT_GE(av_write_trailer(oc), 0);
    uint8_t* buffer = nullptr;
    // Must follow the trailer, which completes the file. It frees the I/O context but hands the
    // byte buffer over, to be released with av_free.
    const int size = avio_close_dyn_buf(oc->pb, &buffer);
    std::vector<uint8_t> bytes(buffer, buffer + size);
    av_free(buffer);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_free_context(oc);
    return bytes;
}

// If libheif offers no HEVC encoder, the result carries a skipReason and no bytes, so the calling
// test can skip instead of failing. Later errors are reported as test failures.
HeicResult encodeHeic(const Image& image, int exifOrientation)
{
    HeicResult result;
    if (!heif_have_encoder_for_format(heif_compression_HEVC)) {
        result.skipReason = "this libheif has no HEVC encoder (x265 plugin missing)";
        return result;
    }
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    heif_error error = heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder);
    if (error.code != heif_error_Ok) {
        heif_context_free(context);
        result.skipReason = std::string("no HEVC encoder: ") + error.message;
        return result;
    }
    heif_encoder_set_lossy_quality(encoder, 90);
    const int w = image.pixelWidth();
    const int h = image.pixelHeight();
    heif_image* picture = nullptr;
    EXPECT_EQ(heif_image_create(w, h, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &picture).code, heif_error_Ok);
    EXPECT_EQ(heif_image_add_plane(picture, heif_channel_interleaved, w, h, 8).code, heif_error_Ok);
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(picture, heif_channel_interleaved, &stride);
    for (int y = 0; y < h; ++y) {
        const auto* in = reinterpret_cast<const uint32_t*>(image.data() + static_cast<size_t>(y) * image.stride());
        for (int x = 0; x < w; ++x) {
            // Takes red, green and blue out of the ARGB word and drops alpha. The plane has its
            // own stride, which may exceed 3 * w.
            plane[y * stride + 3 * x] = static_cast<uint8_t>(in[x] >> 16);
            plane[y * stride + 3 * x + 1] = static_cast<uint8_t>(in[x] >> 8);
            plane[y * stride + 3 * x + 2] = static_cast<uint8_t>(in[x]);
        }
    }
    heif_encoding_options* options = heif_encoding_options_alloc();
    // The cast works because libheif numbers its orientations 1 to 8 just as Exif does.
    options->image_orientation = static_cast<heif_orientation>(exifOrientation);
    error = heif_context_encode_image(context, picture, encoder, options, nullptr);
    EXPECT_EQ(error.code, heif_error_Ok) << error.message;
    heif_writer writer {};
    writer.writer_api_version = 1;
    // Being a C callback, the lambda can capture nothing, so the output vector travels through
    // userdata. It appends, so the file may arrive in several pieces.
    writer.write = [](heif_context*, const void* data, size_t size, void* userdata) {
        auto* out = static_cast<std::vector<uint8_t>*>(userdata);
        out->insert(out->end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
        return heif_error { heif_error_Ok, heif_suberror_Unspecified, "" };
    };
    error = heif_context_write(context, &writer, &result.bytes);
    EXPECT_EQ(error.code, heif_error_Ok) << error.message;
    heif_encoding_options_free(options);
    heif_image_release(picture);
    heif_encoder_release(encoder);
    heif_context_free(context);
    return result;
}

// Every component, alpha included, must lie within the tolerance by itself; differences are not
// summed.
bool colorsNear(const Color& a, const Color& b, double tolerance)
{
    return std::abs(a.redComponent() - b.redComponent()) <= tolerance
        && std::abs(a.greenComponent() - b.greenComponent()) <= tolerance
        && std::abs(a.blueComponent() - b.blueComponent()) <= tolerance
        && std::abs(a.alphaComponent() - b.alphaComponent()) <= tolerance;
}

// Draws the image with its orientation applied, so tests can read colours where a viewer would see
// them. Using the image's own size and scale avoids any stretching.
std::unique_ptr<BitmapContext> renderUpright(const Image& image)
{
    auto context = BitmapContext::create(image.size(), image.scale()).releaseValue();
    context->drawImage(image, Rect({ 0, 0 }, image.size()));
    return context;
}

} // namespace tov::test
