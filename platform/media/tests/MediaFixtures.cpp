/*
 * Builds what media tests run on: a scratch folder set up by a test start hook, synthetic clips
 * written into it, and a bound Unix socket. makeClipAt turns a ClipSpec into a file by letting a
 * SamplePump pull generated pictures and sine tones into an AssetWriter's inputs, and it waits
 * until the writer completes, fails or times out. The pictures carry known content, a red corner
 * marker and optionally the frame index as eight black or white bars, which readFrameNumber
 * decodes from a rendered image. The folder is shared state: temporaryPath resolves against it, so
 * paths should be asked for after the start hook has run. Failures are recorded as gtest failures
 * instead of being thrown.
 */
#include "MediaFixtures.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/testing/TestEnvironment.h"
#include "platform/media/AssetWriter.h"
#include "platform/media/AssetWriterInputPixelBufferAdaptor.h"
#include "platform/media/SampleBuffer.h"
#include "platform/media/SamplePump.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace tov::test {

namespace {

std::string& currentFolder()
{
    static std::string folder;
    return folder;
}

// Initialising this constant registers the hooks before any test runs. Nothing reads its value,
// hence maybe_unused.
[[maybe_unused]] const bool kHooks = [] {
    addTestStartHook([] {
        char pattern[] = "/tmp/tov-media-XXXXXX";
        // mkdtemp fills in the X's in place, so on success pattern holds the new folder's path.
        // The fallback is /tmp itself, which the end hook must recognise and leave alone.
        currentFolder() = mkdtemp(pattern) ? pattern : "/tmp";
    });
    addTestEndHook([] {
        if (getenv("TOV_KEEP_FIXTURES"))
            return;
        // With an error_code, remove_all reports a failed cleanup here instead of throwing out of
        // the hook.
        std::error_code ignored;
        if (currentFolder() != "/tmp")
            std::filesystem::remove_all(currentFolder(), ignored);
    });
    return true;
}();

// A deterministic noise source: the same clip every run.
uint32_t nextNoise(uint32_t& state)
{
    state = state * 1664525u + 1013904223u;
    // The high byte is used because the low bits of a generator modulo 2^32 repeat after very
    // short periods.
    return state >> 24;
}

std::shared_ptr<PixelBuffer> makePicture(const ClipSpec& spec, int index)
{
    auto buffer = PixelBuffer::create(spec.width, spec.height, spec.tenBitSource ? PixelFormat::YUV420Planar10 : PixelFormat::YUV420Planar).releaseValue();
    // A custom painter owns the whole picture: the marker, the ramp and the frame number bars
    // below are all skipped, and only the colour tags are still applied.
    if (spec.paint) {
        spec.paint(*buffer, index);
        if (spec.color)
            buffer->setColorTags(spec.color->colorPrimaries, spec.color->transferFunction, spec.color->yCbCrMatrix);
        return buffer;
    }
    // Values are worked out as 8-bit codes and shifted up for 10-bit pictures, so 16 becomes 64
    // and 240 becomes 960.
    int shift = spec.tenBitSource ? 2 : 0;
    // Seeding from the index makes each frame's noise independent of which frames were made before
    // it.
    uint32_t noise = 12345u + uint32_t(index) * 7919u;
    int marker = markerSize(spec.width, spec.height);
    for (int plane = 0; plane < 3; ++plane) {
        int w = plane ? (spec.width + 1) / 2 : spec.width;
        int h = plane ? (spec.height + 1) / 2 : spec.height;
        // markerSize is always even, so half of it covers exactly the same area in the subsampled
        // chroma planes.
        int m = plane ? marker / 2 : marker;
        uint8_t* base = buffer->baseAddressOfPlane(plane);
        size_t stride = buffer->bytesPerRowOfPlane(plane);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                int value;
                if (x < m && y < m) {
                    // BT.601/709-ish saturated red: low luma, high Cr.
                    value = plane == 0 ? 82 : (plane == 1 ? 90 : 240);
                } else if (plane == 0) {
                    // A diagonal ramp from 32 to 191 that shifts by 4 codes per frame, so
                    // neighbouring frames differ. Noise adds -24 to 23, which can reach 8, and the
                    // clamp below brings that back to 16.
                    value = 32 + ((x + y + index * 4) % 160);
                    if (spec.noisy)
                        value += int(nextNoise(noise) % 48) - 24;
                } else {
                    value = spec.neutralChroma ? 128 : 128 + int(40 * std::sin((x + index) * 0.1 + plane));
                }
                value = std::clamp(value, 16, 240) << shift;
                if (spec.tenBitSource)
                    reinterpret_cast<uint16_t*>(base + y * stride)[x] = uint16_t(value);
                else
                    base[y * stride + x] = uint8_t(value);
            }
        }
    }
    // The bottom quarter is overwritten with eight vertical bars, highest bit on the left. Index 5
    // (00000101) gives white bars at positions 5 and 7, counting from 0. Only the low eight bits
    // fit, so frame 256 looks like frame 0.
    if (spec.frameNumber) {
        uint8_t* luma = buffer->baseAddressOfPlane(0);
        size_t stride = buffer->bytesPerRowOfPlane(0);
        int top = spec.height * 3 / 4;
        for (int y = top; y < spec.height; ++y) {
            for (int x = 0; x < spec.width; ++x) {
                int bit = 7 - std::min(7, x * 8 / spec.width);
                int value = ((index >> bit) & 1) ? 235 : 16;
                if (spec.tenBitSource)
                    reinterpret_cast<uint16_t*>(luma + y * stride)[x] = uint16_t(value << 2);
                else
                    luma[y * stride + x] = uint8_t(value);
            }
        }
        // Neutral chroma under the bars keeps them grey, so that the red, green and blue averaged
        // by readFrameNumber all stay near black or near white.
        for (int plane = 1; plane < 3; ++plane) {
            uint8_t* base = buffer->baseAddressOfPlane(plane);
            size_t chromaStride = buffer->bytesPerRowOfPlane(plane);
            for (int y = top / 2; y < (spec.height + 1) / 2; ++y) {
                for (int x = 0; x < (spec.width + 1) / 2; ++x) {
                    if (spec.tenBitSource)
                        reinterpret_cast<uint16_t*>(base + y * chromaStride)[x] = 128 << 2;
                    else
                        base[y * chromaStride + x] = 128;
                }
            }
        }
    }
    if (spec.color)
        buffer->setColorTags(spec.color->colorPrimaries, spec.color->transferFunction, spec.color->yCbCrMatrix);
    return buffer;
}

// Audio is appended in buffers of this many frames, like a decoder's AAC frames.
constexpr int kAudioChunk = 1024;

} // namespace

// A sixth of the shorter side, at least 4 and rounded down to even: 128×64 gives 64 / 6 = 10, and
// 100×90 gives 15, then 14.
int markerSize(int width, int height) { return std::max(4, std::min(width, height) / 6) & ~1; }

std::string temporaryPath(const std::string& name) { return currentFolder() + "/" + name; }

// Returns a descriptor that is bound but not yet listening, and that the caller must close. On
// failure it records a test failure and returns -1. bind creates the socket's file, so it fails if
// the path already exists.
int bindUnixSocket(const std::string& path)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // Equality is refused too, because strcpy also needs room for the terminating zero.
    if (path.size() >= sizeof address.sun_path) {
        ADD_FAILURE() << "socket path too long: " << path;
        return -1;
    }
    std::strcpy(address.sun_path, path.c_str());
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ADD_FAILURE() << "cannot bind a socket at " << path;
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    return fd;
}

// Returns 0 to 255, or -1 if the image is empty, too small or has a bar that is neither dark nor
// bright.
int readFrameNumber(const Image& image)
{
    int width = image.pixelWidth();
    int height = image.pixelHeight();
    const uint8_t* data = image.data();
    int stride = image.stride();
    if (!data || width < 8 || height < 4)
        return -1;
    int number = 0;
    // Seven eighths down is the middle of the bottom quarter, and x below is the centre of each
    // bar, as far as possible from edges blurred by scaling or compression. At width 64 the
    // samples fall at 4, 12, up to 60.
    int y = height * 7 / 8;
    for (int bit = 0; bit < 8; ++bit) {
        int x = (2 * bit + 1) * width / 16;
        const uint8_t* pixel = data + y * stride + x * 4;
        // A plain average gives the same result whether the pixel starts with red or with blue.
        int luma = (pixel[0] + pixel[1] + pixel[2]) / 3;
        if (luma > 80 && luma < 170)
            return -1;
        number = number * 2 + (luma >= 170 ? 1 : 0);
    }
    return number;
}

// The path comes back even when writing failed; the failure shows up only in the test's results.
std::string makeClip(const std::string& name, const ClipSpec& spec)
{
    std::string path = temporaryPath(name);
    makeClipAt(path, spec);
    return path;
}

// The order matters: inputs are added before startWriting, and the session is opened before the
// pump starts delivering samples.
void makeClipAt(const std::string& path, const ClipSpec& spec)
{
    auto created = AssetWriter::create(path, spec.fileType);
    if (created.isError()) {
        ADD_FAILURE() << "fixture writer: " << created.error().toString();
        return;
    }
    auto writer = created.releaseValue();
    writer->shouldOptimizeForNetworkUse = spec.optimizeForNetworkUse;
    writer->metadata = spec.metadata;
    if (spec.hintDuration)
        writer->overallDurationHint = MediaTime::makeWithSeconds(spec.seconds, 600);
    auto pump = SamplePump::create();
    // One queue for every input, as an exporter feeds them.
    auto queue = DispatchQueue::createSerial("fixture");
    // Kept here until the clip is written: the pump holds it weakly.
    std::shared_ptr<AssetWriterInputPixelBufferAdaptor> adaptor;

    if (spec.video) {
        VideoOutputSettings settings;
        settings.codec = spec.codec;
        settings.width = spec.width;
        settings.height = spec.height;
        settings.compressionProperties.averageBitRate = spec.bitRate;
        settings.compressionProperties.profileLevel = spec.profileLevel;
        settings.compressionProperties.maxKeyFrameInterval = spec.maxKeyFrameInterval;
        settings.compressionProperties.allowFrameReordering = spec.allowFrameReordering;
        settings.colorProperties = spec.color;
        auto video = AssetWriterInput::create(MediaType::Video, settings);
        video->transform = spec.transform;
        EXPECT_TRUE(writer->canAddInput(video));
        writer->addInput(video);
        adaptor = AssetWriterInputPixelBufferAdaptor::create(video, {});
        // Rounded, because the quotient may land just under a whole number and truncation would
        // then lose the last frame. 0.2 s at 1/30 s per frame gives 6.
        int frames = int(std::lround(spec.seconds / spec.frameDuration.seconds()));
        // The counter is shared, so copies of the source block advance the same count. The block
        // also captures spec by value and does not depend on the caller's object.
        auto next = std::make_shared<int>(0);
        auto source = [=]() -> ErrorOr<std::shared_ptr<SampleBuffer>> {
            if (*next >= frames)
                return std::shared_ptr<SampleBuffer> {};
            int index = (*next)++;
            // Times are multiplied from the index instead of summed, so frame 3 starts at exactly
            // three frame durations.
            return SampleBuffer::createForImage(makePicture(spec, index), spec.frameDuration.multiply(index), spec.frameDuration);
        };
        std::weak_ptr<AssetWriterInputPixelBufferAdaptor> weakAdaptor = adaptor;
        pump->addLane(video, queue, source, [weakAdaptor](const std::shared_ptr<SampleBuffer>& sample) {
            auto adaptor = weakAdaptor.lock();
            return adaptor && adaptor->appendPixelBufferWithPresentationTime(sample->imageBuffer(), sample->presentationTimeStamp());
        });
    }
    for (size_t track = 0; track < spec.audioChannels.size(); ++track) {
        int channels = spec.audioChannels[track];
        AudioOutputSettings settings;
        settings.formatID = kAudioFormatMPEG4AAC;
        // writtenChannels sets only the encoder's layout; the generated samples keep the track's
        // own channel count. Zero means both are the same.
        settings.numberOfChannels = spec.writtenChannels ? spec.writtenChannels : channels;
        settings.sampleRate = 44100;
        settings.encoderBitRate = 64000 * std::min(settings.numberOfChannels, 2);
        auto input = AssetWriterInput::create(MediaType::Audio, settings);
        EXPECT_TRUE(writer->canAddInput(input));
        writer->addInput(input);
        // Tracks beyond the end of audioAmplitudes get 0.3.
        float amplitude = track < spec.audioAmplitudes.size() ? spec.audioAmplitudes[track] : 0.3f;
        int64_t total = int64_t(std::lround(spec.seconds * spec.audioSampleRate));
        auto written = std::make_shared<int64_t>(0);
        auto source = [=]() -> ErrorOr<std::shared_ptr<SampleBuffer>> {
            if (*written >= total)
                return std::shared_ptr<SampleBuffer> {};
            // The last buffer may be short: 0.2 s at 44100 Hz is 8820 frames, eight buffers of
            // 1024 and one of 628.
            int n = int(std::min<int64_t>(kAudioChunk, total - *written));
            std::vector<float> samples(size_t(n * channels));
            for (int i = 0; i < n; ++i) {
                // Time counts from the start of the track, not of the buffer, so the sine runs on
                // without clicks between buffers. Each channel has its own pitch: 220 and 440 Hz
                // in a stereo first track, 440 and 660 Hz in the second.
                double t = double(*written + i) / spec.audioSampleRate;
                for (int c = 0; c < channels; ++c)
                    samples[size_t(i * channels + c)] = float(amplitude * std::sin(2 * M_PI * 220.0 * (c + 1 + track) * t));
            }
            auto sample = SampleBuffer::createWithInterleavedFloat(samples.data(), n, channels, spec.audioSampleRate, MediaTime::make(*written, spec.audioSampleRate));
            *written += n;
            return sample;
        };
        pump->addLane(input, queue, source);
    }
    if (!writer->startWriting()) {
        ADD_FAILURE() << "fixture writer: " << writer->error()->toString();
        return;
    }
    writer->startSessionAtSourceTime(MediaTime::zero());

    // Shared with the completion handler, which may still run after this function has given up
    // waiting.
    auto finished = std::make_shared<std::atomic<bool>>(false);
    // The pump lives in the inputs' blocks, which the writer keeps: hold it weakly.
    std::weak_ptr<AssetWriter> weakWriter = writer;
    pump->start({}, [weakWriter, finished](std::optional<Error>) {
        if (auto strong = weakWriter.lock())
            strong->finishWritingWithCompletionHandler([finished] { *finished = true; });
    });
    // Only a guard against a hang: a loaded machine encodes the larger noisy clips far
    // slower than real time, and ctest's own limit is ten minutes.
    bool done = runMainUntil([&] { return finished->load() || writer->status() == AssetWriterStatus::Failed; }, 300);
    EXPECT_TRUE(done);
    // The wait also ends when the writer fails, so done alone doesn't prove success; the status
    // does.
    if (writer->status() != AssetWriterStatus::Completed)
        ADD_FAILURE() << "fixture writer ended with status " << int(writer->status()) << ": " << (writer->error() ? writer->error()->toString() : "no error");
}

} // namespace tov::test
