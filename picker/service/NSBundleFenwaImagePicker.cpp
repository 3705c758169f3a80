/*
 * Finds the picker's resource bundle and looks up its texts in the language bundle that the shared
 * configuration holds. The lookup by key alone forwards to the one with a fallback value, and the
 * header's format helper reports a translation that cannot be filled through the logger here.
 */
#include "picker/service/NSBundleFenwaImagePicker.h"

#include "picker/service/FenwaImagePickerConfig.h"
#include "platform/foundation/Log.h"

namespace FenwaImagePicker {

std::shared_ptr<tov::Bundle> fenwa_imagePickerBundle()
{
    // The picker's classes are linked into the app, so the bundle that holds them is
    // the main bundle.
    return tov::Bundle::main()->bundleForResource(kImagePickerBundleName, "bundle");
}

std::string fenwa_localizedStringForKey(const std::string& key)
{
    return fenwa_localizedStringForKeyValue(key, std::string());
}

std::string fenwa_localizedStringForKeyValue(const std::string& key, const std::string& value)
{
    if (auto bundle = FenwaImagePickerConfig::sharedInstance()->languageBundle())
        return bundle->localizedString(key, value);
    // Without a language bundle the rule is applied here: key "Done" gives "Done" when value is
    // empty, and value otherwise.
    return value.empty() ? key : value;
}

void logBadTranslation(const std::string& key, const std::string& translated, const tov::Error& error)
{
    tov::logLine("FenwaImagePicker: the translation \"" + translated + "\" of \"" + key
        + "\" does not fit its arguments (" + error.toString() + "); showing the English text");
}

}
