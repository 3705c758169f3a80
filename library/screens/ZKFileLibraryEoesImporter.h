#pragma once

// What the library screen's "+" brings into the shown folder: its sheet (New Folder,
// Paste), the new-folder prompt (no numbering: a taken name is refused), the paste of
// the items copied with Copy (on the paste queue under the waiting HUD; the last copy
// is highlighted once listed) and a file picked with the document picker (moved in
// under a free name, then highlighted). Main thread only. The screen owns it and stays
// the picker's delegate; the importer, its prompts and its delayed work hold the
// screen weakly.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tov {
class DocumentPicker;
}

class ZKFileEoesModel;
class ZKFileLibraryEoesViewController;

class ZKFileLibraryEoesImporter {
public:
    using Items = std::vector<std::shared_ptr<ZKFileEoesModel>>;
    using PasteDone = std::function<void(const std::optional<std::string>& last)>;

    explicit ZKFileLibraryEoesImporter(std::weak_ptr<ZKFileLibraryEoesViewController> screen);
    ~ZKFileLibraryEoesImporter();

    void showPlusSheet();
    void showNewFolderPrompt();
    // Pastes the library's copied items into the shown folder; "Please copy files first"
    // when there are none.
    void pasteCopiedItems();
    // Copies the items into the folder off the main thread; done gets, back on main,
    // the last destination of the top level or none (see the screen's selector).
    void paste(const Items& items, const std::string& folder, PasteDone done);
    void showDocumentPicker();
    void documentPicked(const std::string& path);

private:
    std::weak_ptr<ZKFileLibraryEoesViewController> m_screen;
    std::shared_ptr<tov::DocumentPicker> m_documentPicker;
};
