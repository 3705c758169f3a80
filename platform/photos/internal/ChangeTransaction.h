#pragma once

// The requests one change block makes, collected while the block runs on the change
// queue. The block's thread sees its transaction through current(); requests made
// with no transaction open are a programmer error.

#include <memory>
#include <string>
#include <vector>

namespace tov {

class AssetChangeRequest;
class AssetCollectionChangeRequest;

class ChangeTransaction {
public:
    static ChangeTransaction* current();
    // Makes this the calling thread's transaction until the scope ends.
    class Scope {
    public:
        explicit Scope(ChangeTransaction& transaction);
        ~Scope();

    private:
        ChangeTransaction* m_previous;
    };

    std::vector<std::shared_ptr<AssetChangeRequest>> assetRequests;
    std::vector<std::shared_ptr<AssetCollectionChangeRequest>> collectionRequests;
    std::vector<std::string> deletedAssets;
    std::vector<std::string> restoredAssets;
    std::vector<std::string> deletedCollections;

    bool isEmpty() const
    {
        return assetRequests.empty() && collectionRequests.empty() && deletedAssets.empty() && restoredAssets.empty() && deletedCollections.empty();
    }
};

} // namespace tov
