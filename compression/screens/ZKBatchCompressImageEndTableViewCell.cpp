#include "compression/screens/ZKBatchCompressImageEndTableViewCell.h"

#include "frame/base/ZKAppLocalizeEoesUtil.h"
#include "library/items/ZKFileEoesModel.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/services/ThumbnailGenerator.h"
#include "platform/ui/Screen.h"

std::shared_ptr<ZKBatchCompressImageEndTableViewCell> ZKBatchCompressImageEndTableViewCell::create(const std::string& reuseIdentifier)
{
    return make<ZKBatchCompressImageEndTableViewCell>({ 0, 0, 375, kRowHeight }, reuseIdentifier);
}

ZKBatchCompressImageEndTableViewCell::ZKBatchCompressImageEndTableViewCell(std::string reuseIdentifier)
    : ZKBrimvaleEndEmslTableViewCell(std::move(reuseIdentifier))
{
    beforeOriginalLabel()->setText(ZKAppLocalizeEoesUtil::localizedStringForKeyWithDefault("Original Image", "Original Image") + ":");
    // Photos are kept in Photos, not listed by path; a photo has no play length.
    afterFilePathLabel()->setHidden(true);
    afterTimeLengthLabel()->setHidden(true);
    beforeTimeLengthLabel()->setHidden(true);
    // A photo is previewed, not played: the buttons cover the thumbnails without a glyph.
    afterPreviewButton()->setImage(nullptr, tov::ControlStateNormal);
    beforePreviewButton()->setImage(nullptr, tov::ControlStateNormal);
}

ZKBatchCompressImageEndTableViewCell::~ZKBatchCompressImageEndTableViewCell()
{
    // The answer blocks hold the row only weakly, so this spares the service needless work; it is
    // not what keeps late answers off a destroyed row.
    cancelResultThumbnail();
}

void ZKBatchCompressImageEndTableViewCell::configure()
{
    // A new result: the former one's thumbnail and its failure no longer apply.
    cancelResultThumbnail();
    // Cancelling cannot recall a block already queued on main. Such a block carries the old number
    // and drops out at its generation check.
    ++m_resultGeneration;
    m_resultThumbnailFailed = false;
    m_bestResultType = 0;
    afterIconImageView()->setImage(nullptr);
    ZKBrimvaleEndEmslTableViewCell::configure();
    // With no written file there is no request and no failure either, so the result side stays
    // empty instead of borrowing the source picture.
    if (!assetModel()->destFilePath.empty())
        requestResultThumbnail();
}

void ZKBatchCompressImageEndTableViewCell::showSourceImage(const ZKThumbnailEmslBinder::ImagePointer& image)
{
    beforeIconImageView()->setImage(image);
    // The failure may have been reported before this picture arrived, when there was nothing to
    // copy yet.
    if (m_resultThumbnailFailed)
        afterIconImageView()->setImage(image);
}

void ZKBatchCompressImageEndTableViewCell::clearSourceImage()
{
    beforeIconImageView()->setImage(nullptr);
    if (m_resultThumbnailFailed)
        afterIconImageView()->setImage(nullptr);
}

void ZKBatchCompressImageEndTableViewCell::requestResultThumbnail()
{
    const auto& model = *assetModel();
    m_resultRequest = tov::ThumbnailRequest::create(ZKFileEoesModel::fileURLForPath(model.destFilePath), model.afterVideoSize,
        tov::Screen::main().scale(), tov::kThumbnailRepresentationTypesAll);
    const uint64_t generation = m_resultGeneration;
    // shared_from_this() needs a shared_ptr that already owns the row, so this method must not be
    // called from the constructor.
    std::weak_ptr<ZKBatchCompressImageEndTableViewCell> weak
        = std::static_pointer_cast<ZKBatchCompressImageEndTableViewCell>(shared_from_this());
    tov::ThumbnailGenerator::sharedGenerator()->generateRepresentationsForRequest(m_resultRequest,
        [weak, generation](std::shared_ptr<tov::ThumbnailRepresentation> representation, tov::ThumbnailRepresentationType type,
            std::optional<tov::Error> error) {
            tov::DispatchQueue::main()->async([weak, generation, representation, type, failed = error.has_value()] {
                auto row = weak.lock();
                if (!row || generation != row->m_resultGeneration)
                    return;
                if (!failed && representation && representation->image) {
                    // A better kind shown already stays.
                    if (static_cast<uint32_t>(type) >= row->m_bestResultType) {
                        // The comparison starts from 0 and lets equal kinds through: answers of
                        // kinds 0, 2 and 1, in that order, show the first, replace it with the
                        // second and ignore the third.
                        row->m_bestResultType = static_cast<uint32_t>(type);
                        row->afterIconImageView()->setImage(representation->image);
                    }
                    return;
                }
                row->m_resultThumbnailFailed = true;
                row->afterIconImageView()->setImage(row->beforeIconImageView()->image());
            });
        });
}

void ZKBatchCompressImageEndTableViewCell::cancelResultThumbnail()
{
    // The member is emptied before the call, so a second cancel finds nothing to do.
    if (auto request = std::exchange(m_resultRequest, nullptr))
        tov::ThumbnailGenerator::sharedGenerator()->cancelRequest(request);
}
