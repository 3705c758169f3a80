#pragma once

// The single image compression screen: compresses one picked photo live. So far it
// records the photo-library assets and the preview images it was handed (the first
// of each is the photo) and shows its title; the compression comes with the
// compression screens. Main thread only; the home screen creates it and pushes it.

#include "frame/ZKBaseViewController.h"
#include "platform/graphics/Image.h"
#include "platform/photos/PhotoAsset.h"

#include <memory>
#include <vector>

class ZKSingleCompressImageViewController : public ZKBaseViewController {
public:
    static std::shared_ptr<ZKSingleCompressImageViewController> create();

    void viewDidLoad() override;

    // Inputs.
    const std::vector<std::shared_ptr<const tov::PhotoAsset>>& assets() const { return m_assets; }
    void setAssets(const std::vector<std::shared_ptr<const tov::PhotoAsset>>& value) { m_assets = value; }
    const std::vector<std::shared_ptr<tov::Image>>& photos() const { return m_photos; }
    void setPhotos(const std::vector<std::shared_ptr<tov::Image>>& value) { m_photos = value; }

protected:
    ZKSingleCompressImageViewController() = default;

private:
    std::vector<std::shared_ptr<const tov::PhotoAsset>> m_assets;
    std::vector<std::shared_ptr<tov::Image>> m_photos;
};
