/*
 * Serves the preview's pages from m_fileModels and leads both ways the screen can go away, removal
 * and destruction, to one guarded run of the dismiss block.
 */
#include "library/items/ZKFilesPreviewEoesController.h"

std::shared_ptr<ZKFilesPreviewEoesController> ZKFilesPreviewEoesController::create()
{
    auto controller = std::shared_ptr<ZKFilesPreviewEoesController>(new ZKFilesPreviewEoesController());
    // Set here and not in the constructor, because the shared pointer handed over exists only
    // after construction.
    controller->setDataSource(controller);
    controller->setDelegate(controller);
    return controller;
}

ZKFilesPreviewEoesController::~ZKFilesPreviewEoesController()
{
    // A screen that was never shown is never removed; its block runs as it goes.
    runDismissBlockOnce();
}

void ZKFilesPreviewEoesController::setFileModels(std::vector<std::shared_ptr<ZKFileEoesModel>> fileModels)
{
    m_fileModels = std::move(fileModels);
    if (isViewLoaded())
        reloadData();
}

int64_t ZKFilesPreviewEoesController::numberOfPreviewItemsInPreviewController(tov::PreviewController&)
{
    return static_cast<int64_t>(m_fileModels.size());
}

std::string ZKFilesPreviewEoesController::previewControllerPreviewItemAtIndex(tov::PreviewController&, int64_t index)
{
    // The sign is checked before the cast, which would turn -1 into a huge size_t. With two items,
    // index 2 is refused; a null item also gives an empty URL.
    if (index < 0 || index >= static_cast<int64_t>(m_fileModels.size()) || !m_fileModels[static_cast<size_t>(index)])
        return {};
    return m_fileModels[static_cast<size_t>(index)]->fileURL;
}

tov::PreviewItemEditingMode ZKFilesPreviewEoesController::previewControllerEditingModeForPreviewItem(tov::PreviewController&, int64_t, const std::string&)
{
    return tov::PreviewItemEditingMode::Disabled;
}

void ZKFilesPreviewEoesController::didRemoveForGood()
{
    tov::PreviewController::didRemoveForGood();
    runDismissBlockOnce();
}

void ZKFilesPreviewEoesController::runDismissBlockOnce()
{
    if (m_blockRan)
        return;
    // Marked before the block runs, so that the destructor finds the work done if the block
    // releases the screen.
    m_blockRan = true;
    // The block may drop the last reference to this screen: run it from a copy.
    auto block = std::move(m_onFilesPreviewViewDidDismiss);
    m_onFilesPreviewViewDidDismiss = nullptr;
    if (block)
        block();
}
