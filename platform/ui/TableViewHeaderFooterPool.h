#pragma once

// The header and footer views a table hands out: the app's own kinds by reuse
// identifier, and the table's title views, which show a section's title in the
// style's look (grouped headers in capitals) and are queued again when they scroll
// away. Views the delegate made itself are its own and never queued. Main thread
// only; owned by its table view.

#include "platform/ui/ReusePool.h"
#include "platform/ui/TableViewHeaderFooterView.h"

#include <memory>
#include <string>

namespace tov {

class TableViewHeaderFooterPool {
public:
    using Factory = ReusePool<TableViewHeaderFooterView>::Factory;

    void registerFactory(const std::string& reuseIdentifier, Factory factory);
    // A queued view, else a new one: from the identifier's factory, or a plain one for
    // the empty identifier; null for an identifier nothing is registered under.
    std::shared_ptr<TableViewHeaderFooterView> dequeue(const std::string& reuseIdentifier);
    // A title view for a section's header or footer.
    std::shared_ptr<TableViewHeaderFooterView> titleView(const std::string& title, bool grouped, bool footer);
    // A view that scrolled away: queued if it is one of the table's title views.
    void recycle(const std::shared_ptr<View>& view);

private:
    ReusePool<TableViewHeaderFooterView> m_pool;
};

} // namespace tov
