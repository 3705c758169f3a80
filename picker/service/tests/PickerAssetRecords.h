#pragma once

// Library assets made from plain records, with no photo library behind them: enough
// for the rules that read only an asset's kind, name, size and duration.

#include "platform/photos/PhotoAsset.h"

#include <memory>
#include <string>

namespace picker_test {

inline std::shared_ptr<const tov::PhotoAsset> makeAsset(tov::AssetMediaType type, const std::string& filename, int64_t width = 100,
    int64_t height = 100, double duration = 0)
{
    static int next = 0;
    tov::AssetRecord record;
    record.localIdentifier = "asset-" + std::to_string(++next);
    record.mediaType = type;
    record.originalFilename = filename;
    record.pixelWidth = width;
    record.pixelHeight = height;
    record.duration = duration;
    return tov::PhotoAsset::create(record, {});
}

}
