/*
 * Moves the file list in and out of multi-selection and sends taps on the bottom tool bar to their
 * handlers. setEditing is the hub: it switches the table, header, bar items and tool bar together,
 * and leaving edit mode empties selectedFileModels, the list the actions work on. Selecting or
 * unselecting all goes through ZKFileLibraryEoesSelection, mirrors the rows it answers into the
 * table, then refreshes the tool bar buttons and the left bar items.
 */
#include "library/screens/ZKFileLibraryEoesViewController.h"

#include "frame/base/ZKLocalizeEoesUtil.h"
#include "frame/hub/ZKSettingsConfig.h"
#include "library/items/ZKFileEoesModel.h"
#include "library/screens/ZKFileLibHeadEoesView.h"
#include "library/screens/ZKFileLibraryEoesSelection.h"
#include "library/screens/ZKJXFileEoesLibrary.h"
#include "library/screens/ZKMoveToFolderEoesViewController.h"
#include "platform/foundation/MainThread.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"

// Edit mode, the tool bar and what it does with the selection.

namespace {

std::string localized(const std::string& key, const std::string& text) { return ZKLocalizeEoesUtil::localizedStringForKeyWithDefault(key, text); }
// For texts that are their own key: rewording such a text also changes the key it is looked up by.
std::string localized(const std::string& text) { return localized(text, text); }

}

void ZKFileLibraryEoesViewController::initBottomToolViewButtonProperties()
{
    auto root = view();
    using Tool = ZKFileLibraryEoesToolBar::Tool;
    // The screen holds the bar and the bar holds this callback, so a strong capture would keep
    // both alive in a cycle. A tap that arrives after the screen is gone does nothing.
    m_bottomToolView = ZKFileLibraryEoesToolBar::create(root->bounds().size.width, [weak = weakSelf()](Tool tool) {
        auto screen = weak.lock();
        if (!screen)
            return;
        switch (tool) {
        case Tool::Share:
            screen->onShareButtonTouched();
            break;
        case Tool::Move:
            screen->onMoveButtonTouched();
            break;
        case Tool::Compress:
            screen->onCompressButtonTouched();
            break;
        case Tool::Delete:
            screen->onDeleteButtonTouched();
            break;
        case Tool::Save:
            screen->onSaveButtonTouched();
            break;
        case Tool::Copy:
            screen->onCopyButtonTouched();
            break;
        }
    });
    // Parked just below the visible area: in a view 800 high the bar starts at y 800, out of sight
    // until it is slid in.
    m_bottomToolView->setFrame({ 0, root->bounds().size.height, root->bounds().size.width, kBottomToolViewHeight });
    root->addSubview(m_bottomToolView);
    shareButton = m_bottomToolView->button(Tool::Share);
    moveButton = m_bottomToolView->button(Tool::Move);
    compressButton = m_bottomToolView->button(Tool::Compress);
    deleteButton = m_bottomToolView->button(Tool::Delete);
    saveButton = m_bottomToolView->button(Tool::Save);
    copiedButton = m_bottomToolView->button(Tool::Copy);
}

void ZKFileLibraryEoesViewController::setEditing(bool editing, bool animated)
{
    // Without a table the call is dropped whole; m_editing keeps its old value, so the request is
    // not remembered for later.
    if (!m_tableView)
        return;
    m_editing = editing;
    m_tableView->setEditing(editing, animated);
    auto size = view()->bounds().size;
    const double offset = bannerAdViewBottomOffsetFromBrimvaleSuperView();
    const double banner = sizeOfBannerAdView().height;
    m_tableView->allowsMultipleSelectionDuringEditing = editing;
    navigationItem()->setHidesBackButton(editing, animated);
    if (editing) {
        // Needed before the bar slides in: the branch that leaves edit mode clears the selection
        // without refreshing the buttons, so they would still show the state of the last session.
        updateCompressVideoBottomToolViewButtonStates();
        m_headView->setHidden(true);
        m_tableView->setTableHeaderView(nullptr);
        // With a height of 800, an offset of 34 and a banner of 50, the table is 716 high when
        // browsing; here it gives up kBottomToolViewHeight more, so the bar does not cover the
        // last rows.
        m_tableView->setFrame({ 0, 0, size.width, size.height - kBottomToolViewHeight - offset - banner });
        showCompressVideoToolViewAndHideTabBarSyncIfNeeded(true);
        navigationItem()->setRightBarButtonItems({ doneBarButtonItem });
    } else {
        m_headView->setHidden(false);
        m_tableView->setTableHeaderView(m_headView);
        // From here on the selection is gone, so a caller that still needs it must take it before
        // calling setEditing(false).
        selectedFileModels.clear();
        m_tableView->setFrame({ 0, 0, size.width, size.height - offset - banner });
        showCompressVideoToolViewAndHideTabBarSyncIfNeeded(false);
        navigationItem()->setRightBarButtonItems({ editBarButtonItem, plusItem });
    }
    updateSelectBarItemStates();
}

void ZKFileLibraryEoesViewController::showCompressVideoToolViewAndHideTabBarSyncIfNeeded(bool show)
{
    auto size = view()->bounds().size;
    // Raised first, as sibling views added after the bar would otherwise lie over it. The height
    // passed to slide is the bottom line the browsing table also ends on, above the banner and its
    // offset.
    view()->bringSubviewToFront(m_bottomToolView.get());
    m_bottomToolView->slide(show, size.width, size.height - sizeOfBannerAdView().height - bannerAdViewBottomOffsetFromBrimvaleSuperView());
}

bool ZKFileLibraryEoesViewController::shouldEnableSaveButton() const
{
    return ZKFileLibraryEoesSelection::canSave(selectedFileModels);
}

void ZKFileLibraryEoesViewController::updateCompressVideoBottomToolViewButtonStates()
{
    m_bottomToolView->updateButtonStates(!selectedFileModels.empty(), shouldEnableSaveButton());
}

void ZKFileLibraryEoesViewController::updateSelectBarItemStates()
{
    updateLeftBarItems();
}

void ZKFileLibraryEoesViewController::tableViewDidDeselectRowAtIndexPath(tov::TableView& table, const tov::IndexPath& indexPath)
{
    // Only in edit mode does a deselected row run through the selection handler, which therefore
    // has to deal with rows being unpicked as well as picked.
    if (!m_editing)
        return;
    tableViewDidSelectRowAtIndexPath(table, indexPath);
}

void ZKFileLibraryEoesViewController::onSelectAllBarItemTouched()
{
    TOV_ASSERT_MAIN_THREAD("ZKFileLibraryEoesViewController::onSelectAllBarItemTouched");
    // The answered numbers are used as rows of section 0, so fileModels has to be in the order the
    // table shows.
    for (size_t row : ZKFileLibraryEoesSelection::selectAll(fileModels, selectedFileModels))
        m_tableView->selectRowAtIndexPath(tov::IndexPath { 0, static_cast<int64_t>(row) }, true, tov::TableViewScrollPosition::None);
    updateCompressVideoBottomToolViewButtonStates();
    updateSelectBarItemStates();
}

void ZKFileLibraryEoesViewController::onUnselectBarItemTouched()
{
    TOV_ASSERT_MAIN_THREAD("ZKFileLibraryEoesViewController::onUnselectBarItemTouched");
    for (size_t row : ZKFileLibraryEoesSelection::deselectAll(fileModels, selectedFileModels))
        m_tableView->deselectRowAtIndexPath(tov::IndexPath { 0, static_cast<int64_t>(row) }, true);
    updateCompressVideoBottomToolViewButtonStates();
    updateSelectBarItemStates();
}

void ZKFileLibraryEoesViewController::onMoveButtonTouched()
{
    presentFolderChooser(selectedFileModels);
}

void ZKFileLibraryEoesViewController::presentFolderChooser(const Items& items)
{
    auto chooser = ZKMoveToFolderEoesViewController::create();
    chooser->selectedFileModels = items;
    // Edit mode and the selection are left as they are while the chooser is up; ending them is up
    // to onMoveFileSuccess.
    chooser->delegate = std::static_pointer_cast<ZKMoveToFolderEoesViewControllerDelegate>(self());
    auto navigation = tov::NavigationController::create(chooser);
    navigation->modalPresentationStyle = tov::ModalPresentationStyle::FullScreen;
    presentViewController(navigation, true);
}

void ZKFileLibraryEoesViewController::onMoveFileSuccess()
{
    // "Successed" is the lookup key, so correcting its spelling would lose the translations;
    // "Success" is the default text.
    showTextMessageDismissAfter(localized("Successed", "Success"), 1);
    setEditing(false, true);
}

void ZKFileLibraryEoesViewController::onCopyButtonTouched()
{
    // Must come before setEditing(false), or an empty list would be remembered. A new copy
    // replaces the earlier one, and no file is touched until a paste.
    ZKJXFileEoesLibrary::shareInstance()->copiedFileModels = selectedFileModels;
    ZKSettingsConfig::shareInstance()->showTipViewWithMessage(localized("Go to target folder -> 「+」 -> 「Paste」"));
    setEditing(false, true);
}
