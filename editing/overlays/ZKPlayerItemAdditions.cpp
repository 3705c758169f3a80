#include "editing/overlays/ZKPlayerItemAdditions.h"

#include "platform/foundation/MainThread.h"

#include <map>
#include <mutex>

namespace ZKPlayerItemAdditions {

namespace {

// The side table of synchronized layers. The item owns each entry's carrier through
// a key-value registration under a key it never announces (the one place an item
// keeps objects for others), so the carrier, and with it the layer, goes when the
// item goes; the carrier's destructor takes its row out of the table. An item may
// die on any thread, hence the lock.
constexpr const char* kSyncLayerKey = "ZKPlayerItemAdditions.syncLayer";

struct Carrier;
std::mutex s_lock;
std::map<const tov::PlayerItem*, std::weak_ptr<Carrier>> s_table; // Guarded by s_lock.

struct Carrier {
    explicit Carrier(const tov::PlayerItem* item)
        : item(item)
    {
    }
    ~Carrier()
    {
        std::lock_guard lock(s_lock);
        auto it = s_table.find(item);
        if (it != s_table.end() && it->second.expired())
            s_table.erase(it);
    }
    const tov::PlayerItem* const item;
    std::shared_ptr<tov::SynchronizedLayer> layer; // Main thread only.
};

std::shared_ptr<Carrier> carrierOf(const tov::PlayerItem& item)
{
    std::lock_guard lock(s_lock);
    auto it = s_table.find(&item);
    return it == s_table.end() ? nullptr : it->second.lock();
}

} // namespace

std::shared_ptr<tov::SynchronizedLayer> syncLayer(const tov::PlayerItem& item)
{
    auto carrier = carrierOf(item);
    return carrier ? carrier->layer : nullptr;
}

void setSyncLayer(tov::PlayerItem& item, std::shared_ptr<tov::SynchronizedLayer> layer)
{
    TOV_ASSERT_MAIN_THREAD("ZKPlayerItemAdditions::setSyncLayer");
    auto carrier = carrierOf(item);
    if (!layer) {
        if (carrier)
            item.removeObserver(carrier.get(), kSyncLayerKey);
        return;
    }
    if (!carrier) {
        carrier = std::make_shared<Carrier>(&item);
        {
            std::lock_guard lock(s_lock);
            s_table[&item] = carrier;
        }
        // The block is never called; holding the carrier is its whole purpose.
        item.addObserver(carrier, kSyncLayerKey, [carrier](const std::string&) { (void)carrier; });
    }
    carrier->layer = std::move(layer);
}

bool hasCompressVideoValidDuration(const tov::PlayerItem& item)
{
    return item.status() == tov::PlayerItemStatus::ReadyToPlay && item.duration().isValid();
}

void muteCompressVideoAudioTracks(tov::PlayerItem& item, bool mute)
{
    for (const auto& track : item.tracks()) {
        if (track->assetTrack()->mediaType == tov::MediaType::Audio)
            track->setEnabled(!mute);
    }
}

} // namespace ZKPlayerItemAdditions
