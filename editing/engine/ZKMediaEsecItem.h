#pragma once

// A timeline item over a media file: the file's URL and name, its asset (opened
// with precise timing), a display title, and preparation, which loads what the
// builders need and resets timeRange to the whole source. Made and changed on
// the main thread; the preparation block runs on a global queue of the media
// layer (callers hop to the main queue themselves). Two items are equal when
// the other is of the receiver's class (or a subclass) with an equal URL.

#include "editing/engine/ZKTimelineEsecItem.h"
#include "platform/media/Asset.h"
#include "platform/media/MediaConstants.h"
#include "platform/media/PlayerItem.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class ZKMediaEsecItem : public ZKTimelineEsecItem, public std::enable_shared_from_this<ZKMediaEsecItem> {
public:
    using CompletionBlock = std::function<void(bool)>;

    static std::shared_ptr<ZKMediaEsecItem> initWithURL(const std::string& url);

    const std::string& url() const { return m_url; }
    const std::shared_ptr<tov::Asset>& asset() const { return m_asset; }
    const std::string& filename() const { return m_filename; }
    // The stored title, else the title tag of the common metadata, else the file name; kept once read.
    std::string title();
    void setTitle(std::string title) { m_title = std::move(title); }
    bool prepared() const { return m_prepared.load(); }
    // Nil for a plain media item.
    virtual std::optional<tov::MediaType> mediaType() const { return std::nullopt; }

    // Returns at once; block (may be empty) runs exactly once on a global queue with the outcome.
    void prepareWithCompletionBlock(CompletionBlock block);
    // The step after a successful load; calls block with prepared().
    virtual void performPostPrepareActionsWithCompressVideoCompletionBlock(CompletionBlock block);

    bool isCompressVideoTrimmed();
    std::shared_ptr<tov::PlayerItem> makeCompressVideoPlayable() const;
    bool isEqual(const std::shared_ptr<ZKMediaEsecItem>& other) const;
    size_t hash() const;

protected:
    explicit ZKMediaEsecItem(std::string url);
    // True when other is of this object's class or a subclass of it.
    virtual bool isKindOfMyClass(const ZKMediaEsecItem& other) const;

private:
    const std::string m_url;
    const std::string m_filename;
    const std::shared_ptr<tov::Asset> m_asset;
    std::optional<std::string> m_title;
    std::atomic<bool> m_prepared { false };
};
