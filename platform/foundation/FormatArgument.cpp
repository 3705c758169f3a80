/*
 * Maps the active alternative to its name; case numbers follow Storage's order, so change both
 * together.
 */
#include "platform/foundation/FormatArgument.h"

namespace tov {

const char* FormatArgument::typeName() const
{
    switch (m_value.index()) {
    case 0:
        return "integer";
    case 1:
        return "unsigned integer";
    case 2:
        return "double";
    default:
        return "string";
    }
}

} // namespace tov
