#pragma once

// Local identifiers as the platform shapes them: a random UUID plus a kind suffix
// ("/L0/001" for assets, "/L0/040" for albums). Random, so they never collide with
// identifiers handed out before or by another process, and thread-safe.

#include <string>

namespace tov::photos {

std::string makeUUID();
std::string makeAssetIdentifier();
std::string makeCollectionIdentifier();

} // namespace tov::photos
