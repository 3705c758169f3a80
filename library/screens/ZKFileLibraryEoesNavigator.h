#pragma once

// Brings the user to a file on the library screen: highlights a row by its path (for
// good, or for a moment: the brief one ends on the row that holds the path then, even
// when a reload moved it), and navigates the tab to a file's folder, pushing one screen
// per level below Documents (only the last animated, and that one highlights the file
// once listed), or staying when the file's folder is on top; files the share
// extension brought in are navigated to a moment later, when the watcher has listed
// them. Main thread only. The screen owns it; it and its delayed work hold the screen
// weakly, so a screen gone meanwhile is left alone.

#include <memory>
#include <optional>
#include <string>

namespace tov {
struct Notification;
}

class ZKFileLibraryEoesViewController;

class ZKFileLibraryEoesNavigator {
public:
    explicit ZKFileLibraryEoesNavigator(std::weak_ptr<ZKFileLibraryEoesViewController> screen);

    // A path that no row holds does nothing.
    void highlight(const std::string& path);
    void twinkle(const std::string& path);
    void navigateTo(const std::optional<std::string>& path);
    // The notification's object is the file's path relative to the home folder.
    void filesCopied(const tov::Notification& notification);

private:
    std::weak_ptr<ZKFileLibraryEoesViewController> m_screen;
};
