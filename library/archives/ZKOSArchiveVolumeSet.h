#pragma once

// The files of an archive split into volumes, found from any one of them: byte-split
// "x.zip.NNN" and "x.7z.NNN" sets, "x.partN.rar" and the older "x.rar", "x.r00",
// "x.r01"... Numbers keep the given name's width. A gap in the numbers, a missing first
// volume, or a last volume whose format says more follow gives -9 "missing volume
// "NAME"". A name of no set is a set of one. Stateless apart from the file system; any
// thread.

#include "platform/foundation/ErrorOr.h"

#include <cstdint>
#include <string>
#include <vector>

class ZKOSArchiveVolumeSet {
public:
    enum class Format { Zip,
        SevenZip,
        Rar,
        Other };

    // The set that path belongs to, from its first volume.
    static tov::ErrorOr<ZKOSArchiveVolumeSet> discover(const std::string& path, Format format, const std::string& errorDomain);

    // Whether the file name is a numbered zip or 7z volume ("\.zip\.+(\d{1,4})$" and
    // "\.7z\.+(\d{1,4})$", case-insensitive).
    static bool isMultiVolumeZipName(const std::string& fileName);
    static bool isMultiVolume7zName(const std::string& fileName);

    // Full paths, first volume first.
    const std::vector<std::string>& paths() const { return m_paths; }
    // The volumes' sizes added up (what cannot be measured counts 0).
    static uint64_t sizeOf(const std::vector<std::string>& paths);
    bool isMultiVolume() const { return m_naming != Naming::Single; }

    // -9 when the format's own records show that a volume after the last one found is
    // missing (a 7z start header, the end of a zip's central directory, a rar end block).
    tov::ErrorOr<void> checkLastVolume(const std::string& errorDomain) const;

private:
    enum class Naming { Single,
        Numbered,
        RarOld };

    std::string volumePath(size_t index) const;

    Format m_format { Format::Other };
    Naming m_naming { Naming::Single };
    std::string m_folder;
    // Numbered: prefix + number padded to width + suffix, counting from firstNumber.
    // RarOld: index 0 is prefix + suffix ("x" + ".rar"), then prefix + "." + letter + NN.
    std::string m_prefix;
    std::string m_suffix;
    size_t m_width { 0 };
    uint64_t m_firstNumber { 1 };
    char m_oldRarLetter { 'r' };
    std::vector<std::string> m_paths;
};
