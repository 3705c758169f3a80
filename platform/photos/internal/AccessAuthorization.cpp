/*
 * Holds the library's access status and shares one prompt among the requests that arrive before it
 * is answered. A request made once the status is decided is told directly or through the callback
 * queue; an earlier one waits in the pending list while the prompt is asked on the main queue, and
 * the answer then drains that list. One mutex guards the status, the pending list, the in-flight
 * flag and the prompts; it is released before a handler, the store or a prompt runs, so those may
 * call back in.
 */
#include "platform/photos/internal/AccessAuthorization.h"

#include "platform/foundation/Log.h"

namespace tov::photos {

std::shared_ptr<AccessAuthorization> AccessAuthorization::create(std::shared_ptr<DispatchQueue> callbackQueue, StoreAnswer store)
{
    // A shared_ptr must own the object: ask() relies on weak_from_this(), which is empty
    // otherwise, and the prompt would never be shown.
    return std::shared_ptr<AccessAuthorization>(new AccessAuthorization(std::move(callbackQueue), std::move(store)));
}

AccessAuthorization::AccessAuthorization(std::shared_ptr<DispatchQueue> callbackQueue, StoreAnswer store)
    : m_callbackQueue(std::move(callbackQueue))
    , m_store(std::move(store))
{
}

AuthorizationStatus AccessAuthorization::statusForLevel(AuthorizationStatus status, std::optional<AccessLevel> level)
{
    // An absent level also differs from ReadWrite, so Limited reads as Authorized for it as well
    // as for AddOnly; a ReadWrite caller sees Limited itself.
    if (status == AuthorizationStatus::Limited && level != AccessLevel::ReadWrite)
        return AuthorizationStatus::Authorized;
    return status;
}

AuthorizationStatus AccessAuthorization::status(std::optional<AccessLevel> level) const
{
    std::lock_guard lock(m_mutex);
    return statusForLevel(m_status, level);
}

bool AccessAuthorization::canRead() const
{
    std::lock_guard lock(m_mutex);
    return m_status == AuthorizationStatus::Authorized || m_status == AuthorizationStatus::Limited;
}

void AccessAuthorization::setStatus(AuthorizationStatus status)
{
    std::lock_guard lock(m_mutex);
    m_status = status;
}

void AccessAuthorization::request(std::optional<AccessLevel> level, Handler handler, bool direct)
{
    std::unique_lock lock(m_mutex);
    if (m_status != AuthorizationStatus::NotDetermined) {
        auto status = statusForLevel(m_status, level);
        lock.unlock();
        if (direct) {
            handler(status);
            return;
        }
        m_callbackQueue->async([handler = std::move(handler), status] {
            if (handler)
                handler(status);
        });
        return;
    }
    m_pending.push_back({ level, std::move(handler), direct });
    if (m_promptInFlight)
        return;
    // Set under the same lock as the push above, so of two simultaneous first requests just one
    // asks and the other waits for its answer.
    m_promptInFlight = true;
    lock.unlock();
    ask();
}

void AccessAuthorization::ask()
{
    std::weak_ptr<AccessAuthorization> weakSelf = weak_from_this();
    DispatchQueue::main()->async([weakSelf] {
        auto self = weakSelf.lock();
        if (!self)
            return;
        std::shared_ptr<AuthorizationPrompt> prompt;
        {
            std::lock_guard lock(self->m_mutex);
            prompt = self->m_authorizationPrompt.lock();
        }
        if (!prompt) {
            logLine("PhotoLibrary: no authorisation prompt is set; access stays not determined");
            self->answer({ AuthorizationStatus::NotDetermined, {} });
            return;
        }
        // Only the first call of the prompt's handler counts; a second would otherwise change the
        // status and store an answer again.
        auto answered = std::make_shared<std::once_flag>();
        prompt->promptForAuthorization(AccessLevel::ReadWrite, [weakSelf, answered](AuthorizationAnswer answer) {
            std::call_once(*answered, [&] {
                if (auto self = weakSelf.lock())
                    self->answer(std::move(answer));
            });
        });
    });
}

void AccessAuthorization::answer(AuthorizationAnswer answer)
{
    std::vector<Pending> pending;
    AuthorizationStatus status;
    {
        std::lock_guard lock(m_mutex);
        m_promptInFlight = false;
        pending.swap(m_pending);
        // An undecided answer leaves the status as it was, so a later request can ask again; if
        // setStatus() decided it meanwhile, the waiting requests hear that value.
        if (answer.status != AuthorizationStatus::NotDetermined)
            m_status = answer.status;
        status = m_status;
    }
    std::vector<Pending> queued;
    for (auto& request : pending) {
        // A change waiting on the change queue hears at once; the rest after the answer
        // is kept.
        if (request.direct)
            request.handler(statusForLevel(status, request.level));
        else
            queued.push_back(std::move(request));
    }
    // Captures the queue rather than this object, so the store may run it after the object is
    // gone.
    auto tellQueued = [callbackQueue = m_callbackQueue, status, queued = std::move(queued)]() mutable {
        for (auto& request : queued) {
            auto readStatus = statusForLevel(status, request.level);
            callbackQueue->async([handler = std::move(request.handler), readStatus] {
                if (handler)
                    handler(readStatus);
            });
        }
        // Emptied because the handlers were moved out; a second call then tells nobody.
        queued.clear();
    };
    if (answer.status == AuthorizationStatus::NotDetermined || !m_store) {
        tellQueued();
        return;
    }
    m_store(answer, std::move(tellQueued));
}

void AccessAuthorization::setAuthorizationPrompt(std::weak_ptr<AuthorizationPrompt> prompt)
{
    std::lock_guard lock(m_mutex);
    m_authorizationPrompt = std::move(prompt);
}

void AccessAuthorization::setConfirmationPrompt(std::weak_ptr<ConfirmationPrompt> prompt)
{
    std::lock_guard lock(m_mutex);
    m_confirmationPrompt = std::move(prompt);
}

std::shared_ptr<ConfirmationPrompt> AccessAuthorization::confirmationPrompt() const
{
    std::lock_guard lock(m_mutex);
    return m_confirmationPrompt.lock();
}

} // namespace tov::photos
