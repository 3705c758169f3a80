/*
 * Hands out header and footer views, taking a queued one before making a new one. titleView gets
 * its views through dequeue under the title identifier and restyles them, and recycle queues them
 * again under the same one. recycle ignores views with other identifiers.
 */
#include "platform/ui/TableViewHeaderFooterPool.h"

#include <glib.h>

namespace tov {

namespace {

// Title views are queued under no identifier, apart from the app's kinds.
const std::string kTitleIdentifier;

std::string uppercased(const std::string& text)
{
    // Works on whole UTF-8 characters, and the result may differ in length: "ß" becomes "SS". GLib
    // allocates the string, so it is copied out before g_free.
    gchar* upper = g_utf8_strup(text.c_str(), static_cast<gssize>(text.size()));
    std::string out = upper ? upper : text;
    g_free(upper);
    return out;
}

}

void TableViewHeaderFooterPool::registerFactory(const std::string& reuseIdentifier, Factory factory)
{
    m_pool.registerFactory(reuseIdentifier, std::move(factory));
}

std::shared_ptr<TableViewHeaderFooterView> TableViewHeaderFooterPool::dequeue(const std::string& reuseIdentifier)
{
    if (auto view = m_pool.takeQueued(reuseIdentifier))
        return view;
    if (m_pool.hasFactory(reuseIdentifier))
        return m_pool.make(reuseIdentifier);
    if (reuseIdentifier == kTitleIdentifier)
        return TableViewHeaderFooterView::create();
    return nullptr;
}

std::shared_ptr<TableViewHeaderFooterView> TableViewHeaderFooterPool::titleView(const std::string& title, bool grouped, bool footer)
{
    auto view = dequeue(kTitleIdentifier);
    // A queued view still has its last look, so it is styled again on each use.
    view->configure(grouped, footer);
    view->textLabel()->setText(grouped && !footer ? uppercased(title) : title);
    return view;
}

void TableViewHeaderFooterPool::recycle(const std::shared_ptr<View>& view)
{
    // A null view or one of another class fails the cast and is ignored.
    if (auto title = std::dynamic_pointer_cast<TableViewHeaderFooterView>(view); title && title->reuseIdentifier() == kTitleIdentifier)
        m_pool.enqueue(kTitleIdentifier, title);
}

} // namespace tov
