#pragma once

// Where a layout puts one element of a collection view: an item's cell or a
// section's header or footer, with its frame (content coordinates), z-index, alpha
// and hidden flag. A plain value.

#include "platform/graphics/Geometry.h"
#include "platform/ui/IndexPath.h"

#include <string>

namespace tov {

// The kinds of supplementary views a flow layout places.
inline constexpr const char* kCollectionElementKindSectionHeader = "UICollectionElementKindSectionHeader";
inline constexpr const char* kCollectionElementKindSectionFooter = "UICollectionElementKindSectionFooter";

enum class CollectionElementCategory { Cell,
    SupplementaryView };

struct CollectionViewLayoutAttributes {
    IndexPath indexPath;
    CollectionElementCategory category { CollectionElementCategory::Cell };
    // The supplementary kind (empty for cells).
    std::string elementKind;
    Rect frame;
    int zIndex { 0 };
    double alpha { 1 };
    bool hidden { false };
};

} // namespace tov
