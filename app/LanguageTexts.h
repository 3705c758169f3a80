#pragma once

// The run's language against English, across every string table the app ships (its
// own, the shared one, the picker's, any bundle inside the resources): which English
// texts have a translation there, and what each translates to. Drive scripts are
// written in English; with this they find the same views in another language, and
// the audit knows which English texts must not show. Built once at start, a plain
// value afterwards; main thread.

#include <map>
#include <set>
#include <string>
#include <vector>

class LanguageTexts {
public:
    // From the bundle folder's tables, for the first of its localisations the
    // device's languages prefer (nothing when that is English).
    static LanguageTexts load(const std::string& bundlePath);

    // English texts whose translation differs from them.
    const std::set<std::string>& translatedEnglishTexts() const { return m_translated; }
    // The translations of an English text (none for an untranslated or unknown one);
    // for a text in capitals, its text's translations in capitals; for a text that
    // starts with a translated one followed by a value, the translation followed by
    // the same value.
    std::vector<std::string> translationsOf(const std::string& english) const;

private:
    void addBundle(const std::string& path);
    // The text in capitals (Latin letters), or with lookUp the English text whose
    // capitals it is (empty when none).
    std::string capitalized(const std::string& text, bool lookUp) const;

    std::set<std::string> m_translated;
    std::map<std::string, std::vector<std::string>> m_translations;
    // Each translated English text by its capitals.
    std::map<std::string, std::string> m_capitals;
};
