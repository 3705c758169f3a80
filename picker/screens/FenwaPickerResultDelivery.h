#pragma once

// Tells the picker's delegate and result handles what the photo grid picked: a single
// video pick goes out through the video callbacks with its cover (the first image, if
// any), everything else through both photos callbacks and both photos handles, with
// the Full image choice; a select or deselect through the delegate's own callbacks,
// with the item's final (not degraded) display image, and only when the delegate
// implements them. Main thread only; it holds the picker weakly, so an answer that
// comes after the picker has gone is dropped.

#include "picker/screens/FenwaImagePickerOptions.h"
#include "platform/photos/RequestInfo.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ZKOSFenwaImagePickerIccpController;

class FenwaPickerResultDelivery {
public:
    using ImagePointer = FenwaImagePickerOptions::ImagePointer;
    using AssetPointer = FenwaImagePickerOptions::AssetPointer;

    explicit FenwaPickerResultDelivery(std::weak_ptr<ZKOSFenwaImagePickerIccpController> picker)
        : m_picker(std::move(picker))
    {
    }

    void finishPicking(const std::vector<ImagePointer>& photos, const std::vector<AssetPointer>& assets,
        const std::vector<tov::RequestInfo>& infos, bool isSelectOriginalPhoto) const;
    // The Full image choice is read when the image has come; none then means the one
    // who asked has gone, and nothing is told.
    using OriginalPhotoChoice = std::function<std::optional<bool>()>;
    void tellSelection(const AssetPointer& asset, bool isSelect, OriginalPhotoChoice isSelectOriginalPhoto) const;
    // Whether the delegate listens to selecting (or deselecting) at all.
    bool delegateHearsSelection(bool isSelect) const;

private:
    std::weak_ptr<ZKOSFenwaImagePickerIccpController> m_picker;
};
