#pragma once

// The cache cleaner: empties the app's private temporary folder and the work folder
// Library/Caches/Skerrow, keeping both folders. Synchronous on the caller's thread and
// free of UI, so callers run it on the default-priority global queue (the root tab
// bar one second after it loads, result screens when they close; the settings tab's
// Clear Cache on the main thread, which tells the user whether everything went). One shared
// instance, made once; it holds no state.

#include <memory>

class ZKFileEoesLibrary {
public:
    static std::shared_ptr<ZKFileEoesLibrary> shareInstance();

    // clearTempDirectory, then clearLibraryCacheDirectory; true when both emptied their
    // folder.
    bool clearCacheDirectory();
    // Removes every entry directly inside the app's temporary folder, with its content;
    // an entry that cannot be removed is left and the next one is tried. True when the
    // folder is empty (or not there) afterwards. Never touches the system's /tmp.
    bool clearTempDirectory();
    // The same for Library/Caches/Skerrow.
    bool clearLibraryCacheDirectory();

    ZKFileEoesLibrary() = default;
};
