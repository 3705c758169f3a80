/*
 * Keeps the registered items in one JSON file and applies each change as a read, an edit in memory
 * and a write of the whole list. The three public methods that change the index only build an edit
 * function. change() checks availability, then queues a block that runs storedItems(), the edit
 * and write() in that order. As the queue is serial, two changes cannot both start from the same
 * old list and lose each other's items. Early refusals and final results alike reach the
 * completion through completeOnMain().
 */
#include "platform/services/SearchableIndex.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/DeviceSettings.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/SettingsFileReader.h"
#include "platform/services/DeviceScopedInstance.h"

#include <cerrno>

namespace tov {

namespace {

DeviceScopedInstance<SearchableIndex>& instances()
{
    static DeviceScopedInstance<SearchableIndex> holder;
    return holder;
}

Error indexError(SearchIndexErrorCode code, const std::string& description)
{
    return Error::make(kSearchIndexErrorDomain, static_cast<int64_t>(code), description);
}

// Drops an empty completion here, so callers need not test for one. It queues even when already on
// the main thread, so a completion does not run inside the call that asked for the change.
void completeOnMain(const SearchableIndex::Completion& completion, std::optional<Error> error)
{
    if (completion)
        DispatchQueue::main()->async([completion, error = std::move(error)] { completion(error); });
}

} // namespace

std::shared_ptr<SearchableIndex> SearchableIndex::defaultSearchableIndex()
{
    return instances().get([] {
        auto file = Sandbox::current()->libraryDirectory() / "Spotlight" / "index.json";
        return std::shared_ptr<SearchableIndex>(new SearchableIndex(file));
    });
}

SearchableIndex::SearchableIndex(std::filesystem::path indexFile)
    : m_indexFile(std::move(indexFile))
    , m_queue(DispatchQueue::createSerial("tov.services.searchindex"))
{
}

bool SearchableIndex::isIndexingAvailable()
{
    return DeviceSettings::current()->boolean(kAvailableKey, true);
}

void SearchableIndex::indexSearchableItems(std::vector<SearchableItem> items, Completion completion)
{
    // The whole batch is checked before anything is queued, and ahead of the availability test, so
    // an empty identifier gives InvalidItem even when indexing is off.
    for (const auto& item : items) {
        if (item.uniqueIdentifier.empty()) {
            completeOnMain(completion, indexError(SearchIndexErrorCode::InvalidItem, "A searchable item needs a unique identifier."));
            return;
        }
    }
    change([items = std::move(items)](std::vector<SearchableItem>& stored) {
        for (const auto& item : items) {
            // A replaced item moves to the end, and the last duplicate within a batch wins. With A
            // and B stored, indexing A1, C, A2 (A1 and A2 sharing A's identifier) leaves B, C, A2.
            std::erase_if(stored, [&](const SearchableItem& old) { return old.uniqueIdentifier == item.uniqueIdentifier; });
            stored.push_back(item);
        }
    },
        std::move(completion));
}

void SearchableIndex::deleteSearchableItemsWithIdentifiers(std::vector<std::string> identifiers, Completion completion)
{
    // Identifiers that are not in the index are passed over without an error; the list is still
    // written back and the completion reports that write.
    change([identifiers = std::move(identifiers)](std::vector<SearchableItem>& stored) {
        std::erase_if(stored, [&](const SearchableItem& old) {
            return std::find(identifiers.begin(), identifiers.end(), old.uniqueIdentifier) != identifiers.end();
        });
    },
        std::move(completion));
}

void SearchableIndex::deleteAllSearchableItems(Completion completion)
{
    change([](std::vector<SearchableItem>& stored) { stored.clear(); }, std::move(completion));
}

void SearchableIndex::change(Change change, Completion completion)
{
    // Tested when the call is made, not when the block runs, so turning the setting off later does
    // not stop work already queued.
    if (!isIndexingAvailable()) {
        completeOnMain(completion, indexError(SearchIndexErrorCode::Unavailable, "Search indexing is not available on this device."));
        return;
    }
    // The index lives as long as work is queued for it.
    auto self = shared_from_this();
    m_queue->async([self, change = std::move(change), completion = std::move(completion)] {
        auto stored = self->storedItems();
        std::vector<SearchableItem> items;
        if (stored.isError()) {
            // A broken index is rebuilt from what the app registers, as the system
            // does; it is set aside rather than overwritten so nothing is lost unseen,
            // each broken copy under a name of its own.
            auto aside = AtomicFile::setAside(self->m_indexFile);
            // With the broken file still in place, going on would write over it. The change is
            // dropped instead, and the completion gets WriteFailed with the failed move as its
            // underlying error.
            if (aside.isError()) {
                logLine("SearchableIndex: " + stored.error().toString() + "; left in place, as it could not be moved aside: " + aside.error().localizedDescription());
                Error error = indexError(SearchIndexErrorCode::WriteFailed, "The search index could not be saved.");
                error.underlying = std::make_shared<Error>(aside.releaseError());
                completeOnMain(completion, std::move(error));
                return;
            }
            logLine("SearchableIndex: " + stored.error().toString() + "; set the unreadable index aside as " + aside->string());
        } else {
            items = stored.releaseValue();
        }
        // After a broken file was set aside, items is empty here, so the new index holds just what
        // this change adds; a deletion then writes an empty list.
        change(items);
        auto written = self->write(items);
        completeOnMain(completion, written.isError() ? std::optional<Error>(written.releaseError()) : std::nullopt);
    });
}

ErrorOr<std::vector<SearchableItem>> SearchableIndex::storedItems() const
{
    // A pipe or a device in the index's place must not hang or swamp the app.
    auto contents = SettingsFileReader::read(m_indexFile);
    // Only a missing file counts as an empty index. Other read failures are returned as errors, so
    // that change() sets the file aside instead of treating it as empty and replacing it.
    if (contents.isError() && contents.error().domain == kPOSIXErrorDomain && contents.error().code == ENOENT)
        return std::vector<SearchableItem> {};
    if (contents.isError())
        return contents.releaseError();
    auto parsed = Value::fromJSON(*contents);
    if (parsed.isError())
        return parsed.releaseError();
    // Valid JSON of another shape is refused too, which sends it down the same path as unparsable
    // text.
    if (!parsed->isDictionary() || !(*parsed)["items"].isArray())
        return Error::make(kCocoaErrorDomain, 259, "The search index file has no item list.");
    std::vector<SearchableItem> items;
    // One bad entry fails the whole read, so a partly readable list is not written back without
    // its bad entries.
    for (const auto& entry : (*parsed)["items"].asArray())
        items.push_back(TRY(SearchableItem::fromValue(entry)));
    return items;
}

ErrorOr<void> SearchableIndex::write(const std::vector<SearchableItem>& items) const
{
    Value::Array entries;
    for (const auto& item : items)
        entries.push_back(item.toValue());
    auto written = AtomicFile::write(m_indexFile, Value(Value::Dictionary { { "items", Value(std::move(entries)) } }).toJSON(true));
    if (written.isError()) {
        // Callers see a single error domain for index failures; the cause from the file system
        // stays reachable as the underlying error.
        Error error = indexError(SearchIndexErrorCode::WriteFailed, "The search index could not be saved.");
        error.underlying = std::make_shared<Error>(written.releaseError());
        return error;
    }
    return {};
}

} // namespace tov
