#pragma once

// The picker's resource bundle and its texts: the folder
// "FenwaImagePickerController.bundle" inside the main bundle, with one string table
// per language; the English text is the key. Lookups read the language bundle chosen
// by FenwaImagePickerConfig, so the picker speaks the language chosen there. Any
// thread (the bundle and the configuration are thread-safe); callers use it on main.

#include "platform/foundation/Bundle.h"
#include "platform/foundation/ErrorOr.h"
#include "platform/foundation/Format.h"

#include <memory>
#include <string>

namespace FenwaImagePicker {

inline constexpr const char* kImagePickerBundleName = "FenwaImagePickerController";

// The picker's resource bundle; null when the main bundle has none.
std::shared_ptr<tov::Bundle> fenwa_imagePickerBundle();

// The text for key in the chosen language; a key missing from that table answers
// value, or the key itself (the English text) when value is empty.
std::string fenwa_localizedStringForKey(const std::string& key);
std::string fenwa_localizedStringForKeyValue(const std::string& key, const std::string& value);

// A format text from the table filled through the checked formatter. A translation
// whose conversions do not fit the arguments is logged and the English key is used
// instead, so a faulty table never shows a broken text or reads a wrong argument.
void logBadTranslation(const std::string& key, const std::string& translated, const tov::Error& error);

template <typename... Args>
std::string fenwa_localizedFormat(const std::string& key, Args&&... args)
{
    const std::string translated = fenwa_localizedStringForKey(key);
    auto text = tov::formatChecked(translated, args...);
    if (!text.isError())
        return text.releaseValue();
    logBadTranslation(key, translated, text.error());
    auto english = tov::formatChecked(key, args...);
    return english.isError() ? key : english.releaseValue();
}

}
