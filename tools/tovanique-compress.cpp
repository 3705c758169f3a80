// tovanique-compress: runs one export through the re-encoding session with the
// encoder settings the compress driver sets (its configureSessionForModel), for
// developers and for the compression benchmark. Not an app feature.
//
//   tovanique-compress INPUT OUTPUT --size WxH --bitrate BPS [--codec h264|hevc]
//       [--fps N] [--audio-off] [--keep-spatial-audio] [--range START,DURATION]
//
// Prints progress, then "done status=S frames=N seconds=T"; on failure the error's
// domain, code and text, with exit status 1 (2 for a bad command line).
// The container follows OUTPUT's extension, and --keep-spatial-audio keeps six
// channels only when the source has spatial audio, both as the driver decides.

#include "compression/engine/ZKAssetEmslModel.h"
#include "compression/engine/ZKAssetModelCompressEocuUtil.h"
#include "compression/engine/ZKOSKRAVAssetExportCataSession.h"
#include "platform/media/Asset.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

using namespace tov;

namespace {

struct Options {
    std::string input;
    std::string output;
    int width { 0 };
    int height { 0 };
    int64_t bitRate { 0 };
    bool hevc { false };
    int fps { 30 };
    bool audioOff { false };
    bool keepSpatialAudio { false };
    bool hasRange { false };
    double rangeStart { 0 };
    double rangeDuration { 0 };
};

int usage(const char* problem)
{
    std::fprintf(stderr, "tovanique-compress: %s\n", problem);
    std::fprintf(stderr,
        "usage: tovanique-compress INPUT OUTPUT --size WxH --bitrate BPS [--codec h264|hevc]\n"
        "           [--fps N] [--audio-off] [--keep-spatial-audio] [--range START,DURATION]\n");
    return 2;
}

bool parse(int argc, char** argv, Options& options, std::string& problem)
{
    int positional = 0;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) {
                problem = arg + " needs a value";
                return nullptr;
            }
            return argv[++i];
        };
        if (arg == "--size") {
            const char* v = value();
            if (!v || std::sscanf(v, "%dx%d", &options.width, &options.height) != 2)
                return problem = problem.empty() ? "--size takes WxH" : problem, false;
        } else if (arg == "--bitrate") {
            const char* v = value();
            if (!v)
                return false;
            options.bitRate = std::atoll(v);
        } else if (arg == "--codec") {
            const char* v = value();
            if (!v)
                return false;
            std::string codec = v;
            if (codec != "h264" && codec != "hevc")
                return problem = "--codec is h264 or hevc", false;
            options.hevc = codec == "hevc";
        } else if (arg == "--fps") {
            const char* v = value();
            if (!v)
                return false;
            options.fps = std::atoi(v);
        } else if (arg == "--audio-off") {
            options.audioOff = true;
        } else if (arg == "--keep-spatial-audio") {
            options.keepSpatialAudio = true;
        } else if (arg == "--range") {
            const char* v = value();
            // The driver trims only by a positive length; anything else would quietly
            // export the whole clip.
            if (!v || std::sscanf(v, "%lf,%lf", &options.rangeStart, &options.rangeDuration) != 2 || !(options.rangeDuration > 0))
                return problem = problem.empty() ? "--range takes START,DURATION in seconds" : problem, false;
            options.hasRange = true;
        } else if (!arg.empty() && arg[0] == '-') {
            return problem = "unknown option " + arg, false;
        } else if (positional == 0) {
            options.input = arg, ++positional;
        } else if (positional == 1) {
            options.output = arg, ++positional;
        } else {
            return problem = "too many file names", false;
        }
    }
    if (positional != 2)
        return problem = "INPUT and OUTPUT are required", false;
    if (options.width <= 0 || options.height <= 0)
        return problem = "--size WxH is required", false;
    if (options.bitRate <= 0)
        return problem = "--bitrate BPS is required", false;
    // The compress driver replaces a frame rate below 1 by 30.
    if (options.fps < 1)
        options.fps = 30;
    return true;
}

// Prints progress in steps of a tenth and counts the video frames taken.
class ProgressPrinter final : public ZKOSKRAVAssetExportSessionCataDelegate {
public:
    void exportSessionWithProgress(const std::shared_ptr<ZKOSKRAVAssetExportCataSession>&, float progress) override
    {
        ++frames;
        int tenth = int(std::floor(progress * 10));
        if (tenth > m_lastTenth) {
            m_lastTenth = tenth;
            std::printf("progress %.1f\n", std::min(1.0, tenth / 10.0));
            std::fflush(stdout);
        }
    }
    std::atomic<int64_t> frames { 0 };

private:
    // Input queue only.
    int m_lastTenth { -1 };
};

} // namespace

int main(int argc, char** argv)
{
    Options options;
    std::string problem;
    if (!parse(argc, argv, options, problem))
        return usage(problem.c_str());

    auto asset = Asset::createWithURL(options.input);
    auto session = ZKOSKRAVAssetExportCataSession::exportSessionWithAsset(asset);
    auto printer = std::make_shared<ProgressPrinter>();
    session->delegate = printer;

    // The command line fills a model as the compress screen would, and the compress
    // driver turns it into the session's settings, so this tool encodes exactly as the
    // app does.
    auto model = ZKAssetEmslModel::create();
    model->videoCodec = options.hevc ? 1 : 0;
    model->afterVideoSize = Size { double(options.width), double(options.height) };
    model->afterBitRate = uint64_t(options.bitRate);
    model->afterFrameRate = uint64_t(options.fps);
    auto videoTracks = asset->tracksWithMediaType(MediaType::Video);
    if (!videoTracks.empty())
        model->beforeFrameRate = int64_t(videoTracks.front()->nominalFrameRate);
    if (options.hasRange) {
        model->trimBeginTime = float(options.rangeStart);
        model->trimDuration = options.rangeDuration;
    }
    model->keepSpatialAudio = options.keepSpatialAudio;
    model->isVideoMute = options.audioOff;
    ZKAssetModelCompressEocuUtil::configureSessionForModel(*session, *model, options.output, false);

    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    auto started = std::chrono::steady_clock::now();
    session->exportAsynchronouslyWithCompletionHandler([&] {
        std::lock_guard lock(mutex);
        done = true;
        ended.notify_all();
    });
    {
        std::unique_lock lock(mutex);
        ended.wait(lock, [&] { return done; });
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    int64_t status = session->status();
    if (status != ZKOSKRAVAssetExportCataSession::StatusCompleted) {
        auto error = session->error();
        if (error)
            std::printf("failed status=%lld domain=%s code=%lld: %s\n", (long long)status, error->domain.c_str(), (long long)error->code, error->localizedDescription().c_str());
        else
            std::printf("failed status=%lld without an error\n", (long long)status);
        return 1;
    }
    std::printf("done status=%lld frames=%lld seconds=%.3f\n", (long long)status, (long long)printer->frames.load(), seconds);
    return 0;
}
