// tovanique-testclip: writes a synthetic clip with the media layer's own writer,
// as input for the compression benchmarks: moving, noisy pictures (so that an
// encoder has real work and a bit rate to meet) and a tone on every channel.
//
//   tovanique-testclip OUTPUT [--size WxH] [--fps N|N/D] [--seconds S] [--bitrate BPS]
//       [--kind noisy|static|screen] [--channels N] [--rotate 0|90|180|270]
//       [--codec h264|hevc] [--ten-bit]
//
// Defaults: 1920x1080, 30 fps, 20 s, 16 Mb/s H.264 (a phone recording's rate),
// stereo AAC 44.1 kHz, noisy pictures, upright. --fps 30000/1001 writes 29.97 fps.
// --codec hevc writes HEVC Main (tagged hvc1, as phones do), --ten-bit HEVC Main10
// (BT.709 pictures at 10 bits). An OUTPUT ending in .mov is a QuickTime movie.
// Kinds: "noisy" is camera-like (grain that differs in every frame, a moving
// gradient and a sweeping square); "static" is a still scene with fixed grain and a
// small moving square; "screen" is a screen recording: sharp dark glyphs on white
// that scroll now and then. --channels 0 writes no audio; 6 writes 5.1. --rotate
// stores the pictures as they are and tags the track to be turned on playback, as
// phones record portrait video. Numbers are read whole and in range, or it is a
// usage error.
// The output must not exist yet; it appears only once complete (the writer stages
// it under a hidden name), Ctrl-C or SIGTERM leaves nothing, and what a SIGKILL left
// the next run in that folder sweeps away.

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/DisplayText.h"
#include "platform/foundation/StrictNumber.h"
#include "platform/media/AssetWriter.h"
#include "platform/media/AssetWriterInputPixelBufferAdaptor.h"
#include "platform/media/SampleBuffer.h"
#include "platform/media/SamplePump.h"
#include "platform/media/VideoOrientation.h"
#include "tools/InterruptWatcher.h"
#include "tools/ToolOption.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

using namespace tov;

namespace {

enum class Kind {
    Noisy,
    Static,
    Screen,
};

struct Options {
    std::string output;
    int width { 1920 };
    int height { 1080 };
    // Frames per second as a fraction, so that 29.97 fps is exact.
    int fpsNum { 30 };
    int fpsDen { 1 };
    double seconds { 20 };
    int64_t bitRate { 16000000 };
    Kind kind { Kind::Noisy };
    int channels { 2 };
    int rotate { 0 };
    bool hevc { false };
    bool tenBit { false };
    double fps() const { return double(fpsNum) / fpsDen; }
};

// Audio goes in buffers of an AAC frame's length.
constexpr int kAudioChunk = 1024;
constexpr int kSampleRate = 44100;

// The next value of a small linear congruential generator: grain that is the same
// on every run, so benchmark figures compare.
uint32_t nextNoise(uint32_t& state)
{
    state = state * 1664525u + 1013904223u;
    return state;
}

// Camera-like: a moving diagonal gradient with a bright square sweeping across,
// plus grain that differs in every frame, so that no two frames are alike. Static:
// the same with still gradient and grain, and a small square drifting.
int lumaOf(const Options& o, int index, int x, int y, uint32_t& noise)
{
    bool still = o.kind == Kind::Static;
    int box = still ? o.height / 12 : o.height / 4;
    int boxX = (index * (still ? 2 : 12)) % std::max(1, o.width - box);
    int boxY = o.height / 2 - box / 2 + int(o.height / 4 * std::sin(index * 0.05));
    bool inBox = x >= boxX && x < boxX + box && y >= boxY && y < boxY + box;
    int value = inBox ? 200 : 40 + ((x + y + (still ? 0 : index * 6)) % 160);
    return value + int(nextNoise(noise) >> 27) - 16;
}

// Screen-like: rows of dark glyph strokes on white, one or two pixels wide, that
// scroll up a line's height every half second, with a blinking caret.
int screenLumaOf(const Options& o, int index, int x, int y)
{
    constexpr int kLine = 18;
    constexpr int kGlyph = 9;
    int scroll = int(index / std::max(1.0, o.fps() / 2)) * kLine;
    int line = (y + scroll) / kLine;
    int inLine = (y + scroll) % kLine;
    int glyph = x / kGlyph;
    int inGlyph = x % kGlyph;
    if (inLine < 3 || inLine > 14 || inGlyph > 6)
        return 235;
    // Each glyph is a fixed pattern of strokes picked from its line and column.
    uint32_t seed = uint32_t(line) * 7919u + uint32_t(glyph) * 104729u;
    uint32_t shape = nextNoise(seed);
    if ((shape >> 28) < 3)
        return 235; // a space between words
    bool stroke = ((shape >> (inGlyph * 2)) & 1) && ((shape >> (16 + inLine / 2)) & 3) != 0;
    bool caret = glyph == (index / 4) % 60 && (index / 15) % 2 == 0;
    return stroke || caret ? 24 : 235;
}

std::shared_ptr<PixelBuffer> makePicture(const Options& o, int index, uint32_t& noise)
{
    auto buffer = PixelBuffer::create(o.width, o.height, PixelFormat::YUV420Planar).releaseValue();
    // Fixed grain for a still scene: the same seed every frame.
    if (o.kind == Kind::Static)
        noise = 12345;
    for (int plane = 0; plane < 3; ++plane) {
        int w = plane ? (o.width + 1) / 2 : o.width;
        int h = plane ? (o.height + 1) / 2 : o.height;
        uint8_t* base = buffer->baseAddressOfPlane(plane);
        size_t stride = buffer->bytesPerRowOfPlane(plane);
        for (int y = 0; y < h; ++y) {
            uint8_t* row = base + y * stride;
            for (int x = 0; x < w; ++x) {
                int value;
                if (o.kind == Kind::Screen)
                    value = plane == 0 ? screenLumaOf(o, index, x, y) : 128 + (plane == 1 ? 6 : -4) * ((x / 64 + y / 64) % 2);
                else if (plane == 0)
                    value = lumaOf(o, index, x, y, noise);
                else
                    value = 128 + int(50 * std::sin((x + (o.kind == Kind::Static ? 0 : index * 2)) * 0.02 + y * 0.01 + plane * 2));
                row[x] = uint8_t(std::clamp(value, 16, 240));
            }
        }
    }
    buffer->setColorTags(kColorPrimariesITU_R_709_2, kTransferFunctionITU_R_709_2, kYCbCrMatrixITU_R_709_2);
    return buffer;
}

// The largest size H.264 takes a side, and the fastest and longest clips worth making.
constexpr int64_t kMaxSide = 16880;
constexpr int64_t kMaxFrameRate = 240;
constexpr double kMaxSeconds = 3600;

bool parse(int argc, char** argv, Options& o, std::string& problem)
{
    auto take = [&](auto parsed, const char* option, auto& into) { return ToolOption::take(std::move(parsed), option, into, problem); };
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        bool hasValue = i + 1 < argc;
        if (arg == "--size" && hasValue) {
            std::pair<int64_t, int64_t> size;
            if (!take(StrictNumber::parseIntegerPair(argv[++i], 'x', 2, kMaxSide), "--size WxH", size))
                return false;
            o.width = int(size.first);
            o.height = int(size.second);
        } else if (arg == "--fps" && hasValue) {
            std::string text = argv[++i];
            if (text.find('/') != std::string::npos) {
                std::pair<int64_t, int64_t> rate;
                if (!take(StrictNumber::parseIntegerPair(text, '/', 1, kMaxFrameRate * 1001), "--fps N/D", rate))
                    return false;
                o.fpsNum = int(rate.first);
                o.fpsDen = int(rate.second);
                if (o.fps() > kMaxFrameRate)
                    return problem = "--fps: at most " + std::to_string(kMaxFrameRate) + " frames a second", false;
            } else {
                int64_t fps = 0;
                if (!take(StrictNumber::parseInteger(text, 1, kMaxFrameRate), "--fps", fps))
                    return false;
                o.fpsNum = int(fps);
                o.fpsDen = 1;
            }
        } else if (arg == "--kind" && hasValue) {
            std::string kind = argv[++i];
            if (kind == "noisy")
                o.kind = Kind::Noisy;
            else if (kind == "static")
                o.kind = Kind::Static;
            else if (kind == "screen")
                o.kind = Kind::Screen;
            else
                return problem = "--kind is noisy, static or screen, not " + DisplayText::quoted(kind), false;
        } else if (arg == "--channels" && hasValue) {
            int64_t channels = 0;
            if (!take(StrictNumber::parseInteger(argv[++i], 0, 8), "--channels", channels))
                return false;
            o.channels = int(channels);
        } else if (arg == "--rotate" && hasValue) {
            int64_t degrees = 0;
            if (!take(StrictNumber::parseInteger(argv[++i], 0, 270), "--rotate", degrees))
                return false;
            if (degrees % 90 != 0)
                return problem = "--rotate is 0, 90, 180 or 270", false;
            o.rotate = int(degrees);
        } else if (arg == "--seconds" && hasValue) {
            if (!take(StrictNumber::parseDecimal(argv[++i], 0, kMaxSeconds), "--seconds", o.seconds))
                return false;
        } else if (arg == "--codec" && hasValue) {
            std::string codec = argv[++i];
            if (codec != "h264" && codec != "hevc")
                return problem = "--codec is h264 or hevc, not " + DisplayText::quoted(codec), false;
            o.hevc = codec == "hevc";
        } else if (arg == "--ten-bit") {
            o.tenBit = true;
        } else if (arg == "--bitrate" && hasValue) {
            if (!take(StrictNumber::parseInteger(argv[++i], 1, 2147483647), "--bitrate (bits per second)", o.bitRate))
                return false;
        } else if (!arg.empty() && arg[0] != '-' && o.output.empty()) {
            o.output = arg;
        } else {
            bool known = arg == "--size" || arg == "--fps" || arg == "--seconds" || arg == "--bitrate" || arg == "--kind" || arg == "--channels"
                || arg == "--rotate" || arg == "--codec";
            problem = known ? arg + " needs a value" : "unexpected " + DisplayText::quoted(arg);
            return false;
        }
    }
    if (o.output.empty())
        return problem = "OUTPUT is required", false;
    if (o.tenBit)
        o.hevc = true;
    // At least one picture.
    if (std::lround(o.seconds * o.fps()) < 1)
        return problem = "--seconds: too short for one picture at this frame rate", false;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    InterruptWatcher::start("tovanique-testclip");
    Options o;
    std::string problem;
    if (!parse(argc, argv, o, problem)) {
        std::fprintf(stderr, "tovanique-testclip: %s\n", problem.c_str());
        std::fprintf(stderr,
            "usage: tovanique-testclip OUTPUT [--size WxH] [--fps N|N/D] [--seconds S] [--bitrate BPS]\n"
            "           [--kind noisy|static|screen] [--channels N] [--rotate 0|90|180|270]\n"
            "           [--codec h264|hevc] [--ten-bit]\n");
        return 2;
    }
    InterruptWatcher::sweepLeftoversBeside(o.output);
    bool movie = o.output.size() >= 4 && o.output.compare(o.output.size() - 4, 4, ".mov") == 0;
    auto created = AssetWriter::create(o.output, movie ? kFileTypeQuickTimeMovie : kFileTypeMPEG4);
    if (created.isError()) {
        std::fprintf(stderr, "tovanique-testclip: %s\n", DisplayText::quoted(created.error().toString()).c_str());
        return 1;
    }
    auto writer = created.releaseValue();

    VideoOutputSettings videoSettings;
    videoSettings.codec = o.hevc ? kVideoCodecTypeHEVC : kVideoCodecTypeH264;
    if (o.tenBit)
        videoSettings.compressionProperties.profileLevel = kProfileLevelHEVCMain10AutoLevel;
    videoSettings.width = o.width;
    videoSettings.height = o.height;
    videoSettings.compressionProperties.averageBitRate = o.bitRate;
    videoSettings.compressionProperties.maxKeyFrameInterval = int(std::lround(o.fps()));
    auto video = AssetWriterInput::create(MediaType::Video, videoSettings);
    video->transform = VideoOrientation::uprightTransform(o.rotate, Size { double(o.width), double(o.height) });
    auto adaptor = AssetWriterInputPixelBufferAdaptor::create(video, {});
    AudioOutputSettings audioSettings;
    audioSettings.formatID = kAudioFormatMPEG4AAC;
    audioSettings.numberOfChannels = std::max(1, o.channels);
    audioSettings.sampleRate = kSampleRate;
    // About 64 kb/s a channel, as phones record.
    audioSettings.encoderBitRate = 64000 * std::max(1, o.channels);
    auto audio = AssetWriterInput::create(MediaType::Audio, audioSettings);
    if (!writer->canAddInput(video) || (o.channels > 0 && !writer->canAddInput(audio))) {
        std::fprintf(stderr, "tovanique-testclip: the writer refused the settings\n");
        return 1;
    }
    writer->addInput(video);
    if (o.channels > 0)
        writer->addInput(audio);
    if (!writer->startWriting()) {
        std::fprintf(stderr, "tovanique-testclip: %s\n", DisplayText::quoted(writer->error()->toString()).c_str());
        return 1;
    }
    writer->startSessionAtSourceTime(MediaTime::zero());

    std::mutex mutex;
    std::condition_variable ended;
    bool finished = false;
    // A failed writer runs each block once more; the failed append ends the input.
    auto pump = SamplePump::create();
    auto queue = DispatchQueue::createSerial("testclip");
    int frames = int(std::lround(o.seconds * o.fps()));
    int nextFrame = 0;
    uint32_t noise = 12345;
    pump->addLane(
        video, queue,
        [&]() -> ErrorOr<std::shared_ptr<SampleBuffer>> {
            if (nextFrame >= frames)
                return std::shared_ptr<SampleBuffer> {};
            int index = nextFrame++;
            return SampleBuffer::createForImage(
                makePicture(o, index, noise), MediaTime::make(int64_t(index) * o.fpsDen, o.fpsNum), MediaTime::make(o.fpsDen, o.fpsNum));
        },
        [&](const std::shared_ptr<SampleBuffer>& sample) { return adaptor->appendPixelBufferWithPresentationTime(sample->imageBuffer(), sample->presentationTimeStamp()); });
    int64_t totalSamples = int64_t(std::lround(o.seconds * kSampleRate));
    int64_t written = 0;
    uint32_t hiss = 777;
    if (o.channels > 0) {
        pump->addLane(audio, queue, [&]() -> ErrorOr<std::shared_ptr<SampleBuffer>> {
            if (written >= totalSamples)
                return std::shared_ptr<SampleBuffer> {};
            int n = int(std::min<int64_t>(kAudioChunk, totalSamples - written));
            std::vector<float> samples(size_t(n) * size_t(o.channels));
            for (int i = 0; i < n; ++i) {
                double t = double(written + i) / kSampleRate;
                for (int c = 0; c < o.channels; ++c) {
                    // A tone of its own on each channel, over a little room hiss.
                    double hissValue = (double(nextNoise(hiss) >> 8) / double(1 << 24) - 0.5) * 0.02;
                    samples[size_t(i) * size_t(o.channels) + size_t(c)] = float(0.3 * std::sin(2 * M_PI * (440 + 110 * c) * t) + hissValue);
                }
            }
            auto sample = SampleBuffer::createWithInterleavedFloat(samples.data(), n, o.channels, kSampleRate, MediaTime::make(written, kSampleRate));
            written += n;
            return sample;
        });
    }
    pump->start({}, [&](std::optional<Error>) {
        writer->finishWritingWithCompletionHandler([&] {
            std::lock_guard lock(mutex);
            finished = true;
            ended.notify_all();
        });
    });
    {
        std::unique_lock lock(mutex);
        ended.wait(lock, [&] { return finished; });
    }
    if (writer->status() != AssetWriterStatus::Completed) {
        std::fprintf(stderr, "tovanique-testclip: %s\n", writer->error() ? DisplayText::quoted(writer->error()->toString()).c_str() : "writing failed");
        return 1;
    }
    std::printf("wrote %s: %dx%d, %.3f fps, %.1f s, %d channels, turned %d degrees\n", DisplayText::quoted(o.output).c_str(), o.width, o.height, o.fps(),
        o.seconds, o.channels, o.rotate);
    return 0;
}
