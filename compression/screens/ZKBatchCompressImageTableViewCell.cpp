/*
 * Builds and lays out one row of the batch list: a square thumbnail, then the source values, an
 * arrow and the target values in two equal columns. The constructor makes the views once,
 * setAssetModel() copies the model's values into the labels as text, and layoutSubviews() places
 * everything from the current bounds. The row never sets a picture itself; it only offers the
 * image view. Taps go out through a weakly held delegate.
 */
#include "compression/screens/ZKBatchCompressImageTableViewCell.h"

#include "compression/screens/ZKVideoRowEmslParts.h"
#include "frame/base/ZKStringFormat.h"
#include "frame/ui/ZKLabelFitting.h"
#include "platform/foundation/MainThread.h"
#include "platform/ui/SystemColor.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace {

constexpr double kMargin = 12;
constexpr double kThumbnailSize = 96;

std::shared_ptr<tov::Label> makeValueLabel(double size, tov::FontWeight weight)
{
    return ZKLabelFitting::shrinkingLabel(size, weight, tov::SystemColor::label());
}

} // namespace

std::shared_ptr<ZKBatchCompressImageTableViewCell> ZKBatchCompressImageTableViewCell::create(const std::string& reuseIdentifier)
{
    return make<ZKBatchCompressImageTableViewCell>({ 0, 0, 375, kRowHeight }, reuseIdentifier);
}

ZKBatchCompressImageTableViewCell::ZKBatchCompressImageTableViewCell(std::string reuseIdentifier)
    : TableViewCell(tov::TableViewCellStyle::Default, std::move(reuseIdentifier))
    , m_previewImageView(tov::ImageView::create())
    , m_beforeDimensionsLabel(makeValueLabel(15, tov::FontWeight::Semibold))
    , m_beforeImageSizeLabel(makeValueLabel(13, tov::FontWeight::Regular))
    , m_arrowLabel(makeValueLabel(20, tov::FontWeight::Regular))
    , m_afterDimensionsLabel(makeValueLabel(15, tov::FontWeight::Semibold))
    , m_afterImageSizeLabel(makeValueLabel(13, tov::FontWeight::Regular))
{
    selectionStyle = tov::TableViewCellSelectionStyle::None;
    m_previewImageView->layer()->setCornerRadius(5);
    // Aspect fill scales the picture until it covers the square, so the longer side sticks out.
    // Without masking, that part would be drawn over the neighbouring labels and the corners would
    // not look round.
    m_previewImageView->layer()->setMasksToBounds(true);
    m_previewImageView->setContentMode(tov::ContentMode::ScaleAspectFill);
    // The recognizer added below depends on this: a view that takes no touches would never report
    // a tap.
    m_previewImageView->userInteractionEnabled = true;
    // The row owns the recognizer through its image view, so this outlives no call.
    m_previewImageView->addGestureRecognizer(tov::TapGestureRecognizer::create([this](tov::GestureRecognizer&) { onPreviewImageViewTapped(); }));
    m_beforeImageSizeLabel->setTextColor(tov::SystemColor::secondaryLabel());
    m_afterImageSizeLabel->setTextColor(tov::SystemColor::systemBlue());
    m_arrowLabel->setText("→");
    m_arrowLabel->setTextColor(tov::SystemColor::secondaryLabel());
    m_arrowLabel->setTextAlignment(tov::TextAlignment::Center);
    for (const auto& view : std::initializer_list<std::shared_ptr<tov::View>> { m_previewImageView, m_beforeDimensionsLabel,
             m_beforeImageSizeLabel, m_arrowLabel, m_afterDimensionsLabel, m_afterImageSizeLabel })
        contentView()->addSubview(view);
}

void ZKBatchCompressImageTableViewCell::setAssetModel(std::shared_ptr<ZKAssetEmslModel> model)
{
    TOV_ASSERT_MAIN_THREAD("ZKBatchCompressImageTableViewCell::setAssetModel");
    // The model is shared, not copied, and the row does not watch it. New targets written into it
    // show only when this runs again, which is why the screen reloads the table after each change.
    m_assetModel = std::move(model);
    if (!m_assetModel)
        return;
    m_beforeDimensionsLabel->setText(ZKVideoRowEmslParts::pixelSizeText(m_assetModel->beforeVideoSize));
    // Decimal units, as the picker and the result row show the same photo's bytes.
    m_beforeImageSizeLabel->setText(ZKStringFormat::stringWithFileSizeInThousands(m_assetModel->beforeVideoFileSize));
    m_afterDimensionsLabel->setText(ZKVideoRowEmslParts::pixelSizeText(m_assetModel->afterVideoSize));
    m_afterImageSizeLabel->setText("≈" + ZKStringFormat::stringWithFileSizeInThousands(m_assetModel->afterVideoFileSize));
}

void ZKBatchCompressImageTableViewCell::onPreviewImageViewTapped()
{
    // The lock keeps the delegate alive for the length of the call. If it is already gone, the tap
    // is ignored.
    if (auto receiver = m_delegate.lock())
        receiver->batchCompressImageTableViewCellBeforePreviewTouched(*this);
}

void ZKBatchCompressImageTableViewCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    const tov::Rect b = contentView()->bounds();
    // At the row height of 120 this gives (120 - 96) / 2 = 12, the same as the side margin.
    const double top = (b.height() - kThumbnailSize) / 2;
    m_previewImageView->setFrame({ kMargin, top, kThumbnailSize, kThumbnailSize });
    const double left = kMargin * 2 + kThumbnailSize;
    const double arrowWidth = 28;
    // The two columns share what the thumbnail, margins and arrow leave. At a width of 375, left
    // is 120 and each column is (375 - 120 - 12 - 28) / 2 = 107.5. A narrower row could make this
    // negative, so it stops at 0.
    const double column = std::max(0.0, (b.width() - left - kMargin - arrowWidth) / 2);
    const double middle = b.height() / 2;
    // Both lines are set around the middle: at a height of 120 the dimensions take 36 to 58 and
    // the file size 62 to 82, leaving 4 between them.
    m_beforeDimensionsLabel->setFrame({ left, middle - 24, column, 22 });
    m_beforeImageSizeLabel->setFrame({ left, middle + 2, column, 20 });
    m_arrowLabel->setFrame({ left + column, middle - 14, arrowWidth, 28 });
    // With the widths above this column runs from 255.5 to 363, which keeps the right margin of
    // 12.
    m_afterDimensionsLabel->setFrame({ left + column + arrowWidth, middle - 24, column, 22 });
    m_afterImageSizeLabel->setFrame({ left + column + arrowWidth, middle + 2, column, 20 });
}
