#include "compression/engine/ZKCompressAssetEocuOperation.h"

#include "compression/engine/ZKAssetEmslModel.h"
#include "compression/engine/ZKAssetModelCompressEocuUtil.h"
#include "platform/photos/PhotoAsset.h"

std::shared_ptr<ZKCompressAssetEocuOperation> ZKCompressAssetEocuOperation::create(std::shared_ptr<ZKAssetEmslModel> model,
    std::shared_ptr<ZKAssetModelCompressEocuUtil> driver)
{
    return std::shared_ptr<ZKCompressAssetEocuOperation>(new ZKCompressAssetEocuOperation(std::move(model), std::move(driver)));
}

ZKCompressAssetEocuOperation::ZKCompressAssetEocuOperation(std::shared_ptr<ZKAssetEmslModel> model,
    std::shared_ptr<ZKAssetModelCompressEocuUtil> driver)
    : m_assetModel(std::move(model))
    , m_driver(driver ? std::move(driver) : ZKAssetModelCompressEocuUtil::shareInstance())
{
}

void ZKCompressAssetEocuOperation::start()
{
    if (isCancelled()) {
        setFinished(true);
        return;
    }
    setExecuting(true);
    saveAssetToLocalDisk();
}

void ZKCompressAssetEocuOperation::saveAssetToLocalDisk()
{
    // The operation stays alive until the driver is done with it.
    auto self = std::static_pointer_cast<ZKCompressAssetEocuOperation>(shared_from_this());
    auto done = [self](bool) { self->finish(); };
    auto model = m_assetModel;
    auto type = model && model->asset ? model->asset->mediaType : tov::AssetMediaType::Unknown;
    switch (type) {
    case tov::AssetMediaType::Image:
        m_driver->compressImageResourceComplete(model, done);
        return;
    case tov::AssetMediaType::Video:
        m_driver->compressVideoResourceComplete(model, done);
        // A cancel of the queue that came after this operation had started but before
        // the driver knew of the item found nothing to stop; stop it now.
        if (isCancelled())
            m_driver->cancelRunningVideo(model);
        return;
    default:
        m_driver->failResourceComplete(done);
        return;
    }
}

void ZKCompressAssetEocuOperation::finish() { tov::Operation::finish(); }
