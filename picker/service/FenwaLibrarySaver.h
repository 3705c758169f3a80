#pragma once

// Puts new photos (as JPEG at full quality) and videos into the photo library, dated
// now and placed where asked, and hands back the new asset once the library lists it.
// Results run once, on the main queue: the asset, or no asset and the error (logged).

#include "platform/foundation/ErrorOr.h"
#include "platform/graphics/Image.h"
#include "platform/photos/GeoLocation.h"
#include "platform/photos/PhotoAsset.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class FenwaLibrarySaver {
public:
    using SaveCompletion = std::function<void(std::shared_ptr<const tov::PhotoAsset> asset, const std::optional<tov::Error>& error)>;

    // How often a new asset is looked for after a save, and how long apart (seconds).
    static constexpr int kLookupRetries = 10;
    static constexpr double kLookupInterval = 0.5;

    static void savePhoto(const std::shared_ptr<tov::Image>& image, std::optional<tov::GeoLocation> location, SaveCompletion completion);
    static void saveVideo(const std::string& path, std::optional<tov::GeoLocation> location, SaveCompletion completion);
    // Looks a new asset up, trying again every kLookupInterval (main queue) while
    // retries remain; then completes with what was found (null when nothing).
    static void fetchAssetWithRetries(const std::string& localIdentifier, int retryCount, SaveCompletion completion);

private:
    static void saveWithChange(std::function<std::optional<std::string>()> makeRequest, const char* errorFormat,
        SaveCompletion completion);
};
