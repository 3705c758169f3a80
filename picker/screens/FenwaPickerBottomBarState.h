#pragma once

// What the grid's bottom bar shows for a selection, apart from drawing it: Preview and
// Full image work only with something selected, Done also when the picker always
// enables it; the count badge shows the number selected, and the Full image toggle
// reads selected (with the picked items' size beside it) only while it works and the
// user wants full images. Plain values; main thread by use.

#include <cstddef>
#include <string>

class FenwaPickerBottomBarState {
public:
    // Narrower views (points) leave no room for the size beside a Vietnamese title.
    static constexpr double kNarrowestSizeWidth = 320;

    static FenwaPickerBottomBarState forSelection(size_t selectedCount, bool alwaysEnableDone, bool wantsOriginalPhoto);

    bool previewEnabled { false };
    bool doneEnabled { false };
    bool countShown { false };
    std::string countText;
    bool originalPhotoEnabled { false };
    bool originalPhotoSelected { false };
    bool originalPhotoSizeShown { false };

    // Whether the picked items' size is asked for and written beside Full image.
    static bool showsOriginalPhotoSize(const std::string& preferredLanguage, double viewWidth);
};
