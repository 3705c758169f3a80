#pragma once

// One asset model's compression as an asynchronous operation of the compression queue:
// it starts the compress driver on its model and stays executing until the driver's
// completion block, so the queue runs the next model only after this one is over.
// Started by the queue on a worker thread; finished from the driver's background
// thread. Owned by the queue until it finishes.

#include "platform/foundation/Operation.h"

#include <memory>

class ZKAssetEmslModel;
class ZKAssetModelCompressEocuUtil;

class ZKCompressAssetEocuOperation final : public tov::Operation {
public:
    // driver: the compress driver to use; the shared one when null.
    static std::shared_ptr<ZKCompressAssetEocuOperation> create(std::shared_ptr<ZKAssetEmslModel> model,
        std::shared_ptr<ZKAssetModelCompressEocuUtil> driver = nullptr);

    std::shared_ptr<ZKAssetEmslModel> assetModel() const { return m_assetModel; }
    void setAssetModel(std::shared_ptr<ZKAssetEmslModel> model) { m_assetModel = std::move(model); }

    bool isAsynchronous() const override { return true; }
    bool isConcurrent() const { return true; }
    bool isReady() const { return true; }

    // Cancelled before it starts, it finishes without work and without any report.
    void start() override;
    // Hands the model to the driver by the asset's media type; anything else than a
    // photo or a video ends as a failure report.
    void saveAssetToLocalDisk();
    // executing = NO, finished = YES, both announced.
    void finish();

private:
    ZKCompressAssetEocuOperation(std::shared_ptr<ZKAssetEmslModel> model, std::shared_ptr<ZKAssetModelCompressEocuUtil> driver);

    std::shared_ptr<ZKAssetEmslModel> m_assetModel;
    const std::shared_ptr<ZKAssetModelCompressEocuUtil> m_driver;
};
