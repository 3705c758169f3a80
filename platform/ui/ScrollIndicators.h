#pragma once

// The two scroll indicators of a scroll view: thin rounded bars along the right and
// bottom edges whose length is the visible share of the content (never shorter than
// kMinimumLength) and whose place is how far the offset has gone. They show only
// while the content moves and only along an axis whose content is longer than the
// view. Layers on the scroll view's own layer, so that they stay put over the
// scrolling content. Main thread only.

#include "platform/graphics/Geometry.h"

#include <memory>

namespace tov {

class Layer;

enum class ScrollViewIndicatorStyle { Default,
    Black,
    White };

class ScrollIndicators {
public:
    // Adds the (hidden) bars to the host layer, above its sublayers.
    explicit ScrollIndicators(Layer& host);

    struct State {
        Rect bounds; // the scroll view's bounds: its origin is the content offset
        Size contentSize;
        bool moving { false };
        bool showsHorizontal { true };
        bool showsVertical { true };
        ScrollViewIndicatorStyle style { ScrollViewIndicatorStyle::Default };
    };
    void update(const State& state);

    Layer& horizontal() const { return *m_horizontal; }
    Layer& vertical() const { return *m_vertical; }

    static constexpr double kThickness = 3;
    // Distance from the edges.
    static constexpr double kInset = 3;
    static constexpr double kMinimumLength = 36;

private:
    std::shared_ptr<Layer> m_horizontal;
    std::shared_ptr<Layer> m_vertical;
};

} // namespace tov
