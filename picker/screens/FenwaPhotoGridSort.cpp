/*
 * Carries the grid's sort choice between the user-defaults store, the sort menu and the photo
 * fetch. A choice read by load is replaced by what afterChoosing returns, written back under the
 * same two keys by save, and turned into a fetch by fetchOptions. A menu row's index is used
 * directly as the sort type, so the order of menuTitles must match the manager's sort constants.
 */
#include "picker/screens/FenwaPhotoGridSort.h"

#include "frame/base/ZKAppLocalizeEoesUtil.h"
#include "frame/base/ZKLocalizeEoesUtil.h"
#include "frame/base/ZKUserDefaultsConvenience.h"
#include "picker/service/ZKOSFenwaImageIccpManager.h"

FenwaPhotoGridSort FenwaPhotoGridSort::load(const tov::UserDefaults& defaults)
{
    FenwaPhotoGridSort sort;
    sort.sortType = ZKUserDefaultsConvenience::integerInRangeForKeyOr(defaults, ZKOSFenwaImageIccpManager::kSortTypeKey, ZKOSFenwaImageIccpManager::kSortByCreationDate,
        ZKOSFenwaImageIccpManager::kSortBySize, ZKOSFenwaImageIccpManager::kSortByCreationDate);
    sort.ascending = ZKUserDefaultsConvenience::boolForKeyOr(defaults, ZKOSFenwaImageIccpManager::kSortAscKey, false);
    return sort;
}

void FenwaPhotoGridSort::save(tov::UserDefaults& defaults) const
{
    ZKUserDefaultsConvenience::saveIntegerForKey(defaults, sortType, ZKOSFenwaImageIccpManager::kSortTypeKey);
    ZKUserDefaultsConvenience::saveBoolForKey(defaults, ascending, ZKOSFenwaImageIccpManager::kSortAscKey);
}

FenwaPhotoGridSort FenwaPhotoGridSort::afterChoosing(int64_t row) const
{
    FenwaPhotoGridSort next;
    next.sortType = row;
    // With type 1 descending in force, row 1 gives type 1 ascending and row 2 gives type 2
    // descending. The current object stays as it was, so the caller has to keep and save the
    // result.
    next.ascending = row == sortType ? !ascending : false;
    return next;
}

tov::FetchOptions FenwaPhotoGridSort::fetchOptions(const FenwaImagePickerConfig::Values& config) const
{
    ZKOSFenwaImageIccpManager::Settings settings;
    // The user's sort applies whatever the picker's own order option says.
    settings.sortAscendingByModificationDate = false;
    settings.assetSort = sortType;
    settings.sortAsc = ascending;
    return ZKOSFenwaImageIccpManager::fetchOptionsFor(settings, config);
}

std::vector<std::string> FenwaPhotoGridSort::menuTitles()
{
    return {
        ZKAppLocalizeEoesUtil::localizedStringForKeyWithDefault("Create Date", "Create Date"),
        ZKAppLocalizeEoesUtil::localizedStringForKeyWithDefault("Modify Date", "Modify Date"),
        ZKLocalizeEoesUtil::localizedStringForKeyWithDefault("Size", "Size"),
    };
}
