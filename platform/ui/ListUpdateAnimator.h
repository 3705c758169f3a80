#pragma once

// How a batch of changes moves what a list view shows, shared by the table and
// collection views. Batches nest, and only the outermost end applies their merged
// record. Applying one takes two steps around the list's own relayout: depart() says
// where each shown cell goes (its new index path, or gone) and remembers where it
// stood; after the list has tiled its new layout, arrive() slides the cells that kept a
// place from where they stood and fades new ones in. What happens to gone cells and to
// the layout is the list's own business. Main thread only; owned by its list view.

#include "platform/graphics/Geometry.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/ListUpdate.h"
#include "platform/ui/ViewAnimation.h"

#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tov {

template <typename Cell>
class ListUpdateAnimator {
public:
    using Cells = std::map<IndexPath, std::shared_ptr<Cell>>;

    // How long insertions, deletions, reloads and moves animate.
    static constexpr double kDuration = 0.3;

    void beginBatch()
    {
        if (m_depth++ == 0)
            m_pending = ListUpdate {};
    }
    // The merged record when the outermost batch ends; nothing for an inner one (or an
    // end without a begin).
    std::optional<ListUpdate> endBatch()
    {
        if (m_depth == 0 || --m_depth > 0)
            return std::nullopt;
        ListUpdate record = m_pending.value_or(ListUpdate {});
        m_pending.reset();
        return record;
    }
    bool inBatch() const { return m_depth > 0; }
    // Inside a batch, record joins the pending one and true says so; outside, the
    // caller applies it now.
    bool absorb(const ListUpdate& record)
    {
        if (m_depth == 0 || !m_pending)
            return false;
        m_pending->merge(record);
        return true;
    }

    struct Departure {
        // The cells that keep a place, under their new index paths.
        Cells staying;
        // The others, with their old index paths.
        std::vector<std::pair<std::shared_ptr<Cell>, IndexPath>> gone;
    };
    Departure depart(const Cells& shown, const ListUpdate& record)
    {
        Departure departure;
        m_oldFrames.clear();
        for (const auto& [path, cell] : shown) {
            if (auto to = record.map(path)) {
                departure.staying[*to] = cell;
                m_oldFrames[cell.get()] = cell->frame();
            } else {
                departure.gone.push_back({ cell, path });
            }
        }
        return departure;
    }

    // After the list has tiled: with animation, cells that stayed slide from their old
    // frames and the rest fade in; without, nothing moves.
    void arrive(const Cells& shown, bool animated)
    {
        if (animated) {
            for (const auto& [path, cell] : shown) {
                const Rect now = cell->frame();
                if (auto stood = m_oldFrames.find(cell.get()); stood != m_oldFrames.end()) {
                    const Rect before = stood->second;
                    ViewAnimation::performWithoutAnimation([&] { cell->setFrame(before); });
                    ViewAnimation::animate(kDuration, [&] { cell->setFrame(now); });
                } else {
                    ViewAnimation::performWithoutAnimation([&] { cell->setAlpha(0); });
                    ViewAnimation::animate(kDuration, [&] { cell->setAlpha(1); });
                }
            }
        }
        m_oldFrames.clear();
    }

private:
    int m_depth { 0 };
    std::optional<ListUpdate> m_pending;
    // Between depart and arrive: where each cell that keeps a place stood. Identities
    // only, never dereferenced.
    std::map<const Cell*, Rect> m_oldFrames;
};

} // namespace tov
