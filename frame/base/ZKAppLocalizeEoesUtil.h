#pragma once

// Turns the app's own English texts (tab and tile titles, tile subtitles) into the
// user's language from the main bundle's string table "AppLocalize", the English text
// being key and default. It does not use the bundle its base class caches.
// Thread-safe; callers use it on the main thread.

#include "frame/base/ZKLocalizeEoesUtil.h"

#include <string>

class ZKAppLocalizeEoesUtil : public ZKLocalizeEoesUtil {
public:
    static constexpr const char* kTableName = "AppLocalize";

    // The table's text for key, else defaultText.
    static std::string localizedStringForKeyWithDefault(const std::string& key, const std::string& defaultText);
};
