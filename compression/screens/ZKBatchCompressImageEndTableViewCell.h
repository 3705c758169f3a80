#pragma once

// A row of the image result screen: the video result row with photo texts ("Original
// Image"), no storage line, and the written file's own thumbnail on the result side,
// made by the thumbnail service at the target size and the screen's scale. When the
// service can make none, the result side shows the source photo's thumbnail. A row
// reused for another result never shows a late thumbnail of the former one.
// Main thread only; the service's answers hop to main before they touch a view.

#include "compression/screens/ZKBatchCompressImageEndTableViewCellDelegate.h"
#include "compression/screens/ZKBrimvaleEndEmslTableViewCell.h"
#include "platform/services/ThumbnailRequest.h"

#include <cstdint>
#include <memory>

class ZKBatchCompressImageEndTableViewCell : public ZKBrimvaleEndEmslTableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "imageCellId";

    static std::shared_ptr<ZKBatchCompressImageEndTableViewCell> create(const std::string& reuseIdentifier = kReuseIdentifier);
    ~ZKBatchCompressImageEndTableViewCell() override;
    std::string className() const override { return "ZKBatchCompressImageEndTableViewCell"; }

    // Whether the result side shows the source's picture because the file has no thumbnail.
    bool showsSourceAsResult() const { return m_resultThumbnailFailed; }

protected:
    friend class tov::View;
    explicit ZKBatchCompressImageEndTableViewCell(std::string reuseIdentifier);
    void configure() override;
    void showSourceImage(const ZKThumbnailEmslBinder::ImagePointer& image) override;
    void clearSourceImage() override;

private:
    void requestResultThumbnail();
    void cancelResultThumbnail();

    // Main thread only.
    std::shared_ptr<tov::ThumbnailRequest> m_resultRequest;
    // Counts result requests, so that a report of an earlier one is dropped.
    uint64_t m_resultGeneration { 0 };
    bool m_resultThumbnailFailed { false };
    // The best kind of picture shown for the current result (0: none yet).
    uint32_t m_bestResultType { 0 };
};
