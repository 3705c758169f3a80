// tovanique-testclip: writes a synthetic clip with the media layer's own writer,
// as input for the compression benchmark: moving, noisy pictures (so that an
// encoder has real work and a bit rate to meet) and a stereo tone.
//
//   tovanique-testclip OUTPUT [--size WxH] [--fps N] [--seconds S] [--bitrate BPS]
//
// Defaults: 1920x1080, 30 fps, 20 s, 16 Mb/s H.264 (a phone recording's rate),
// stereo AAC 44.1 kHz. Numbers are read whole and in range, or it is a usage error.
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

struct Options {
    std::string output;
    int width { 1920 };
    int height { 1080 };
    int fps { 30 };
    double seconds { 20 };
    int64_t bitRate { 16000000 };
};

// Audio goes in buffers of an AAC frame's length.
constexpr int kAudioChunk = 1024;
constexpr int kSampleRate = 44100;

// A moving diagonal gradient with a bright square sweeping across, plus grain
// that differs in every frame, so that no two frames are alike.
std::shared_ptr<PixelBuffer> makePicture(const Options& o, int index, uint32_t& noise)
{
    auto buffer = PixelBuffer::create(o.width, o.height, PixelFormat::YUV420Planar).releaseValue();
    int box = o.height / 4;
    int boxX = (index * 12) % std::max(1, o.width - box);
    int boxY = o.height / 2 - box / 2 + int(o.height / 4 * std::sin(index * 0.05));
    for (int plane = 0; plane < 3; ++plane) {
        int w = plane ? (o.width + 1) / 2 : o.width;
        int h = plane ? (o.height + 1) / 2 : o.height;
        uint8_t* base = buffer->baseAddressOfPlane(plane);
        size_t stride = buffer->bytesPerRowOfPlane(plane);
        for (int y = 0; y < h; ++y) {
            uint8_t* row = base + y * stride;
            for (int x = 0; x < w; ++x) {
                int value;
                if (plane == 0) {
                    bool inBox = x >= boxX && x < boxX + box && y >= boxY && y < boxY + box;
                    value = inBox ? 200 : 40 + ((x + y + index * 6) % 160);
                    noise = noise * 1664525u + 1013904223u;
                    value += int(noise >> 27) - 16;
                } else {
                    value = 128 + int(50 * std::sin((x + index * 2) * 0.02 + y * 0.01 + plane * 2));
                }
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
            int64_t fps = 0;
            if (!take(StrictNumber::parseInteger(argv[++i], 1, kMaxFrameRate), "--fps", fps))
                return false;
            o.fps = int(fps);
        } else if (arg == "--seconds" && hasValue) {
            if (!take(StrictNumber::parseDecimal(argv[++i], 0, kMaxSeconds), "--seconds", o.seconds))
                return false;
        } else if (arg == "--bitrate" && hasValue) {
            if (!take(StrictNumber::parseInteger(argv[++i], 1, 2147483647), "--bitrate (bits per second)", o.bitRate))
                return false;
        } else if (!arg.empty() && arg[0] != '-' && o.output.empty()) {
            o.output = arg;
        } else {
            bool known = arg == "--size" || arg == "--fps" || arg == "--seconds" || arg == "--bitrate";
            problem = known ? arg + " needs a value" : "unexpected " + DisplayText::quoted(arg);
            return false;
        }
    }
    if (o.output.empty())
        return problem = "OUTPUT is required", false;
    // At least one picture.
    if (std::lround(o.seconds * o.fps) < 1)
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
        std::fprintf(stderr, "usage: tovanique-testclip OUTPUT [--size WxH] [--fps N] [--seconds S] [--bitrate BPS]\n");
        return 2;
    }
    InterruptWatcher::sweepLeftoversBeside(o.output);
    auto created = AssetWriter::create(o.output, kFileTypeMPEG4);
    if (created.isError()) {
        std::fprintf(stderr, "tovanique-testclip: %s\n", DisplayText::quoted(created.error().toString()).c_str());
        return 1;
    }
    auto writer = created.releaseValue();

    VideoOutputSettings videoSettings;
    videoSettings.codec = kVideoCodecTypeH264;
    videoSettings.width = o.width;
    videoSettings.height = o.height;
    videoSettings.compressionProperties.averageBitRate = o.bitRate;
    videoSettings.compressionProperties.maxKeyFrameInterval = o.fps;
    auto video = AssetWriterInput::create(MediaType::Video, videoSettings);
    auto adaptor = AssetWriterInputPixelBufferAdaptor::create(video, {});
    AudioOutputSettings audioSettings;
    audioSettings.formatID = kAudioFormatMPEG4AAC;
    audioSettings.numberOfChannels = 2;
    audioSettings.sampleRate = kSampleRate;
    audioSettings.encoderBitRate = 128000;
    auto audio = AssetWriterInput::create(MediaType::Audio, audioSettings);
    if (!writer->canAddInput(video) || !writer->canAddInput(audio)) {
        std::fprintf(stderr, "tovanique-testclip: the writer refused the settings\n");
        return 1;
    }
    writer->addInput(video);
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
    int frames = int(std::lround(o.seconds * o.fps));
    int nextFrame = 0;
    uint32_t noise = 12345;
    pump->addLane(
        video, queue,
        [&]() -> ErrorOr<std::shared_ptr<SampleBuffer>> {
            if (nextFrame >= frames)
                return std::shared_ptr<SampleBuffer> {};
            int index = nextFrame++;
            return SampleBuffer::createForImage(makePicture(o, index, noise), MediaTime::make(index, o.fps), MediaTime::make(1, o.fps));
        },
        [&](const std::shared_ptr<SampleBuffer>& sample) { return adaptor->appendPixelBufferWithPresentationTime(sample->imageBuffer(), sample->presentationTimeStamp()); });
    int64_t totalSamples = int64_t(std::lround(o.seconds * kSampleRate));
    int64_t written = 0;
    pump->addLane(audio, queue, [&]() -> ErrorOr<std::shared_ptr<SampleBuffer>> {
        if (written >= totalSamples)
            return std::shared_ptr<SampleBuffer> {};
        int n = int(std::min<int64_t>(kAudioChunk, totalSamples - written));
        std::vector<float> samples(size_t(n) * 2);
        for (int i = 0; i < n; ++i) {
            double t = double(written + i) / kSampleRate;
            samples[size_t(i) * 2] = float(0.3 * std::sin(2 * M_PI * 440 * t));
            samples[size_t(i) * 2 + 1] = float(0.3 * std::sin(2 * M_PI * 660 * t));
        }
        auto sample = SampleBuffer::createWithInterleavedFloat(samples.data(), n, 2, kSampleRate, MediaTime::make(written, kSampleRate));
        written += n;
        return sample;
    });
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
    std::printf("wrote %s: %dx%d, %d fps, %.1f s\n", DisplayText::quoted(o.output).c_str(), o.width, o.height, o.fps, o.seconds);
    return 0;
}
