#pragma once

// The system's question "allow access to your photos?", answered by whoever shows it:
// the UI toolkit as an alert, tests directly. Called on the main queue, at most once
// at a time; reply exactly once, from any thread. A Limited answer carries the
// identifiers the user chose to share.

#include "platform/photos/PhotosTypes.h"

#include <functional>
#include <set>
#include <string>

namespace tov {

struct AuthorizationAnswer {
    AuthorizationStatus status { AuthorizationStatus::Denied };
    std::set<std::string> allowedIdentifiers;
};

class AuthorizationPrompt {
public:
    virtual ~AuthorizationPrompt() = default;
    virtual void promptForAuthorization(AccessLevel level, std::function<void(AuthorizationAnswer)> reply) = 0;
};

} // namespace tov
