#pragma once

// The app's access to the photo library: the status as each access level reads it,
// and the one question to the user however many callers ask at once. The prompt is
// shown on the main queue; every waiting handler hears the answer once, on the
// callback queue (or, when asked "direct", on the answering thread: for the change
// queue, which the callback queue may be waiting on). A real answer is kept by the
// owner's store step before the queued handlers hear it, so a caller that reopens
// the library finds it there. Thread-safe.

#include "platform/foundation/DispatchQueue.h"
#include "platform/photos/AuthorizationPrompt.h"
#include "platform/photos/ConfirmationPrompt.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace tov::photos {

class AccessAuthorization : public std::enable_shared_from_this<AccessAuthorization> {
public:
    using Handler = std::function<void(AuthorizationStatus)>;
    // Keeps a real answer (the status is already in force), then calls kept, from
    // any thread; called once per answer, never for NotDetermined.
    using StoreAnswer = std::function<void(const AuthorizationAnswer& answer, std::function<void()> kept)>;

    static std::shared_ptr<AccessAuthorization> create(std::shared_ptr<DispatchQueue> callbackQueue, StoreAnswer store);

    // The legacy status (no level) and the add-only level read Limited as Authorized;
    // the read-write level reads it as Limited.
    static AuthorizationStatus statusForLevel(AuthorizationStatus status, std::optional<AccessLevel> level);
    AuthorizationStatus status(std::optional<AccessLevel> level) const;
    bool canRead() const;
    void setStatus(AuthorizationStatus status);

    void request(std::optional<AccessLevel> level, Handler handler, bool direct = false);

    void setAuthorizationPrompt(std::weak_ptr<AuthorizationPrompt> prompt);
    void setConfirmationPrompt(std::weak_ptr<ConfirmationPrompt> prompt);
    std::shared_ptr<ConfirmationPrompt> confirmationPrompt() const;

private:
    AccessAuthorization(std::shared_ptr<DispatchQueue> callbackQueue, StoreAnswer store);
    void ask();
    void answer(AuthorizationAnswer answer);

    struct Pending {
        std::optional<AccessLevel> level;
        Handler handler;
        bool direct { false };
    };

    const std::shared_ptr<DispatchQueue> m_callbackQueue;
    const StoreAnswer m_store;

    // Guarded by m_mutex.
    mutable std::mutex m_mutex;
    AuthorizationStatus m_status { AuthorizationStatus::NotDetermined };
    bool m_promptInFlight { false };
    std::vector<Pending> m_pending;
    std::weak_ptr<AuthorizationPrompt> m_authorizationPrompt;
    std::weak_ptr<ConfirmationPrompt> m_confirmationPrompt;
};

} // namespace tov::photos
