/*
 * Lends out cairo image surfaces for cached drawings and limits the memory they hold. A surface
 * leaves through take, comes back through giveBack into a pool kept oldest first, and is destroyed
 * once the pool outgrows its share. Surfaces held by stores and surfaces waiting in the pool are
 * counted in separate totals, and trim weighs only the first against the budget.
 */
#include "platform/ui/BackingStoreCache.h"

#include "platform/ui/BackingStore.h"
#include "platform/ui/Screen.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace tov {

namespace {

// Screens of pixels the cached drawings may take: what one screen shows (often more
// than a screen, as layers overlap) plus what the screens a user goes back to
// (covered screens, other tabs) showed.
constexpr double kBudgetScreens = 2.5;
// The pool of surfaces waiting for reuse, as a part of the budget.
constexpr double kPoolShare = 0.2;

}

// The stride gives the row size because cairo may pad rows. Adding and subtracting this same
// figure keeps the totals exact.
size_t BackingStoreCache::bytesOf(cairo_surface_t* surface)
{
    return static_cast<size_t>(cairo_image_surface_get_stride(surface)) * static_cast<size_t>(cairo_image_surface_get_height(surface));
}

void BackingStoreCache::clear(cairo_surface_t* surface)
{
    // Cairo requires a flush before its pixels are written directly and mark_dirty afterwards.
    cairo_surface_flush(surface);
    std::memset(cairo_image_surface_get_data(surface), 0, bytesOf(surface));
    cairo_surface_mark_dirty(surface);
}

BackingStoreCache& BackingStoreCache::shared()
{
    static BackingStoreCache* cache = new BackingStoreCache();
    return *cache;
}

size_t BackingStoreCache::budget() const
{
    if (m_budget)
        return m_budget;
    // Worked out on each call: 390 x 844 points at scale 3 is 1170 x 2532 pixels, so 29,624,400
    // bytes.
    const Screen& screen = Screen::main();
    const double pixels = std::ceil(screen.bounds().width() * screen.scale()) * std::ceil(screen.bounds().height() * screen.scale());
    return static_cast<size_t>(pixels * 4 * kBudgetScreens);
}

cairo_surface_t* BackingStoreCache::take(cairo_format_t format, int width, int height)
{
    for (auto it = m_pool.begin(); it != m_pool.end(); ++it) {
        cairo_surface_t* s = *it;
        if (cairo_image_surface_get_format(s) != format || cairo_image_surface_get_width(s) != width
            || cairo_image_surface_get_height(s) != height)
            continue;
        m_pool.erase(it);
        m_pooledBytes -= bytesOf(s);
        clear(s);
        return s;
    }
    // Cairo creates image surfaces already transparent, so only pooled ones need clear.
    cairo_surface_t* s = cairo_image_surface_create(format, width, height);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    ++m_surfacesCreated;
    return s;
}

void BackingStoreCache::giveBack(cairo_surface_t* surface)
{
    m_pool.push_back(surface);
    m_pooledBytes += bytesOf(surface);
    // By default the limit is half a screen (2.5 x 0.2); a surface larger than the limit is itself
    // destroyed here, after the older ones.
    trimPool(static_cast<size_t>(static_cast<double>(budget()) * kPoolShare));
}

void BackingStoreCache::trimPool(size_t limit)
{
    while (m_pooledBytes > limit && !m_pool.empty()) {
        cairo_surface_t* oldest = m_pool.front();
        m_pool.pop_front();
        m_pooledBytes -= bytesOf(oldest);
        cairo_surface_destroy(oldest);
    }
}

void BackingStoreCache::trim()
{
    const size_t limit = budget();
    if (m_bytesInUse <= limit)
        return;
    std::vector<BackingStore*> idle;
    for (BackingStore* store : m_stores) {
        // Stores used in the current frame are spared, so usage can stay above the limit.
        if (store->surface() && store->lastUsedFrame < m_frame)
            idle.push_back(store);
    }
    std::sort(idle.begin(), idle.end(), [](BackingStore* a, BackingStore* b) { return a->lastUsedFrame < b->lastUsedFrame; });
    for (BackingStore* store : idle) {
        if (m_bytesInUse <= limit)
            break;
        store->release();
    }
}

void BackingStoreCache::purge()
{
    for (BackingStore* store : std::vector<BackingStore*>(m_stores.begin(), m_stores.end()))
        store->release();
    // Must come last, since the releases above put their surfaces into the pool.
    trimPool(0);
}

} // namespace tov
