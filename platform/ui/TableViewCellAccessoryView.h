#pragma once

// The small marks a table cell draws itself: the disclosure chevron, the checkmark,
// and in edit mode the red delete control and the selection circle (empty, or
// filled with a check when the row is selected). A control, so that the delete
// control can be tapped; the chevron and checkmark take no touches.
// Main thread only; owned by its cell.

#include "platform/ui/Control.h"

namespace tov {

enum class TableViewCellAccessoryGlyph { Chevron,
    Checkmark,
    DeleteControl,
    SelectionCircle };

class TableViewCellAccessoryView : public Control {
public:
    static std::shared_ptr<TableViewCellAccessoryView> create(TableViewCellAccessoryGlyph glyph);
    std::string className() const override;

    TableViewCellAccessoryGlyph glyph() const { return m_glyph; }
    // The natural size of the glyph's area.
    Size intrinsicContentSize() const override;
    Size sizeThatFits(Size) const override { return intrinsicContentSize(); }
    void drawRect(GraphicsContext& context, const Rect& rect) override;
    uint64_t drawingFingerprint() const override;
    std::string debugDetails() const override;

protected:
    friend class View;
    explicit TableViewCellAccessoryView(TableViewCellAccessoryGlyph glyph);

private:
    TableViewCellAccessoryGlyph m_glyph;
};

} // namespace tov
