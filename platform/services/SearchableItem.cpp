/*
 * Converts an item to a JSON dictionary and back, with the attribute set flattened into the same
 * level as the identifiers. Both directions must use the same keys, or a field is lost the next
 * time the index is read and rewritten.
 */
#include "platform/services/SearchableItem.h"

namespace tov {

Value SearchableItem::toValue() const
{
    Value::Array keywords;
    for (const auto& keyword : attributeSet.keywords)
        keywords.emplace_back(keyword);
    return Value(Value::Dictionary {
        { "uniqueIdentifier", Value(uniqueIdentifier) },
        { "domainIdentifier", Value(domainIdentifier) },
        { "contentType", Value(attributeSet.contentType) },
        { "title", Value(attributeSet.title) },
        { "contentDescription", Value(attributeSet.contentDescription) },
        { "keywords", Value(std::move(keywords)) },
    });
}

ErrorOr<SearchableItem> SearchableItem::fromValue(const Value& value)
{
    // The identifier is the one field an entry cannot do without, as replacing and deleting match
    // on it. The fields below are read without a type check, so a missing one does not reject the
    // entry.
    if (!value.isDictionary() || !value["uniqueIdentifier"].isString())
        return Error::make(kCocoaErrorDomain, 259, "A search index entry has no unique identifier.");
    SearchableItem item;
    item.uniqueIdentifier = value["uniqueIdentifier"].asString();
    item.domainIdentifier = value["domainIdentifier"].toString();
    item.attributeSet.contentType = value["contentType"].toString();
    item.attributeSet.title = value["title"].toString();
    item.attributeSet.contentDescription = value["contentDescription"].toString();
    if (value["keywords"].isArray()) {
        for (const auto& keyword : value["keywords"].asArray())
            item.attributeSet.keywords.push_back(keyword.toString());
    }
    return item;
}

} // namespace tov
