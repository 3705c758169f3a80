#pragma once

// What one library change did, as told to change observers: the identifiers of the
// assets and albums inserted, changed and removed (an asset moved to or restored
// from Recently Deleted counts as removed or inserted), and whether the access the
// app has changed. Plain value, copied to each observer's thread.

#include <set>
#include <string>

namespace tov {

struct PhotoChange {
    std::set<std::string> insertedAssetIdentifiers;
    std::set<std::string> changedAssetIdentifiers;
    std::set<std::string> removedAssetIdentifiers;
    std::set<std::string> insertedCollectionIdentifiers;
    std::set<std::string> changedCollectionIdentifiers;
    std::set<std::string> removedCollectionIdentifiers;
    bool authorizationChanged { false };

    bool touches(const std::string& identifier) const
    {
        return insertedAssetIdentifiers.count(identifier) || changedAssetIdentifiers.count(identifier)
            || removedAssetIdentifiers.count(identifier) || insertedCollectionIdentifiers.count(identifier)
            || changedCollectionIdentifiers.count(identifier) || removedCollectionIdentifiers.count(identifier);
    }
    bool isEmpty() const
    {
        return insertedAssetIdentifiers.empty() && changedAssetIdentifiers.empty() && removedAssetIdentifiers.empty()
            && insertedCollectionIdentifiers.empty() && changedCollectionIdentifiers.empty()
            && removedCollectionIdentifiers.empty() && !authorizationChanged;
    }
};

} // namespace tov
