#pragma once

// The choices a table view offers (its style, where a row scrolls to, how rows
// animate, separators), apart from the table so its collaborators can name them.

namespace tov {

enum class TableViewStyle { Plain,
    Grouped };

enum class TableViewScrollPosition { None,
    Top,
    Middle,
    Bottom };

enum class TableViewRowAnimation { Fade,
    Right,
    Left,
    Top,
    Bottom,
    None,
    Middle,
    Automatic };

enum class TableViewCellSeparatorStyle { None,
    SingleLine };

} // namespace tov
