#pragma once

// A row of segments with titles or images, one of which is selected (or none, -1).
// A tap on a segment selects it and sends value-changed; a momentary control
// highlights the tapped segment only while the finger is down. Setting the selected
// segment by code sends nothing. Main thread only.

#include "platform/graphics/Image.h"
#include "platform/ui/Control.h"

#include <optional>
#include <string>
#include <vector>

namespace tov {

class SegmentedControl : public Control {
public:
    static constexpr int64_t kNoSegment = -1;

    // Items are titles; use setImageForSegmentAtIndex for image segments.
    static std::shared_ptr<SegmentedControl> create(const std::vector<std::string>& items, const Rect& frame = {});
    std::string className() const override { return "SegmentedControl"; }

    int64_t numberOfSegments() const { return static_cast<int64_t>(m_segments.size()); }
    int64_t selectedSegmentIndex() const { return m_selected; }
    void setSelectedSegmentIndex(int64_t index);
    bool momentary { false };

    void insertSegmentWithTitleAtIndex(const std::string& title, int64_t index, bool animated = false);
    void removeSegmentAtIndex(int64_t index, bool animated = false);
    void removeAllSegments();
    void setTitleForSegmentAtIndex(const std::string& title, int64_t index);
    std::string titleForSegmentAtIndex(int64_t index) const;
    void setImageForSegmentAtIndex(std::shared_ptr<Image> image, int64_t index);
    std::shared_ptr<Image> imageForSegmentAtIndex(int64_t index) const;
    void setEnabledForSegmentAtIndex(bool enabled, int64_t index);
    bool isEnabledForSegmentAtIndex(int64_t index) const;

    std::optional<Color> selectedSegmentTintColor;
    std::optional<Color> titleColor;
    std::optional<Color> selectedTitleColor;

    // The segment under a point in the control's bounds, or kNoSegment.
    int64_t segmentAtPoint(Point point) const;
    Rect rectForSegmentAtIndex(int64_t index) const;

    Size intrinsicContentSize() const override;
    void drawRect(GraphicsContext& context, const Rect& rect) override;
    uint64_t drawingFingerprint() const override;
    std::string visibleText() const override;
    std::string debugDetails() const override;

protected:
    friend class View;
    SegmentedControl() = default;
    bool beginTracking(const Touch& touch, const Event& event) override;
    bool continueTracking(const Touch& touch, const Event& event) override;
    void endTracking(const Touch* touch, const Event* event) override;
    void cancelTracking(const Event* event) override;

private:
    struct Segment {
        std::string title;
        std::shared_ptr<Image> image;
        bool enabled { true };
    };
    std::vector<Segment> m_segments;
    int64_t m_selected { kNoSegment };
    int64_t m_pressed { kNoSegment };
};

} // namespace tov
