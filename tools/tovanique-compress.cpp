// tovanique-compress: runs one export through the re-encoding session with the
// encoder settings the compress driver sets (its configureSessionForModel), for
// developers and for the compression benchmark. Not an app feature.
//
//   tovanique-compress INPUT OUTPUT --size WxH --bitrate BPS [--codec h264|hevc]
//       [--fps N] [--audio-off] [--keep-spatial-audio] [--range START,DURATION]
//
// Prints progress, then "done status=S frames=N seconds=T"; on failure the error's
// domain, code and text, with exit status 1 (2 for a bad command line: numbers are
// read whole and in range, so "5M" or "640x360junk" are usage errors). Names from
// outside are printed quoted, one inert line each.
// The container follows OUTPUT's extension, and --keep-spatial-audio keeps six
// channels only when the source has spatial audio, both as the driver decides.
// INPUT must be a regular file; OUTPUT must not exist, and appears only once it is
// complete (staged under a hidden name beside it). Ctrl-C or SIGTERM removes the
// staged file; what a SIGKILL leaves, the next run in that folder sweeps away.

#include "compression/engine/ZKAssetEmslModel.h"
#include "compression/engine/ZKAssetModelCompressEocuUtil.h"
#include "compression/engine/ZKOSKRAVAssetExportCataSession.h"
#include "platform/foundation/DisplayText.h"
#include "platform/foundation/StrictNumber.h"
#include "platform/media/Asset.h"
#include "tools/EncodeOptions.h"
#include "tools/InterruptWatcher.h"
#include "tools/ToolOption.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <sys/stat.h>

using namespace tov;

namespace {

// MP4 and QuickTime track headers hold sizes below 65536; the encoders' own limits
// are smaller and the media layer reports them.
constexpr int64_t kMaxSide = 65535;
// A range far beyond any clip is a typing mistake, and the bound keeps the seconds
// exact when the driver turns them into media time.
constexpr double kMaxSeconds = 1e9;

struct Options {
    std::string input;
    std::string output;
    int width { 0 };
    int height { 0 };
    EncodeOptions encode { .fps = 30 };
    bool keepSpatialAudio { false };
    bool hasRange { false };
    double rangeStart { 0 };
    double rangeDuration { 0 };
};

int usage(const std::string& problem)
{
    std::fprintf(stderr, "tovanique-compress: %s\n", problem.c_str());
    std::fprintf(stderr,
        "usage: tovanique-compress INPUT OUTPUT --size WxH --bitrate BPS [--codec h264|hevc]\n"
        "           [--fps N] [--audio-off] [--keep-spatial-audio] [--range START,DURATION]\n");
    return 2;
}

bool parse(int argc, char** argv, Options& options, std::string& problem)
{
    int positional = 0;
    bool hasSize = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) {
                problem = arg + " needs a value";
                return nullptr;
            }
            return argv[++i];
        };
        auto shared = options.encode.take(arg, value, problem);
        if (shared == EncodeOptions::Taken::Failed)
            return false;
        if (shared == EncodeOptions::Taken::Yes)
            continue;
        if (arg == "--size") {
            const char* v = value();
            std::pair<int64_t, int64_t> size;
            if (!v || !ToolOption::take(StrictNumber::parseIntegerPair(v, 'x', 2, kMaxSide), "--size WxH", size, problem))
                return false;
            options.width = int(size.first);
            options.height = int(size.second);
            hasSize = true;
        } else if (arg == "--keep-spatial-audio") {
            options.keepSpatialAudio = true;
        } else if (arg == "--range") {
            const char* v = value();
            // Any start is read here: the media layer itself refuses one before 0.
            std::pair<double, double> range;
            if (!v || !ToolOption::take(StrictNumber::parseDecimalPair(v, ',', { -kMaxSeconds, kMaxSeconds }, { 0, kMaxSeconds }), "--range START,DURATION", range, problem))
                return false;
            // The driver trims only by a positive length; anything else would quietly
            // export the whole clip.
            if (!(range.second > 0))
                return problem = "--range START,DURATION: the duration must be more than 0 seconds", false;
            options.rangeStart = range.first;
            options.rangeDuration = range.second;
            options.hasRange = true;
        } else if (!arg.empty() && arg[0] == '-') {
            return problem = "unknown option " + DisplayText::quoted(arg), false;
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
    if (!hasSize)
        return problem = "--size WxH is required", false;
    if (options.encode.bitRate == 0)
        return problem = "--bitrate BPS is required", false;
    return true;
}

// Refuses an input that is not a regular file before anything opens it: a pipe would
// block the open until a writer came, a device could be read forever.
bool checkInput(const std::string& input)
{
    struct stat info;
    if (::stat(input.c_str(), &info) != 0) {
        std::fprintf(stderr, "tovanique-compress: the input %s cannot be read: %s\n", DisplayText::quoted(input).c_str(), std::strerror(errno));
        return false;
    }
    if (S_ISREG(info.st_mode))
        return true;
    const char* kind = S_ISDIR(info.st_mode) ? "a folder"
        : S_ISFIFO(info.st_mode)             ? "a pipe"
        : S_ISSOCK(info.st_mode)             ? "a socket"
                                             : "a device";
    std::fprintf(stderr, "tovanique-compress: the input %s is %s, not a regular file\n", DisplayText::quoted(input).c_str(), kind);
    return false;
}

// The re-encoding session turns a rotated source upright at its own size and then
// stretches that picture to the size asked for (only upright sources are fitted with
// bands), as the compress driver expects, whose sizes always have the source's shape.
// A size of another shape would come out distorted, so it is refused here.
bool checkShapeForTurnedSource(const std::shared_ptr<Asset>& asset, const Options& options)
{
    int degrees = ZKOSKRAVAssetExportCataSession::degressFromVideoFileWithAsset(asset);
    if (degrees == 0)
        return true;
    auto track = asset->tracksWithMediaType(MediaType::Video).front();
    double w = track->naturalSize.width;
    double h = track->naturalSize.height;
    double uprightWidth = degrees == 180 ? w : h;
    double uprightHeight = degrees == 180 ? h : w;
    if (!(uprightWidth > 0 && uprightHeight > 0))
        return true;
    // Sizes rounded to whole (even) pixels miss the exact ratio by a little.
    double ratio = (double(options.width) / options.height) / (uprightWidth / uprightHeight);
    if (std::abs(ratio - 1) <= 0.01)
        return true;
    // The same picture area in the source's shape, rounded to even pixels.
    double scale = std::sqrt(double(options.width) * options.height / (uprightWidth * uprightHeight));
    int suggestedWidth = std::max(2, int(std::lround(uprightWidth * scale / 2)) * 2);
    int suggestedHeight = std::max(2, int(std::lround(uprightHeight * scale / 2)) * 2);
    std::fprintf(stderr,
        "tovanique-compress: --size %dx%d would stretch this source: it is turned %d degrees to stand upright as %gx%g, and a turned "
        "source is scaled to the size given, not fitted; give a size of its shape, such as %dx%d\n",
        options.width, options.height, degrees, uprightWidth, uprightHeight, suggestedWidth, suggestedHeight);
    return false;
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
    InterruptWatcher::start("tovanique-compress");
    Options options;
    std::string problem;
    if (!parse(argc, argv, options, problem))
        return usage(problem);

    InterruptWatcher::sweepLeftoversBeside(options.output);

    if (!checkInput(options.input))
        return 1;
    struct stat existing;
    if (::lstat(options.output.c_str(), &existing) == 0) {
        std::fprintf(stderr, "tovanique-compress: the output %s already exists; it is left as it is\n", DisplayText::quoted(options.output).c_str());
        return 1;
    }
    auto asset = Asset::createWithURL(options.input);
    if (auto error = asset->loadError()) {
        std::printf("failed status=%d domain=%s code=%lld: %s\n", int(ZKOSKRAVAssetExportCataSession::StatusFailed), error->domain.c_str(),
            (long long)error->code, DisplayText::quoted(error->localizedDescription()).c_str());
        return 1;
    }
    if (!checkShapeForTurnedSource(asset, options))
        return 1;

    auto session = ZKOSKRAVAssetExportCataSession::exportSessionWithAsset(asset);
    auto printer = std::make_shared<ProgressPrinter>();
    session->delegate = printer;

    // The command line fills a model as the compress screen would, and the compress
    // driver turns it into the session's settings, so this tool encodes exactly as the
    // app does.
    auto model = ZKAssetEmslModel::create();
    model->videoCodec = options.encode.hevc ? 1 : 0;
    model->afterVideoSize = Size { double(options.width), double(options.height) };
    model->afterBitRate = uint64_t(options.encode.bitRate);
    model->afterFrameRate = uint64_t(options.encode.fps);
    auto videoTracks = asset->tracksWithMediaType(MediaType::Video);
    if (!videoTracks.empty())
        model->beforeFrameRate = int64_t(videoTracks.front()->nominalFrameRate);
    if (options.hasRange) {
        model->trimBeginTime = float(options.rangeStart);
        model->trimDuration = options.rangeDuration;
    }
    model->keepSpatialAudio = options.keepSpatialAudio;
    model->isVideoMute = options.encode.audioOff;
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
            std::printf("failed status=%lld domain=%s code=%lld: %s\n", (long long)status, error->domain.c_str(), (long long)error->code,
                DisplayText::quoted(error->localizedDescription()).c_str());
        else
            std::printf("failed status=%lld without an error\n", (long long)status);
        return 1;
    }
    std::printf("done status=%lld frames=%lld seconds=%.3f\n", (long long)status, (long long)printer->frames.load(), seconds);
    return 0;
}
