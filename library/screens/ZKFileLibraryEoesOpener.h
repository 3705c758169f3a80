#pragma once

// What a tap on a library row opens outside edit mode: a folder pushes its own level
// (without the tab bar); a video counts towards the rating when this run produced it
// and is previewed, and closing the preview asks for the rating when due, else maybe
// an interstitial; an archive goes to the archiver (extraction, or the password first);
// anything else opens in the library service's preview. Main thread only. The screen
// owns it; it and the preview's close block hold the screen weakly.

#include <memory>

class ZKFileEoesModel;
class ZKFileLibraryEoesViewController;

class ZKFileLibraryEoesOpener {
public:
    explicit ZKFileLibraryEoesOpener(std::weak_ptr<ZKFileLibraryEoesViewController> screen);

    // Answers whether the row may be deselected (not while a password is asked for).
    bool open(const std::shared_ptr<ZKFileEoesModel>& item);

private:
    std::weak_ptr<ZKFileLibraryEoesViewController> m_screen;
};
