#pragma once

// The system's question before assets are deleted: worded in the user's language for
// what is going (photos, videos or a mix; to Recently Deleted or for good), put to the
// confirmation prompt on the main queue, and waited for. No prompt means nobody can
// allow it: the deletion is refused. Called on the library's change queue, never on
// the main thread (whose loop must turn for the prompt to be answered).

#include "platform/foundation/ErrorOr.h"
#include "platform/photos/ConfirmationPrompt.h"
#include "platform/photos/internal/AssetRecord.h"

#include <memory>
#include <string>
#include <vector>

namespace tov::photos {

class DeletionConfirmation {
public:
    // The request the prompt is shown; records are the assets as they are now (those
    // with a deletion date are deleted for good).
    static ConfirmationRequest request(const std::string& applicationName, const std::vector<AssetRecord>& records);
    // Success once the prompt allowed it; UserCancelled when refused or unanswerable.
    static ErrorOr<void> ask(const std::shared_ptr<ConfirmationPrompt>& prompt, const std::string& applicationName,
        const std::vector<AssetRecord>& records);
};

} // namespace tov::photos
