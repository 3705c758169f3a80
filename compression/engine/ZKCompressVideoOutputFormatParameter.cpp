/*
 * Offers one fixed container list and turns a stored index into one of its strings, so list and
 * index share a single source.
 */
#include "compression/engine/ZKCompressVideoOutputFormatParameter.h"

#include "platform/foundation/MainThread.h"
#include "platform/foundation/UserDefaults.h"

namespace {

const std::vector<std::string>& containerOptions()
{
    // The order is part of what is stored: moving an entry would change the container that an
    // already saved index selects.
    static const std::vector<std::string> options { "mp4", "mov", "m4v" };
    return options;
}

} // namespace

std::shared_ptr<ZKCompressVideoOutputFormatParameter> ZKCompressVideoOutputFormatParameter::create()
{
    return std::shared_ptr<ZKCompressVideoOutputFormatParameter>(new ZKCompressVideoOutputFormatParameter);
}

std::string ZKCompressVideoOutputFormatParameter::optionForStoredIndex(int64_t index)
{
    const auto& options = containerOptions();
    // The size is cast to a signed type, so negative values compare correctly; both -1 and 3 give
    // "mp4".
    if (index < 0 || index >= static_cast<int64_t>(options.size()))
        index = 0;
    return options[static_cast<size_t>(index)];
}

void ZKCompressVideoOutputFormatParameter::loadRecommendedOutputFormatOptions()
{
    TOV_ASSERT_MAIN_THREAD("ZKCompressVideoOutputFormatParameter::loadRecommendedOutputFormatOptions");
    supportOptions = containerOptions();
    int64_t storedIndex = tov::UserDefaults::standard()->integerForKey(kDefaultExportFormatKey);
    recommendedValue = optionForStoredIndex(storedIndex);
    selectedOption = *recommendedValue;
    isContainOriginalValue = false;
    isContainCustom = false;
}
