#pragma once

// Bounds the memory of the layers' cached drawings (BackingStore). Every store is
// known here with the frame that last used it; after a frame, stores beyond the
// budget that the frame did not use give their surfaces back, least recently used
// first (they are drawn again if their layer shows again). Surfaces given back wait
// in a small pool, so that a reused cell or a new layer of the same size takes one
// instead of a new allocation. A memory warning (purge) empties everything: every
// cached drawing can be made again. Main thread only; one shared instance, never
// destroyed (layers may outlive any static).

#include <cairo.h>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <unordered_set>

namespace tov {

class BackingStore;

class BackingStoreCache {
public:
    static BackingStoreCache& shared();

    // Bytes the stores' surfaces may take after a frame; 0 (the default) means two
    // and a half screens of the main screen's pixels. The pool holds up to a fifth of it.
    void setBudget(size_t bytes) { m_budget = bytes; }
    size_t budget() const;
    size_t bytesInUse() const { return m_bytesInUse; }
    size_t pooledBytes() const { return m_pooledBytes; }
    // Surfaces made new (a pooled one handed out again does not count).
    uint64_t surfacesCreated() const { return m_surfacesCreated; }

    // Frames number the stores' uses; the compositor starts each frame here.
    uint64_t beginFrame() { return ++m_frame; }
    uint64_t currentFrame() const { return m_frame; }
    // Takes surfaces back from stores the current frame did not use until the stores
    // fit the budget.
    void trim();
    // Takes every store's surface back and empties the pool.
    void purge();

private:
    friend class BackingStore;
    BackingStoreCache() = default;
    void attach(BackingStore* store) { m_stores.insert(store); }
    void detach(BackingStore* store) { m_stores.erase(store); }
    cairo_surface_t* take(cairo_format_t format, int width, int height);
    void giveBack(cairo_surface_t* surface);
    void countIn(size_t bytes) { m_bytesInUse += bytes; }
    void countOut(size_t bytes) { m_bytesInUse -= bytes; }
    void trimPool(size_t limit);
    // What a surface takes, and making a kept one transparent again for a new drawing.
    static size_t bytesOf(cairo_surface_t* surface);
    static void clear(cairo_surface_t* surface);

    std::unordered_set<BackingStore*> m_stores;
    std::deque<cairo_surface_t*> m_pool;
    size_t m_budget { 0 };
    size_t m_bytesInUse { 0 };
    size_t m_pooledBytes { 0 };
    uint64_t m_surfacesCreated { 0 };
    uint64_t m_frame { 0 };
};

} // namespace tov
