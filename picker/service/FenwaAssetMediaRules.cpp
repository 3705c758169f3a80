/*
 * Classifies assets and formats their numbers for display, without keeping any state. The media
 * type comes from the library's own type, with the file name consulted only to tell GIFs from
 * other images. modelForAsset ties the rules together: type first, then rounded seconds, then
 * duration text. The camera roll test reduces a version text to a number and compares subtypes.
 */
#include "picker/service/FenwaAssetMediaRules.h"

#include "platform/foundation/Format.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace {

// A tenth of a mebibyte, rounded up: from here on sizes read in M.
constexpr int64_t kMegabyteTextThreshold = 104858;

// A failed format becomes an empty text, so callers have no error to handle.
std::string formatOrEmpty(tov::ErrorOr<std::string> text)
{
    return text.isError() ? std::string() : text.releaseValue();
}

}

bool FenwaAssetMediaRules::isGifAsset(const tov::PhotoAsset& asset)
{
    // A GIF is a GIF whatever the case of its extension: "a.gif" as well as "A.GIF".
    const std::string name = asset.valueForKey("filename");
    if (name.size() < 3)
        return false;
    // Only the last three characters are compared; the dot before them is not checked.
    std::string tail = name.substr(name.size() - 3);
    // The parameter is unsigned char because toupper is undefined for negative values, which bytes
    // of non-ASCII names can have as plain char.
    std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return std::toupper(c); });
    return tail == "GIF";
}

FenwaAssetModelMediaType FenwaAssetMediaRules::mediaTypeOf(const tov::PhotoAsset& asset)
{
    switch (asset.mediaType) {
    case tov::AssetMediaType::Video:
        return FenwaAssetModelMediaType::Video;
    case tov::AssetMediaType::Audio:
        return FenwaAssetModelMediaType::Audio;
    case tov::AssetMediaType::Image:
        // The name is looked at for images only, so a video whose name ends in "gif" stays a
        // video.
        return isGifAsset(asset) ? FenwaAssetModelMediaType::PhotoGif : FenwaAssetModelMediaType::Photo;
    default:
        return FenwaAssetModelMediaType::Photo;
    }
}

bool FenwaAssetMediaRules::isVideo(const tov::PhotoAsset& asset)
{
    return asset.mediaType == tov::AssetMediaType::Video;
}

int64_t FenwaAssetMediaRules::roundedDurationSeconds(double seconds)
{
    // What "%0.0f" prints: nearest, an exact half to the even neighbour (the default
    // floating-point rounding mode).
    if (!std::isfinite(seconds))
        return 0;
    // For example 2.5 gives 2 and 3.5 gives 4.
    return static_cast<int64_t>(std::nearbyint(seconds));
}

std::string FenwaAssetMediaRules::durationText(int64_t seconds)
{
    if (seconds <= 9)
        return "0:0" + std::to_string(seconds);
    if (seconds <= 59)
        return "0:" + std::to_string(seconds);
    // Minutes never roll over into hours: 3661 seconds give 61 and 1, which reads "61:01".
    const int64_t minutes = seconds / 60;
    const int64_t rest = seconds % 60;
    return std::to_string(minutes) + (rest <= 9 ? ":0" : ":") + std::to_string(rest);
}

std::string FenwaAssetMediaRules::byteCountText(int64_t dataLength)
{
    if (dataLength >= kMegabyteTextThreshold) {
        // The integer division drops the partial kibibyte first: 104858 becomes 102, and 102 /
        // 1024 prints as "0.1M". One byte less takes the branch below and prints "102K".
        const double kibibytes = static_cast<double>(dataLength / 1024);
        return formatOrEmpty(tov::formatChecked("%0.1fM", kibibytes / 1024.0));
    }
    if (dataLength >= 1024)
        return formatOrEmpty(tov::formatChecked("%0.0fK", static_cast<double>(dataLength) / 1024.0));
    return formatOrEmpty(tov::formatChecked("%zdB", dataLength));
}

tov::AssetCollectionSubtype FenwaAssetMediaRules::cameraRollSubtypeForSystemVersion(const std::string& version)
{
    std::string digits;
    for (char c : version) {
        if (c != '.')
            digits.push_back(c);
    }
    // Short versions are padded to three digits so they compare as major, minor, patch: "8"
    // becomes 800 and "8.1" becomes 810. A longer one such as "13.3.1" becomes 1331, well outside
    // the range tested below.
    if (digits.size() < 2)
        digits += "00";
    else if (digits.size() == 2)
        digits += "0";
    const long number = std::strtol(digits.c_str(), nullptr, 10);
    // Systems 8.0.0 to 8.0.2 had no user library album; "Recently Added" stood for it.
    if (number >= 800 && number <= 802)
        return tov::AssetCollectionSubtype::SmartAlbumRecentlyAdded;
    return tov::AssetCollectionSubtype::SmartAlbumUserLibrary;
}

bool FenwaAssetMediaRules::isCameraRollAlbum(const tov::AssetCollection& collection, const std::string& systemVersion)
{
    return collection.assetCollectionSubtype == cameraRollSubtypeForSystemVersion(systemVersion);
}

std::shared_ptr<ZKOSFenwaAssetIccpModel> FenwaAssetMediaRules::modelForAsset(const std::shared_ptr<const tov::PhotoAsset>& asset)
{
    if (!asset)
        return nullptr;
    const auto type = mediaTypeOf(*asset);
    // Anything but a video gets 0 seconds, so its model carries the text "0:00".
    const int64_t seconds = type == FenwaAssetModelMediaType::Video ? roundedDurationSeconds(asset->duration) : 0;
    return ZKOSFenwaAssetIccpModel::modelWithAssetTypeTimeLength(asset, type, durationText(seconds));
}
