#pragma once

// What the document picker tells its delegate; every method is optional. Called once
// per presentation on the main thread; the delegate may drop the picker or present it
// again from inside the call. Held weakly.

#include "platform/foundation/Error.h"

#include <filesystem>
#include <vector>

namespace tov {

class DocumentPicker;

class DocumentPickerDelegate {
public:
    virtual ~DocumentPickerDelegate() = default;

    // The imported copies (the app owns them and may move them).
    virtual void documentPickerDidPickDocumentsAtURLs(DocumentPicker&, const std::vector<std::filesystem::path>&) { }
    virtual void documentPickerWasCancelled(DocumentPicker&) { }
    // The chosen file could not be copied in (or the picker not shown); nothing was imported.
    virtual void documentPickerDidFail(DocumentPicker&, const Error&) { }
};

} // namespace tov
