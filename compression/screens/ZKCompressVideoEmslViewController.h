#pragma once

// The compress screen: the user reviews the picked videos, chooses the compression
// parameters and compresses them all. So far it records the videos it was handed (one
// asset model per picked video, in pick order) and shows its title; the rows, the
// parameter pages and the compression itself come with the compression screens.
// Main thread only; the home screen creates it and pushes it.

#include "compression/engine/ZKAssetEmslModel.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <vector>

class ZKCompressVideoEmslViewController : public tov::ViewController {
public:
    static std::shared_ptr<ZKCompressVideoEmslViewController> create();

    void viewDidLoad() override;

    // Inputs.
    const std::vector<std::shared_ptr<ZKAssetEmslModel>>& videoAssetModels() const { return m_videoAssetModels; }
    void setVideoAssetModels(const std::vector<std::shared_ptr<ZKAssetEmslModel>>& value) { m_videoAssetModels = value; }

protected:
    ZKCompressVideoEmslViewController() = default;

private:
    std::vector<std::shared_ptr<ZKAssetEmslModel>> m_videoAssetModels;
};
