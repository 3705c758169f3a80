#pragma once

// The quick-look preview of a source photo, shared by the batch image screen and the
// image result screen: the photo's full data is asked of the photo-library service,
// written into the app's tmp folder under the photo's original name, and shown in the
// library's preview screen, which deletes that copy when it goes away. Main thread;
// the service answers on main.

#include "platform/photos/PhotoAsset.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>

namespace ZKSourcePhotoEmslPreview {

// The name of a temporary copy of a photo: the last path component of its original
// name; "", "." and ".." become "Photo", so the copy always lands inside tmp.
std::string temporaryFileName(const std::string& originalFileName);
// Where the copy of the asset goes.
std::string temporaryPathForAsset(const tov::PhotoAsset& asset);

// Asks for the data and presents the preview from presenter (held weakly meanwhile);
// no data, a copy that cannot be written, or no file item: nothing is shown.
void presentSourcePhoto(const std::shared_ptr<tov::ViewController>& presenter, const std::shared_ptr<const tov::PhotoAsset>& asset);

}
