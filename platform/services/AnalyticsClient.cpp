/*
 * Appends analytics events to a log file in the sandbox's library folder, one JSON object for each
 * event. configure has to come first: it writes the session-start event, and until then logged
 * events are refused with an error. Both public paths end in append, and one mutex covers the
 * configured flag as well as the writing, so events from several threads go into the file one
 * after another.
 */
#include "platform/services/AnalyticsClient.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"
#include "platform/services/DeviceScopedInstance.h"
#include "platform/services/ServiceClock.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace tov {

namespace {

// The real client's limit on event names.
constexpr size_t kMaximumNameLength = 40;

DeviceScopedInstance<AnalyticsClient>& instances()
{
    static DeviceScopedInstance<AnalyticsClient> holder;
    return holder;
}

Error analyticsError(AnalyticsErrorCode code, const std::string& description)
{
    return Error::make(kAnalyticsErrorDomain, static_cast<int64_t>(code), description);
}

bool isAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

} // namespace

std::shared_ptr<AnalyticsClient> AnalyticsClient::shared()
{
    return instances().get([] {
        auto folder = Sandbox::current()->libraryDirectory() / "Analytics";
        return std::shared_ptr<AnalyticsClient>(new AnalyticsClient(folder / "events.log"));
    });
}

AnalyticsClient::AnalyticsClient(std::filesystem::path logFile)
    : m_logFile(std::move(logFile))
{
}

// Accepts 1 to 40 ASCII characters: "level_2" passes, "_level" and "2nd" do not, as the first has
// to be a letter. The hand-written ranges keep the result independent of the locale.
bool AnalyticsClient::isValidEventName(const std::string& name)
{
    if (name.empty() || name.size() > kMaximumNameLength || !isAsciiLetter(name[0]))
        return false;
    for (char c : name) {
        if (!isAsciiLetter(c) && !(c >= '0' && c <= '9') && c != '_')
            return false;
    }
    return true;
}

void AnalyticsClient::configure()
{
    std::lock_guard lock(m_mutex);
    if (m_configured)
        return;
    // Set before the write and kept if it fails, so a failed session start is only logged and
    // later events are still tried.
    m_configured = true;
    if (auto written = append(kSessionStartEvent, {}); written.isError())
        logLine("AnalyticsClient: " + written.error().toString());
}

bool AnalyticsClient::isConfigured() const
{
    std::lock_guard lock(m_mutex);
    return m_configured;
}

// A refused or failed event is both logged and returned, so callers may ignore the result without
// losing the message.
ErrorOr<void> AnalyticsClient::logEventWithNameParameters(const std::string& name, const Value::Dictionary& parameters)
{
    std::lock_guard lock(m_mutex);
    ErrorOr<void> result;
    if (!m_configured)
        result = analyticsError(AnalyticsErrorCode::NotConfigured, "Analytics is not configured; event \"" + name + "\" dropped.");
    else if (!isValidEventName(name))
        result = analyticsError(AnalyticsErrorCode::InvalidName, "Event name \"" + name + "\" is not 1 to 40 letters, digits or underscores starting with a letter; dropped.");
    else
        result = append(name, parameters);
    if (result.isError())
        logLine("AnalyticsClient: " + result.error().localizedDescription());
    return result;
}

// The caller holds m_mutex; locking it here again would deadlock.
ErrorOr<void> AnalyticsClient::append(const std::string& name, const Value::Dictionary& parameters)
{
    std::error_code folderError;
    // The error is not checked here because the open below fails, and reports why, if the folder
    // is missing.
    std::filesystem::create_directories(m_logFile.parent_path(), folderError);
    Value::Dictionary entry { { "time", Value(ServiceClock::now()) }, { "name", Value(name) }, { "parameters", Value(parameters) } };
    std::string line = Value(entry).toJSON() + "\n";
    int fd = ::open(m_logFile.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return Error::fromErrno(errno, m_logFile.string());
    // One write per line: with O_APPEND the line lands whole at the end of the file.
    ssize_t written = ::write(fd, line.data(), line.size());
    // Saved at once because close may overwrite errno.
    int writeErrno = errno;
    ::close(fd);
    // A partial write counts as a failure too. It sets no errno, so the system's message is added
    // only when write returned a negative value.
    if (written != static_cast<ssize_t>(line.size()))
        return analyticsError(AnalyticsErrorCode::WriteFailed, "Could not append to " + m_logFile.string() + (written < 0 ? ": " + Error::fromErrno(writeErrno).localizedDescription() : ""));
    return {};
}

} // namespace tov
