#pragma once

// A random (version 4) UUID, shown in the phone platform's canonical upper-case
// form "E621E1F8-C36C-495A-93FC-0C247A3E6E5F". A plain value; any thread.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tov {

class UUID {
public:
    // A fresh random UUID from the system's cryptographic random source.
    static UUID create();
    // Parses the canonical 36-character form in either case.
    static std::optional<UUID> fromString(std::string_view text);

    std::string uuidString() const;
    const std::array<uint8_t, 16>& bytes() const { return m_bytes; }

    bool operator==(const UUID&) const = default;

private:
    std::array<uint8_t, 16> m_bytes {};
};

} // namespace tov
