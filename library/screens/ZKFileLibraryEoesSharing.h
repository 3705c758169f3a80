#pragma once

// The library screen's way out of the app: the share sheet for one row or for the
// selection (a share to the app's own extension brings the extension's copies into
// Documents when the sheet closes), saving the selected pictures and videos to the
// photo library under the waiting HUD, asking for access first when never asked, and
// the save's outcome: a summary for a while, or an alert naming the files that failed.
// Main thread only. The screen owns it; it holds the screen weakly.

#include <memory>
#include <string>
#include <vector>

namespace tov {
class View;
struct Notification;
}

class ZKFileEoesModel;
class ZKFileLibraryEoesViewController;

class ZKFileLibraryEoesSharing {
public:
    explicit ZKFileLibraryEoesSharing(std::weak_ptr<ZKFileLibraryEoesViewController> screen);

    // The item's file alone, anchored on its row on tablets; an item without a URL
    // shares nothing.
    void shareItem(const std::shared_ptr<ZKFileEoesModel>& item, const std::shared_ptr<tov::View>& row);
    void shareSelection();
    void saveSelection();
    void saveDone(const tov::Notification& notification);

    // What the save's outcome says: the summary and, when some failed, the failed
    // files' names joined by ",".
    struct SaveOutcome {
        std::string summary;
        bool anyFailed { false };
        std::string failedNames;
    };
    static SaveOutcome saveOutcome(const std::vector<std::string>& saved, const std::vector<std::string>& failed);

private:
    std::weak_ptr<ZKFileLibraryEoesViewController> m_screen;
};
