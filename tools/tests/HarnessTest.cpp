// The developer tools and the app's start, run as child processes the way a person
// runs them: bad command lines, hostile inputs, names that would break a report, and
// signals (SIGKILL included) at random moments of an export.

#include "platform/foundation/Sandbox.h"
#include "platform/foundation/StagedFile.h"
#include "platform/graphics/Image.h"
#include "platform/media/MediaConstants.h"
#include "platform/media/tests/MediaFixtures.h"
#include "platform/media/tests/MediaProbe.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <spawn.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Drives the built tools and the app from outside: a test builds a command line, Child spawns it
// with stdout and stderr going to files, and wait turns its end into an Outcome. The test then
// judges the exit status, the printed text and what lies in the folders, mostly through entries
// and stagingFiles. Interrupted writes come about in two ways: the test polls the folder or the
// output and sends a signal, or runStoppedAtCommit has the child stop itself through an
// environment variable. That variable reaches the child because environ is handed to posix_spawn,
// so it must be set before the Child is constructed.
extern char** environ;

using namespace tov;
namespace fs = std::filesystem;

namespace {

// How a child ended. The defaults also stand for a child that never started, so a check for exit
// status 0, 1 or 2 fails then too.
struct Outcome {
    // Exit status, or -1 when a signal ended the process.
    int exitCode { -1 };
    // The signal that ended the process, 0 after a normal exit. A tool that catches SIGTERM,
    // cleans up and exits with 143 shows that in exitCode and leaves this at 0.
    int signal { 0 };
    // Set only when wait gave up at its deadline. It tells a hang from a SIGKILL that the test
    // meant, since both leave SIGKILL in signal.
    bool timedOut { false };
    std::string out;
    std::string err;
};

// A file that is missing or cannot be opened reads as an empty string, so the test fails at its
// text check and not with an exception.
std::string readAll(const std::string& path)
{
    std::ifstream stream(path, std::ios::binary);
    std::stringstream contents;
    contents << stream.rdbuf();
    return contents.str();
}

// One program started with its output in files of the test's folder.
class Child {
public:
    // args must hold at least the program's path, as posix_spawn does not search PATH. It is taken
    // by value because argv needs writable pointers into the strings; they stay valid until the
    // constructor ends, which is after the spawn.
    explicit Child(std::vector<std::string> args)
    {
        // Counts the children of this test process, so each gets its own pair of files: child0.out
        // and child0.err, then child1.out and so on. Reading one child's output never mixes in
        // another's.
        static int count = 0;
        std::string base = test::temporaryPath("child" + std::to_string(count++));
        m_outPath = base + ".out";
        m_errPath = base + ".err";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Standard input is empty, so a program that reads it sees the end at once and does not
        // wait on the terminal.
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        // Files and not pipes: a child that prints a lot cannot block on a full pipe, and outSoFar
        // can read the text while the child still runs.
        posix_spawn_file_actions_addopen(&actions, 1, m_outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, m_errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<char*> argv;
        for (auto& arg : args)
            argv.push_back(arg.data());
        // posix_spawn finds the end of the arguments by this null pointer.
        argv.push_back(nullptr);
        // The error comes back as the return value, not in errno. The child gets the environment
        // as it is at this moment; later changes in this process do not reach it.
        int error = posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(error, 0) << "cannot start " << args[0];
        if (error != 0)
            m_pid = -1;
    }

    pid_t pid() const { return m_pid; }
    // A child that has already ended may still be signalled: until wait collects it, its pid stays
    // taken and cannot pass to another process.
    void signal(int number) { ::kill(m_pid, number); }
    // What the child has printed so far.
    std::string outSoFar() const { return readAll(m_outPath); }
    // WNOWAIT leaves an ended child uncollected, so asking here does not take the exit status away
    // from wait. With WNOHANG, si_pid stays 0 while the child has not ended.
    bool running() const
    {
        siginfo_t info {};
        return m_pid > 0 && ::waitid(P_PID, id_t(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
    }

    // Waits for the end; a child still running after timeout seconds is killed.
    Outcome wait(double timeout = 120)
    {
        // For a child that did not start, or was already waited for, this returns the default
        // Outcome without blocking.
        Outcome outcome;
        if (m_pid <= 0)
            return outcome;
        // Steady time, so a change of the system clock neither shortens nor stretches the limit.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
        int status = 0;
        // waitpid gives 0 only while the child still runs. The call that first sees the end also
        // collects the child and fills status.
        while (::waitpid(m_pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                // SIGKILL cannot be caught, so the blocking waitpid after it returns once the
                // system has ended the child. It also fills status and leaves no zombie behind.
                outcome.timedOut = true;
                ::kill(m_pid, SIGKILL);
                ::waitpid(m_pid, &status, 0);
                break;
            }
            // A child process takes real time; the poll only keeps this loop cheap.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Once collected, the number may be given to another process, so it is forgotten here.
        // From then on running gives false.
        m_pid = -1;
        // Without WUNTRACED a collected child has either exited or been ended by a signal, so one
        // of the two fields is set and the other keeps its default.
        if (WIFEXITED(status))
            outcome.exitCode = WEXITSTATUS(status);
        if (WIFSIGNALED(status))
            outcome.signal = WTERMSIG(status);
        // Read only after the end, when everything the child wrote is in the files.
        outcome.out = readAll(m_outPath);
        outcome.err = readAll(m_errPath);
        return outcome;
    }

private:
    pid_t m_pid { -1 };
    std::string m_outPath;
    std::string m_errPath;
};

// Blocks until the end. The limit turns a hanging program into an Outcome with timedOut set, so
// the suite goes on.
Outcome run(std::vector<std::string> args, double timeout = 120) { return Child(std::move(args)).wait(timeout); }

// Puts the tool's path first, where Child expects the program, so callers list only what follows
// it.
std::vector<std::string> compress(std::vector<std::string> args)
{
    args.insert(args.begin(), TOV_COMPRESS_TOOL);
    return args;
}

// Every entry of folder, by name.
std::vector<std::string> entries(const fs::path& folder)
{
    // Directory order is unspecified, so the names are sorted and two listings can be compared
    // with ==. Hidden names are included, which matters because staging names start with a dot;
    // content of subfolders is not.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Judges by name alone, so staged folders count as well as staged files. It looks only at the top
// level of folder.
size_t stagingFiles(const fs::path& folder)
{
    size_t count = 0;
    for (const auto& name : entries(folder))
        count += StagedFile::isStagingName(name) ? 1 : 0;
    return count;
}

// Counts newline characters, so "error\n" is 1 and text without a final newline counts one less
// than it shows. A raw newline inside a printed name raises the count, which is what the one-line
// checks rely on.
size_t lineCount(const std::string& text) { return size_t(std::count(text.begin(), text.end(), '\n')); }

// A small clip with a picture and a two-channel sound track, short so that the many exports stay
// quick. Callers that need a longer export pass their own length and size.
std::string source(const std::string& name, double seconds = 1, int width = 64, int height = 36)
{
    test::ClipSpec spec;
    spec.width = width;
    spec.height = height;
    spec.seconds = seconds;
    spec.audioChannels = { 2 };
    return test::makeClip(name, spec);
}

// A wrong number must end the tool with status 2, the status for a bad command line, as opposed to
// 1 for a job that failed. stderr must name the option and quote the text that was refused, and no
// output may appear.
TEST(Harness, NumbersAreReadWholeAndInRangeOrTheCommandIsAUsageErrorNamingTheOption)
{
    std::string input = source("in.mp4");
    std::string output = test::temporaryPath("out.mp4");
    // args is the whole command line with the program first; says is a piece of the message
    // expected on stderr.
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    // The large values sit just past a limit. 4294967936 is 2^32 + 640, so its low 32 bits alone
    // would read as 640; 2147483648 is 2^31, one more than a signed 32-bit number holds. For WxH
    // and START,DURATION the message quotes only the part that failed, such as "360junk" out of
    // 640x360junk.
    const Case cases[] = {
        // Read as 5 b/s once.
        { { TOV_COMPRESS_TOOL, input, output, "--size", "64x36", "--bitrate", "5M" }, "--bitrate (bits per second): \"5M\" is not a whole number" },
        // Wrapped to 640x360 by a 32-bit read once.
        { { TOV_COMPRESS_TOOL, input, output, "--size", "4294967936x360", "--bitrate", "100000" }, "--size WxH: \"4294967936\" is out of range" },
        { { TOV_COMPRESS_TOOL, input, output, "--size", "640x360junk", "--bitrate", "100000" }, "--size WxH: \"360junk\" is not a whole number" },
        { { TOV_COMPRESS_TOOL, input, output, "--size", "64x36", "--bitrate", "100000", "--fps", "30fps" }, "--fps: \"30fps\"" },
        { { TOV_COMPRESS_TOOL, input, output, "--size", "64x36", "--bitrate", "100000", "--range", "1,2s" }, "--range START,DURATION: \"2s\"" },
        { { TOV_COMPRESS_TOOL, input, output, "--size", "64x36", "--bitrate", "100000", "--range", "1,0" }, "must be more than 0" },
        { { TOV_COMPRESS_TOOL, input, output, "--size", "64x36", "--bitrate", "2147483648" }, "--bitrate (bits per second): \"2147483648\" is out of range" },
        { { TOV_TESTCLIP_TOOL, output, "--seconds", "2s" }, "--seconds: \"2s\" is not a number" },
        { { TOV_TESTCLIP_TOOL, output, "--size", "64x36x" }, "--size WxH: \"36x\" is not a whole number" },
        { { TOV_TESTCLIP_TOOL, output, "--fps", "99999999999" }, "--fps: \"99999999999\" is out of range" },
    };
    for (const auto& c : cases) {
        // Each case has at least four arguments, so args[3] exists. It is the first option for the
        // compress tool and the option's value for the test clip tool.
        SCOPED_TRACE(c.args[3] + " " + c.args.back());
        auto outcome = run(c.args);
        EXPECT_EQ(outcome.exitCode, 2) << outcome.err;
        EXPECT_NE(outcome.err.find(c.says), std::string::npos) << outcome.err;
        // The cases share one output path, so a file wrongly made by one case would fail the later
        // ones as well.
        EXPECT_FALSE(fs::exists(output));
    }
}

// The tool has to look at what kind of thing the input is before it reads it or stages an output.
// Each refusal is status 1 with the kind named on stderr.
TEST(Harness, InputsThatAreNotRegularFilesAreRefusedAtOnceAndNothingIsCreated)
{
    fs::path folder = test::temporaryPath("work");
    fs::create_directory(folder);
    std::string pipe = folder / "pipe.mov";
    // Opening a pipe for reading normally blocks until someone opens it for writing, and nobody
    // does here.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::string socketPath = folder / "socket.mov";
    // Kept open until the test ends, so the input is a socket with a live listener.
    int listener = test::bindUnixSocket(socketPath);
    ASSERT_GE(listener, 0);
    fs::create_directory(folder / "folder.mov");
    struct Case {
        std::string input;
        const char* kind;
    };
    // The folder, the pipe and the socket lie in the destination folder itself. /dev/zero gives
    // bytes without end, so a tool that read its input to the end would not finish.
    const Case cases[] = { { pipe, "is a pipe" }, { socketPath, "is a socket" }, { folder / "folder.mov", "is a folder" }, { "/dev/zero", "is a device" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        // A pipe once hung the tool for ever with an empty output at the destination.
        auto outcome = run(compress({ c.input, folder / "out.mp4", "--size", "64x36", "--bitrate", "100000" }), 30);
        // Stops the test at the first hang, as each further case could cost another 30 seconds.
        ASSERT_FALSE(outcome.timedOut);
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_NE(outcome.err.find(c.kind), std::string::npos) << outcome.err;
        // An exact listing shows in one check that neither out.mp4 nor a staging file was made and
        // that the inputs are still there.
        EXPECT_EQ(entries(folder), (std::vector<std::string> { "folder.mov", "pipe.mov", "socket.mov" }));
    }
    ::close(listener);
}

// These command lines are well formed, so the status is 1 and not 2. The reason is looked for on
// stdout, unlike the refusals of a bad input, which are read from stderr.
TEST(Harness, ARangeBeforeZeroAndAPictureBeyondTheCodecsLimitFailClearlyWithoutOutput)
{
    std::string input = source("in.mp4");
    fs::path folder = test::temporaryPath("out");
    fs::create_directory(folder);
    struct Case {
        std::vector<std::string> options;
        const char* says;
    };
    const Case cases[] = {
        // Once 2 s of black and 1 s of the source, reported as success.
        { { "--size", "64x36", "--range", "-2,3" }, "starts before the start of the asset" },
        // Once a success at 18.9 GB of memory.
        { { "--size", "16000x16000" }, "larger than H.264 allows" },
        { { "--size", "16000x16000", "--codec", "hevc" }, "larger than HEVC allows" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        // The parts common to all cases; the case's own options go after them and compress puts
        // the program in front.
        std::vector<std::string> args { input, folder / "out.mp4", "--bitrate", "100000" };
        args.insert(args.end(), c.options.begin(), c.options.end());
        auto outcome = run(compress(args));
        EXPECT_EQ(outcome.exitCode, 1) << outcome.out << outcome.err;
        EXPECT_NE(outcome.out.find(c.says), std::string::npos) << outcome.out;
        // Progress is printed on stdout too, so a single line shows that the tool failed before it
        // reported any progress.
        EXPECT_EQ(lineCount(outcome.out), 1u) << outcome.out;
        EXPECT_TRUE(entries(folder).empty());
    }
}

TEST(Harness, ATurnedSourceIsRefusedASizeOfAnotherShapeAndKeepsItsOwnUpright)
{
    // The transform sends a stored point (x, y) to (36 - y, x). The corner (0, 0) goes to (36, 0)
    // and (64, 36) goes to (0, 64), so the picture fills a box 36 wide and 64 high.
    test::ClipSpec spec;
    spec.width = 64;
    spec.height = 36;
    spec.seconds = 0.5;
    // Stored landscape, shown portrait: 36x64 upright.
    spec.transform = AffineTransform { 0, 1, -1, 0, 36, 0 };
    std::string input = test::makeClip("turned.mp4", spec);
    std::string stretched = test::temporaryPath("stretched.mp4");
    // 64x36 matches the stored pixels but not the picture as shown, which is 9:16. The message
    // must also offer a size of the right shape.
    auto refused = run(compress({ input, stretched, "--size", "64x36", "--bitrate", "100000" }));
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("--size 64x36 would stretch this source"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("such as 36x64"), std::string::npos) << refused.err;
    EXPECT_FALSE(fs::exists(stretched));

    std::string upright = test::temporaryPath("upright.mp4");
    auto done = run(compress({ input, upright, "--size", "36x64", "--bitrate", "100000" }));
    ASSERT_EQ(done.exitCode, 0) << done.out << done.err;
    auto info = test::inspect(upright);
    // Asserted because streams[0] is read next.
    ASSERT_FALSE(info.streams.empty());
    EXPECT_EQ(info.streams[0].width, 36);
    EXPECT_EQ(info.streams[0].height, 64);
}

// Covers a name on each side: an output that already exists and an input that does not. Control
// characters must come out as visible escapes, since a raw newline or escape sequence would act on
// the terminal or log that shows the message.
TEST(Harness, NamesFromOutsideArePrintedQuotedOnOneLine)
{
    std::string input = source("in.mp4");
    // A name that would split the report and turn the terminal red.
    std::string hostile = test::temporaryPath("taken\n\x1b[31mred.mp4");
    // The file exists beforehand with known content, so the run must refuse the name, and the
    // later read proves that it did not write over it.
    std::ofstream(hostile) << "someone's";
    auto taken = run(compress({ input, hostile, "--size", "64x36", "--bitrate", "100000" }));
    EXPECT_EQ(taken.exitCode, 1);
    EXPECT_EQ(lineCount(taken.err), 1u) << taken.err;
    // The doubled backslashes stand for single ones, so the text looked for holds the characters
    // \n and \x1B, with the hex digits in capitals.
    EXPECT_NE(taken.err.find("taken\\n\\x1B[31mred.mp4\" already exists"), std::string::npos) << taken.err;
    EXPECT_EQ(readAll(hostile), "someone's");

    // Adds the carriage return, which would move a terminal back to the start of the line and let
    // the rest of the name cover the message.
    auto missing = run(compress({ test::temporaryPath("gone\r\n.mp4"), test::temporaryPath("out.mp4"), "--size", "64x36", "--bitrate", "100000" }));
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(lineCount(missing.err), 1u) << missing.err;
    EXPECT_NE(missing.err.find("gone\\r\\n.mp4\""), std::string::npos) << missing.err;
}

TEST(Harness, CtrlCOrSigtermMidExportLeavesNoOutputAndNoStagingFile)
{
    // Longer and larger than the default clip, so there is still work left when the staging file
    // is seen.
    std::string input = source("in.mp4", 3, 320, 180);
    fs::path folder = test::temporaryPath("out");
    fs::create_directory(folder);
    for (int number : { SIGINT, SIGTERM }) {
        SCOPED_TRACE(number);
        // The second signal needs an empty folder as much as the first: the loop below takes any
        // staging file as the sign that this child is writing.
        ASSERT_TRUE(entries(folder).empty());
        Child child(compress({ input, folder / "out.mp4", "--size", "320x180", "--bitrate", "300000" }));
        // Interrupted while the file is being written.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (stagingFiles(folder) == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Also catches a child that never began to write before the deadline, or that finished
        // before the signal could be sent.
        ASSERT_EQ(stagingFiles(folder), 1u);
        child.signal(number);
        auto outcome = child.wait();
        // The tool catches the signal, cleans up and exits by itself with 128 plus the number: 130
        // for SIGINT (2) and 143 for SIGTERM (15). Had the signal ended it directly, exitCode
        // would be -1.
        EXPECT_EQ(outcome.exitCode, 128 + number) << outcome.err;
        EXPECT_NE(outcome.err.find(number == SIGINT ? "stopped by SIGINT" : "stopped by SIGTERM"), std::string::npos) << outcome.err;
        EXPECT_TRUE(entries(folder).empty()) << "a half file or its staging file was left";
    }
}

// SIGKILL gives the tool no chance to clean up. Two things must hold instead: the final name
// appears only with the whole content, and a later start removes the staging file of a writer that
// is dead.
TEST(Harness, KilledAtRandomMomentsTheOutputIsWholeOrAbsentAndTheNextStartSweepsOnlyDeadWritersFiles)
{
    std::string input = source("in.mp4", 1, 240, 136);
    fs::path folder = test::temporaryPath("out");
    fs::create_directory(folder);
    auto exportTo = [&](const std::string& name) { return compress({ input, folder / name, "--size", "240x136", "--bitrate", "300000" }); };

    // An export left to finish. Its packet counts are the measure of a whole output in the loop
    // below.
    ASSERT_EQ(run(exportTo("reference.mp4")).exitCode, 0);
    auto reference = test::inspect(folder / "reference.mp4");
    ASSERT_EQ(reference.streams.size(), 2u);

    // What the sweep must leave alone: a live writer's staging file (this process's),
    // the user's hidden and plain files, and a folder that looks like ours.
    auto live = StagedFile::create(folder / "live.mp4").releaseValue();
    std::ofstream(folder / ".user-notes") << "mine";
    std::ofstream(folder / "notes.txt") << "mine";
    fs::create_directory(folder / ".tovstage-1-1-abcdefgh-folder");
    // Taken after everything that must stay is in place, so it holds reference.mp4, the live
    // staging file, the user's files and the lookalike folder. The listing at the end must equal
    // it.
    const std::vector<std::string> keep = entries(folder);

    // Random moments of the export, taken from what the tool is doing rather than from
    // the clock, so that a slow or busy machine moves them along: at once, when the
    // staging file appears, when a tenth of the progress has been printed, or when the
    // output has appeared (the tool is finishing), each plus up to 50 ms. The same
    // moments every run.
    std::mt19937 random(20);
    // 0 is at once, 1 the staging file, 2 to 10 a share of the progress and 11 the final name. The
    // share is (at - 1) / 10, so 4 waits for 0.3 and 10 for 0.9.
    std::uniform_int_distribution<int> anchor(0, 11);
    std::uniform_real_distribution<double> jitter(0, 0.05);
    int whole = 0, absent = 0, leftBehind = 0;
    for (int i = 0; i < 20; ++i) {
        std::string name = "out" + std::to_string(i) + ".mp4";
        int at = anchor(random);
        double extra = jitter(random);
        SCOPED_TRACE(name + " killed at moment " + std::to_string(at) + " + " + std::to_string(extra) + " s");
        Child child(exportTo(name));
        // Tells whether the chosen moment has come. It is polled, so it only looks at the folder
        // and the text printed so far.
        auto reached = [&] {
            if (at == 0)
                return true;
            if (at == 1) {
                // Another run's staging file may still be there, and the live one is there
                // throughout. Only an entry that ends with this output's own name counts as this
                // child's.
                auto names = entries(folder);
                return std::any_of(names.begin(), names.end(), [&](const std::string& entry) { return StagedFile::isStagingName(entry) && entry.ends_with("-" + name); });
            }
            // Has to come before the progress branch, where 11 would mean a progress of 1.0 and
            // not the final name.
            if (at == 11)
                return fs::exists(folder / name);
            // The last "progress " is the newest, and 9 is the length of that word with its space.
            // The 1e-9 allows for rounding, so a printed 0.3 counts as 3 / 10.0.
            std::string printed = child.outSoFar();
            size_t last = printed.rfind("progress ");
            return last != std::string::npos && std::atof(printed.c_str() + last + 9) >= (at - 1) / 10.0 - 1e-9;
        };
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        // Also ends when the child has finished before its moment came, so a fast export does not
        // cost the whole deadline.
        while (!reached() && child.running() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        std::this_thread::sleep_for(std::chrono::duration<double>(extra));
        child.signal(SIGKILL);
        // The Outcome is ignored: the child may have been killed or may have finished just before.
        // It still has to be collected.
        child.wait();
        // Both results are allowed, but a file under the final name must have as many packets in
        // each stream as the reference.
        if (fs::exists(folder / name)) {
            auto info = test::inspect(folder / name);
            ASSERT_EQ(info.streams.size(), 2u) << "a partial file under the final name";
            for (size_t s = 0; s < 2; ++s)
                EXPECT_EQ(info.streams[s].packets.size(), reference.streams[s].packets.size()) << "a partial file under the final name";
            ++whole;
        } else {
            ++absent;
        }
        // Only the last killed writer's file can be there: each start swept the one before.
        size_t staged = 0;
        // Entries in keep are left out, because the live staging file has a staging name too and
        // is meant to stay.
        for (const auto& entry : entries(folder))
            staged += StagedFile::isStagingName(entry) && std::find(keep.begin(), keep.end(), entry) == keep.end() ? 1 : 0;
        EXPECT_LE(staged, 1u);
        leftBehind += int(staged);
    }
    std::printf("20 kills: %d whole outputs, %d absent, %d staging files left for the next start\n", whole, absent, leftBehind);
    // Guards the test itself: if no kill had left a staging file, the loop would have shown
    // nothing about sweeping.
    EXPECT_GT(leftBehind, 0) << "no kill came while a file was being written";

    // One more start that runs to its end, to sweep what the twentieth kill may have left.
    ASSERT_EQ(run(exportTo("after.mp4")).exitCode, 0);
    std::vector<std::string> remaining;
    for (const auto& name : entries(folder)) {
        // Drops the whole outputs out0.mp4 to out19.mp4 and after.mp4. reference.mp4 passes the
        // filter, as it belongs to keep.
        if (!(name.starts_with("out") && name.ends_with(".mp4")) && name != "after.mp4")
            remaining.push_back(name);
    }
    EXPECT_EQ(remaining, keep) << "the sweep removed something not its own, or left a dead writer's file";
    // The live file can still take its final name after 21 starts of the tool beside it, so its
    // content was left alone as well as its name.
    ASSERT_FALSE(live->commit().isError());
}

// Runs each edit command once with success and reads the result back, then checks failures of both
// kinds: status 1 for a job that cannot be done and 2 for a bad command line.
TEST(EditHarness, EachCommandWritesItsResultOrFailsWithTheErrorsTextAndNoFile)
{
    test::ClipSpec spec;
    spec.width = 96;
    spec.height = 54;
    spec.seconds = 2;
    spec.audioChannels = { 2 };
    // This variable hides the helper function of the same name for the rest of the test.
    std::string source = test::makeClip("clip.mp4", spec);
    fs::path folder = fs::path(test::temporaryPath("edits"));
    fs::create_directories(folder);
    auto edit = [](std::vector<std::string> args) {
        args.insert(args.begin(), TOV_EDIT_TOOL);
        return run(std::move(args));
    };
    struct Case {
        std::vector<std::string> args;
        std::string output;
        double seconds;
        int width;
    };
    // The clip lasts 2 s, so rate 2 gives 1 s and rate 0.5 gives 4 s. The trim range is start and
    // duration, so "0.5,1" lasts 1 s. The crop keeps the 2 s and takes its width from the third
    // number of the rectangle.
    const Case cases[] = {
        { { "speed", source, (folder / "fast.mp4").string(), "--rate", "2" }, "fast.mp4", 1.0, 96 },
        { { "speed", source, (folder / "slow.mp4").string(), "--rate", "0.5", "--size", "48x28", "--audio-off" }, "slow.mp4", 4.0, 48 },
        { { "trim", source, (folder / "trim.mp4").string(), "--range", "0.5,1" }, "trim.mp4", 1.0, 96 },
        { { "crop", source, (folder / "crop.mp4").string(), "--rect", "0,0,64,36" }, "crop.mp4", 2.0, 64 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0]);
        auto outcome = edit(c.args);
        ASSERT_EQ(outcome.exitCode, 0) << outcome.out << outcome.err;
        auto info = test::inspect((folder / c.output).string());
        ASSERT_FALSE(info.streams.empty());
        // Allows one frame at 30 frames a second, since a cut can only fall on a whole frame, plus
        // a little for rounding.
        EXPECT_NEAR(info.streams[0].durationSeconds, c.seconds, 1.0 / 30 + 1e-6);
        EXPECT_EQ(info.streams[0].width, c.width);
    }

    fs::path segments = folder / "segments";
    fs::create_directories(segments);
    // Two points make three segments: 0 to 0.5, 0.5 to 1.2 and 1.2 to 2 seconds, so the middle one
    // lasts 0.7 s. The names come from the source's name and count from 1.
    auto split = edit({ "split", source, segments.string(), "--at", "0.5,1.2" });
    ASSERT_EQ(split.exitCode, 0) << split.out << split.err;
    EXPECT_EQ(entries(segments), (std::vector<std::string> { "clip_1.mp4", "clip_2.mp4", "clip_3.mp4" }));
    EXPECT_NEAR(test::inspect((segments / "clip_2.mp4").string()).streams[0].durationSeconds, 0.7, 1.0 / 30 + 1e-6);

    // Failures: the error's text, exit 1 (2 for a bad command line), and no file.
    test::ClipSpec soundOnly;
    // Sound without a picture, so a well-formed file reaches the command and is refused for what
    // it lacks.
    soundOnly.video = false;
    soundOnly.audioChannels = { 2 };
    soundOnly.fileType = kFileTypeAppleM4A;
    std::string sound = test::makeClip("sound.m4a", soundOnly);
    auto noVideo = edit({ "speed", sound, (folder / "none.mp4").string(), "--rate", "2" });
    EXPECT_EQ(noVideo.exitCode, 1);
    EXPECT_NE(noVideo.out.find("The video file has no video track"), std::string::npos) << noVideo.out;
    // A rate of 0 and a split without any split points are faults of the command line, so they
    // give 2 and not 1.
    EXPECT_EQ(edit({ "speed", source, (folder / "zero.mp4").string(), "--rate", "0" }).exitCode, 2);
    EXPECT_EQ(edit({ "split", source, segments.string() }).exitCode, 2);
    // fast.mp4 was written by the first case above, so this trim asks for a name that is taken.
    auto taken = edit({ "trim", source, (folder / "fast.mp4").string(), "--range", "0,1" });
    EXPECT_EQ(taken.exitCode, 1);
    EXPECT_FALSE(fs::exists(folder / "none.mp4"));
    EXPECT_FALSE(fs::exists(folder / "zero.mp4"));
    EXPECT_EQ(stagingFiles(folder), 0u);
}

// Inputs that open and command lines that parse, but ask for something impossible. Each must give
// status 1 and a message on stdout with the actual values in it.
TEST(EditHarness, WhatTheEngineCannotDoIsRefusedWithWhatIsWrongAndNoFile)
{
    test::ClipSpec spec;
    spec.width = 96;
    spec.height = 54;
    spec.seconds = 2;
    spec.audioChannels = { 2 };
    std::string clip = test::makeClip("clip.mp4", spec);
    test::ClipSpec soundOnly;
    soundOnly.video = false;
    soundOnly.audioChannels = { 2 };
    soundOnly.fileType = kFileTypeAppleM4A;
    std::string sound = test::makeClip("sound.m4a", soundOnly);
    std::string photo = test::temporaryPath("photo.jpg");
    {
        // Four bytes a pixel, so a row is 96 * 4 = 384 bytes and the whole picture 20736. The
        // content does not matter; it only has to be a real JPEG.
        std::vector<uint8_t> pixels(size_t(96) * 54 * 4, 200);
        auto jpeg = Image::fromPixels(96, 54, pixels.data(), 96 * 4).releaseValue()->jpegData(0.9).releaseValue();
        std::ofstream(photo, std::ios::binary).write(reinterpret_cast<const char*>(jpeg.data()), std::streamsize(jpeg.size()));
    }
    fs::path folder = fs::path(test::temporaryPath("refused"));
    fs::create_directories(folder);
    std::string out = (folder / "out.mp4").string();
    struct Case {
        const char* what;
        std::vector<std::string> args;
        const char* says;
    };
    // In the messages that name a file, the quotes themselves appear escaped, so the expected text
    // holds a backslash before each one. "1.5,1" means 1.5 s plus 1 s, hence the 2.500 s in the
    // message. The repeated split point is not next to its twin, so comparing neighbours in the
    // given order would miss it.
    const Case cases[] = {
        { "a still photo trimmed", { "trim", photo, out, "--range", "0,2" }, "is a still picture, not a video: \\\"photo.jpg\\\"" },
        { "a still photo cropped", { "crop", photo, out, "--rect", "0,0,32,32" }, "is a still picture, not a video" },
        { "a still photo split", { "split", photo, folder.string(), "--every", "1" }, "is a still picture, not a video" },
        { "a still photo sped up", { "speed", photo, out, "--rate", "2" }, "The file is a still picture, not a video" },
        { "sound only, trimmed", { "trim", sound, out, "--range", "0,1" }, "The file has no video, only sound or other data: \\\"sound.m4a\\\"" },
        { "a range past the end", { "trim", clip, out, "--range", "1.5,1" }, "The range 1.500 s to 2.500 s is not inside the clip, which lasts 2.000 s" },
        { "a range after the end", { "trim", clip, out, "--range", "3,1" }, "The range 3.000 s to 4.000 s is not inside the clip" },
        { "a crop outside the picture", { "crop", clip, out, "--rect", "200,0,50,30" }, "The crop rectangle (200, 0, 50 x 30) is not inside the 96 x 54 picture" },
        { "a crop larger than the picture", { "crop", clip, out, "--rect", "0,0,200,100" }, "is not inside the 96 x 54 picture" },
        { "a split point twice", { "split", clip, folder.string(), "--at", "1,0.5,1" }, "The split point 1.000 s is given twice" },
        { "a split point past the end", { "split", clip, folder.string(), "--at", "0.5,3" }, "The split point 3.000 s is not inside the clip, which lasts 2.000 s" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), TOV_EDIT_TOOL);
        auto outcome = run(args);
        EXPECT_EQ(outcome.exitCode, 1) << outcome.out << outcome.err;
        EXPECT_NE(outcome.out.find(c.says), std::string::npos) << outcome.out << outcome.err;
        // The folder serves all cases, both as the place for out.mp4 and as the target of the
        // splits, so it must be empty after each one.
        EXPECT_EQ(entries(folder), std::vector<std::string> {}) << "nothing written";
    }

    // Split points in any order are cut in order.
    auto sorted = run({ TOV_EDIT_TOOL, "split", clip, folder.string(), "--at", "1.5,0.5,1" });
    ASSERT_EQ(sorted.exitCode, 0) << sorted.out << sorted.err;
    EXPECT_EQ(entries(folder), (std::vector<std::string> { "clip_1.mp4", "clip_2.mp4", "clip_3.mp4", "clip_4.mp4" }));
    for (const auto& name : entries(folder))
        EXPECT_NEAR(test::inspect((folder / name).string()).streams.at(0).durationSeconds, 0.5, 1.0 / 30 + 1e-6) << name;
}

// The first segment succeeds and the second fails. The command must then take back what it had
// finished, so the folder ends as empty as it was.
TEST(EditHarness, ASplitThatFailsPartWayRemovesTheSegmentsItWroteAndSaysSo)
{
    test::ClipSpec spec;
    spec.width = 96;
    spec.height = 54;
    spec.seconds = 3;
    // The index at the front, so that the cut file still opens; its end is gone.
    spec.optimizeForNetworkUse = true;
    std::string clip = test::makeClip("whole.mp4", spec);
    std::string cut = test::temporaryPath("cut.mp4");
    fs::copy_file(clip, cut);
    // Keeps the front two thirds. The first segment, up to 0.5 s, lies in the part that is left,
    // while the second runs from 0.5 s to 3 s and meets the missing data.
    fs::resize_file(cut, fs::file_size(cut) * 2 / 3);
    fs::path folder = fs::path(test::temporaryPath("segments"));
    fs::create_directories(folder);

    auto outcome = run({ TOV_EDIT_TOOL, "split", cut, folder.string(), "--at", "0.5" });
    EXPECT_EQ(outcome.exitCode, 1) << outcome.out << outcome.err;
    // The output has to tell the whole course: the segment written, the failure, and the same
    // segment removed.
    EXPECT_NE(outcome.out.find("wrote \"cut_1.mp4\""), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.out.find("failed domain="), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.out.find("removed \"cut_1.mp4\""), std::string::npos) << outcome.out;
    EXPECT_EQ(entries(folder), std::vector<std::string> {});
}

// Runs args with $TOVANIQUE_SIGNAL_AT_COMMIT set to when, so the child stops just
// before its staged output would take its final name.
Outcome runStoppedAtCommit(std::vector<std::string> args, const char* when)
{
    ::setenv("TOVANIQUE_SIGNAL_AT_COMMIT", when, 1);
    // The child has its own copy of the environment once it is constructed, so the variable is
    // cleared right after and later runs are not stopped. The tests pass "1" to die by SIGKILL
    // before the first commit, "3" before the third, and "1:TERM" to get SIGTERM.
    Child child(std::move(args));
    ::unsetenv("TOVANIQUE_SIGNAL_AT_COMMIT");
    return child.wait();
}

// Takes extraction into a new folder and creation of an archive through the same three runs:
// stopped by SIGTERM, killed, then left to finish. Each run relies on the state the one before it
// left.
TEST(ArchiveHarness, KilledOrStoppedBeforeItsOutputIsCompleteTheArchiveToolLeavesNoHalfOutputAndTheNextRunSweeps)
{
    fs::path folder = test::temporaryPath("work");
    fs::create_directory(folder);
    std::string payload(3 << 20, 'x');
    // Marks the start of each 4096-byte block with a letter from a to z in turn, so the data is
    // not the same all through and the comparison at the end can notice blocks that are missing or
    // swapped with a neighbour.
    for (size_t i = 0; i < payload.size(); i += 4096)
        payload[i] = char('a' + (i / 4096) % 26);
    std::ofstream(folder / "big.bin", std::ios::binary) << payload;
    // The source archive, beside the outputs so their sweep runs over it too.
    fs::path archive = test::temporaryPath("src.zip");
    ASSERT_EQ(run({ TOV_ARCHIVE_TOOL, "create", archive, folder / "big.bin" }).exitCode, 0);
    // Leaves the folder empty, so that the final listing holds only what the two commands made.
    fs::remove(folder / "big.bin");

    struct Case {
        const char* name;
        std::vector<std::string> args;
        fs::path output;
    };
    std::vector<Case> cases {
        { "extract", { TOV_ARCHIVE_TOOL, "extract", archive, folder / "out" }, folder / "out" },
        { "create", { TOV_ARCHIVE_TOOL, "create", folder / "new.zip", archive }, folder / "new.zip" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // SIGTERM: the tool removes its staged output before it ends.
        auto stopped = runStoppedAtCommit(c.args, "1:TERM");
        EXPECT_EQ(stopped.exitCode, 128 + SIGTERM) << stopped.out << stopped.err;
        EXPECT_NE(stopped.err.find("stopped by SIGTERM"), std::string::npos) << stopped.err;
        // symlink_status looks at the name itself, so even a link that points nowhere would count
        // as an output left behind.
        EXPECT_FALSE(fs::exists(fs::symlink_status(c.output)));
        EXPECT_EQ(stagingFiles(folder), 0u);
        // SIGKILL: the final name never appears; what is left is one staged entry.
        auto killed = runStoppedAtCommit(c.args, "1");
        // Unlike the SIGTERM run, the process dies by the signal itself, so signal is set and
        // nothing is cleaned up.
        EXPECT_EQ(killed.signal, SIGKILL) << killed.out << killed.err;
        EXPECT_FALSE(fs::exists(fs::symlink_status(c.output)));
        EXPECT_EQ(stagingFiles(folder), 1u);
        // The next run sweeps the dead run's entry and writes the whole output.
        auto next = run(c.args);
        EXPECT_EQ(next.exitCode, 0) << next.out << next.err;
        EXPECT_EQ(stagingFiles(folder), 0u);
        EXPECT_TRUE(fs::exists(c.output));
    }
    EXPECT_EQ(readAll(folder / "out" / "big.bin"), payload);
    EXPECT_EQ(entries(folder), (std::vector<std::string> { "new.zip", "out" }));
}

// Here the destination already has content, so the extraction has to merge. Until it commits, the
// old files must be neither replaced nor joined by new ones under their final names.
TEST(ArchiveHarness, IntoAFolderThatExistsAKilledOrStoppedExtractionChangesNothingThereAndTheNextRunSweeps)
{
    // The archive: a file that replaces one in the folder, a new file, a new folder
    // with a file, and a file inside a folder the destination already has.
    fs::path content = test::temporaryPath("content");
    fs::create_directories(content / "photos");
    fs::create_directories(content / "new");
    std::string payload(2 << 20, 'p');
    std::ofstream(content / "big.bin", std::ios::binary) << payload;
    std::ofstream(content / "added.txt") << "added";
    std::ofstream(content / "new" / "inner.txt") << "inner";
    std::ofstream(content / "photos" / "more.jpg") << "more";
    fs::path archive = test::temporaryPath("merge.zip");
    ASSERT_EQ(run({ TOV_ARCHIVE_TOOL, "create", archive, content / "big.bin", content / "added.txt", content / "new", content / "photos" }).exitCode, 0);

    // Shares big.bin and photos with the archive, while keep.txt exists only here. Together they
    // cover replacing, merging and leaving alone.
    fs::path folder = test::temporaryPath("existing");
    fs::create_directories(folder / "photos");
    std::ofstream(folder / "big.bin") << "old";
    std::ofstream(folder / "keep.txt") << "keep";
    std::ofstream(folder / "photos" / "mine.jpg") << "mine";
    const std::vector<std::string> before { "big.bin", "keep.txt", "photos" };
    std::vector<std::string> args { TOV_ARCHIVE_TOOL, "extract", archive, folder };

    auto stopped = runStoppedAtCommit(args, "1:TERM");
    EXPECT_EQ(stopped.exitCode, 128 + SIGTERM) << stopped.out << stopped.err;
    EXPECT_EQ(entries(folder), before);
    EXPECT_EQ(entries(folder / "photos"), std::vector<std::string> { "mine.jpg" });
    // The old content is read back because the listing alone would look the same if big.bin had
    // been replaced.
    EXPECT_EQ(readAll(folder / "big.bin"), "old");

    // SIGKILL with everything written: nothing is in place yet, the whole run lies in
    // one staged folder inside the destination.
    auto killed = runStoppedAtCommit(args, "1");
    EXPECT_EQ(killed.signal, SIGKILL) << killed.out << killed.err;
    EXPECT_EQ(readAll(folder / "big.bin"), "old");
    EXPECT_EQ(entries(folder / "photos"), std::vector<std::string> { "mine.jpg" });
    EXPECT_EQ(stagingFiles(folder), 1u);
    // The three old entries and the one staged folder, so no fourth name of any other kind has
    // appeared.
    EXPECT_EQ(entries(folder).size(), before.size() + 1);

    auto next = run(args);
    EXPECT_EQ(next.exitCode, 0) << next.out << next.err;
    // The finished run brings everything together: big.bin is replaced, keep.txt stays, and photos
    // holds both the old picture and the new one.
    EXPECT_EQ(entries(folder), (std::vector<std::string> { "added.txt", "big.bin", "keep.txt", "new", "photos" }));
    EXPECT_EQ(readAll(folder / "big.bin"), payload);
    EXPECT_EQ(readAll(folder / "keep.txt"), "keep");
    EXPECT_EQ(readAll(folder / "new" / "inner.txt"), "inner");
    EXPECT_EQ(entries(folder / "photos"), (std::vector<std::string> { "mine.jpg", "more.jpg" }));
}

// Every name below folder, "/" between components, in order.
std::vector<std::string> tree(const fs::path& folder)
{
    // Unlike entries, this goes into subfolders, so it also notices a change deep inside a folder
    // whose own name stayed the same. Hidden names are included.
    std::vector<std::string> names;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it)
        names.push_back(fs::relative(it->path(), folder).string());
    std::sort(names.begin(), names.end());
    return names;
}

// Drives the real app through scripted taps and lets it die just before a chosen commit, once for
// each way of writing to the library. The library must show no new name after the kill and be
// exactly as before after the next start.
TEST(AppKilled, EachWriteIntoTheLibraryStoppedByASigkillLeavesNoHalfEntryAndTheRestartSweepsWhatItLeft)
{
    fs::path content = test::temporaryPath("album-content");
    fs::create_directories(content / "album");
    std::ofstream(content / "album" / "one.txt") << "one";
    std::ofstream(content / "album" / "two.txt") << "two";
    // Lies beside the album folder but is made from it alone, so the copied library starts with an
    // archive to extract and a folder to zip or copy.
    fs::path archive = content / "a.zip";
    ASSERT_EQ(run({ TOV_ARCHIVE_TOOL, "create", archive, content / "album" }).exitCode, 0);
    fs::path outside = test::temporaryPath("outside.txt");
    std::ofstream(outside) << "from another app";

    // Shared opening of the scripts: it answers the consent question, waits until that has gone,
    // and opens the list that shows the album.
    const std::string consent = "wait \"Do not consent\"\ntap \"Do not consent\"\nwait-gone \"Do not consent\"\n"
                                "tap \"My Creation\"\nwait \"album\"\n";
    // The tool bar slides in; the copy's message stands over the bar for a moment.
    const std::string selectAlbum = "tap \"Edit\"\ntap \"album\"\nadvance 1\n";
    // Copies the album and pastes it beside itself, which gives the name "album(1)".
    const std::string paste = consent + selectAlbum + "tap \"Copy\"\nadvance 3\ntap \"Plus\"\nwait \"Paste\"\ntap \"Paste\"\nwait \"album(1)\" 60\n";
    struct Case {
        const char* what;
        std::string script;
        std::vector<std::string> extra;
        // The commit the process dies before.
        const char* stopAt;
    };
    // The two paste cases run the same script and differ only in the commit they stop at. The
    // album holds two files, which fits the folder's own commit being the third.
    const Case cases[] = {
        { "extraction", consent + "tap \"a.zip\"\nwait \"a\" 60\n", {}, "1" },
        { "zip", consent + selectAlbum + "tap \"Compress\"\nwait \"Not Encrypt\"\ntap \"Not Encrypt\"\nwait \"OK\"\ntap \"OK\"\nwait \"album.zip\" 60\n", {}, "1" },
        { "paste, inside the folder", paste, {}, "1" },
        { "paste, the folder itself", paste, {}, "3" },
        { "a file handed over", consent, { "--open", outside.string() }, "1" },
    };
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new home for each case, so nothing left by one kill can be seen by the next.
        fs::path home = test::temporaryPath("killed-" + std::to_string(number++));
        auto sandbox = Sandbox::create(home);
        ASSERT_FALSE(sandbox->createFolders().isError());
        fs::path documents = sandbox->documentsDirectory();
        fs::copy(content, documents, fs::copy_options::recursive);
        // Two views of the library: the whole tree for the check after the restart, and the top
        // level for the check right after the kill.
        const auto before = tree(documents);
        const auto beforeTop = entries(documents);
        fs::path script = home / "script.txt";
        std::ofstream(script) << c.script;
        std::vector<std::string> args { TOV_APP, "--home", home.string(), "--device", "ad_admob_interstitial_outcome=fail", "--drive", script.string() };
        args.insert(args.end(), c.extra.begin(), c.extra.end());

        auto killed = runStoppedAtCommit(args, c.stopAt);
        // A script that ended without reaching the commit would show signal 0 here, and the checks
        // below would then say nothing.
        ASSERT_EQ(killed.signal, SIGKILL) << killed.out << killed.err;
        // Nothing new under a name the library shows: one hidden staged entry.
        auto left = entries(documents);
        EXPECT_EQ(stagingFiles(documents), 1u);
        // Takes out the staged entry counted just before; the names that remain must be those from
        // before the run.
        std::erase_if(left, [](const std::string& name) { return StagedFile::isStagingName(name); });
        EXPECT_EQ(left, beforeTop);

        // The next start sweeps it, and only it.
        auto restart = run({ TOV_APP, "--home", home.string(), "--import", test::temporaryPath("nothing-here") });
        // The path to import does not exist, so this start adds nothing to the library. Only that
        // no signal ended it is checked, not its exit status.
        EXPECT_EQ(restart.signal, 0) << restart.err;
        EXPECT_EQ(tree(documents), before);
    }
}

// Staged names are laid out by hand in the app's folders, some of a dead writer and some that must
// stay, and one start of the app has to tell them apart.
TEST(AppStart, TheAppSweepsDeadWritersStagingFilesFromItsFoldersAndNothingElse)
{
    fs::path home = test::temporaryPath("home");
    auto sandbox = Sandbox::create(home);
    ASSERT_FALSE(sandbox->createFolders().isError());
    // Gives the number of a process that has surely ended: the child exits at once and is
    // collected. _exit skips the exit handlers and stream buffers copied from the test process.
    pid_t gone = ::fork();
    if (gone == 0)
        ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    // The writer's process number stands right after the prefix, and the output's final name comes
    // last.
    std::string dead = ".tovstage-" + std::to_string(gone) + "-1-abcdefgh-clip.mp4";
    std::vector<fs::path> swept { sandbox->documentsDirectory() / dead, sandbox->cachesDirectory() / dead, sandbox->groupContainerDirectory() / dead };
    // Staged by this test process, which is still running, so the app must see its writer as
    // alive.
    auto live = StagedFile::create(sandbox->documentsDirectory() / "live.mp4").releaseValue();
    std::vector<fs::path> kept { live->stagingPath(), sandbox->documentsDirectory() / ".hidden", sandbox->documentsDirectory() / "clip.mp4" };
    for (const auto& path : swept)
        std::ofstream(path) << "half";
    // Starts at 1 because kept[0] is the live staging file, which exists already and must not be
    // written over.
    for (size_t i = 1; i < kept.size(); ++i)
        std::ofstream(kept[i]) << "mine";
    // A half-extracted folder of a killed writer goes with its content; a folder of
    // that name without the staging marker is someone else's.
    fs::path deadFolder = sandbox->documentsDirectory() / ("a/" + dead);
    fs::create_directories(deadFolder / "inner");
    // Opening the stream creates the marker; the file itself stays empty.
    std::ofstream(deadFolder / StagedFile::kFolderMarker) << "";
    std::ofstream(deadFolder / "inner" / "part.bin") << "half";
    swept.push_back(deadFolder);
    fs::path unmarked = sandbox->documentsDirectory() / (".tovstage-1-1-abcdefgh-notes");
    fs::create_directory(unmarked);
    kept.push_back(unmarked);

    auto outcome = run({ TOV_APP, "--home", home.string(), "--import", test::temporaryPath("nothing-here") });
    EXPECT_EQ(outcome.signal, 0) << outcome.err;
    for (const auto& path : swept)
        EXPECT_FALSE(fs::exists(path)) << path;
    for (const auto& path : kept)
        EXPECT_TRUE(fs::exists(path)) << path;
}

} // namespace

// Neither a broken settings file nor broken preferences may keep the app from starting. The file
// is renamed and not deleted, so its owner can still look at it.
TEST(AppStart, ASettingsFileThatCannotServeIsSetAsideAndTheAppRunsOnTheDefaults)
{
    // The device's settings: each bad kind is moved aside unread, the console names it,
    // and a scripted run on the default phone ends cleanly.
    fs::path script = test::temporaryPath("consent.txt");
    std::ofstream(script) << "wait \"Do not consent\"\ntap \"Do not consent\"\nwait-gone \"Do not consent\"\nwait \"Compress Video\"\n";
    struct Case {
        const char* what;
        // Makes the bad file at the given path. It returns void because ASSERT_EQ leaves the
        // function it stands in with a plain return; a failure there ends only the lambda.
        std::function<void(const fs::path&)> make;
        const char* says;
    };
    // Reading the pipe could block and /dev/zero has no end. The large file is well-formed JSON,
    // so its 5 MiB alone are the reason to refuse it, and the last one breaks off before its
    // closing brace.
    const Case cases[] = {
        { "pipe", [](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }, " is a pipe, not a file" },
        { "zero", [](const fs::path& file) { fs::create_symlink("/dev/zero", file); }, " is a device, not a file" },
        { "large", [](const fs::path& file) { std::ofstream(file) << "{\"idiom\": \"tablet\", \"model\": \"" << std::string(5 << 20, 'x') << "\"}"; }, " is larger than" },
        { "json", [](const fs::path& file) { std::ofstream(file) << "{\"idiom\": \"tablet\","; }, "is not valid JSON" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::path home = test::temporaryPath(std::string("device-") + c.what);
        fs::create_directories(home);
        fs::path file = home / "device.json";
        c.make(file);
        auto outcome = run({ TOV_APP, "--home", home.string(), "--drive", script.string() }, 120);
        EXPECT_FALSE(outcome.timedOut);
        EXPECT_EQ(outcome.exitCode, 0) << outcome.out << outcome.err;
        // Two of the files ask for a tablet, so a phone here shows that nothing in them was used.
        EXPECT_NE(outcome.out.find("Device: phone, 390x844 points at scale 3"), std::string::npos) << outcome.out;
        // The message has three parts, checked one by one: the file ignored, the reason, and the
        // name it is kept under.
        EXPECT_NE(outcome.err.find("ignoring " + file.string() + ", which "), std::string::npos) << outcome.err;
        EXPECT_NE(outcome.err.find(c.says), std::string::npos) << outcome.err;
        fs::path aside = file;
        // += adds to the last name and gives device.json.unreadable, while /= would make a path
        // inside it.
        aside += ".unreadable";
        EXPECT_NE(outcome.err.find("kept as " + aside.string()), std::string::npos) << outcome.err;
        // Looks at the name and not at what it points to; for the link to /dev/zero, following it
        // would test the device instead.
        EXPECT_FALSE(fs::exists(fs::symlink_status(file)));
        EXPECT_TRUE(fs::exists(fs::symlink_status(aside)));
        // what is a plain char pointer, so one side is made a std::string to compare the text and
        // not the addresses.
        if (c.what == std::string("pipe")) {
            EXPECT_TRUE(fs::is_fifo(fs::symlink_status(aside))) << "the pipe is kept aside, untouched";
        }
        if (c.what == std::string("zero")) {
            EXPECT_TRUE(fs::is_symlink(fs::symlink_status(aside))) << "the link itself is moved, never what it names";
        }
    }

    // The preferences: set aside, and the app starts with its defaults.
    fs::path home = test::temporaryPath("prefs-pipe");
    auto sandbox = Sandbox::create(home);
    ASSERT_FALSE(sandbox->createFolders().isError());
    fs::path preferences = sandbox->preferencesDirectory() / "com.pellicorn.tovanique.json";
    fs::create_directories(preferences.parent_path());
    // A pipe without a writer, so an app that simply opened its preferences to read them could
    // wait until the limit runs out.
    ASSERT_EQ(::mkfifo(preferences.c_str(), 0600), 0);
    auto outcome = run({ TOV_APP, "--home", home.string(), "--screenshot", (home / "shot.png").string() }, 120);
    EXPECT_FALSE(outcome.timedOut);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.out << outcome.err;
    // The picture shows that the app got past loading its preferences and as far as drawing.
    EXPECT_TRUE(fs::exists(home / "shot.png"));
    fs::path aside = preferences;
    aside += ".unreadable";
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(aside))) << "the pipe is kept aside, untouched";
}
