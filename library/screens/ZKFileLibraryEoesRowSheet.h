#pragma once

// The sheet behind a library row's detail button and what it offers for that one item:
// Convert (videos only: the companion app's store page), Rename (the extension kept, a
// taken or illegal name refused with nothing renamed), Move To (the folder chooser),
// Send/Open In (Send&Save for pictures and videos) and Delete. An alert on phones, a
// popover on the row on tablets. Main thread only. The screen owns it and stays the
// store page's delegate; the sheet, its prompt and their actions hold the screen
// weakly.

#include <memory>

namespace tov {
class View;
}

class ZKFileEoesModel;
class ZKFileLibraryEoesViewController;

class ZKFileLibraryEoesRowSheet {
public:
    explicit ZKFileLibraryEoesRowSheet(std::weak_ptr<ZKFileLibraryEoesViewController> screen);

    void show(const std::shared_ptr<ZKFileEoesModel>& item, const std::shared_ptr<tov::View>& row);
    void showStorePage();
    void showRenamePrompt(const std::shared_ptr<ZKFileEoesModel>& item);

private:
    std::weak_ptr<ZKFileLibraryEoesViewController> m_screen;
};
