/*
 * Checks event logging by reading back the file that the shared client appends to, one JSON value
 * per line. A test configures the client, logs events, looks at the returned error or success and
 * then compares the parsed lines with what went in. The line counts rely on each test starting
 * with an empty log.
 */
#include "platform/services/AnalyticsClient.h"

#include "platform/foundation/Sandbox.h"

#include <fstream>
#include <gtest/gtest.h>

using namespace tov;

namespace {

// A line that does not parse fails the test but is skipped, so the remaining lines can still be
// compared.
std::vector<Value> loggedLines()
{
    std::vector<Value> lines;
    std::ifstream stream(AnalyticsClient::shared()->logFile());
    std::string line;
    while (std::getline(stream, line)) {
        auto parsed = Value::fromJSON(line);
        EXPECT_FALSE(parsed.isError()) << line;
        if (!parsed.isError())
            lines.push_back(parsed.releaseValue());
    }
    return lines;
}

} // namespace

TEST(AnalyticsClient, EventsAppendOneLineEachToTheDevicesLibrary)
{
    auto client = AnalyticsClient::shared();
    // Two steps up from the file: the log sits in a directory of its own directly under the
    // library directory.
    EXPECT_EQ(client->logFile().parent_path().parent_path(), Sandbox::current()->libraryDirectory());
    client->configure();
    client->configure();
    EXPECT_FALSE(client->logEventWithNameParameters("AppLaunchFromBackground").isError());
    EXPECT_FALSE(client->logEventWithNameParameters("export_done", { { "format", Value("mp4") }, { "seconds", Value(12) } }).isError());

    auto lines = loggedLines();
    ASSERT_EQ(lines.size(), 3u) << "a second configure starts no second session";
    EXPECT_EQ(lines[0]["name"], Value(AnalyticsClient::kSessionStartEvent));
    EXPECT_EQ(lines[1]["name"], Value("AppLaunchFromBackground"));
    // Parameters left out of the call are written as an empty dictionary, not omitted from the
    // line.
    EXPECT_EQ(lines[1]["parameters"], Value(Value::Dictionary {}));
    EXPECT_EQ(lines[2]["parameters"]["format"], Value("mp4"));
    EXPECT_EQ(lines[2]["parameters"]["seconds"], Value(12));
    EXPECT_TRUE(lines[2]["time"].isNumber());
}

TEST(AnalyticsClient, RefusedEventsAreReportedAndNeverWritten)
{
    auto client = AnalyticsClient::shared();
    // The name itself is valid, so the refusal is due only to the missing configure().
    auto early = client->logEventWithNameParameters("too_early");
    ASSERT_TRUE(early.isError());
    EXPECT_EQ(early.error().code, static_cast<int64_t>(AnalyticsErrorCode::NotConfigured));

    client->configure();
    struct Case {
        std::string name;
        bool valid;
    };
    // Forty characters are the most a name may have, and 41 are refused. A leading digit or
    // underscore is refused too.
    const Case cases[] = {
        { "a", true },
        { std::string(40, 'x'), true },
        { std::string(41, 'x'), false },
        { "", false },
        { "1st_event", false },
        { "_private", false },
        { "with space", false },
        { "quote\"d", false },
        { "line\nbreak", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto logged = client->logEventWithNameParameters(c.name);
        EXPECT_EQ(logged.isError(), !c.valid);
        if (logged.isError()) {
            EXPECT_EQ(logged.error().code, static_cast<int64_t>(AnalyticsErrorCode::InvalidName));
        }
    }
    EXPECT_EQ(loggedLines().size(), 3u) << "the session start and the two valid names";
}
