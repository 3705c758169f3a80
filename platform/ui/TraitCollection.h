#pragma once

// The environment a screen is drawn for: the device idiom (phone or tablet), the
// interface style (light or dark) and the horizontal and vertical size classes
// (compact or regular; unspecified until a window or a controller resolves them from
// the idiom and its size). Plain value.

namespace tov {

enum class UserInterfaceIdiom { Phone,
    Pad };
enum class UserInterfaceStyle { Light,
    Dark };
enum class UserInterfaceSizeClass { Unspecified,
    Compact,
    Regular };

struct TraitCollection {
    UserInterfaceIdiom idiom { UserInterfaceIdiom::Phone };
    UserInterfaceStyle style { UserInterfaceStyle::Light };
    UserInterfaceSizeClass horizontalSizeClass { UserInterfaceSizeClass::Unspecified };
    UserInterfaceSizeClass verticalSizeClass { UserInterfaceSizeClass::Unspecified };

    bool operator==(const TraitCollection&) const = default;
};

} // namespace tov
