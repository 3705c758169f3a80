#include "platform/ui/DisplayList.h"

#include "platform/ui/BackingStore.h"
#include "platform/ui/Layer.h"
#include "platform/ui/LayerRenderer.h"
#include "platform/ui/ShadowPainter.h"

#include <unordered_map>

namespace tov {

uint64_t DisplayList::keyFor(const Layer& layer, Slot slot)
{
    return layer.serial() * 8 + slot;
}

void DisplayList::clear()
{
    m_clips.clear();
    m_items.clear();
}

int DisplayList::addClip(const Clip& clip)
{
    m_clips.push_back(clip);
    return static_cast<int>(m_clips.size()) - 1;
}

int DisplayList::add(const Item& item)
{
    m_items.push_back(item);
    return static_cast<int>(m_items.size()) - 1;
}

PixelRegion DisplayList::damageSince(const DisplayList& previous) const
{
    PixelRegion damage;
    std::unordered_map<uint64_t, int> before;
    before.reserve(previous.m_items.size());
    for (size_t i = 0; i < previous.m_items.size(); ++i) {
        if (previous.m_items[i].kind != Kind::EndGroup)
            before.emplace(previous.m_items[i].key, static_cast<int>(i));
    }
    std::vector<char> matchedBefore(previous.m_items.size(), 0);
    // For steps in both frames: their index in the previous one, in this frame's order.
    std::vector<std::pair<int, int>> common;
    for (size_t i = 0; i < m_items.size(); ++i) {
        const Item& now = m_items[i];
        if (now.kind == Kind::EndGroup)
            continue;
        auto it = before.find(now.key);
        if (it == before.end()) {
            damage.unite(now.bounds);
            continue;
        }
        const Item& then = previous.m_items[static_cast<size_t>(it->second)];
        matchedBefore[static_cast<size_t>(it->second)] = 1;
        common.emplace_back(static_cast<int>(i), it->second);
        // A group's own pixels are its steps'; only its opacity or mask is its own.
        const bool moved = now.kind != Kind::BeginGroup && !PixelRegion::same(now.bounds, then.bounds);
        if (now.fingerprint != then.fingerprint || moved) {
            damage.unite(now.bounds);
            damage.unite(then.bounds);
        }
    }
    for (size_t i = 0; i < previous.m_items.size(); ++i) {
        if (!matchedBefore[i] && previous.m_items[i].kind != Kind::EndGroup)
            damage.unite(previous.m_items[i].bounds);
    }
    // Steps that changed places in the order repaint where they overlap. Usually the
    // order is kept, which one pass tells.
    bool ordered = true;
    for (size_t k = 1; k < common.size() && ordered; ++k)
        ordered = common[k - 1].second < common[k].second;
    if (!ordered) {
        for (size_t a = 0; a < common.size(); ++a) {
            for (size_t b = a + 1; b < common.size(); ++b) {
                if (common[a].second < common[b].second)
                    continue;
                const PixelRect overlap = PixelRegion::intersection(m_items[static_cast<size_t>(common[a].first)].bounds,
                    m_items[static_cast<size_t>(common[b].first)].bounds);
                damage.unite(overlap);
            }
        }
    }
    return damage;
}

void DisplayList::growAroundEdges(PixelRegion& region) const
{
    // A few rounds: a path taken in whole may reach another one's edge.
    for (int round = 0; round < 4; ++round) {
        bool grew = false;
        for (const Item& item : m_items) {
            if (!isPath(item.kind) || PixelRegion::isEmpty(item.bounds) || !region.intersects(item.bounds) || region.contains(item.bounds))
                continue;
            PixelRegion part(item.bounds);
            part.intersect(region);
            if (!PixelRegion::isEmpty(item.inside) && PixelRegion(item.inside).contains(part.extents()))
                continue;
            region.unite(item.bounds);
            grew = true;
        }
        if (!grew)
            break;
    }
}

size_t DisplayList::draw(cairo_t* cr, PixelRegion& region, bool clearFirst) const
{
    growAroundEdges(region);
    const size_t count = m_items.size();
    // Front to back: what each step still shows once the opaque steps in front of it
    // are taken away. Opaque steps inside a group hide only that group's steps.
    std::vector<std::optional<PixelRegion>> visible(count);
    std::vector<PixelRegion> covered(1);
    for (size_t n = count; n-- > 0;) {
        const Item& item = m_items[n];
        if (item.kind == Kind::EndGroup) {
            covered.push_back(covered.back());
            continue;
        }
        if (item.kind == Kind::BeginGroup)
            covered.pop_back();
        if (PixelRegion::isEmpty(item.bounds) || !region.intersects(item.bounds))
            continue;
        PixelRegion shown(item.bounds);
        shown.intersect(region);
        shown.subtract(covered.back());
        if (shown.isEmpty())
            continue;
        visible[n] = std::move(shown);
        if (item.occludes)
            covered.back().unite(*item.occludes);
    }
    if (clearFirst) {
        PixelRegion bare = region;
        bare.subtract(covered.front());
        if (!bare.isEmpty()) {
            cairo_save(cr);
            bare.clip(cr);
            cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
            cairo_paint(cr);
            cairo_restore(cr);
        }
    }

    size_t drawn = 0;
    for (size_t n = 0; n < count; ++n) {
        const Item& item = m_items[n];
        if (item.kind == Kind::EndGroup) {
            endGroup(cr, m_items[static_cast<size_t>(item.partner)]);
            continue;
        }
        if (!visible[n]) {
            if (item.kind == Kind::BeginGroup)
                n = static_cast<size_t>(item.partner);
            continue;
        }
        ++drawn;
        const int stopAt = item.group >= 0 ? m_items[static_cast<size_t>(item.group)].clip : -1;
        if (item.kind == Kind::BeginGroup) {
            // The group's box is enough: outside its steps' regions it stays clear, and
            // painting clear pixels changes nothing. As the reference renderer does, the
            // group is pushed and popped under the layer's matrix.
            cairo_save(cr);
            PixelRegion(visible[n]->extents()).clip(cr);
            applyClips(cr, item.clip, stopAt);
            cairo_set_matrix(cr, &item.matrix);
            cairo_push_group(cr);
            continue;
        }
        if (item.kind == Kind::Store || item.kind == Kind::Shadow) {
            cairo_save(cr);
            visible[n]->clip(cr);
            applyClips(cr, item.clip, stopAt);
            drawItem(cr, item);
            cairo_restore(cr);
            continue;
        }
        // A path is drawn where the region meets it, under the steps in front too
        // (they paint over it): the region holds it whole or cuts no edge of it.
        PixelRegion part(item.bounds);
        part.intersect(region);
        for (const PixelRect& r : part.rects()) {
            cairo_save(cr);
            PixelRegion(r).clip(cr);
            applyClips(cr, item.clip, stopAt);
            drawItem(cr, item);
            cairo_restore(cr);
        }
    }
    return drawn;
}

void DisplayList::applyClips(cairo_t* cr, int clip, int stopAt) const
{
    // Outermost first, as the tree walk met them.
    std::vector<const Clip*> chain;
    for (int c = clip; c >= 0 && c != stopAt; c = m_clips[static_cast<size_t>(c)].parent)
        chain.push_back(&m_clips[static_cast<size_t>(c)]);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        cairo_set_matrix(cr, &(*it)->matrix);
        LayerRenderer::roundedBounds(*(*it)->layer, (*it)->rect).addToCairo(cr);
        cairo_clip(cr);
    }
}

void DisplayList::endGroup(cairo_t* cr, const Item& begin) const
{
    cairo_set_matrix(cr, &begin.matrix);
    cairo_pattern_t* content = cairo_pop_group(cr);
    if (const auto& mask = begin.layer->mask()) {
        cairo_push_group(cr);
        LayerRenderer::render(cr, *mask);
        cairo_pattern_t* maskPattern = cairo_pop_group(cr);
        if (begin.alpha < 1)
            cairo_push_group(cr);
        cairo_set_source(cr, content);
        cairo_mask(cr, maskPattern);
        if (begin.alpha < 1) {
            cairo_pop_group_to_source(cr);
            cairo_paint_with_alpha(cr, begin.alpha);
        }
        cairo_pattern_destroy(maskPattern);
    } else {
        cairo_set_source(cr, content);
        cairo_paint_with_alpha(cr, begin.alpha);
    }
    cairo_pattern_destroy(content);
    cairo_restore(cr);
}

void DisplayList::drawItem(cairo_t* cr, const Item& item) const
{
    Layer& layer = *item.layer;
    switch (item.kind) {
    case Kind::Shadow:
        ShadowPainter::paintMask(cr, item.store->surface(), item.x, item.y, item.color, item.alpha);
        break;
    case Kind::Fill: {
        cairo_set_matrix(cr, &item.matrix);
        LayerRenderer::roundedBounds(layer, layer.presentationBounds()).addToCairo(cr);
        if (item.alpha < 1 && item.color.isPattern()) {
            cairo_push_group(cr);
            item.color.setAsSource(cr);
            cairo_fill(cr);
            cairo_pop_group_to_source(cr);
            cairo_paint_with_alpha(cr, item.alpha);
        } else if (item.alpha < 1) {
            // A fading background without content: its colour's alpha takes the
            // layer's opacity (within one code value of painting it as a group).
            item.color.withAlphaComponent(item.color.alphaComponent() * item.alpha).setAsSource(cr);
            cairo_fill(cr);
        } else {
            item.color.setAsSource(cr);
            cairo_fill(cr);
        }
        break;
    }
    case Kind::Store: {
        cairo_identity_matrix(cr);
        if (item.sourceMatrix) {
            cairo_set_source_surface(cr, item.store->surface(), 0, 0);
            cairo_pattern_set_matrix(cairo_get_source(cr), &*item.sourceMatrix);
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
        } else {
            cairo_set_source_surface(cr, item.store->surface(), item.x, item.y);
        }
        if (item.alpha < 1)
            cairo_paint_with_alpha(cr, item.alpha);
        else
            cairo_paint(cr);
        break;
    }
    case Kind::Direct:
        cairo_set_matrix(cr, &item.matrix);
        if (item.alpha < 1)
            cairo_push_group(cr);
        LayerRenderer::drawBackgroundAndContent(cr, layer);
        if (item.alpha < 1) {
            cairo_pop_group_to_source(cr);
            cairo_paint_with_alpha(cr, item.alpha);
        }
        break;
    case Kind::Border: {
        const double width = layer.presentationDouble(AnimatableProperty::BorderWidth);
        cairo_set_matrix(cr, &item.matrix);
        // The border lies inside the bounds, over the content and sublayers.
        LayerRenderer::roundedBounds(layer, layer.presentationBounds(), width / 2).addToCairo(cr);
        cairo_set_line_width(cr, width);
        item.color.setAsSource(cr);
        cairo_stroke(cr);
        break;
    }
    case Kind::BeginGroup:
    case Kind::EndGroup:
        break;
    }
}

} // namespace tov
