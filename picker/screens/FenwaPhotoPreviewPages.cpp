/*
 * Works out which page a scroll has reached, keeps the last progress by model so that a turn can
 * show the new page's own, and edits the lists handed back in preview-only mode. Each setter
 * stores two copies: removeAsset and restoreItem change the working one, while the given one stays
 * whole as the source for restoring.
 */
#include "picker/screens/FenwaPhotoPreviewPages.h"

#include "platform/foundation/MainThread.h"

#include <algorithm>

std::optional<int64_t> FenwaPhotoPreviewPages::pageAfterScrollingTo(double offsetX, double pageWidth, size_t count) const
{
    if (pageWidth <= 0)
        return std::nullopt;
    // Adding half a page makes the truncating cast pick the nearest page: at width 400, offset 500
    // gives page 1 and offset 600 gives page 2.
    const auto page = static_cast<int64_t>((offsetX + pageWidth / 2) / pageWidth);
    if (page < 0 || page >= static_cast<int64_t>(count) || page == m_page)
        return std::nullopt;
    return page;
}

void FenwaPhotoPreviewPages::turnToPage(int64_t page, const ZKOSFenwaAssetIccpModel* model)
{
    TOV_ASSERT_MAIN_THREAD("FenwaPhotoPreviewPages::turnToPage");
    m_page = page;
    // The progress is the new page's own: whatever another page downloads is not waited for.
    const auto found = model ? m_pageProgress.find(model) : m_pageProgress.end();
    m_progress = found == m_pageProgress.end() ? 0 : found->second;
}

bool FenwaPhotoPreviewPages::recordProgress(const ZKOSFenwaAssetIccpModel* model, double progress, const ZKOSFenwaAssetIccpModel* pageOnScreen)
{
    TOV_ASSERT_MAIN_THREAD("FenwaPhotoPreviewPages::recordProgress");
    // Stored even for a page off screen, since turnToPage looks it up later.
    m_pageProgress[model] = progress;
    if (model != pageOnScreen)
        return false;
    m_progress = progress;
    return true;
}

void FenwaPhotoPreviewPages::setPhotos(std::vector<ImagePointer> photos)
{
    m_photos = photos;
    m_givenPhotos = std::move(photos);
}

void FenwaPhotoPreviewPages::setAssets(std::vector<AssetPointer> assets)
{
    m_assets = assets;
    m_givenAssets = std::move(assets);
}

void FenwaPhotoPreviewPages::removeAsset(const std::string& localIdentifier)
{
    auto asset = std::find_if(m_assets.begin(), m_assets.end(), [&](const AssetPointer& a) { return a && a->localIdentifier == localIdentifier; });
    if (asset == m_assets.end())
        return;
    const auto at = static_cast<size_t>(asset - m_assets.begin());
    m_assets.erase(asset);
    // Images pair with assets by position, so the same index goes from both; the image list may be
    // shorter.
    if (at < m_photos.size())
        m_photos.erase(m_photos.begin() + static_cast<std::ptrdiff_t>(at));
}

void FenwaPhotoPreviewPages::restoreItem(size_t index)
{
    // The index counts in the caller's lists, which removals leave alone: from A, B, C, removing A
    // and restoring 0 gives B, C, A.
    if (index < m_givenAssets.size())
        m_assets.push_back(m_givenAssets[index]);
    if (index < m_givenPhotos.size())
        m_photos.push_back(m_givenPhotos[index]);
}
