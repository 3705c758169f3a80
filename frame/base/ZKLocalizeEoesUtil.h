#pragma once

// Turns the shared, generic English texts ("OK", "Cancel", "More"...) into the user's
// language. The English text is both key and default, so a missing translation shows
// the English text. The texts live in the resource bundle "Localize.bundle" inside the
// main bundle, one language folder each; its language folder is chosen on the first
// call and kept for the process (a language change takes effect at the next start).
// An entry in the main bundle's own default table overrides the bundle's text.
// Thread-safe (the one cached bundle is guarded); callers use it on the main thread.

#include "platform/foundation/Bundle.h"

#include <memory>
#include <string>
#include <vector>

class ZKLocalizeEoesUtil {
public:
    // Never fails: a missing bundle, language folder or entry falls back, in that
    // order, to the main bundle and to defaultText.
    static std::string localizedStringForKeyWithDefault(const std::string& key, const std::string& defaultText);

    // Two phrases of one message joined as the language joins them ("Failed, Free
    // space: 80.00 MB"; Arabic and Japanese have commas of their own).
    static std::string joinedPhrases(const std::string& first, const std::string& second);

    // The language folder name chosen for the user's preferred languages among the
    // bundle's localisations: language-script when present ("zh-Hant"), else the
    // language alone ("pt" for "pt-BR"); "en" for an empty list; nothing when the bundle
    // has no matching folder.
    static std::optional<std::string> localizationForPreferredLanguages(const std::vector<std::string>& preferredLanguages,
        const std::vector<std::string>& localizations);

    // Forgets the bundle chosen by the first call, so that the next call chooses again
    // (tests, and a switch of the device home).
    static void resetCachedBundle();

private:
    static std::shared_ptr<tov::Bundle> cachedBundle();
};
