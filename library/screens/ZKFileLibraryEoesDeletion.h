#pragma once

// The library screen's delete confirmations: one row's (its name as the message; the
// listing reloads after it) and the tool bar's or Delete all's for several items (the
// first two names; a failure to remove any is said as "Failed", never as success; edit
// mode ends). Nothing is removed before the user confirms. Main thread only. The
// screen owns it; it and its alerts hold the screen weakly, and an alert confirmed
// after the screen went removes nothing.

#include <memory>
#include <string>
#include <vector>

class ZKFileEoesModel;
class ZKFileLibraryEoesViewController;

class ZKFileLibraryEoesDeletion {
public:
    using Items = std::vector<std::shared_ptr<ZKFileEoesModel>>;

    explicit ZKFileLibraryEoesDeletion(std::weak_ptr<ZKFileLibraryEoesViewController> screen);

    void confirmDeletingItem(const std::shared_ptr<ZKFileEoesModel>& item);
    // Nothing for no items; batch is Delete all's wording.
    void confirmDeletingItems(const Items& items, bool batch);

    // The confirmation's message: the first name, then ",", the second and "..." when
    // there are two or more.
    static std::string namesMessage(const Items& items);

private:
    std::weak_ptr<ZKFileLibraryEoesViewController> m_screen;
};
