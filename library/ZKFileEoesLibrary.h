#pragma once

// The cache cleaner: empties the app's private temporary folder and the work folder
// Library/Caches/Skerrow, keeping both folders. Synchronous on the caller's thread and
// free of UI, so callers run it on the default-priority global queue (the root tab
// bar one second after it loads, result screens when they close). One shared
// instance, made once; it holds no state.

#include <memory>

class ZKFileEoesLibrary {
public:
    static std::shared_ptr<ZKFileEoesLibrary> shareInstance();

    // clearTempDirectory, then clearLibraryCacheDirectory.
    void clearCacheDirectory();
    // Removes every entry directly inside the app's temporary folder, with its content;
    // errors are ignored and the next entry is tried. Never touches the system's /tmp.
    void clearTempDirectory();
    // The same for Library/Caches/Skerrow.
    void clearLibraryCacheDirectory();

    ZKFileEoesLibrary() = default;
};
