#pragma once

// The photo preview pager's page state: the page on screen, the download progress of
// each page (so the page on screen answers with its own, and a download left behind
// never holds up Done), and, when the pager only previews what a caller handed in, the
// images and assets it hands back, kept in step as items are put back or picked again.
// Main thread only; the pager owns it.

#include "platform/graphics/Image.h"
#include "platform/photos/PhotoAsset.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ZKOSFenwaAssetIccpModel;

class FenwaPhotoPreviewPages {
public:
    using ImagePointer = std::shared_ptr<tov::Image>;
    using AssetPointer = std::shared_ptr<const tov::PhotoAsset>;

    // The page on screen, counted from the left.
    int64_t page() const { return m_page; }
    void setPage(int64_t page) { m_page = page; }
    // The page whose middle is under the middle of the screen, when it is another page
    // of the count.
    std::optional<int64_t> pageAfterScrollingTo(double offsetX, double pageWidth, size_t count) const;
    // Turns to the page: the progress becomes that page's own last one (0 when none).
    void turnToPage(int64_t page, const ZKOSFenwaAssetIccpModel* model);

    // The download progress of the page on screen, 0...1.
    double progress() const { return m_progress; }
    // Notes a page's download progress; answers whether the page is the one on screen
    // (whose progress it then is).
    bool recordProgress(const ZKOSFenwaAssetIccpModel* model, double progress, const ZKOSFenwaAssetIccpModel* pageOnScreen);

    // Preview-only mode: the images and assets Done hands back. Setting them also keeps
    // the caller's lists, which an item picked again takes its own from.
    const std::vector<ImagePointer>& photos() const { return m_photos; }
    void setPhotos(std::vector<ImagePointer> photos);
    const std::vector<AssetPointer>& assets() const { return m_assets; }
    void setAssets(std::vector<AssetPointer> assets);
    // The asset of that identifier leaves the lists, with the image beside it.
    void removeAsset(const std::string& localIdentifier);
    // The caller's asset and image at that index come back, at the end of the lists.
    void restoreItem(size_t index);

private:
    int64_t m_page { 0 };
    double m_progress { 0 };
    // The last progress each page's download reported, by model; 0 once given up.
    std::map<const ZKOSFenwaAssetIccpModel*, double> m_pageProgress;
    std::vector<ImagePointer> m_photos;
    std::vector<AssetPointer> m_assets;
    std::vector<ImagePointer> m_givenPhotos;
    std::vector<AssetPointer> m_givenAssets;
};
