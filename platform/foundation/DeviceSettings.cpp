/*
 * Loads the device settings into one map per layer and answers lookups from the strongest layer
 * that has the key. load() fills the maps, source() picks the winning layer, value() fetches from
 * it, and the typed lookups convert the result or log and fall back. The process-wide instance
 * sits behind a mutex and is loaded by the first current() call unless setCurrent() has put one
 * there before.
 */
#include "platform/foundation/DeviceSettings.h"
#include "platform/foundation/AtomicFile.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/SettingsFileReader.h"

#include <cctype>
#include <cmath>
#include <limits>
#include <mutex>
#include <sstream>
#include <unistd.h>

extern char** environ;

namespace tov {

namespace {

constexpr const char* kDeviceSettingsErrorDomain = "TovaniqueDeviceSettingsErrorDomain";
enum DeviceSettingsErrorCode : int64_t {
    kBadKey = 2,
};

// A local static is built on first use, so the lock works even when called during the start-up of
// other static objects.
std::mutex& currentMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Guarded by currentMutex().
std::shared_ptr<DeviceSettings>& currentSettings()
{
    static std::shared_ptr<DeviceSettings> settings;
    return settings;
}

// Quotes strings in log lines, so an empty value or one with spaces can be seen.
std::string describe(const Value& value)
{
    return value.isString() ? "\"" + value.asString() + "\"" : value.toJSON();
}

} // namespace

std::shared_ptr<DeviceSettings> DeviceSettings::current()
{
    // Held during the load as well, so two threads making the first call do not both load. The
    // mutex is not recursive: nothing called from here may come back to current() or setCurrent().
    std::lock_guard lock(currentMutex());
    auto& settings = currentSettings();
    if (!settings) {
        auto loaded = load(Sandbox::current()->deviceSettingsFile(), processEnvironment(), {});
        if (loaded.isError()) {
            logLine("DeviceSettings: " + loaded.error().localizedDescription() + "; using defaults");
            // One badly named TOVANIQUE_DEVICE_ variable makes load() fail, and then the file
            // layer is dropped with the rest.
            settings = empty();
        } else {
            settings = loaded.releaseValue();
        }
    }
    return settings;
}

// Whoever already holds the old settings keeps them alive and unchanged. Passing null makes the
// next current() load afresh.
void DeviceSettings::setCurrent(std::shared_ptr<DeviceSettings> settings)
{
    std::lock_guard lock(currentMutex());
    currentSettings() = std::move(settings);
}

std::shared_ptr<DeviceSettings> DeviceSettings::empty()
{
    // The constructor is private, which std::make_shared could not reach.
    return std::shared_ptr<DeviceSettings>(new DeviceSettings());
}

bool DeviceSettings::isValidKey(const std::string& key)
{
    if (key.empty() || !std::islower(static_cast<unsigned char>(key[0])))
        return false;
    // The casts matter: the cctype functions are undefined for negative char values.
    // "safe_area_top" passes; "Scale", "_scale" and "2x" do not.
    for (char c : key) {
        if (!std::islower(static_cast<unsigned char>(c)) && !std::isdigit(static_cast<unsigned char>(c)) && c != '_')
            return false;
    }
    return true;
}

// The exact inverse of the lower-casing in load(): "screen_width" gives
// TOVANIQUE_DEVICE_SCREEN_WIDTH.
std::string DeviceSettings::environmentVariable(const std::string& key)
{
    std::string name = kEnvironmentPrefix;
    for (char c : key)
        name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

std::map<std::string, std::string> DeviceSettings::processEnvironment()
{
    std::map<std::string, std::string> environment;
    for (char** entry = environ; entry && *entry; ++entry) {
        std::string text = *entry;
        // Splits at the first equals sign, so a value may contain more of them. If a name occurs
        // twice, emplace keeps the first.
        auto equals = text.find('=');
        if (equals != std::string::npos)
            environment.emplace(text.substr(0, equals), text.substr(equals + 1));
    }
    return environment;
}

namespace {

// The file layer, or nothing when the file is missing. A file that cannot serve (a
// pipe there would hang the start, a link to a device fill the memory, and bad JSON or
// a bad key says nothing sure) is moved aside, kept for whoever wants to look at it,
// and the device starts from the other layers and the defaults.
Value::Dictionary readFileLayer(const std::filesystem::path& file)
{
    std::error_code error;
    // exists() follows links and says no for a dangling one; asking is_symlink() too sends such a
    // link on to be read and set aside instead of passing for a missing file.
    if (file.empty() || !(std::filesystem::exists(file, error) || std::filesystem::is_symlink(file, error)))
        return {};
    std::string problem;
    Value::Dictionary values;
    auto contents = SettingsFileReader::read(file);
    if (contents.isError()) {
        problem = "cannot be read (" + contents.error().localizedDescription() + ")";
    } else if (auto parsed = Value::fromJSON(*contents); parsed.isError()) {
        problem = "is not valid JSON (" + parsed.error().localizedDescription() + ")";
    } else if (!parsed->isDictionary()) {
        problem = "does not hold one JSON object of settings";
    } else {
        values = std::move(parsed->asDictionary());
        // A single bad key rejects the whole file, including its valid settings, since only an
        // empty problem lets the values through.
        for (const auto& entry : values) {
            if (!DeviceSettings::isValidKey(entry.first)) {
                problem = "holds \"" + entry.first + "\", which is not a lower_snake_case key";
                break;
            }
        }
    }
    if (problem.empty())
        return values;
    // If the move fails the file stays where it is, but its settings are still ignored and the log
    // says why.
    auto aside = AtomicFile::setAside(file);
    logLine("DeviceSettings: ignoring " + file.string() + ", which " + problem
        + (aside.isError() ? "; it could not be moved aside: " + aside.error().localizedDescription() : "; kept as " + aside->string())
        + "; using the default device settings");
    return {};
}

} // namespace

ErrorOr<std::pair<std::string, std::string>> DeviceSettings::parseAssignment(const std::string& text)
{
    // "model=a=b" gives the value "a=b", and "model=" an empty value. Without an equals sign the
    // whole text lands in key, and the check below refuses it.
    auto equals = text.find('=');
    std::string key = text.substr(0, equals);
    if (equals == std::string::npos || !isValidKey(key))
        return Error::make(kDeviceSettingsErrorDomain, kBadKey, "--device takes key=value with a lower_snake_case key, not \"" + text + "\"");
    return std::make_pair(key, text.substr(equals + 1));
}

ErrorOr<std::shared_ptr<DeviceSettings>> DeviceSettings::load(const std::filesystem::path& file,
    const std::map<std::string, std::string>& environment,
    const std::map<std::string, std::string>& commandLine)
{
    auto settings = empty();
    settings->m_file = file;

    // This layer cannot make load() fail: a file that cannot serve leaves it empty.
    settings->m_fileValues = readFileLayer(file);

    std::string prefix = kEnvironmentPrefix;
    for (const auto& [name, value] : environment) {
        if (name.compare(0, prefix.size(), prefix) != 0)
            continue;
        std::string key;
        for (char c : name.substr(prefix.size()))
            key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // Spelling the key back catches mixed case: TOVANIQUE_DEVICE_Scale lowers to the valid key
        // "scale", but that key's variable is TOVANIQUE_DEVICE_SCALE. The bare prefix fails too,
        // as an empty key.
        if (!isValidKey(key) || environmentVariable(key) != name)
            return Error::make(kDeviceSettingsErrorDomain, kBadKey, name + " does not name a device setting (TOVANIQUE_DEVICE_ followed by an upper-case key)");
        settings->m_environmentValues[key] = value;
    }

    for (const auto& [key, value] : commandLine) {
        if (!isValidKey(key))
            return Error::make(kDeviceSettingsErrorDomain, kBadKey, "--device " + key + "=...: not a lower_snake_case key");
        settings->m_commandLineValues[key] = value;
    }
    return settings;
}

// Only the presence of the key counts, so an empty string on the command line still hides a value
// from the environment or the file.
DeviceSettings::Source DeviceSettings::source(const std::string& key) const
{
    if (m_commandLineValues.count(key))
        return Source::CommandLine;
    if (m_environmentValues.count(key))
        return Source::Environment;
    if (m_fileValues.count(key))
        return Source::File;
    return Source::Default;
}

std::optional<Value> DeviceSettings::value(const std::string& key) const
{
    // source() has just found the key in the layer it names, so at() cannot throw.
    switch (source(key)) {
    case Source::CommandLine:
        return Value(m_commandLineValues.at(key));
    case Source::Environment:
        return Value(m_environmentValues.at(key));
    case Source::File:
        return m_fileValues.at(key);
    case Source::Default:
        break;
    }
    return std::nullopt;
}

std::string DeviceSettings::string(const std::string& key, const std::string& fallback) const
{
    auto found = value(key);
    if (!found)
        return fallback;
    // Numbers are let through so that a file may write a version as 18 without quotes; booleans,
    // lists and objects are refused.
    if (found->isString() || found->isNumber())
        return found->toString();
    logLine("DeviceSettings: " + key + " = " + describe(*found) + " is not a string; using the default");
    return fallback;
}

double DeviceSettings::number(const std::string& key, double fallback) const
{
    auto found = value(key);
    if (!found)
        return fallback;
    // NaN as the fallback marks a failed conversion, which a plain number could not do. The finite
    // check then refuses it together with infinities, and booleans are refused whatever they
    // convert to.
    double number = found->toDouble(std::numeric_limits<double>::quiet_NaN());
    if (std::isfinite(number) && !found->isBool())
        return number;
    logLine("DeviceSettings: " + key + " = " + describe(*found) + " is not a number; using the default");
    return fallback;
}

bool DeviceSettings::boolean(const std::string& key, bool fallback) const
{
    auto found = value(key);
    if (!found)
        return fallback;
    // A value that converts gives the same answer whatever the fallback.
    bool asTrue = found->toBool(true);
    // Two different answers mean that toBool() only handed back the fallback it was given.
    if (asTrue == found->toBool(false))
        return asTrue;
    logLine("DeviceSettings: " + key + " = " + describe(*found) + " is not a boolean; using the default");
    return fallback;
}

std::vector<std::string> DeviceSettings::stringList(const std::string& key, const std::vector<std::string>& fallback) const
{
    auto found = value(key);
    if (!found)
        return fallback;
    std::vector<std::string> list;
    // One item that is not a string discards the whole list for the fallback. An empty array is a
    // valid answer and gives an empty list, not the fallback.
    if (found->isArray()) {
        for (const auto& item : found->asArray()) {
            if (!item.isString()) {
                logLine("DeviceSettings: " + key + " = " + describe(*found) + " is not a list of strings; using the default");
                return fallback;
            }
            if (!item.asString().empty())
                list.push_back(item.asString());
        }
        return list;
    }
    if (!found->isString()) {
        logLine("DeviceSettings: " + key + " = " + describe(*found) + " is not a list of strings; using the default");
        return fallback;
    }
    std::stringstream stream(found->asString());
    std::string item;
    // Trims spaces around each item, not within it: " en, ,fr " gives "en" and "fr". An empty
    // string gives an empty list, not the fallback.
    while (std::getline(stream, item, ',')) {
        auto first = item.find_first_not_of(' ');
        auto last = item.find_last_not_of(' ');
        if (first != std::string::npos)
            list.push_back(item.substr(first, last - first + 1));
    }
    return list;
}

} // namespace tov
