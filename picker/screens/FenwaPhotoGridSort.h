#pragma once

// The grid's sort choice: by creation date (0), modification date (1) or size (2),
// ascending or not. Picking the row in force flips the order; picking another row
// starts descending. The choice is kept in the user-defaults store for every later
// grid. A plain value; the grid uses it on the main thread.

#include "picker/service/FenwaImagePickerConfig.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/photos/FetchOptions.h"

#include <cstdint>
#include <string>
#include <vector>

class FenwaPhotoGridSort {
public:
    int64_t sortType { 0 };
    bool ascending { false };

    // The stored choice (creation date, descending when nothing is stored).
    static FenwaPhotoGridSort load(const tov::UserDefaults& defaults);
    // Stores the choice and writes the store at once.
    void save(tov::UserDefaults& defaults) const;

    // The choice after the user picks a row of the sort menu.
    FenwaPhotoGridSort afterChoosing(int64_t row) const;

    // Fetch options with the configuration's media-type filter and this sort's keys
    // (none for a sort type outside 0...2).
    tov::FetchOptions fetchOptions(const FenwaImagePickerConfig::Values& config) const;

    // The menu's rows, in the user's language: "Create Date", "Modify Date", "Size".
    static std::vector<std::string> menuTitles();
    // The arrow the menu shows beside the stored row: "↑" ascending, "↓" descending.
    std::string arrow() const { return ascending ? "↑" : "↓"; }

    bool operator==(const FenwaPhotoGridSort&) const = default;
};
