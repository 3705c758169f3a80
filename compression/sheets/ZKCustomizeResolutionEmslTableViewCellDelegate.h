#pragma once

// What the width-and-height Customize row tells its sheet: either field started
// editing, or the width or the height field ended it. Optional; called on the main
// thread from the fields' own events; the row holds its delegate weakly.

namespace tov {
class TextField;
}
class ZKCustomizeResolutionEmslTableViewCell;

class ZKCustomizeResolutionEmslTableViewCellDelegate {
public:
    virtual ~ZKCustomizeResolutionEmslTableViewCellDelegate() = default;
    virtual void customizeResolutionTableViewCellTextFieldDidBeginEditing(ZKCustomizeResolutionEmslTableViewCell&, tov::TextField&) { }
    virtual void customizeResolutionTableViewCellWidthTextFieldDidEndEditing(ZKCustomizeResolutionEmslTableViewCell&, tov::TextField&) { }
    virtual void customizeResolutionTableViewCellHeightTextFieldDidEndEditing(ZKCustomizeResolutionEmslTableViewCell&, tov::TextField&) { }
};
