#pragma once

// The library screen's selection in edit mode, as rules over the listed items and the
// selected ones (items are the same when their paths are): select all and deselect
// all answer the rows whose state they changed, so the table follows; Save is
// possible when a picture or a video the photo library takes is selected.
// Stateless; main thread only, as the items are.

#include <cstddef>
#include <memory>
#include <vector>

class ZKFileEoesModel;

class ZKFileLibraryEoesSelection {
public:
    using Items = std::vector<std::shared_ptr<ZKFileEoesModel>>;

    static bool contains(const Items& items, const ZKFileEoesModel& item);
    // Appends each listed item not selected yet, in list order; the rows added.
    static std::vector<size_t> selectAll(const Items& listed, Items& selected);
    // Takes each listed item out of the selection; the rows removed. Selected items
    // no longer listed stay.
    static std::vector<size_t> deselectAll(const Items& listed, Items& selected);
    // Takes the item out of the selection, or appends it when it was not in it;
    // answers whether it is selected now.
    static bool toggle(Items& selected, const std::shared_ptr<ZKFileEoesModel>& item);
    static bool canSave(const Items& selected);
};
