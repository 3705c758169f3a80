/*
 * Turns names into files and texts inside one resource folder. File lookups refuse names that
 * would leave the folder, then try the folder itself and its .lproj folders; string lookups try
 * the .lproj folders first. The order of those folders comes from the ones present, the preferred
 * languages and the development region in Info.json. Localizations, tables and information are
 * read on first use and kept under m_mutex. That mutex is not recursive, so a method must release
 * it before calling another that takes it.
 */
#include "platform/foundation/Bundle.h"

#include "platform/foundation/Locale.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Value.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#ifndef TOVANIQUE_DEFAULT_RESOURCES
#define TOVANIQUE_DEFAULT_RESOURCES "resources"
#endif

namespace fs = std::filesystem;

namespace tov {

namespace {

std::mutex s_mainMutex;
// Guarded by s_mainMutex.
std::optional<std::string> s_mainPathOverride;
// Created by the first main() call and dropped when the path is set again.
std::shared_ptr<Bundle> s_main;

// One path component that stays where it is put: no separators, no "." or "..".
bool isSafeComponent(std::string_view name)
{
    // A NUL would end the path early in the system calls, so the file reached would differ from
    // the name checked here.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos
        && name.find('\0') == std::string_view::npos;
}

// A relative folder inside the bundle; nullopt when it would step outside.
std::optional<fs::path> safeSubdirectory(std::string_view subdirectory)
{
    // Empty components are skipped, so "a//b/" gives "a/b" and a leading slash cannot make the
    // result absolute: "/a" gives "a". A component of ".." refuses the whole path.
    fs::path out;
    size_t start = 0;
    while (start < subdirectory.size()) {
        size_t end = subdirectory.find('/', start);
        if (end == std::string_view::npos)
            end = subdirectory.size();
        auto component = subdirectory.substr(start, end - start);
        if (!component.empty()) {
            if (!isSafeComponent(component))
                return std::nullopt;
            out /= std::string(component);
        }
        start = end + 1;
    }
    return out;
}

std::string normalizedTag(std::string_view tag)
{
    // Only ASCII letters are folded, whatever the C locale: "zh_TW" and "zh-tw" both become
    // "zh-tw".
    std::string out(tag);
    for (char& c : out) {
        if (c == '_')
            c = '-';
        else if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

bool pathExists(const fs::path& path)
{
    std::error_code error;
    return fs::exists(path, error);
}

std::string fileName(std::string_view name, std::string_view extension)
{
    std::string out(name);
    if (!extension.empty()) {
        // The dot is optional in the extension: "png" and ".png" both turn "icon" into "icon.png".
        if (extension.front() != '.')
            out += '.';
        out += extension;
    }
    return out;
}

} // namespace

Bundle::Bundle(std::string path)
    : m_path(std::move(path))
{
}

std::shared_ptr<Bundle> Bundle::main()
{
    // Held while the bundle is made, so threads that race here get the same one. The environment
    // is read only at that point, and an empty variable counts as unset.
    std::lock_guard lock(s_mainMutex);
    if (!s_main) {
        std::string path;
        if (s_mainPathOverride)
            path = *s_mainPathOverride;
        else if (const char* environment = std::getenv("TOVANIQUE_RESOURCES"); environment && *environment)
            path = environment;
        else
            path = TOVANIQUE_DEFAULT_RESOURCES;
        s_main = std::make_shared<Bundle>(std::move(path));
    }
    return s_main;
}

void Bundle::setMainBundlePath(std::optional<std::string> path)
{
    std::lock_guard lock(s_mainMutex);
    s_mainPathOverride = std::move(path);
    // The next main() call builds a bundle from the new path. Whoever still holds the old one
    // keeps it, with its caches.
    s_main.reset();
}

std::shared_ptr<Bundle> Bundle::atPath(const std::string& path)
{
    std::error_code error;
    if (path.empty() || !fs::is_directory(path, error))
        return nullptr;
    return std::make_shared<Bundle>(path);
}

std::optional<std::string> Bundle::pathForResource(std::string_view name, std::string_view extension,
    std::string_view subdirectory) const
{
    std::string file = fileName(name, extension);
    auto folder = safeSubdirectory(subdirectory);
    // Both forms are checked: the file name catches a slash that came in with the extension, and
    // the bare name catches an empty one, which with "png" would otherwise pass as ".png".
    if (!isSafeComponent(name) || !isSafeComponent(file) || !folder)
        return std::nullopt;
    fs::path root(m_path);
    if (auto candidate = root / *folder / file; pathExists(candidate))
        return candidate.string();
    for (const auto& localization : preferredLocalizations()) {
        if (auto candidate = root / (localization + ".lproj") / *folder / file; pathExists(candidate))
            return candidate.string();
    }
    return std::nullopt;
}

std::vector<std::string> Bundle::pathsForResourcesOfType(std::string_view extension, std::string_view subdirectory) const
{
    auto folder = safeSubdirectory(subdirectory);
    if (!folder)
        return {};
    // An empty extension leaves an empty suffix, which matches every entry.
    std::string suffix = extension.empty() || extension.front() == '.' ? std::string(extension) : "." + std::string(extension);
    std::vector<fs::path> folders { fs::path(m_path) / *folder };
    auto preferred = preferredLocalizations();
    if (!preferred.empty())
        folders.push_back(fs::path(m_path) / (preferred.front() + ".lproj") / *folder);
    std::vector<std::string> paths;
    for (const auto& directory : folders) {
        // A folder that is missing sets the error and adds nothing, so a bundle need not have
        // both.
        std::error_code error;
        for (fs::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
            std::string name = it->path().filename().string();
            // The name must be longer than the suffix, so a file called just ".png" is left out.
            // Entries are not checked for type, so nested bundle folders are listed too.
            if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
                paths.push_back(it->path().string());
        }
    }
    // Directory iteration has no set order; sorting makes the result repeatable.
    std::sort(paths.begin(), paths.end());
    return paths;
}

std::shared_ptr<Bundle> Bundle::bundleForResource(std::string_view name, std::string_view extension) const
{
    auto path = pathForResource(name, extension);
    return path ? atPath(*path) : nullptr;
}

std::vector<std::string> Bundle::localizations() const
{
    std::lock_guard lock(m_mutex);
    if (!m_localizations) {
        std::vector<std::string> names;
        std::error_code error;
        for (fs::directory_iterator it(m_path, error), end; !error && it != end; it.increment(error)) {
            // Kept apart from the loop's error, so one entry whose type cannot be read is skipped
            // without ending the scan.
            std::error_code typeError;
            if (it->path().extension() == ".lproj" && it->is_directory(typeError))
                names.push_back(it->path().stem().string());
        }
        std::sort(names.begin(), names.end());
        m_localizations = std::move(names);
    }
    return *m_localizations;
}

std::vector<std::string> Bundle::preferredLocalizationsFromArray(const std::vector<std::string>& localizations,
    const std::vector<std::string>& preferences)
{
    std::vector<std::string> out;
    // Adds the bundle's own spelling of each match, which the caller needs to build the folder
    // name. One already taken keeps its earlier, better place.
    auto take = [&](const std::string& candidate) {
        for (const auto& localization : localizations) {
            if (normalizedTag(localization) == normalizedTag(candidate)
                && std::find(out.begin(), out.end(), localization) == out.end())
                out.push_back(localization);
        }
    };
    for (const auto& preference : preferences) {
        auto parts = Locale::components(preference);
        // A preference that does not parse as a locale is only compared whole.
        if (!parts) {
            take(preference);
            continue;
        }
        const auto& [language, script, region] = *parts;
        // From the most exact tag to the loosest. For zh with script Hant and region HK the tries
        // are the full tag, zh-Hant, zh-HK, zh-TW, zh-HK again, which adds nothing, and zh.
        take(Locale::languageTag(*parts));
        if (!script.empty())
            take(language + "-" + script);
        if (!region.empty())
            take(language + "-" + region);
        if (language == "zh") {
            // Chinese with any script but Hant, or with none, falls to zh-CN.
            take(script == "Hant" ? "zh-TW" : "zh-CN");
            if (script == "Hant")
                take("zh-HK");
        }
        take(language);
    }
    return out;
}

std::string Bundle::developmentLocalization() const
{
    auto value = info().find(kDevelopmentRegionKey);
    return value != info().end() && !value->second.empty() ? value->second : "en";
}

std::vector<std::string> Bundle::preferredLocalizations() const
{
    auto available = localizations();
    auto out = preferredLocalizationsFromArray(available, Locale::preferredLanguages());
    // The development localization goes last as a fallback: with folders en and fr, a preference
    // for fr and development region en, the result is fr, en.
    auto development = preferredLocalizationsFromArray(available, { developmentLocalization() });
    for (const auto& localization : development) {
        if (std::find(out.begin(), out.end(), localization) == out.end())
            out.push_back(localization);
    }
    return out;
}

std::shared_ptr<const StringsTable> Bundle::table(const std::string& relativePath) const
{
    {
        // Released before the file is read, so a slow load does not hold up other lookups.
        std::lock_guard lock(m_mutex);
        if (auto it = m_tables.find(relativePath); it != m_tables.end())
            return it->second;
    }
    std::shared_ptr<const StringsTable> loaded;
    std::string path = (fs::path(m_path) / relativePath).string();
    if (pathExists(path)) {
        auto table = StringsTable::load(path);
        if (table.isError())
            logLine("Bundle: skipping string table " + table.error().localizedDescription());
        else
            loaded = std::make_shared<const StringsTable>(table.releaseValue());
    }
    std::lock_guard lock(m_mutex);
    // If two threads loaded the same table, emplace keeps the first and both return that one. A
    // null result is stored as well, so a missing or broken table is not tried again.
    return m_tables.emplace(relativePath, std::move(loaded)).first->second;
}

std::optional<std::string> Bundle::lookupInTables(const std::string& key, const std::string& tableName) const
{
    if (!isSafeComponent(tableName))
        return std::nullopt;
    const std::string file = tableName + ".strings";
    for (const auto& localization : preferredLocalizations()) {
        // The first table found decides: a key it lacks is not looked for in later localizations.
        if (auto found = table(localization + ".lproj/" + file))
            return found->lookup(key);
    }
    if (auto found = table(file))
        return found->lookup(key);
    return std::nullopt;
}

std::string Bundle::localizedString(const std::string& key, const std::string& value, const std::string& tableName) const
{
    if (auto text = lookupInTables(key, tableName.empty() ? kDefaultTable : tableName))
        return *text;
    return value.empty() ? key : value;
}

std::optional<Bundle::ImageResource> Bundle::imageResource(std::string_view name, int scale) const
{
    std::string base(name);
    std::vector<std::string> extensions { "png", "jpg", "jpeg", "svg" };
    // Loops over a list of its own because the body replaces extensions. A name such as "icon.png"
    // is cut to "icon" and looked for only as PNG.
    for (const auto& extension : std::vector<std::string> { "png", "jpg", "jpeg", "svg" }) {
        std::string suffix = "." + extension;
        if (base.size() > suffix.size() && base.compare(base.size() - suffix.size(), suffix.size(), suffix) == 0) {
            base.resize(base.size() - suffix.size());
            extensions = { extension };
            break;
        }
    }
    std::vector<int> scales;
    // A scale in the name overrides the argument: "icon@3x" becomes "icon" with 3 as the only
    // scale to try.
    if (base.size() > 3 && base[base.size() - 3] == '@' && base.back() == 'x'
        && (base[base.size() - 2] == '2' || base[base.size() - 2] == '3')) {
        scales = { base[base.size() - 2] - '0' };
        base.resize(base.size() - 3);
    } else {
        // The wanted scale comes first, then sharper files, then coarser ones: 2 gives 2, 3, 1,
        // and 5 is clamped to 3 and gives 3, 2, 1.
        scale = std::clamp(scale, 1, 3);
        scales.push_back(scale);
        for (int larger = scale + 1; larger <= 3; ++larger)
            scales.push_back(larger);
        for (int smaller = scale - 1; smaller >= 1; --smaller)
            scales.push_back(smaller);
    }
    // The extension is the outer loop, so a PNG of any listed scale wins over a JPEG of the wanted
    // one.
    for (const auto& extension : extensions) {
        if (extension == "svg") {
            if (auto path = pathForResource(base, extension))
                return ImageResource { *path, 1 };
            continue;
        }
        for (int candidate : scales) {
            std::string file = candidate == 1 ? base : base + "@" + std::to_string(candidate) + "x";
            if (auto path = pathForResource(file, extension))
                return ImageResource { *path, static_cast<double>(candidate) };
        }
    }
    return std::nullopt;
}

const std::map<std::string, std::string>& Bundle::info() const
{
    std::lock_guard lock(m_mutex);
    if (!m_info) {
        std::map<std::string, std::string> values;
        std::string path = (fs::path(m_path) / "Info.json").string();
        if (pathExists(path)) {
            std::ifstream file(path, std::ios::binary);
            std::stringstream contents;
            contents << file.rdbuf();
            auto json = Value::fromJSON(contents.str());
            if (json.isError() || !json->isDictionary()) {
                logLine("Bundle: " + path + " is not a JSON object; ignoring it");
            } else {
                for (const auto& [key, value] : json->asDictionary()) {
                    // Booleans, arrays and nested dictionaries have no text form here and are left
                    // out.
                    if (value.isString() || value.isInteger() || value.isDouble())
                        values[key] = value.toString();
                }
            }
        }
        // Set even when the file is missing or unusable, so it is read only once. The map is not
        // changed after this, which keeps the returned reference good once the lock is gone.
        m_info = std::move(values);
    }
    return *m_info;
}

std::optional<std::string> Bundle::infoValue(const std::string& key) const
{
    if (auto localized = lookupInTables(key, "InfoPlist"))
        return localized;
    auto it = info().find(key);
    if (it == info().end())
        return std::nullopt;
    return it->second;
}

std::string Bundle::bundleIdentifier() const
{
    return infoValue(kIdentifierKey).value_or("");
}

std::string Bundle::displayName() const
{
    // An empty display name counts as missing and gives way to the bundle name.
    if (auto name = infoValue(kDisplayNameKey); name && !name->empty())
        return *name;
    return infoValue(kNameKey).value_or("");
}

std::string Bundle::shortVersion() const
{
    return infoValue(kShortVersionKey).value_or("");
}

std::string Bundle::buildVersion() const
{
    return infoValue(kVersionKey).value_or("");
}

} // namespace tov
