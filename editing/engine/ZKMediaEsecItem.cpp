/*
 * Wraps one media file as a timeline item and loads its asset's values in the background.
 * Preparation checks the loaded keys, records the outcome, sets timeRange to the full source and
 * then passes control to a virtual step that reports to the caller. Trim checks depend on that
 * outcome, while title, equality and hash work without it.
 */
#include "editing/engine/ZKMediaEsecItem.h"

#include "platform/foundation/MainThread.h"

#include <filesystem>

using namespace tov;

namespace {

std::string lastPathComponent(const std::string& url)
{
    std::string path = url.rfind("file://", 0) == 0 ? url.substr(7) : url;
    return std::filesystem::path(path).filename().string();
}

} // namespace

std::shared_ptr<ZKMediaEsecItem> ZKMediaEsecItem::initWithURL(const std::string& url)
{
    return std::shared_ptr<ZKMediaEsecItem>(new ZKMediaEsecItem(url));
}

// The file name and the asset are both made from m_url, so m_url has to stay declared before them
// in the class.
ZKMediaEsecItem::ZKMediaEsecItem(std::string url)
    : m_url(std::move(url))
    , m_filename(lastPathComponent(m_url))
    , m_asset(Asset::createWithURL(m_url))
{
}

std::string ZKMediaEsecItem::title()
{
    if (m_title)
        return *m_title;
    std::string found;
    for (const auto& item : m_asset->commonMetadata()) {
        if (item.commonKey == kMetadataCommonKeyTitle) {
            found = item.stringValue;
            break;
        }
    }
    // An empty title tag counts as missing. The result is stored, so the metadata is searched once
    // at most.
    m_title = found.empty() ? m_filename : found;
    return *m_title;
}

void ZKMediaEsecItem::prepareWithCompletionBlock(CompletionBlock block)
{
    TOV_ASSERT_MAIN_THREAD("ZKMediaEsecItem::prepareWithCompletionBlock");
    // The captured pointer keeps the item alive until loading ends, even if the caller lets go of
    // it.
    auto self = shared_from_this();
    m_asset->loadValuesAsynchronouslyForKeys({ "tracks", "composable", "duration", "commonMetadata" }, [self, block = std::move(block)] {
        auto loaded = [&](const char* key) { return self->m_asset->statusOfValueForKey(key) == KeyValueStatus::Loaded; };
        // commonMetadata is requested but not required, because title() can fall back to the file
        // name.
        bool ok = loaded("tracks") && loaded("duration") && loaded("composable");
        self->m_prepared = ok;
        if (!ok) {
            if (block)
                block(false);
            return;
        }
        self->timeRange = TimeRange::make(MediaTime::zero(), self->m_asset->duration());
        self->performPostPrepareActionsWithCompressVideoCompletionBlock(block);
    });
}

void ZKMediaEsecItem::performPostPrepareActionsWithCompressVideoCompletionBlock(CompletionBlock block)
{
    if (block)
        block(prepared());
}

bool ZKMediaEsecItem::isCompressVideoTrimmed()
{
    if (!prepared())
        return false;
    return timeRange.duration < m_asset->duration();
}

std::shared_ptr<PlayerItem> ZKMediaEsecItem::makeCompressVideoPlayable() const { return PlayerItem::create(m_asset); }

bool ZKMediaEsecItem::isKindOfMyClass(const ZKMediaEsecItem&) const { return true; }

bool ZKMediaEsecItem::isEqual(const std::shared_ptr<ZKMediaEsecItem>& other) const
{
    if (!other)
        return false;
    if (other.get() == this)
        return true;
    return isKindOfMyClass(*other) && other->m_url == m_url;
}

// Hashes just the URL, which equal items share, so items that compare equal also hash equal.
size_t ZKMediaEsecItem::hash() const { return std::hash<std::string> {}(m_url); }
