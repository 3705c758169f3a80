#pragma once

// The general pasteboard: the strings last copied (paths, texts, links), with a
// change count that moves on every write. While an SDL window is open the strings
// also go to the desktop's clipboard (one per line), so that a copy reaches other
// programs.
// Main thread only; one shared instance.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tov {

class Pasteboard {
public:
    static Pasteboard& general();

    const std::vector<std::string>& strings() const { return m_strings; }
    // The first string, if any.
    std::optional<std::string> string() const;
    void setString(const std::string& string) { setStrings({ string }); }
    void setStrings(std::vector<std::string> strings);
    bool hasStrings() const { return !m_strings.empty(); }
    uint64_t changeCount() const { return m_changeCount; }

    // Empty, as at start (between tests).
    void reset();

private:
    Pasteboard() = default;

    std::vector<std::string> m_strings;
    uint64_t m_changeCount { 0 };
};

} // namespace tov
