#pragma once

// The library screen's archive side: the Compress sheet and its two prompts (a name, or
// a name and a password) that zip items into the shown folder, and an archive row's
// opening: the password prompt of a protected archive, then the extraction into a new
// folder under the waiting HUD, whose button stops it. Main thread only. The screen
// owns the archiver; the archiver, its prompts and the completions hold the screen
// weakly, so a prompt answered or an archive finished after the screen went changes
// nothing on screen (an extraction still forgets its password).

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tov {
class View;
}

class ZKFileEoesModel;
class ZKFileLibraryEoesViewController;

class ZKFileLibraryEoesArchiver {
public:
    using Items = std::vector<std::shared_ptr<ZKFileEoesModel>>;

    explicit ZKFileLibraryEoesArchiver(std::weak_ptr<ZKFileLibraryEoesViewController> screen);

    // A null item stands for the screen's selection as it is when the prompt shows.
    void showTypeSheet(const std::shared_ptr<ZKFileEoesModel>& item, const std::shared_ptr<tov::View>& anchor);
    void showNamePrompt(const std::shared_ptr<ZKFileEoesModel>& item);
    void showNameAndPasswordPrompt(const std::shared_ptr<ZKFileEoesModel>& item);
    // Zips the items into the shown folder under the typed name (".zip" added when it
    // lacks it, numbered when taken); a name or password the rules refuse is said and
    // nothing is written.
    void createArchive(const Items& items, const std::string& typedName, const std::string& password);

    // An archive row's tap: answers whether the row may be deselected (not while the
    // password is asked for).
    bool openArchiveRow(const std::shared_ptr<ZKFileEoesModel>& item);
    void showPasswordPrompt(const std::shared_ptr<ZKFileEoesModel>& item);
    // Extracts the screen's current archive next to it, into a folder of a free name.
    void extract(const std::shared_ptr<ZKFileEoesModel>& item, const std::optional<std::string>& password);

private:
    void showPrompt(const std::shared_ptr<ZKFileEoesModel>& item, bool withPassword);

    std::weak_ptr<ZKFileLibraryEoesViewController> m_screen;
};
