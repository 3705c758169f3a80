#include "app/LanguageTexts.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/StringsTable.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// The folder of the language every table is written in first.
constexpr const char* kEnglish = "en";

}

LanguageTexts LanguageTexts::load(const std::string& bundlePath)
{
    LanguageTexts texts;
    std::error_code error;
    if (!fs::is_directory(bundlePath, error))
        return texts;
    texts.addBundle(bundlePath);
    for (auto it = fs::recursive_directory_iterator(bundlePath, error); !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (it->is_directory(error) && it->path().extension() == ".bundle")
            texts.addBundle(it->path().string());
    }
    return texts;
}

void LanguageTexts::addBundle(const std::string& path)
{
    auto bundle = tov::Bundle::atPath(path);
    if (!bundle)
        return;
    const auto preferred = bundle->preferredLocalizations();
    if (preferred.empty() || preferred.front() == kEnglish)
        return;
    const fs::path english = fs::path(path) / (std::string(kEnglish) + ".lproj");
    const fs::path language = fs::path(path) / (preferred.front() + ".lproj");
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(english, error)) {
        if (entry.path().extension() != ".strings")
            continue;
        auto englishTable = tov::StringsTable::load(entry.path().string());
        auto languageTable = tov::StringsTable::load((language / entry.path().filename()).string());
        if (englishTable.isError() || languageTable.isError())
            continue;
        for (const auto& [key, translation] : languageTable->entries()) {
            // The English text is the English table's, else the key itself.
            const std::string text = englishTable->lookup(key).value_or(key);
            if (translation == text)
                continue;
            m_translated.insert(text);
            m_capitals.emplace(capitalized(text, false), text);
            auto& known = m_translations[text];
            if (std::find(known.begin(), known.end(), translation) == known.end())
                known.push_back(translation);
        }
    }
}

std::vector<std::string> LanguageTexts::translationsOf(const std::string& english) const
{
    if (auto found = m_translations.find(english); found != m_translations.end())
        return found->second;
    std::vector<std::string> out;
    // A heading shown in capitals ("TOP QUESTIONS") is its text's translation in
    // capitals (Latin letters only: Japanese and Arabic have none).
    if (auto found = m_translations.find(capitalized(english, true)); found != m_translations.end()) {
        for (const auto& translation : found->second)
            out.push_back(capitalized(translation, false));
    }
    // A text followed by a value ("Tail 0:06", "Videos  (2)", a file name after a
    // folder's path): the longest start that has a translation, then the rest as is.
    for (size_t end = english.size(); end-- > 1;) {
        if (auto found = m_translations.find(english.substr(0, end)); found != m_translations.end()) {
            for (const auto& translation : found->second)
                out.push_back(translation + english.substr(end));
            break;
        }
    }
    return out;
}

std::string LanguageTexts::capitalized(const std::string& text, bool lookUp) const
{
    if (!lookUp) {
        std::string upper = text;
        std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        return upper;
    }
    auto found = m_capitals.find(text);
    return found == m_capitals.end() ? std::string() : found->second;
}
