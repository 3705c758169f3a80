#pragma once

// The environment a screen is drawn for: the device idiom (phone or tablet) and the
// interface style (light or dark). Plain value.

namespace tov {

enum class UserInterfaceIdiom { Phone,
    Pad };
enum class UserInterfaceStyle { Light,
    Dark };

struct TraitCollection {
    UserInterfaceIdiom idiom { UserInterfaceIdiom::Phone };
    UserInterfaceStyle style { UserInterfaceStyle::Light };

    bool operator==(const TraitCollection&) const = default;
};

} // namespace tov
