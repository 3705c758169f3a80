#pragma once

// Told of every change of the photo library, on the library's observer queue (a
// background serial queue, never main: hop to main before touching UI state).
// The library holds observers weakly. Re-entrancy: an observer may register or
// unregister observers (itself included) and perform changes from the callback;
// registration takes effect from the next change, and an observer unregistered or
// destroyed before its turn is not called.

#include "platform/photos/PhotoChange.h"

namespace tov {

class PhotoLibraryChangeObserver {
public:
    virtual ~PhotoLibraryChangeObserver() = default;
    virtual void photoLibraryDidChange(const PhotoChange& change) = 0;
};

} // namespace tov
