/*
 * Holds the shared picker options and works out which language folder the texts come from. Plain
 * options go through generated accessors that copy values in and out under one mutex. Choosing a
 * language takes several steps: pick a tag, match it to a supported code, find the folder, then
 * store all three results together. The constructor runs that choice once, so a code is set before
 * first use.
 */
#include "picker/service/FenwaImagePickerConfig.h"

#include "picker/service/NSBundleFenwaImagePicker.h"
#include "platform/foundation/Locale.h"

#include <utility>

std::shared_ptr<FenwaImagePickerConfig> FenwaImagePickerConfig::sharedInstance()
{
    static std::once_flag once;
    static std::shared_ptr<FenwaImagePickerConfig> instance;
    // Threads that arrive together wait here until the one instance exists, and then all share it.
    std::call_once(once, [] { instance = std::make_shared<FenwaImagePickerConfig>(); });
    return instance;
}

const std::set<std::string>& FenwaImagePickerConfig::defaultSupportedLanguages()
{
    static const std::set<std::string> codes { "zh-Hans", "zh-Hant", "en", "ar", "bg", "cs-CZ", "de", "el", "es",
        "fr", "he", "it", "ja", "ko-KP", "ko", "nl", "pl", "pt", "ro", "ru", "sk", "sv", "th", "tr", "uk", "vi" };
    return codes;
}

std::string FenwaImagePickerConfig::languageCodeForLanguage(const std::string& language, const std::set<std::string>& supported)
{
    // Two codes can both be prefixes of one tag ("ko" and "ko-KP" of "ko-KP"); the
    // longer one is the more specific table, so it wins whatever order the set has.
    std::string best;
    for (const auto& code : supported) {
        // The match is a case-sensitive prefix test. With the default set "zh-Hans-CN" takes
        // "zh-Hans", while "da-DK" matches nothing and ends as "en".
        if (!code.empty() && language.starts_with(code) && code.size() > best.size())
            best = code;
    }
    return best.empty() ? std::string("en") : best;
}

FenwaImagePickerConfig::FenwaImagePickerConfig()
    : m_supportedLanguages(defaultSupportedLanguages())
{
    // The supported set has to be filled before this call, which matches against it; an empty set
    // would always give "en".
    setPreferredLanguage(std::nullopt);
}

FenwaImagePickerConfig::Values FenwaImagePickerConfig::snapshot() const
{
    // One lock covers the whole copy, so the values belong together. Calling the getters one by
    // one could let a write slip in between.
    std::lock_guard lock(m_mutex);
    return m_values;
}

// The getter's name is also the name of the field in Values, so the two must be renamed together.
// Getters return copies, so no reference to guarded data outlives the lock.
#define TOV_PICKER_CONFIG_ACCESSORS(Type, getter, setter) \
    Type FenwaImagePickerConfig::getter() const           \
    {                                                     \
        std::lock_guard lock(m_mutex);                    \
        return m_values.getter;                           \
    }                                                     \
    void FenwaImagePickerConfig::setter(Type value)       \
    {                                                     \
        std::lock_guard lock(m_mutex);                    \
        m_values.getter = std::move(value);               \
    }

TOV_PICKER_CONFIG_ACCESSORS(bool, allowPickingImage, setAllowPickingImage)
TOV_PICKER_CONFIG_ACCESSORS(bool, allowPickingVideo, setAllowPickingVideo)
TOV_PICKER_CONFIG_ACCESSORS(bool, showSelectedIndex, setShowSelectedIndex)
TOV_PICKER_CONFIG_ACCESSORS(bool, showPhotoCannotSelectLayer, setShowPhotoCannotSelectLayer)
TOV_PICKER_CONFIG_ACCESSORS(bool, notScaleImage, setNotScaleImage)
TOV_PICKER_CONFIG_ACCESSORS(bool, needFixComposition, setNeedFixComposition)
TOV_PICKER_CONFIG_ACCESSORS(std::optional<std::string>, appAlbumName, setAppAlbumName)
TOV_PICKER_CONFIG_ACCESSORS(int64_t, gifPreviewMaxImagesCount, setGifPreviewMaxImagesCount)

#undef TOV_PICKER_CONFIG_ACCESSORS

std::set<std::string> FenwaImagePickerConfig::supportedLanguages() const
{
    std::lock_guard lock(m_mutex);
    return m_supportedLanguages;
}

void FenwaImagePickerConfig::setSupportedLanguages(std::set<std::string> languages)
{
    // Only the set changes here. The chosen code and folder stay as they are until
    // setPreferredLanguage runs again.
    std::lock_guard lock(m_mutex);
    m_supportedLanguages = std::move(languages);
}

std::optional<std::string> FenwaImagePickerConfig::preferredLanguage() const
{
    std::lock_guard lock(m_mutex);
    return m_values.preferredLanguage;
}

void FenwaImagePickerConfig::setPreferredLanguage(std::optional<std::string> language)
{
    std::string wanted = language.value_or(std::string());
    if (wanted.empty()) {
        // An empty string counts as no choice, just like nil, and a system without any preferred
        // language falls back to English.
        const auto system = tov::Locale::preferredLanguages();
        wanted = system.empty() ? std::string("en") : system.front();
    }
    // supportedLanguages() takes the mutex itself, and std::mutex is not recursive, so this call
    // must come before the lock below.
    const std::string code = languageCodeForLanguage(wanted, supportedLanguages());

    // The bundle is found outside the lock: looking it up touches the disk.
    std::shared_ptr<tov::Bundle> bundle;
    if (auto picker = FenwaImagePicker::fenwa_imagePickerBundle()) {
        // If the folder is not found the bundle stays null and still replaces the previous one, so
        // texts of the old language are not kept by accident.
        if (auto path = picker->pathForResource(code, "lproj"))
            bundle = tov::Bundle::atPath(*path);
    }

    std::lock_guard lock(m_mutex);
    // Stores what the caller gave, not the system language that may have stood in for it, so nil
    // stays nil.
    m_values.preferredLanguage = std::move(language);
    m_languageCode = code;
    m_languageBundle = std::move(bundle);
}

std::string FenwaImagePickerConfig::languageCode() const
{
    std::lock_guard lock(m_mutex);
    return m_languageCode;
}

std::shared_ptr<tov::Bundle> FenwaImagePickerConfig::languageBundle() const
{
    // The returned pointer shares ownership, so a reader's bundle stays alive even if another
    // thread changes the language meanwhile.
    std::lock_guard lock(m_mutex);
    return m_languageBundle;
}

void FenwaImagePickerConfig::setLanguageBundle(std::shared_ptr<tov::Bundle> bundle)
{
    // Overrides the folder alone; languageCode() keeps its value, and the next
    // setPreferredLanguage replaces this bundle.
    std::lock_guard lock(m_mutex);
    m_languageBundle = std::move(bundle);
}
