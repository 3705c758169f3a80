#pragma once

// One string table: the texts of one language for one table name, loaded from a
// ".strings" file in the phone platform's own syntax. A plain value; any thread.
//
// The format, one entry per statement:
//     /* A comment */  // or a line comment
//     "Cancel" = "Abbrechen";
//     "Line\nbreak" = "Zeile\nUmbruch";   (escapes: \" \\ \n \t \r \0 \uXXXX \UXXXX)
//     "OK";                                (shorthand: the key is its own text)
//     Title = "unquoted keys of letters, digits and _.-$:/ are allowed";
// The file is UTF-8 (a byte-order mark is skipped) or UTF-16 with a byte-order mark.
// A later entry for the same key replaces an earlier one. Anything else is an error
// that names the line, and no entry of a broken file is used.

#include "platform/foundation/ErrorOr.h"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tov {

inline constexpr const char* kStringsTableErrorDomain = "TovStringsTableErrorDomain";

class StringsTable {
public:
    // Files above this size are refused: a table is text for people to read.
    static constexpr size_t kMaxFileSize = 16 * 1024 * 1024;

    static ErrorOr<StringsTable> parse(std::string_view contents);
    static ErrorOr<StringsTable> load(const std::string& path);

    std::optional<std::string> lookup(const std::string& key) const;
    size_t size() const { return m_entries.size(); }
    // Every key with its text, in no particular order.
    const std::unordered_map<std::string, std::string>& entries() const { return m_entries; }

private:
    std::unordered_map<std::string, std::string> m_entries;
};

} // namespace tov
