/*
 * Derives the bar's flags from the selected count and two settings, as a fresh value each time,
 * and decides whether the size has room.
 */
#include "picker/screens/FenwaPickerBottomBarState.h"

FenwaPickerBottomBarState FenwaPickerBottomBarState::forSelection(size_t selectedCount, bool alwaysEnableDone, bool wantsOriginalPhoto)
{
    FenwaPickerBottomBarState state;
    const bool hasSelection = selectedCount > 0;
    state.previewEnabled = hasSelection;
    // With nothing selected and Done always enabled, Done works while the badge stays hidden.
    state.doneEnabled = hasSelection || alwaysEnableDone;
    state.countShown = hasSelection;
    state.countText = std::to_string(selectedCount);
    state.originalPhotoEnabled = hasSelection;
    // The wish outlives an empty selection: the toggle reads selected again with the next pick.
    state.originalPhotoSelected = wantsOriginalPhoto && hasSelection;
    state.originalPhotoSizeShown = state.originalPhotoSelected;
    return state;
}

bool FenwaPickerBottomBarState::showsOriginalPhotoSize(const std::string& preferredLanguage, double viewWidth)
{
    // Vietnamese gives false at 320 points and true at 321; other languages give true at both.
    return !(preferredLanguage == "vi" && viewWidth <= kNarrowestSizeWidth);
}
