#pragma once

// What the move-to chooser tells the screen that presented it: every chosen item was
// moved, and the chooser has gone. Called on the main thread; held weakly.

class ZKMoveToFolderEoesViewControllerDelegate {
public:
    virtual ~ZKMoveToFolderEoesViewControllerDelegate() = default;
    virtual void onMoveFileSuccess() = 0;
};
