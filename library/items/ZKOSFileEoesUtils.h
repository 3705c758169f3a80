#pragma once

// The library's file-type utility: the type code of a path (folders on disk, files by
// their lower-cased extension in the bundle's "ExtensionCategorys.json" table,
// numbered archive volumes by name), the icon name of each type, the extension lists of
// videos the photo library takes and media the compressor reads, and the library's
// two root folders. Stateless apart from the extension table, which is read once per
// process on the first query that needs it (again later while it is missing).
// Callers use it on the main thread; the table and the patterns are thread-safe.
// It knows no images: the screens turn its icon names into pictures
// (ZKOSFileEoesIcons), so the table stays usable below the toolkit.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The type codes every part of the library switches on.
enum ZKFileEoesType : int64_t {
    ZKFileEoesTypeText = 0,
    ZKFileEoesTypePDF = 1,
    ZKFileEoesTypeImage = 2,
    ZKFileEoesTypeAudio = 3,
    ZKFileEoesTypeVideo = 4,
    ZKFileEoesTypeTorrent = 5,
    ZKFileEoesTypeOther = 6,
    ZKFileEoesTypeArchive = 7,
    ZKFileEoesTypeFolder = 8,
    ZKFileEoesTypeUnknown = 9,
};

class ZKOSFileEoesUtils {
public:
    // 8 for a folder on disk (links followed); else the table's code of the lower-cased
    // extension; else 7 for a numbered archive volume; else 9. A path that does not
    // exist is typed by its name alone.
    static int64_t getFileType(std::string_view path);
    // The table's code of the lower-cased extension (no dot); 9 when it is empty or
    // not in the table. No name patterns.
    static int64_t fileTypeForExtension(std::string_view extension);
    // The last path component against the eight volume patterns, case-insensitively.
    static bool isMultiVolumeArchiveForPath(std::string_view path);
    static bool isCanSaveVideoFormatForPath(std::string_view path);
    static bool isSystemSupportCompressVideoMediaFormatForPath(std::string_view path);

    // The name of the path's icon: the folder icon for folders, the chm/txt/epub
    // pictures whatever their code, else the icon of the code (unknown beyond 7).
    static std::string fileTypeIconImageNameForFilePath(std::string_view path);
    // "filetype_text_chm", "filetype_text_txt" or "filetype_text_epub" by extension;
    // nothing for any other file.
    static std::optional<std::string> formatImageNameForFilePath(std::string_view path);

    // Library/Caches of the app's home.
    static std::string getCachesPath();
    // The Documents folder, the library's root.
    static std::string getLocalFileRootPath();

    // The lower-cased extension without the dot ("" for none; a name that starts
    // with its only dot has none).
    static std::string lowercaseExtension(std::string_view path);
    // The last component, trailing slashes ignored.
    static std::string lastPathComponent(std::string_view path);
    // The text with its ASCII letters lower-cased (names are compared this way).
    static std::string lowercased(std::string_view text);

    // Forgets the extension table so that the next query reads it again. For tests.
    static void resetExtensionTable();
};
