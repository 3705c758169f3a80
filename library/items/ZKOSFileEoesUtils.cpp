/*
 * Turns a path into a type code and the code into an icon name. getFileType asks the disk for a
 * folder first, then the extension table, then the volume patterns; the icon lookup starts from
 * that answer but lets a few text extensions override it. The table is loaded under a mutex by the
 * first lookup and kept only if the load succeeded, so after a failure the next lookup tries
 * again.
 */
#include "library/items/ZKOSFileEoesUtils.h"

#include "frame/base/ZKFileManagerPaths.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Regex.h"
#include "platform/foundation/Value.h"

#include <algorithm>
#include <array>
#include <climits>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <vector>

namespace {

// Guarded by tableMutex(). Empty until the resource has been read successfully.
std::optional<std::map<std::string, int32_t>>& extensionTable()
{
    static std::optional<std::map<std::string, int32_t>> table;
    return table;
}

std::mutex& tableMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::optional<std::map<std::string, int32_t>> readExtensionTable()
{
    auto path = tov::Bundle::main()->pathForResource("ExtensionCategorys", "json");
    if (!path)
        return std::nullopt;
    std::ifstream in(*path, std::ios::binary);
    // If the file cannot be opened the text stays empty, which is not a JSON object, so the check
    // below turns it away.
    std::stringstream text;
    text << in.rdbuf();
    auto parsed = tov::Value::fromJSON(text.str());
    if (parsed.isError() || !parsed.value().isDictionary()) {
        tov::logLine("ExtensionCategorys.json is not a JSON object; file types stay unknown");
        return std::nullopt;
    }
    std::map<std::string, int32_t> table;
    // An entry whose code is not a number is left out, and its extension then counts as not in the
    // table. A code beyond 32 bits is clamped: 3000000000 becomes 2147483647.
    for (const auto& [extension, code] : parsed.value().asDictionary()) {
        // The codes are read as 32-bit integers, as the table's consumers store them.
        if (code.isNumber())
            table[extension] = static_cast<int32_t>(std::clamp<int64_t>(code.toInteger(), INT32_MIN, INT32_MAX));
    }
    return table;
}

std::optional<int32_t> lookUp(const std::string& extension)
{
    // The lock covers the load as well as the search, so two threads cannot load the table at once
    // and the map does not change while it is searched.
    std::lock_guard lock(tableMutex());
    auto& table = extensionTable();
    if (!table)
        table = readExtensionTable();
    if (!table)
        return std::nullopt;
    auto found = table->find(extension);
    if (found == table->end())
        return std::nullopt;
    return found->second;
}

// Numbered archive volumes, tried in this order. They run on RE2, so the nested
// repetition of the seventh cannot stall a listing on a name with a long run of digits.
const std::vector<tov::Regex>& volumePatterns()
{
    static const std::vector<tov::Regex> patterns = [] {
        // Each pattern is tied to the end of the name. "film.part2.rar" matches the first,
        // "film.7z.001" the second and "film.r05" the third. The last one is the widest: it takes
        // a name ending in a dot and one to four digits, so "report.2024" matches as well.
        constexpr std::array<const char*, 8> sources {
            R"(\.part+(\d+)\.rar$)",
            R"(\.7z\.+(\d{1,4})$)",
            R"(\.r+(\d{1,4})$)",
            R"(\.zip\.+(\d{1,4})$)",
            R"(\.z+(\d{1,4})$)",
            R"(\.zx+(\d{1,4})$)",
            R"(\.+(\d{1,4})+\.rar$)",
            R"(\.+(\d{1,4})$)",
        };
        std::vector<tov::Regex> compiled;
        for (const char* source : sources)
            compiled.push_back(tov::Regex::create(source, { .caseInsensitive = true }).releaseValue());
        return compiled;
    }();
    return patterns;
}

// The entries of the list must be lower case and without a dot, as they are compared with the
// lower-cased extension.
bool extensionIsOneOf(std::string_view path, std::initializer_list<std::string_view> list)
{
    const std::string extension = ZKOSFileEoesUtils::lowercaseExtension(path);
    return std::find(list.begin(), list.end(), extension) != list.end();
}

const char* iconNameForType(int64_t type)
{
    // Codes 6, 8 and 9, and table codes outside the enum, fall to the default. Folders do not get
    // this far, as fileTypeIconImageNameForFilePath answers for them first.
    switch (type) {
    case ZKFileEoesTypeText:
        return "zkos_eoes_filetype_txt";
    case ZKFileEoesTypePDF:
        return "filetype_pdf";
    case ZKFileEoesTypeImage:
        return "zkos_eoes_filetype_pic";
    case ZKFileEoesTypeAudio:
        return "zkos_eoes_filetype_audio";
    case ZKFileEoesTypeVideo:
        return "zkos_eoes_filetype_video";
    case ZKFileEoesTypeTorrent:
        return "zkos_eoes_filetype_bt";
    case ZKFileEoesTypeArchive:
        return "zkos_eoes_filetype_zip";
    default:
        return "zkos_eoes_filetype_unknown";
    }
}

}

std::string ZKOSFileEoesUtils::lastPathComponent(std::string_view path)
{
    return ZKFileManagerPaths::lastPathComponent(path);
}

std::string ZKOSFileEoesUtils::lowercaseExtension(std::string_view path)
{
    return ZKFileManagerPaths::lowercaseExtension(path);
}

std::string ZKOSFileEoesUtils::lowercased(std::string_view text)
{
    return ZKFileManagerPaths::lowercased(text);
}

int64_t ZKOSFileEoesUtils::getFileType(std::string_view path)
{
    // With an error_code, a path that cannot be examined counts as not being a folder instead of
    // raising an exception.
    std::error_code error;
    if (!path.empty() && std::filesystem::is_directory(std::filesystem::path(path), error))
        return ZKFileEoesTypeFolder;
    const std::string extension = lowercaseExtension(path);
    if (!extension.empty()) {
        if (auto code = lookUp(extension))
            return *code;
    }
    // Reached when the extension is empty or not in the table, so a table entry wins over the name
    // patterns. For "film.7z.001" the extension is "001"; if the table lacks it, the name makes
    // the file an archive.
    if (isMultiVolumeArchiveForPath(path))
        return ZKFileEoesTypeArchive;
    return ZKFileEoesTypeUnknown;
}

int64_t ZKOSFileEoesUtils::fileTypeForExtension(std::string_view extension)
{
    const std::string lowered = lowercased(extension);
    if (lowered.empty())
        return ZKFileEoesTypeUnknown;
    // Code 0 is a real answer (text) and is kept: only an empty optional becomes unknown.
    return lookUp(lowered).value_or(ZKFileEoesTypeUnknown);
}

bool ZKOSFileEoesUtils::isMultiVolumeArchiveForPath(std::string_view path)
{
    const std::string name = lastPathComponent(path);
    const auto& patterns = volumePatterns();
    return std::any_of(patterns.begin(), patterns.end(), [&](const tov::Regex& pattern) { return pattern.matches(name); });
}

bool ZKOSFileEoesUtils::isCanSaveVideoFormatForPath(std::string_view path)
{
    // Differs from the compressor's list below: 3gp and 3g2 appear only here, mp3 only there.
    return extensionIsOneOf(path, { "mp4", "mov", "m4v", "m2v", "3gp", "3g2" });
}

bool ZKOSFileEoesUtils::isSystemSupportCompressVideoMediaFormatForPath(std::string_view path)
{
    return extensionIsOneOf(path, { "mp4", "mov", "m4v", "m2v", "mp3" });
}

std::optional<std::string> ZKOSFileEoesUtils::formatImageNameForFilePath(std::string_view path)
{
    const std::string extension = lowercaseExtension(path);
    if (extension == "chm" || extension == "txt" || extension == "epub")
        return "filetype_text_" + extension;
    return std::nullopt;
}

std::string ZKOSFileEoesUtils::fileTypeIconImageNameForFilePath(std::string_view path)
{
    const int64_t type = getFileType(path);
    if (type == ZKFileEoesTypeFolder)
        return "zkos_eoes_filetype_folder";
    // Must follow the folder check, since this call judges by name alone. A folder called
    // "notes.txt" keeps the folder icon, while a file of that name gets "filetype_text_txt"
    // whatever its code.
    if (auto name = formatImageNameForFilePath(path))
        return *name;
    return iconNameForType(type);
}

std::string ZKOSFileEoesUtils::getCachesPath()
{
    return ZKFileManagerPaths::pathInLibraryCaches();
}

std::string ZKOSFileEoesUtils::getLocalFileRootPath()
{
    return ZKFileManagerPaths::pathInDocuments();
}

void ZKOSFileEoesUtils::resetExtensionTable()
{
    // Takes the same lock as lookUp, so the map is not emptied during a search.
    std::lock_guard lock(tableMutex());
    extensionTable().reset();
}
