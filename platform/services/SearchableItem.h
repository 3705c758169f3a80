#pragma once

// One item of the system search index and its attributes, as the app registers it: a
// unique identifier, a domain, a content type, a title, a description and keywords.
// A plain value, converted to and from the index file's JSON.

#include "platform/foundation/ErrorOr.h"
#include "platform/foundation/Value.h"

#include <string>
#include <vector>

namespace tov {

struct SearchableItemAttributeSet {
    std::string contentType;
    std::string title;
    std::string contentDescription;
    std::vector<std::string> keywords;
};

struct SearchableItem {
    std::string uniqueIdentifier;
    std::string domainIdentifier;
    SearchableItemAttributeSet attributeSet;

    Value toValue() const;
    static ErrorOr<SearchableItem> fromValue(const Value& value);
};

} // namespace tov
