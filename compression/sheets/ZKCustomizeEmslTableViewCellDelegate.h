#pragma once

// What the one-number Customize row tells its sheet: its field started or ended
// editing. Optional; called on the main thread from the field's own events; the row
// holds its delegate weakly.

namespace tov {
class TextField;
}
class ZKCustomizeEmslTableViewCell;

class ZKCustomizeEmslTableViewCellDelegate {
public:
    virtual ~ZKCustomizeEmslTableViewCellDelegate() = default;
    virtual void customizeTableViewCellTextFieldDidBeginEditing(ZKCustomizeEmslTableViewCell&, tov::TextField&) { }
    virtual void customizeTableViewCellTextFieldDidEndEditing(ZKCustomizeEmslTableViewCell&, tov::TextField&) { }
};
