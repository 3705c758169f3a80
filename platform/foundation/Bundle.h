#pragma once

// A bundle: a folder of resources with string tables, images, nested bundles and an
// information file. The main bundle is the app's resource folder. Bundles are
// immutable on disk while the program runs, so lookups are cached; every method is
// thread-safe. Shared by whoever asks for it (shared_ptr).
//
// Layout of a bundle folder:
//     Info.json                 information: {"CFBundleIdentifier": "...", ...}
//     <Table>.strings           a table that is not localised
//     <lang>.lproj/<Table>.strings   one folder per localisation ("en", "zh-Hant", "pt-BR")
//     name.png name@2x.png ...  images; Name.bundle/  nested bundles; any other files
// String tables use the format documented in StringsTable.h; the default table is
// "Localizable". A missing key yields the value given, or the key itself when that
// value is empty, so the English key shows wherever a translation is missing.

#include "platform/foundation/StringsTable.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tov {

class Bundle : public std::enable_shared_from_this<Bundle> {
public:
    struct ImageResource {
        std::string path;
        // 1, 2 or 3 from the file's "@2x"/"@3x" suffix; 1 for vector images.
        double scale { 1 };
    };

    static constexpr const char* kDefaultTable = "Localizable";
    static constexpr const char* kIdentifierKey = "CFBundleIdentifier";
    static constexpr const char* kNameKey = "CFBundleName";
    static constexpr const char* kDisplayNameKey = "CFBundleDisplayName";
    static constexpr const char* kShortVersionKey = "CFBundleShortVersionString";
    static constexpr const char* kVersionKey = "CFBundleVersion";
    static constexpr const char* kDevelopmentRegionKey = "CFBundleDevelopmentRegion";

    // The app's bundle: the path set with setMainBundlePath, else $TOVANIQUE_RESOURCES,
    // else the repository's resources/ folder. Never null (a missing folder is an empty bundle).
    static std::shared_ptr<Bundle> main();
    // Hook for the device set-up and tests; nullopt returns to the default.
    static void setMainBundlePath(std::optional<std::string> path);
    // The bundle rooted at a folder; nullptr when path is not a folder.
    static std::shared_ptr<Bundle> atPath(const std::string& path);

    const std::string& bundlePath() const { return m_path; }

    // A resource by name and extension (ext may be empty when name has one), in the
    // optional subdirectory: first outside any .lproj folder, then in the folders of
    // preferredLocalizations(). Names and subdirectories are never allowed to leave
    // the bundle ("/" in a name, ".." anywhere). nullopt when not found.
    std::optional<std::string> pathForResource(std::string_view name, std::string_view extension,
        std::string_view subdirectory = {}) const;
    // Every file of that extension in the subdirectory (and in the first preferred
    // localisation's folder), sorted.
    std::vector<std::string> pathsForResourcesOfType(std::string_view extension, std::string_view subdirectory = {}) const;
    // The nested bundle "name.extension" (pathForResource, then atPath); nullptr when absent.
    std::shared_ptr<Bundle> bundleForResource(std::string_view name, std::string_view extension) const;

    // The names of the bundle's .lproj folders, sorted ("en", "zh-Hans"...).
    std::vector<std::string> localizations() const;
    // Those matching Locale::preferredLanguages(), best first, then the development
    // localisation when the bundle has it.
    std::vector<std::string> preferredLocalizations() const;
    // The matching rule: for each preference in order, its full tag, language-script,
    // language-region, the legacy Chinese folder names (zh_TW for Hant, zh_CN for
    // Hans) and the bare language; compared ignoring case and "-"/"_".
    static std::vector<std::string> preferredLocalizationsFromArray(const std::vector<std::string>& localizations,
        const std::vector<std::string>& preferences);
    std::string developmentLocalization() const;

    // The text for key from table (empty: "Localizable") of the first preferred
    // localisation that has that table, else of the table outside .lproj folders.
    // A table that cannot be read or parsed is logged once and skipped.
    std::string localizedString(const std::string& key, const std::string& value = {}, const std::string& table = {}) const;

    // An image by name ("icon", "icon@2x", "icon.png"): PNG, then JPEG, then SVG; for
    // each, the file for the wanted scale first, then the larger ones, then the smaller.
    std::optional<ImageResource> imageResource(std::string_view name, int scale = 2) const;

    // A value of Info.json (strings, and numbers as text); a localised InfoPlist.strings
    // entry wins, as on the phone platform.
    std::optional<std::string> infoValue(const std::string& key) const;
    std::string bundleIdentifier() const;
    // CFBundleDisplayName, else CFBundleName, else empty.
    std::string displayName() const;
    std::string shortVersion() const;
    std::string buildVersion() const;

    explicit Bundle(std::string path);

private:
    std::optional<std::string> lookupInTables(const std::string& key, const std::string& table) const;
    std::shared_ptr<const StringsTable> table(const std::string& relativePath) const;
    const std::map<std::string, std::string>& info() const;

    const std::string m_path;

    mutable std::mutex m_mutex;
    // Guarded by m_mutex. A null table is one that is missing or broken.
    mutable std::optional<std::vector<std::string>> m_localizations;
    mutable std::map<std::string, std::shared_ptr<const StringsTable>> m_tables;
    mutable std::optional<std::map<std::string, std::string>> m_info;
};

} // namespace tov
