/*
 * Keeps one process-wide record of the audio category and active flag, each read and written under
 * the same mutex. Nothing here acts on the values.
 */
#include "platform/media/AudioSession.h"

#include "platform/media/MediaError.h"

namespace tov {

AudioSession& AudioSession::sharedInstance()
{
    static AudioSession session;
    return session;
}

ErrorOr<void> AudioSession::setCategory(const std::string& category)
{
    for (const char* known : { kAudioSessionCategoryAmbient, kAudioSessionCategorySoloAmbient, kAudioSessionCategoryPlayback, kAudioSessionCategoryRecord,
             kAudioSessionCategoryPlayAndRecord, kAudioSessionCategoryMultiRoute }) {
        // Compares the text, not the pointer, so a caller's own copy of a known name matches. The
        // lock is taken only on a match; an unknown name falls through to the error with
        // m_category untouched.
        if (category == known) {
            std::lock_guard lock(m_mutex);
            m_category = category;
            return {};
        }
    }
    return makeMediaError(kMediaErrorOperationNotAllowed, "Unknown audio session category: " + category);
}

std::string AudioSession::category() const
{
    std::lock_guard lock(m_mutex);
    // Returns a copy made under the lock, so the caller's string is unaffected by a later
    // setCategory.
    return m_category;
}

ErrorOr<void> AudioSession::setActive(bool active)
{
    std::lock_guard lock(m_mutex);
    m_active = active;
    return {};
}

bool AudioSession::isActive() const
{
    std::lock_guard lock(m_mutex);
    return m_active;
}

void AudioSession::reset()
{
    std::lock_guard lock(m_mutex);
    m_category = kAudioSessionCategorySoloAmbient;
    m_active = false;
}

} // namespace tov
