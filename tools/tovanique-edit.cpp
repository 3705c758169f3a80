// tovanique-edit: runs the editing engine on a file, for developers and for the speed
// benchmark. Not an app feature.
//
//   tovanique-edit speed INPUT OUTPUT --rate X [--size WxH] [--bitrate BPS]
//       [--codec h264|hevc] [--fps N] [--audio-off]
//   tovanique-edit split INPUT OUTDIR (--every SECONDS | --at T1,T2,...)
//   tovanique-edit trim INPUT OUTPUT --range START,DURATION
//   tovanique-edit crop INPUT OUTPUT --rect X,Y,W,H
//
// speed goes through the speed export session (size and bit rate default to the
// source's, frame rate to its nominal rate); split cuts at the times given, each
// segment written as the split engine writes it (names, settings) into OUTDIR; trim
// and crop build their composition with the trim and crop builders (the ones the
// builder factory picks for them) and write it with the composition exporter. Exit 0 only on success, after "done seconds=T" (split: one
// "wrote NAME" line per segment); otherwise the error's domain, code and text and exit
// 1 (2 for a bad command line), and no file: a split that fails part way removes the
// segments it wrote before (one "removed NAME" line each). Outputs must not exist yet;
// Ctrl-C or SIGTERM removes the staged files. What the engine cannot do is refused
// with what is wrong: a source without video or a still picture, a range or a crop
// rectangle not inside the clip, split points given twice or outside the clip (--at
// takes them in any order).

#include "compression/engine/ZKAssetEmslModel.h"
#include "compression/engine/ZKAssetModelCompressEocuUtil.h"
#include "compression/engine/ZKOSKRAVAssetExportCataSession.h"
#include "editing/engine/ZKAssetModelSplitVideoEmslUtil.h"
#include "editing/engine/ZKCompositionEsecExporter.h"
#include "editing/engine/ZKCropCompositionEsecBuilder.h"
#include "editing/engine/ZKCropVideoEsecItem.h"
#include "editing/engine/ZKEditSourceEsecCheck.h"
#include "editing/engine/ZKTrimCompositionEsecBuilder.h"
#include "editing/engine/ZKVideoSpeedExportSession.h"
#include "frame/base/ZKFileManagerPaths.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DisplayText.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/StrictNumber.h"
#include "platform/media/Asset.h"
#include "platform/media/VideoOrientation.h"
#include "tools/EncodeOptions.h"
#include "tools/InterruptWatcher.h"
#include "tools/ToolOption.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace tov;

namespace {

// Upper bound for each side of --size. The lower bound of 2 is set where the option is parsed, so
// a zero width in Options can stand for no size given.
constexpr int64_t kMaxSide = 65535;
// Besides times and durations this bounds the four --rect numbers, because both lists go through
// parseList.
constexpr double kMaxSeconds = 1e9;
// A run that has not ended by then is stuck; the wait gives up instead of hanging.
constexpr double kRunTimeoutSeconds = 24 * 3600;

// What parse read from the command line. A zero in rate, width, height or every means the option
// was not given, which works because their parsers refuse zero. A range may start at 0 and a
// rectangle may lie at 0,0, so those two carry a flag of their own instead.
struct Options {
    std::string command;
    std::string input;
    std::string output;
    double rate { 0 };
    int width { 0 };
    int height { 0 };
    EncodeOptions encode;
    double every { 0 };
    std::vector<double> cuts;
    bool hasRange { false };
    double rangeStart { 0 };
    double rangeDuration { 0 };
    bool hasRect { false };
    Rect rect;
};

// Returns the exit status for a bad command line, so main can return the call directly. The text
// goes to stderr, while results and engine failures are printed to stdout.
int usage(const std::string& problem)
{
    std::fprintf(stderr, "tovanique-edit: %s\n", problem.c_str());
    std::fprintf(stderr,
        "usage: tovanique-edit speed INPUT OUTPUT --rate X [--size WxH] [--bitrate BPS] [--codec h264|hevc] [--fps N] [--audio-off]\n"
        "       tovanique-edit split INPUT OUTDIR (--every SECONDS | --at T1,T2,...)\n"
        "       tovanique-edit trim INPUT OUTPUT --range START,DURATION\n"
        "       tovanique-edit crop INPUT OUTPUT --rect X,Y,W,H\n");
    return 2;
}

// Splits the text at commas and appends each number to values, so "2.5,7" adds 2.5 and 7. It does
// not clear values first: a second --at adds to the points of the first. Numbers below 0 are
// refused, and empty text fails because it yields no part at all.
bool parseList(const std::string& text, std::vector<double>& values, std::string& problem, const std::string& option)
{
    std::stringstream stream(text);
    std::string part;
    while (std::getline(stream, part, ',')) {
        double value = 0;
        if (!ToolOption::take(StrictNumber::parseDecimal(part, 0, kMaxSeconds), option, value, problem))
            return false;
        values.push_back(value);
    }
    if (values.empty())
        return problem = option + ": no values", false;
    return true;
}

// Fills options from left to right, then checks what the chosen command needs. Each failure puts
// its text in problem and returns false; the comma expression in those returns assigns the text
// first and yields false. Options may come before, between or after the two file names.
bool parse(int argc, char** argv, Options& options, std::string& problem)
{
    if (argc < 2)
        return problem = "a command is required", false;
    options.command = argv[1];
    if (options.command != "speed" && options.command != "split" && options.command != "trim" && options.command != "crop")
        return problem = "unknown command " + DisplayText::quoted(options.command), false;
    int positional = 0;
    bool hasRate = false;
    for (int i = 2; i < argc; ++i) {
        std::string arg = argv[i];
        // Captures i by reference, so taking a value also moves the loop past it: with --rate at
        // index 4, the value is read at 5 and the loop goes on at 6. The next argument is taken
        // whatever it looks like, even when it starts with a dash.
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) {
                problem = arg + " needs a value";
                return nullptr;
            }
            return argv[++i];
        };
        // The encoder options are tried first. They get the value function itself and not a value,
        // so an argument is used up only when the option calls for one.
        auto shared = options.encode.take(arg, value, problem);
        if (shared == EncodeOptions::Taken::Failed)
            return false;
        if (shared == EncodeOptions::Taken::Yes)
            continue;
        if (arg == "--rate") {
            const char* v = value();
            if (!v || !ToolOption::take(StrictNumber::parseDecimal(v, 0.1, 10), "--rate (0.1 to 10)", options.rate, problem))
                return false;
            hasRate = true;
        } else if (arg == "--size") {
            const char* v = value();
            std::pair<int64_t, int64_t> size;
            if (!v || !ToolOption::take(StrictNumber::parseIntegerPair(v, 'x', 2, kMaxSide), "--size WxH", size, problem))
                return false;
            options.width = int(size.first);
            options.height = int(size.second);
        } else if (arg == "--every") {
            const char* v = value();
            if (!v || !ToolOption::take(StrictNumber::parseDecimal(v, 0.1, kMaxSeconds), "--every SECONDS", options.every, problem))
                return false;
        } else if (arg == "--at") {
            const char* v = value();
            if (!v || !parseList(v, options.cuts, problem, "--at T1,T2,..."))
                return false;
        } else if (arg == "--range") {
            const char* v = value();
            std::pair<double, double> range;
            if (!v || !ToolOption::take(StrictNumber::parseDecimalPair(v, ',', { 0, kMaxSeconds }, { 0, kMaxSeconds }), "--range START,DURATION", range, problem))
                return false;
            // The pair parser lets a duration of 0 through because its lower bound is inclusive,
            // so an empty range is refused here.
            if (!(range.second > 0))
                return problem = "--range START,DURATION: the duration must be more than 0 seconds", false;
            options.rangeStart = range.first;
            options.rangeDuration = range.second;
            options.hasRange = true;
        } else if (arg == "--rect") {
            const char* v = value();
            std::vector<double> values;
            if (!v || !parseList(v, values, problem, "--rect X,Y,W,H"))
                return false;
            // The count is tested first, so the indexing after it stays within the list. X and Y
            // need no test here: parseList has already refused negative numbers.
            if (values.size() != 4 || values[2] < 2 || values[3] < 2)
                return problem = "--rect X,Y,W,H: four numbers, width and height at least 2", false;
            options.rect = Rect(values[0], values[1], values[2], values[3]);
            options.hasRect = true;
        } else if (!arg.empty() && arg[0] == '-') {
            // A file whose name starts with a dash has to be given with a folder in front, such as
            // ./-clip.mp4. An empty argument is not an option and counts as a file name.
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
        return problem = "INPUT and " + std::string(options.command == "split" ? "OUTDIR" : "OUTPUT") + " are required", false;
    if (options.command == "speed" && !hasRate)
        return problem = "--rate X is required", false;
    // True when both sides agree, which is the case for both options given (true == true) and for
    // neither (false == false). Exactly one given makes the sides differ and passes.
    if (options.command == "split" && (options.every > 0) == !options.cuts.empty())
        return problem = "split takes one of --every SECONDS and --at T1,T2,...", false;
    if (options.command == "trim" && !options.hasRange)
        return problem = "--range START,DURATION is required", false;
    if (options.command == "crop" && !options.hasRect)
        return problem = "--rect X,Y,W,H is required", false;
    return true;
}

// Runs before the asset is created, because opening a pipe could block until a writer came. stat
// follows symbolic links, so a link to a regular file is accepted.
bool checkInput(const std::string& input)
{
    struct stat info;
    if (::stat(input.c_str(), &info) != 0) {
        std::fprintf(stderr, "tovanique-edit: the input %s cannot be read: %s\n", DisplayText::quoted(input).c_str(), std::strerror(errno));
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        std::fprintf(stderr, "tovanique-edit: the input %s is not a regular file\n", DisplayText::quoted(input).c_str());
        return false;
    }
    return true;
}

// Prints the one failure line and returns exit status 1, so callers can return the call directly.
int reportFailure(const Error& error)
{
    std::printf("failed domain=%s code=%lld: %s\n", error.domain.c_str(), (long long)error.code, DisplayText::quoted(error.localizedDescription()).c_str());
    return 1;
}

// Turns the main run loop on the calling thread until done holds; work posted to that loop runs
// only while it is being turned. Returns false only on the timeout. Callers read plain variables
// in done, so whatever sets them has to do so on this thread.
bool waitOnMain(const std::function<bool()>& done)
{
    auto started = std::chrono::steady_clock::now();
    while (!done()) {
        // The loop is turned in short slices so that control comes back to test the elapsed time
        // even when nothing is posted. The steady clock keeps changes of the system time out of
        // that test.
        RunLoop::main().runUntil(done, 0.5);
        if (std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() > kRunTimeoutSeconds)
            return false;
    }
    return true;
}

// Returns null for a source without video, so callers test the result before using it.
std::shared_ptr<AssetTrack> firstVideoTrack(const std::shared_ptr<Asset>& asset)
{
    auto tracks = asset->tracksWithMediaType(MediaType::Video);
    return tracks.empty() ? nullptr : tracks.front();
}

// The source's bit rate: its video track's, else the whole file's over its length.
int64_t sourceBitRate(const std::shared_ptr<Asset>& asset, const std::string& path)
{
    auto track = firstVideoTrack(asset);
    if (track && track->estimatedDataRate > 0)
        return int64_t(track->estimatedDataRate);
    // The estimate counts the whole file, sound included: 6,000,000 bytes over 12 seconds give
    // 48,000,000 / 12 = 4,000,000 bits per second. If the size cannot be read or the duration is
    // not above zero, 2,000,000 is used, which also avoids a division by zero.
    double seconds = asset->duration().seconds();
    std::error_code error;
    auto bytes = std::filesystem::file_size(path, error);
    return error || !(seconds > 0) ? 2000000 : int64_t(double(bytes) * 8 / seconds);
}

// Fills a model from the options, lets the compress driver's helpers turn it into output settings,
// and starts the speed session with them. The track may be null here, since main leaves it to the
// session to report a source without video.
int runSpeed(const Options& options, const std::shared_ptr<Asset>& asset)
{
    auto track = firstVideoTrack(asset);
    // The session reports a source without video itself; the defaults need a picture.
    Size upright = track ? VideoOrientation::uprightSize(VideoOrientation::quarterTurnDegrees(track->preferredTransform).value_or(0), track->naturalSize)
                         : Size { 2, 2 };
    auto model = ZKAssetEmslModel::create();
    model->videoCodec = options.encode.hevc ? 1 : 0;
    // Testing the width alone is enough, because parse sets both sides together and neither can be
    // 0.
    model->afterVideoSize = options.width ? Size { double(options.width), double(options.height) } : upright;
    model->afterBitRate = uint64_t(options.encode.bitRate ? options.encode.bitRate : sourceBitRate(asset, options.input));

    auto session = ZKVideoSpeedExportSession::create();
    session->outputURL = options.output;
    // extension() keeps the dot, so "out.mp4" gives ".mp4" and substr(1) turns it into "mp4".
    // Without an extension the string is empty and substr(1) would throw, hence the start of 0 in
    // that case.
    session->outputFileType = ZKAssetModelCompressEocuUtil::fileTypeFromFileExtension(std::filesystem::path(options.output).extension().string().substr(std::filesystem::path(options.output).has_extension() ? 1 : 0));
    session->outputFrameRate = options.encode.fps ? options.encode.fps : (track ? track->nominalFrameRate : 0);
    session->speedValue = float(options.rate);
    session->audioTrackDisabled = options.encode.audioOff;
    session->videoOutputSettings = ZKAssetModelCompressEocuUtil::videoSettingsForModel(*model, *asset, false);
    if (!options.encode.audioOff)
        session->audioOutputSettings = ZKAssetModelCompressEocuUtil::audioSettingsKeepingSpatialAudio(false);

    // Success, cancel and failure each set ended, and it is what the wait tests. The latter two
    // fill failure before they set it, so an empty failure after the wait means success.
    bool ended = false;
    std::optional<Error> failure;
    int lastTenth = -1;
    auto started = std::chrono::steady_clock::now();
    session->adjustSpeedVideoAssetSuccessBlockCancelBlockFailedBlockProgressBlock(
        options.input, [&] { ended = true; },
        [&] {
            failure = Error::make("tovanique-edit", 1, "cancelled");
            ended = true;
        },
        [&](const Error& error) {
            failure = error;
            ended = true;
        },
        [&](float progress) {
            // Rounds down to a tenth and prints only when the tenth has grown: 0.37 gives 3 and
            // prints 0.3, and 0.39 after it prints nothing. Starting from -1 lets a progress of 0
            // print once.
            int tenth = int(std::floor(progress * 10));
            if (tenth > lastTenth) {
                lastTenth = tenth;
                std::printf("progress %.1f\n", std::min(1.0, tenth / 10.0));
                std::fflush(stdout);
            }
        });
    if (!waitOnMain([&] { return ended; }))
        return reportFailure(Error::make("tovanique-edit", 1, "the export did not end"));
    if (failure)
        return reportFailure(*failure);
    std::printf("done seconds=%.3f\n", std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    return 0;
}

// Cuts the clip into neighbouring segments and exports them one after another, each with a session
// of its own. The first failure ends the run and removes the segments finished before it.
int runSplit(const Options& options, const std::shared_ptr<Asset>& asset)
{
    std::error_code error;
    if (!std::filesystem::is_directory(options.output, error)) {
        std::fprintf(stderr, "tovanique-edit: the output folder %s does not exist\n", DisplayText::quoted(options.output).c_str());
        return 1;
    }
    double duration = asset->duration().seconds();
    // Written as a negation so that a duration that is not a number is refused along with zero and
    // negative ones.
    if (!(duration > 0))
        return reportFailure(asset->loadError().value_or(Error::make("tovanique-edit", 1, "the input has no duration")));
    // Holds the segment borders, with the start and the end of the clip included, so n segments
    // need n + 1 entries. With --every 4 and a clip of 10 seconds it becomes 0, 4, 8, 10, which
    // gives segments of 4, 4 and 2 seconds.
    std::vector<double> cuts = { 0 };
    if (options.every > 0) {
        // The strict comparison keeps a point at the very end out. A clip of 8 seconds cut every 4
        // gets only the point 4, where a point at 8 would add an empty last segment.
        for (double t = options.every; t < duration; t += options.every)
            cuts.push_back(t);
    } else {
        // The borders have to rise for each length below to be positive, so points given in any
        // order are sorted first. Duplicates and points outside the clip come back as an error,
        // before any segment is written.
        auto sorted = ZKEditSourceEsecCheck::sortedSplitPoints(options.cuts, duration);
        if (sorted.isError())
            return reportFailure(sorted.error());
        cuts.insert(cuts.end(), sorted->begin(), sorted->end());
    }
    cuts.push_back(duration);

    auto track = firstVideoTrack(asset);
    Size upright = track ? VideoOrientation::uprightSize(VideoOrientation::quarterTurnDegrees(track->preferredTransform).value_or(0), track->naturalSize)
                         : Size {};
    auto started = std::chrono::steady_clock::now();
    // What a failure part way leaves would look like a finished split; it goes.
    std::vector<std::string> written;
    // Reports the error first, then removes the finished segments. written holds only exports that
    // completed, so files that were in the folder before are not touched. A "removed" line appears
    // only when a file was really deleted; one that is already gone is passed over.
    auto failSplit = [&](const Error& error) {
        int status = reportFailure(error);
        for (const auto& segment : written) {
            std::error_code ignored;
            if (std::filesystem::remove(segment, ignored))
                std::printf("removed %s\n", DisplayText::quoted(std::filesystem::path(segment).filename().string()).c_str());
        }
        return status;
    };
    for (size_t i = 0; i + 1 < cuts.size(); ++i) {
        auto model = ZKAssetEmslModel::create();
        model->afterVideoSize = upright;
        // The split screen hands the source's bit rate on; the engine takes 0.8 of it.
        model->afterBitRate = uint64_t(sourceBitRate(asset, options.input));
        // The model takes a start and a length, not an end. For borders 0, 4, 8, 10 the last
        // segment starts at 8 and has the length 10 - 8 = 2.
        model->trimBeginTime = float(cuts[i]);
        model->trimDuration = cuts[i + 1] - cuts[i];
        std::string name = ZKAssetModelSplitVideoEmslUtil::segmentFileName(std::filesystem::path(options.input).filename().string(), int64_t(i));
        // The path returned here is the one used from now on. The "wrote" line takes its name from
        // that path and not from name, so it shows the file as it was actually written.
        std::string path = ZKFileManagerPaths::renameFileNameForDestFilePath(options.output + "/" + name);
        // main sweeps only for the commands that write a single file. The names of the segments
        // are known only here, so each one is swept for just before its own export.
        InterruptWatcher::sweepLeftoversBeside(path);
        auto session = ZKOSKRAVAssetExportCataSession::exportSessionWithAsset(asset);
        if (auto refused = ZKAssetModelSplitVideoEmslUtil::configureSessionForSegment(*session, *model, path))
            return failSplit(Error::make("tovanique-edit", 1, *refused));
        bool done = false;
        // The completion may come on another thread, so it only posts to the main loop, and done
        // is both written and read on the main thread without a lock.
        session->exportAsynchronouslyWithCompletionHandler([&] { RunLoop::main().post([&] { done = true; }); });
        if (!waitOnMain([&] { return done; }))
            return failSplit(Error::make("tovanique-edit", 1, "the export did not end"));
        if (session->status() != ZKOSKRAVAssetExportCataSession::StatusCompleted)
            return failSplit(session->error().value_or(Error::make("tovanique-edit", 1, "the segment failed")));
        // Added only after the status check, so failSplit never lists the segment that failed.
        written.push_back(path);
        std::printf("wrote %s\n", DisplayText::quoted(std::filesystem::path(path).filename().string()).c_str());
        std::fflush(stdout);
    }
    std::printf("done seconds=%.3f\n", std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    return 0;
}

// Builds a timeline with a single item, turns it into a composition and exports that, one
// asynchronous step after the other. It opens the input by path through its own item and does not
// use the asset main checked.
int runComposition(const Options& options)
{
    // The crop item is held as its base type here and cast back further down. That cast is valid
    // because both places test the same command.
    auto item = options.command == "crop" ? ZKCropVideoEsecItem::videoItemWithURL(options.input) : ZKVideoEsecItem::videoItemWithURL(options.input);
    bool preparedCalled = false;
    bool prepared = false;
    // Two flags are needed: preparedCalled tells that the answer came, prepared what it was. ok is
    // copied into the posted task because the block's parameter is gone by the time the task runs.
    item->prepareWithCompletionBlock([&](bool ok) {
        RunLoop::main().post([&, ok] {
            prepared = ok;
            preparedCalled = true;
        });
    });
    if (!waitOnMain([&] { return preparedCalled; }) || !prepared)
        return reportFailure(item->asset()->loadError().value_or(Error::make("tovanique-edit", 1, "the input could not be prepared")));
    if (options.command == "trim") {
        // Times are given in units of 1/600 second: a start of 1.5 becomes 900 units and a
        // duration of 2.25 becomes 1350.
        auto range = TimeRange::make(MediaTime::makeWithSeconds(options.rangeStart, 600), MediaTime::makeWithSeconds(options.rangeDuration, 600));
        item->timeRange = range;
        item->startTimeInTimeline = range.start;
    } else {
        std::static_pointer_cast<ZKCropVideoEsecItem>(item)->setCropVideoFrame(options.rect);
    }
    auto timeline = std::make_shared<ZKTimelineEsec>();
    timeline->setVideos({ item });
    // The builders directly, not the factory: the factory can also pick the overlay
    // builders, which draw with the toolkit this tool does not load.
    std::shared_ptr<ZKCompositionEsecBuilder> builder;
    if (options.command == "trim")
        builder = ZKTrimCompositionEsecBuilder::initWithCompressVideoTimeline(timeline);
    else
        builder = ZKCropCompositionEsecBuilder::initWithCompressVideoTimeline(timeline);
    auto composition = builder->buildCompressVideoComposition();
    if (!composition && builder->buildError)
        return reportFailure(*builder->buildError);
    auto exporter = ZKCompositionEsecExporter::initWithCompressVideoComposition(composition);
    exporter->setDestFilePath(options.output);
    bool ended = false;
    std::optional<Error> failure;
    auto started = std::chrono::steady_clock::now();
    // The progress handler is left empty, so trim and crop print no progress lines. A completion
    // without an error is what counts as success here.
    exporter->beginCompressVideoExportWithProgressHandleCompletion({}, [&](const std::string&, const std::optional<Error>& error) {
        failure = error;
        ended = true;
    });
    if (!waitOnMain([&] { return ended; }))
        return reportFailure(Error::make("tovanique-edit", 1, "the export did not end"));
    if (failure)
        return reportFailure(*failure);
    std::printf("done seconds=%.3f\n", std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    InterruptWatcher::start("tovanique-edit");
    Options options;
    std::string problem;
    if (!parse(argc, argv, options, problem))
        return usage(problem);
    // The loop is bound to this thread and given a real clock before the asset or a session
    // exists, so that their callbacks find it ready and the waits below turn it on the same
    // thread.
    RunLoop::main().bindToCurrentThread();
    RunLoop::main().setClock(std::make_shared<RealClock>());

    if (!checkInput(options.input))
        return 1;
    // split is left out because its output is a folder that must already exist; runSplit checks
    // that itself.
    if (options.command != "split") {
        InterruptWatcher::sweepLeftoversBeside(options.output);
        struct stat existing;
        // lstat does not follow links, so a symbolic link counts as an existing output even when
        // its target is missing.
        if (::lstat(options.output.c_str(), &existing) == 0) {
            std::fprintf(stderr, "tovanique-edit: the output %s already exists; it is left as it is\n", DisplayText::quoted(options.output).c_str());
            return 1;
        }
    }
    auto asset = Asset::createWithURL(options.input);
    if (auto error = asset->loadError())
        return reportFailure(*error);
    // The speed session says for itself what its source lacks.
    if (options.command != "speed") {
        if (auto problem = ZKEditSourceEsecCheck::videoSourceProblem(*asset))
            return reportFailure(*problem);
    }
    // The run is the argument of finishWorkBeforeExit, so it has ended and its status is known
    // before the remaining queue work is dealt with.
    if (options.command == "trim" || options.command == "crop")
        return DispatchQueue::finishWorkBeforeExit(runComposition(options));
    int status = options.command == "speed" ? runSpeed(options, asset) : runSplit(options, asset);
    return DispatchQueue::finishWorkBeforeExit(status);
}
