#pragma once

// The registry of photo-library assets the app itself produced, so that the picker
// can mark them: a compressed video is recorded with edit type 2, a split segment
// with edit type 3. One record is one row of the ZKEditedVideoAsset table; rows are
// only ever added. The class operations are synchronous and meant for the main
// thread; the table they use lives in the device's Library folder.

#include <cstdint>
#include <string>

class ZKEditedVideoAsset {
public:
    static constexpr int64_t kEditTypeNone = 0;
    static constexpr int64_t kEditTypeCompressed = 2;
    static constexpr int64_t kEditTypeSplit = 3;

    // Assigned by the database; 0 for a record not yet stored.
    int64_t pk { 0 };
    // Local identifier of the photo-library asset.
    std::string assetId;
    int64_t editType { kEditTypeNone };

    // Each call adds a row, so an identifier may be recorded several times. A failure
    // to store is written to the console; the caller's save has already succeeded.
    static void addCompressedVideoForId(const std::string& localIdentifier);
    static void addSplitVideoForId(const std::string& localIdentifier);

    // The edit type of the first row recorded for the identifier; 0 when there is
    // none, and 0 without a query for an empty identifier.
    static int64_t editTypeForVideoAssetId(const std::string& localIdentifier);
};
