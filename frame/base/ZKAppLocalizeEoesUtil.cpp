/*
 * Asks the main bundle anew on each call and keeps nothing itself.
 */
#include "frame/base/ZKAppLocalizeEoesUtil.h"

#include "platform/foundation/Bundle.h"

std::string ZKAppLocalizeEoesUtil::localizedStringForKeyWithDefault(const std::string& key, const std::string& defaultText)
{
    return tov::Bundle::main()->localizedString(key, defaultText, kTableName);
}
