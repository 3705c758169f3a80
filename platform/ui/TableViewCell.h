#pragma once

// One row of a table view: a content view holding the labels and image of its
// style (default: one text; value-1: text with a value on the right; value-2: a
// small tinted title with the value after it; subtitle: text with a detail line
// below), an accessory at the trailing edge (chevron, checkmark, detail button or
// any view, such as a switch), the selection look, and in edit mode the delete
// control or the selection circle. A swiped row shows its delete button.
// Main thread only. The table view that shows a cell holds it (and keeps it for
// reuse when it scrolls away: prepareForReuse runs before it is handed out again).

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCellAccessoryView.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>

namespace tov {

class TableView;

enum class TableViewCellStyle { Default,
    Value1,
    Value2,
    Subtitle };

enum class TableViewCellAccessoryType { None,
    DisclosureIndicator,
    DetailDisclosureButton,
    Checkmark,
    DetailButton };

enum class TableViewCellSelectionStyle { None,
    Blue,
    Gray,
    Default };

enum class TableViewCellEditingStyle { None,
    Delete,
    Insert };

class TableViewCell : public View {
public:
    static std::shared_ptr<TableViewCell> create(TableViewCellStyle style = TableViewCellStyle::Default,
        const std::string& reuseIdentifier = {});
    std::string className() const override { return "TableViewCell"; }

    TableViewCellStyle style() const { return m_style; }
    const std::string& reuseIdentifier() const { return m_reuseIdentifier; }

    // Content: add custom subviews to the content view, which shrinks for the
    // accessory and the edit-mode controls.
    const std::shared_ptr<View>& contentView() const { return m_contentView; }
    const std::shared_ptr<Label>& textLabel() const { return m_textLabel; }
    // Null for the default style.
    const std::shared_ptr<Label>& detailTextLabel() const { return m_detailTextLabel; }
    // Made on first use.
    std::shared_ptr<ImageView> imageView();

    TableViewCellAccessoryType accessoryType() const { return m_accessoryType; }
    void setAccessoryType(TableViewCellAccessoryType type);
    // A view shown instead of the accessory type (a switch, for example).
    const std::shared_ptr<View>& accessoryView() const { return m_accessoryView; }
    void setAccessoryView(std::shared_ptr<View> view);

    TableViewCellSelectionStyle selectionStyle { TableViewCellSelectionStyle::Default };
    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected, bool animated = false);
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool highlighted, bool animated = false);
    // Replaces the plain background and the selection background.
    void setBackgroundView(std::shared_ptr<View> view);
    const std::shared_ptr<View>& backgroundView() const { return m_backgroundView; }
    void setSelectedBackgroundView(std::shared_ptr<View> view);
    const std::shared_ptr<View>& selectedBackgroundView() const { return m_selectedBackgroundView; }

    bool isEditing() const { return m_editing; }
    virtual void setEditing(bool editing, bool animated = false);
    // How far the swiped row shows its delete button (0 when closed).
    double swipeReveal() const { return m_swipeReveal; }

    // Resets the selection, highlight and swipe; subclasses reset their own content
    // (calling this one).
    virtual void prepareForReuse();

    // The natural height for a width: 44 points, or more for the content.
    Size sizeThatFits(Size size) const override;
    void layoutSubviews() override;
    std::string debugDetails() const override;

    // The row's separator line, set by the table view.
    void setSeparator(bool shown, const Color& color, double leftInset, double rightInset);
    // How far edit mode moves the content right (the control's area).
    static constexpr double kEditingIndent = 38;
    // The width of the swipe's delete button.
    static constexpr double kDeleteButtonWidth = 80;

protected:
    friend class View;
    friend class TableView;
    friend class TableViewSwipeToDelete;
    friend class TableViewVisibleCells;
    TableViewCell(TableViewCellStyle style, std::string reuseIdentifier);

private:
    void updateAccessory();
    void updateSelectionLook(bool animated);
    void setSwipeReveal(double reveal);
    void setEditingControl(std::shared_ptr<TableViewCellAccessoryView> control);
    std::shared_ptr<Button> ensureDeleteButton();

    TableViewCellStyle m_style;
    std::string m_reuseIdentifier;
    std::shared_ptr<View> m_backgroundView;
    std::shared_ptr<View> m_selectedBackgroundView;
    std::shared_ptr<View> m_contentView;
    std::shared_ptr<Label> m_textLabel;
    std::shared_ptr<Label> m_detailTextLabel;
    std::shared_ptr<ImageView> m_imageView;
    TableViewCellAccessoryType m_accessoryType { TableViewCellAccessoryType::None };
    std::shared_ptr<View> m_accessoryView;
    // What is shown at the trailing edge: the accessory view or the type's marks.
    std::shared_ptr<View> m_shownAccessory;
    std::shared_ptr<View> m_shownChevron;
    std::shared_ptr<TableViewCellAccessoryView> m_editingControl;
    std::shared_ptr<Button> m_deleteButton;
    std::shared_ptr<Layer> m_separator;
    bool m_selected { false };
    bool m_highlighted { false };
    bool m_editing { false };
    double m_swipeReveal { 0 };
    std::weak_ptr<TableView> m_table;
};

} // namespace tov
