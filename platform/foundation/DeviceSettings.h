#pragma once

// The settings that describe the simulated device, from four layers: a command-line
// option beats the environment, which beats $TOVANIQUE_HOME/device.json, which beats
// the caller's default. Keys are lower_snake_case ("screen_width"); the environment
// spells a key TOVANIQUE_DEVICE_<KEY IN UPPER CASE> and the command line
// "--device key=value". Immutable after load(), so thread-safe; current() is the
// process's device, replaced with setCurrent() (app start-up, tests).

#include "platform/foundation/ErrorOr.h"
#include "platform/foundation/Value.h"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tov {

class DeviceSettings {
public:
    enum class Source { Default,
        File,
        Environment,
        CommandLine };

    static constexpr const char* kEnvironmentPrefix = "TOVANIQUE_DEVICE_";

    // The settings of the current Sandbox's device with the process environment and
    // no command-line options, loaded on first use.
    static std::shared_ptr<DeviceSettings> current();
    static void setCurrent(std::shared_ptr<DeviceSettings> settings);

    // file may be missing (no file layer). environment is the whole environment (only
    // TOVANIQUE_DEVICE_* variables are read); commandLine maps keys to values.
    // A file that cannot serve (not a regular file, larger than SettingsFileReader
    // takes, not one JSON object, a bad key) is moved aside as "<file>.unreadable"
    // with a log line naming it, and the other layers apply. Fails for a bad key in
    // the environment or on the command line.
    static ErrorOr<std::shared_ptr<DeviceSettings>> load(const std::filesystem::path& file,
        const std::map<std::string, std::string>& environment,
        const std::map<std::string, std::string>& commandLine);
    // No layers at all: every lookup gives its default.
    static std::shared_ptr<DeviceSettings> empty();

    static std::map<std::string, std::string> processEnvironment();
    // "key=value" of a --device option; the key must be a valid key.
    static ErrorOr<std::pair<std::string, std::string>> parseAssignment(const std::string& text);
    // Lower-case letters, digits and underscores, starting with a letter.
    static bool isValidKey(const std::string& key);
    static std::string environmentVariable(const std::string& key);

    // The winning value and where it came from; nullopt when no layer has the key.
    // Values from the environment and the command line are strings.
    std::optional<Value> value(const std::string& key) const;
    Source source(const std::string& key) const;

    // Typed lookups: a value that does not convert logs a line and gives the fallback.
    std::string string(const std::string& key, const std::string& fallback = {}) const;
    double number(const std::string& key, double fallback) const;
    bool boolean(const std::string& key, bool fallback) const;
    // A JSON array of strings, or a comma-separated string ("en,fr"); empty items dropped.
    std::vector<std::string> stringList(const std::string& key, const std::vector<std::string>& fallback = {}) const;

    const std::filesystem::path& file() const { return m_file; }

private:
    DeviceSettings() = default;

    std::filesystem::path m_file;
    Value::Dictionary m_fileValues;
    std::map<std::string, std::string> m_environmentValues;
    std::map<std::string, std::string> m_commandLineValues;
};

} // namespace tov
