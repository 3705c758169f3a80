#pragma once

// What a screen hands the router (ZKScreenRouter::Route::TrimVideo) to open the trim
// screen: the video's file URL, the step after a successful export (0: the edit
// result screen), the original file name the trimmed file is named after, the
// library asset, and for the trim-range mode the flag and the weak delegate told of
// Done. The shell's factory copies it onto a new trim screen.

#include "frame/screen/ZKTrimVideoEserViewControllerDelegate.h"

#include <cstdint>
#include <memory>
#include <string>

namespace tov {
class PhotoAsset;
}

struct ZKTrimScreenRequest {
    std::string currentURL;
    int64_t nextType { 0 };
    std::string sourceFileName;
    std::shared_ptr<const tov::PhotoAsset> videoAsset;
    bool isCompressTrim { false };
    std::weak_ptr<ZKTrimVideoEserViewControllerDelegate> delegate;
};
