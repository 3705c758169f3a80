#pragma once

// The working state of one Done in the photo grid: one slot per selected item, in
// selection order, filled by that item's final image request whatever order the
// requests finish in; the set is complete exactly once, when every slot is filled.
// It also keeps the flag that decides when the "Synchronizing photos from iCloud"
// alert shows and goes. Main thread only (the requests report there); the grid's
// Done owns it through its request blocks.
//
// Decision: a final result without an image fails the whole Done at once (the grid
// then ends it with the iCloud failure state), so a Done never waits forever for a
// slot that cannot be filled. After the set is complete or failed, results are ignored.

#include "platform/graphics/Image.h"
#include "platform/photos/PhotoAsset.h"
#include "platform/photos/RequestInfo.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

class FenwaPickerDoneCollector {
public:
    using ImagePointer = std::shared_ptr<tov::Image>;
    using AssetPointer = std::shared_ptr<const tov::PhotoAsset>;

    enum class Outcome {
        // More slots are still empty.
        Waiting,
        // This result filled the last slot; deliver now.
        Complete,
        // This result had no image; end the Done with a failure.
        Failed,
        // The Done already ended; nothing to do.
        Ignored,
    };

    explicit FenwaPickerDoneCollector(std::vector<AssetPointer> assets);

    size_t count() const { return m_assets.size(); }
    // A final result for the item at slot (its position in the selection).
    Outcome placeFinalResult(size_t slot, ImagePointer photo, std::optional<tov::RequestInfo> info);
    // The slot of a failed Done.
    std::optional<size_t> failedSlot() const { return m_failedSlot; }
    bool hasEnded() const { return m_ended; }

    // A download progress report: true when the sync alert must show now (below 1,
    // while the flag is up and no alert is on screen; the flag then drops). A report
    // of 1 or more raises the flag again.
    bool progressShouldShowSyncAlert(double progress, bool alertExists);
    // Whether the alert on screen goes before delivery.
    bool alertFlag() const { return m_alertFlag; }

    const std::vector<ImagePointer>& photos() const { return m_photos; }
    const std::vector<AssetPointer>& assets() const { return m_assets; }
    // The infos of the filled slots, in slot order.
    std::vector<tov::RequestInfo> infos() const;

private:
    std::vector<AssetPointer> m_assets;
    std::vector<ImagePointer> m_photos;
    std::vector<std::optional<tov::RequestInfo>> m_infos;
    std::vector<bool> m_filled;
    size_t m_filledCount { 0 };
    bool m_ended { false };
    bool m_alertFlag { true };
    std::optional<size_t> m_failedSlot;
};
