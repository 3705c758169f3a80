#pragma once

// Reads a media asset's facts for the tests from a translation unit of its own: the
// media framework's geometry types clash with the graphics module's, so one file
// cannot include both.

#include <memory>

namespace tov {
class Asset;
}

namespace tov::test {

// Seconds; -1 when the asset cannot be read.
double mediaAssetDuration(const std::shared_ptr<Asset>& asset);

} // namespace tov::test
