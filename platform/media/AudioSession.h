#pragma once

// The application's audio session: its category (what kind of sound the app makes,
// e.g. playback, which on a phone keeps sound going with the ringer switched off) and
// whether it is active. Here it is bookkeeping only: the audio output plays whatever
// the category, and screens read back what they set. Thread-safe; one shared instance.

#include "platform/foundation/ErrorOr.h"

#include <mutex>
#include <string>

namespace tov {

inline constexpr const char* kAudioSessionCategoryAmbient = "AVAudioSessionCategoryAmbient";
inline constexpr const char* kAudioSessionCategorySoloAmbient = "AVAudioSessionCategorySoloAmbient";
inline constexpr const char* kAudioSessionCategoryPlayback = "AVAudioSessionCategoryPlayback";
inline constexpr const char* kAudioSessionCategoryRecord = "AVAudioSessionCategoryRecord";
inline constexpr const char* kAudioSessionCategoryPlayAndRecord = "AVAudioSessionCategoryPlayAndRecord";
inline constexpr const char* kAudioSessionCategoryMultiRoute = "AVAudioSessionCategoryMultiRoute";

class AudioSession {
public:
    static AudioSession& sharedInstance();

    // Fails (and keeps the category) for a name that is not one of the categories above.
    ErrorOr<void> setCategory(const std::string& category);
    std::string category() const;
    ErrorOr<void> setActive(bool active);
    bool isActive() const;

    // Back to solo ambient and inactive, as at launch (between tests).
    void reset();

private:
    AudioSession() = default;

    // Guarded by m_mutex.
    mutable std::mutex m_mutex;
    std::string m_category { kAudioSessionCategorySoloAmbient };
    bool m_active { false };
};

} // namespace tov
