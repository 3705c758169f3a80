#pragma once

// Stand-in for the system search index: registered items are kept in a local index
// file, the device's Library/Spotlight/index.json, replaced atomically on every change
// (an item with a known unique identifier replaces the old one). Nothing is searched
// for real; the file is what the system would have indexed. Index work runs on a
// serial queue of its own; completions run on the main queue. The device settings'
// search_index_available (default true) turns the index off, as on devices without it.
// Thread-safe; one instance per device (defaultSearchableIndex).

#include "platform/foundation/DispatchQueue.h"
#include "platform/services/SearchableItem.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tov {

inline constexpr const char* kSearchIndexErrorDomain = "TOVSearchIndexErrorDomain";

enum class SearchIndexErrorCode {
    Unavailable = 1,
    InvalidItem = 2,
    WriteFailed = 3,
};

class SearchableIndex : public std::enable_shared_from_this<SearchableIndex> {
public:
    using Completion = std::function<void(std::optional<Error>)>;

    static constexpr const char* kAvailableKey = "search_index_available";

    static std::shared_ptr<SearchableIndex> defaultSearchableIndex();
    static bool isIndexingAvailable();

    // A null completion is allowed; items without a unique identifier fail the call
    // and change nothing.
    void indexSearchableItems(std::vector<SearchableItem> items, Completion completion);
    void deleteSearchableItemsWithIdentifiers(std::vector<std::string> identifiers, Completion completion);
    void deleteAllSearchableItems(Completion completion);

    // What the index file holds now (read on the calling thread; an absent file is an
    // empty index).
    ErrorOr<std::vector<SearchableItem>> storedItems() const;
    const std::filesystem::path& indexFile() const { return m_indexFile; }

private:
    explicit SearchableIndex(std::filesystem::path indexFile);
    using Change = std::function<void(std::vector<SearchableItem>&)>;
    void change(Change change, Completion completion);
    ErrorOr<void> write(const std::vector<SearchableItem>& items) const;

    const std::filesystem::path m_indexFile;
    // Every read-modify-write of the file runs here, one at a time.
    const std::shared_ptr<DispatchQueue> m_queue;
};

} // namespace tov
