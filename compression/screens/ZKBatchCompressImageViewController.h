#pragma once

// The batch image compression screen: compresses every picked photo with one set of
// values. So far it records the asset models it was handed (one per picked photo, in
// pick order) and shows its title; the list and the compression come with the
// compression screens. Main thread only; the home screen creates it and pushes it.

#include "compression/engine/ZKAssetEmslModel.h"
#include "frame/ZKBaseViewController.h"

#include <memory>
#include <vector>

class ZKBatchCompressImageViewController : public ZKBaseViewController {
public:
    static std::shared_ptr<ZKBatchCompressImageViewController> create();

    void viewDidLoad() override;

    // Inputs.
    const std::vector<std::shared_ptr<ZKAssetEmslModel>>& imageAssetModels() const { return m_imageAssetModels; }
    void setImageAssetModels(const std::vector<std::shared_ptr<ZKAssetEmslModel>>& value) { m_imageAssetModels = value; }

protected:
    ZKBatchCompressImageViewController() = default;

private:
    std::vector<std::shared_ptr<ZKAssetEmslModel>> m_imageAssetModels;
};
