#pragma once

// Stand-in for the analytics and crash-reporting client: configure() starts a session
// and every logged event becomes one JSON line appended to the device's
// Library/Analytics/events.log ({"time": seconds since 1970, "name": ..., "parameters":
// {...}}). Nothing leaves the machine. Event names follow the real client's rule: 1 to
// 40 letters, digits and underscores, starting with a letter; a bad name or an event
// before configure() is refused with an error and a log line, as the real client
// drops it with a console warning. Thread-safe; one instance per device.

#include "platform/foundation/ErrorOr.h"
#include "platform/foundation/Value.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

namespace tov {

inline constexpr const char* kAnalyticsErrorDomain = "TOVAnalyticsErrorDomain";

enum class AnalyticsErrorCode {
    NotConfigured = 1,
    InvalidName = 2,
    WriteFailed = 3,
};

class AnalyticsClient {
public:
    // The event configure() logs, as the real client logs its session start itself.
    static constexpr const char* kSessionStartEvent = "session_start";

    static std::shared_ptr<AnalyticsClient> shared();

    // Starts the session (once; later calls change nothing).
    void configure();
    bool isConfigured() const;

    ErrorOr<void> logEventWithNameParameters(const std::string& name, const Value::Dictionary& parameters = {});

    const std::filesystem::path& logFile() const { return m_logFile; }
    static bool isValidEventName(const std::string& name);

private:
    explicit AnalyticsClient(std::filesystem::path logFile);
    ErrorOr<void> append(const std::string& name, const Value::Dictionary& parameters);

    const std::filesystem::path m_logFile;

    // Guarded by m_mutex; held while appending so lines keep their order.
    mutable std::mutex m_mutex;
    bool m_configured { false };
};

} // namespace tov
