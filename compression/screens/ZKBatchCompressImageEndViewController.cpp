/*
 * Fits the batch result screen to photos by overriding its texts, row type, saving and previews,
 * while the list of models and the flow around them stay in the base class. The table asks for
 * rows by an identifier registered in viewDidLoad(), and each row gets its model and this screen
 * as delegate. Saving goes through the album helper, whose two outcomes are brought to the main
 * queue and reduced to one answer. The preview taps read the model from the tapped row, so no
 * index has to be kept in step.
 */
#include "compression/screens/ZKBatchCompressImageEndViewController.h"

#include "compression/engine/ZKOSCustomPhotoCataAlbum.h"
#include "compression/screens/ZKBatchCompressImageEndTableViewCell.h"
#include "compression/screens/ZKSourcePhotoEmslPreview.h"
#include "frame/base/ZKLocalizeEoesUtil.h"
#include "frame/base/ZKStringFormat.h"
#include "library/items/ZKFileEoesModel.h"
#include "library/items/ZKFilesPreviewEoesController.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/photos/PhotoAsset.h"
#include "platform/photos/PhotoLibrary.h"

#include <filesystem>

std::shared_ptr<ZKBatchCompressImageEndViewController> ZKBatchCompressImageEndViewController::create()
{
    return std::shared_ptr<ZKBatchCompressImageEndViewController>(new ZKBatchCompressImageEndViewController());
}

void ZKBatchCompressImageEndViewController::viewDidLoad()
{
    ZKBatchCompressEndEmslViewController::viewDidLoad();
    // tableViewCellForRowAtIndexPath() casts what it dequeues under this identifier without a
    // check, so the factory must go on making exactly this row type.
    mTableView()->registerCellFactory(ZKBatchCompressImageEndTableViewCell::kReuseIdentifier,
        [](const std::string& identifier) { return ZKBatchCompressImageEndTableViewCell::create(identifier); });
    // Loads the rows again now that their factory is registered.
    mTableView()->reloadData();
}

std::string ZKBatchCompressImageEndViewController::resultTotalsText(uint64_t afterBytes, size_t count) const
{
    return ZKLocalizeEoesUtil::joinedPhrases(appText("Compressed") + ": " + ZKStringFormat::stringWithFileSizeInThousands(afterBytes),
        appText("Number of Images") + ": " + std::to_string(count));
}

std::string ZKBatchCompressImageEndViewController::sourceTotalsText(uint64_t beforeBytes) const
{
    return appText("Original Image") + ": " + ZKStringFormat::stringWithFileSizeInThousands(beforeBytes);
}

std::string ZKBatchCompressImageEndViewController::deleteAllAlertTitle() const
{
    return appText("Delete Original Image from Photo Library");
}

std::shared_ptr<tov::TableViewCell> ZKBatchCompressImageEndViewController::tableViewCellForRowAtIndexPath(tov::TableView& table,
    const tov::IndexPath& indexPath)
{
    auto cell = std::static_pointer_cast<ZKBatchCompressImageEndTableViewCell>(
        table.dequeueReusableCellWithIdentifier(ZKBatchCompressImageEndTableViewCell::kReuseIdentifier));
    const auto& models = imageAssetModels();
    // The size is cast to signed so that a negative row compares as negative; cast the other way,
    // it would turn into a huge index. Outside the range the row is still returned, with whatever
    // model it had.
    if (indexPath.row >= 0 && indexPath.row < static_cast<int64_t>(models.size()))
        cell->setAssetModel(models[static_cast<size_t>(indexPath.row)]);
    cell->setDelegate(std::static_pointer_cast<ZKBatchCompressImageEndViewController>(shared_from_this()));
    return cell;
}

void ZKBatchCompressImageEndViewController::saveResult(const std::shared_ptr<ZKAssetEmslModel>& model, SavedBlock saved,
    std::function<void()> failed)
{
    const auto& source = model->asset;
    // A model without a source asset still gets saved: it goes to the default album, with no
    // location or creation date.
    const std::string album = source ? albumNameForAsset(*source) : std::string(kDefaultAlbum);
    // Exactly one answer, on main: the failure block may come at once, on this thread.
    auto answered = std::make_shared<bool>(false);
    ZKOSCustomPhotoCataAlbum::saveImageWithImageUrlWithLocationCreationDateToAlbumCompletionFailure(
        tov::PhotoLibrary::sharedPhotoLibrary(),
        model->destFilePath, source ? source->location : std::nullopt, source ? source->creationDate : std::nullopt, album,
        [answered, saved](const ZKOSCustomPhotoCataAlbum::SavedObject& object) {
            // The asset is copied out of the object here, because the object is only a reference
            // passed to this call and the block below runs later. The exchange returns the old
            // flag: the first block to run reads false and answers, a later one reads true and
            // does nothing. The flag needs no lock, since both blocks touch it on main alone.
            tov::DispatchQueue::main()->async([answered, saved, asset = object.asset] {
                if (!std::exchange(*answered, true))
                    saved(asset);
            });
        },
        [answered, failed](const tov::Error&) {
            // Going through the queue also means that failed never runs inside saveResult()
            // itself, even when the helper refuses at once. The error goes no further, as failed
            // takes no argument.
            tov::DispatchQueue::main()->async([answered, failed] {
                if (!std::exchange(*answered, true))
                    failed();
            });
        });
}

void ZKBatchCompressImageEndViewController::onAfterPreviewButtonTouchedWithCell(ZKBrimvaleEndEmslTableViewCell& cell)
{
    auto model = cell.assetModel();
    // The path is checked at the time of the tap, since the file may have gone after the row was
    // filled. The tap then does nothing.
    if (!model || model->destFilePath.empty() || !std::filesystem::exists(model->destFilePath))
        return;
    auto item = ZKFileEoesModel::initWithFilePath(model->destFilePath);
    if (!item)
        return;
    auto preview = ZKFilesPreviewEoesController::create();
    preview->setFileModels({ item });
    presentViewController(preview, true);
}

void ZKBatchCompressImageEndViewController::onBeforePreviewButtonTouchedWithCell(ZKBrimvaleEndEmslTableViewCell& cell)
{
    // The source preview needs only the asset, so it works without the written file that the
    // result preview depends on.
    if (auto model = cell.assetModel())
        ZKSourcePhotoEmslPreview::presentSourcePhoto(shared_from_this(), model->asset);
}
