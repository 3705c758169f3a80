#pragma once

// The platform's own texts (the system's prompts and button titles) in the user's
// language, as the phone's system shows them whatever the app speaks. The key is the
// English text, looked up in the platform's bundle: Platform.bundle in the main
// bundle's folder (resources/Platform.bundle/<lang>.lproj/Localizable.strings), with
// the language chosen as for any bundle (Bundle::preferredLocalizations). A text
// missing there shows in English. Thread-safe.

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Format.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace tov {

class SystemText {
public:
    static constexpr const char* kBundleName = "Platform.bundle";

    // The platform's bundle for the current main bundle; an empty bundle (every text
    // in English) when the folder is missing.
    static std::shared_ptr<Bundle> bundle();

    static std::string localized(const std::string& english);

    // The language the system speaks now ("ja", "zh-Hant", "en"): the first of the
    // platform bundle's preferred localisations, else English. The system's text layout,
    // relative dates and the like follow it.
    static std::string language();
    // Whether a language is written right to left (Arabic, Hebrew, Persian, Urdu...).
    static bool isRightToLeft(std::string_view language);

    // A format text in the user's language filled with the checked formatter; the
    // English format when the translation does not take the arguments (logged).
    template <typename... Args>
    static std::string formatted(const std::string& english, Args&&... args)
    {
        const std::string translated = localized(english);
        if (auto text = formatChecked(translated, args...); !text.isError())
            return text.releaseValue();
        reportBadTranslation(english, translated);
        auto text = formatChecked(english, std::forward<Args>(args)...);
        return text.isError() ? english : text.releaseValue();
    }

private:
    static void reportBadTranslation(const std::string& english, const std::string& translated);
};

} // namespace tov
