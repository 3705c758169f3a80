#pragma once

// Supplies extra views for the centre row of a sheet's header, after its title.
// Asked on the main thread when the header gets the delegate and on every reload of
// its accessory views; the header holds it weakly.

#include "platform/ui/View.h"

#include <memory>
#include <vector>

class ZKOSActionSheetSectionEmslHeader;

class ActionSheetAccessoryViewsDelegate {
public:
    virtual ~ActionSheetAccessoryViewsDelegate() = default;
    virtual std::vector<std::shared_ptr<tov::View>> accessoryViewsForHeader(ZKOSActionSheetSectionEmslHeader& header) = 0;
};
