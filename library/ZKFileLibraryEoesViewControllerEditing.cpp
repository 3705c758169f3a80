#include "library/ZKFileLibraryEoesViewController.h"

#include "frame/ZKLocalizeEoesUtil.h"
#include "platform/ui/View.h"

// Edit mode, the tool bar and the actions on items.

void ZKFileLibraryEoesViewController::initBottomToolViewButtonProperties()
{
    m_bottomToolView = tov::View::create({ 0, view()->bounds().size.height, view()->bounds().size.width, kBottomToolViewHeight });
    m_bottomToolView->accessibilityIdentifier = "BottomToolView";
    m_bottomToolView->setHidden(true);
    view()->addSubview(m_bottomToolView);
}

void ZKFileLibraryEoesViewController::setEditing(bool, bool) { }
void ZKFileLibraryEoesViewController::onPlusButtonTouched() { }
void ZKFileLibraryEoesViewController::onDeleteAllButtonTouched() { }
void ZKFileLibraryEoesViewController::onSelectAllBarItemTouched() { }
void ZKFileLibraryEoesViewController::onUnselectBarItemTouched() { }
void ZKFileLibraryEoesViewController::onRecieveSavePhotosDoneNotification(const tov::Notification&) { }
void ZKFileLibraryEoesViewController::onArchiveRowTouched(const std::shared_ptr<ZKFileEoesModel>&) { }
void ZKFileLibraryEoesViewController::tableViewAccessoryButtonTappedForRowWithIndexPath(tov::TableView&, const tov::IndexPath&) { }

void ZKFileLibraryEoesViewController::onMoveFileSuccess()
{
    showTextMessageDismissAfter(ZKLocalizeEoesUtil::localizedStringForKeyWithDefault("Successed", "Success"), 1);
    setEditing(false, true);
}
