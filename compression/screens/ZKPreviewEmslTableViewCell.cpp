/*
 * Shows one picked video and its estimated output as two mirrored halves of a list row, with the
 * output's share of the source size between them. A model enters through setAssetModel, which
 * passes its asset to the thumbnail binder, copies the asset's facts into the shared model and
 * rewrites the labels. The binder answers later through two callbacks that set or clear both
 * pictures together. Layout reads the model again, so an estimate changed in place shows after the
 * next pass. Taps leave through the weakly held delegate.
 */
#include "compression/screens/ZKPreviewEmslTableViewCell.h"

#include "compression/screens/ZKVideoRowEmslParts.h"
#include "frame/base/ZKColorConstructors.h"
#include "frame/base/ZKStringFormat.h"
#include "frame/ui/ZKLabelFitting.h"
#include "platform/foundation/MainThread.h"
#include "platform/photos/PhotoAsset.h"
#include "platform/ui/BezierPath.h"
#include "platform/ui/SystemColor.h"

#include <algorithm>

namespace {

// The middle column holding the percentage.
constexpr double kPercentageColumnWidth = 48;
constexpr double kSideMargin = 12;
// The column adds up to 10 + 80 + 4 + 2 * 16 = 126 points, which leaves 4 of kRowHeight's 130. A
// taller thumbnail or text line needs a taller row.
constexpr double kThumbnailTop = 10;
constexpr double kThumbnailHeight = 80;
// A thumbnail fills its half up to a phone's proportions; on a wider screen it keeps
// them, centred, instead of showing a thin band across the video's middle.
constexpr double kWidestThumbnail = 2 * kThumbnailHeight;
constexpr double kTextLineHeight = 16;

std::shared_ptr<tov::Label> makeTextLabel(double size, tov::FontWeight weight)
{
    auto label = ZKLabelFitting::shrinkingLabel(size, weight, tov::SystemColor::label());
    label->setTextAlignment(tov::TextAlignment::Center);
    return label;
}

}

std::shared_ptr<ZKPreviewEmslTableViewCell> ZKPreviewEmslTableViewCell::create(const std::string& reuseIdentifier)
{
    return make<ZKPreviewEmslTableViewCell>({ 0, 0, 375, kRowHeight }, reuseIdentifier);
}

ZKPreviewEmslTableViewCell::ZKPreviewEmslTableViewCell(std::string reuseIdentifier)
    : TableViewCell(tov::TableViewCellStyle::Default, std::move(reuseIdentifier))
    , m_beforeImageView(ZKVideoRowEmslParts::makeThumbnailView())
    , m_beforeVideoSizeLabel(ZKVideoRowEmslParts::makeOverlayLabel(tov::RectCornerBottomLeft))
    , m_beforeFrameRateLabel(ZKVideoRowEmslParts::makeOverlayLabel(tov::RectCornerBottomRight))
    , m_beforeVideoFileSizeLabel(makeTextLabel(13, tov::FontWeight::Semibold))
    , m_beforeBitRateLabel(makeTextLabel(12, tov::FontWeight::Regular))
    , m_savePercentageLabel(makeTextLabel(15, tov::FontWeight::Bold))
    , m_afterImageView(ZKVideoRowEmslParts::makeThumbnailView())
    , m_afterVideoSizeLabel(ZKVideoRowEmslParts::makeOverlayLabel(tov::RectCornerBottomLeft))
    , m_afterFrameRateLabel(ZKVideoRowEmslParts::makeOverlayLabel(tov::RectCornerBottomRight))
    , m_afterVideoFileSizeLabel(makeTextLabel(13, tov::FontWeight::Semibold))
    , m_afterBitRateLabel(makeTextLabel(12, tov::FontWeight::Regular))
    , m_beforePreviewButton(ZKVideoRowEmslParts::makePlayButton())
    , m_afterPreviewButton(ZKVideoRowEmslParts::makePlayButton())
{
    selectionStyle = tov::TableViewCellSelectionStyle::None;
    m_beforeBitRateLabel->setTextColor(tov::SystemColor::secondaryLabel());
    m_afterBitRateLabel->setTextColor(tov::SystemColor::secondaryLabel());
    for (const auto& view : std::initializer_list<std::shared_ptr<tov::View>> { m_beforeImageView, m_beforePreviewButton,
             m_beforeVideoSizeLabel, m_beforeFrameRateLabel, m_beforeVideoFileSizeLabel, m_beforeBitRateLabel, m_savePercentageLabel,
             m_afterImageView, m_afterPreviewButton, m_afterVideoSizeLabel, m_afterFrameRateLabel, m_afterVideoFileSizeLabel,
             m_afterBitRateLabel })
        contentView()->addSubview(view);
    // The handlers hold a plain this because the row holds the buttons: a strong pointer back
    // would form a cycle, and the row would not be freed.
    m_beforePreviewButton->addAction(
        [this](tov::Control&) { onBeforePreviewButtonTouched(); }, tov::ControlEventTouchUpInside);
    m_afterPreviewButton->addAction(
        [this](tov::Control&) { onAfterPreviewButtonTouched(); }, tov::ControlEventTouchUpInside);
    // This comes after the image views are built, since the callbacks write to them. It also gives
    // m_binder a value before setAssetModel or the header's accessors use it without a null check.
    setThumbnailBinder(ZKThumbnailEmslBinder::create());
}

// The binder must not be null, as its callbacks are assigned at once. A binder set later knows
// nothing of the current model until setAssetModel runs again.
void ZKPreviewEmslTableViewCell::setThumbnailBinder(std::shared_ptr<ZKThumbnailEmslBinder> binder)
{
    m_binder = std::move(binder);
    // The row owns the binder, and the binder's calls come on the main thread while
    // the row lives; a raw pointer back is safe (the binder never outlives the row).
    m_binder->showImage = [this](const ZKThumbnailEmslBinder::ImagePointer& image) {
        // Both halves get the source's picture: the "after" side is only an estimate, so there is
        // no compressed frame to show.
        m_beforeImageView->setImage(image);
        m_afterImageView->setImage(image);
    };
    m_binder->clearImage = [this] {
        m_beforeImageView->setImage(nullptr);
        m_afterImageView->setImage(nullptr);
    };
}

void ZKPreviewEmslTableViewCell::setAssetModel(std::shared_ptr<ZKAssetEmslModel> model)
{
    TOV_ASSERT_MAIN_THREAD("ZKPreviewEmslTableViewCell::setAssetModel");
    m_assetModel = std::move(model);
    const auto asset = m_assetModel ? m_assetModel->asset : nullptr;
    // The binder is called for a null asset too, so that a row losing its model also changes what
    // the binder is bound to.
    m_binder->bindAsset(asset, frame().width());
    // The model is shared, so its other holders see these values as well. They are written before
    // the labels, which print beforeVideoSize.
    if (m_assetModel && asset) {
        m_assetModel->duration = asset->duration;
        m_assetModel->beforeVideoSize = { static_cast<double>(asset->pixelWidth), static_cast<double>(asset->pixelHeight) };
    }
    updateViewDisplay();
}

void ZKPreviewEmslTableViewCell::updateViewDisplay()
{
    writeLabels();
    // The overlays are as wide as their texts.
    setNeedsLayout();
}

void ZKPreviewEmslTableViewCell::writeLabels()
{
    if (!m_assetModel)
        return;
    const auto& model = *m_assetModel;
    m_beforeVideoSizeLabel->setText(ZKVideoRowEmslParts::pixelSizeText(model.beforeVideoSize));
    m_beforeVideoFileSizeLabel->setText(ZKStringFormat::stringWithFileSizeInThousands(model.beforeVideoFileSize));
    m_beforeBitRateLabel->setText(ZKStringFormat::stringWithBitRate(model.beforeBitRate));
    // A rate below 1 counts as unknown and leaves the overlay blank instead of reading "0 FPS".
    m_beforeFrameRateLabel->setText(model.beforeFrameRate < 1 ? std::string() : std::to_string(model.beforeFrameRate) + " FPS");
    m_afterVideoSizeLabel->setText(ZKVideoRowEmslParts::pixelSizeText(model.afterVideoSize));
    m_afterVideoFileSizeLabel->setText("≈" + ZKStringFormat::stringWithFileSizeInThousands(model.afterVideoFileSize));
    m_afterBitRateLabel->setText(ZKStringFormat::stringWithBitRate(model.afterBitRate));
    m_afterFrameRateLabel->setText(std::to_string(model.afterFrameRate) + " FPS");
    // The percentage can be empty; the label then goes blank and takes the standard colour.
    const auto percentage = ZKVideoRowEmslParts::savePercentage(model.afterVideoFileSize, model.beforeVideoFileSize);
    m_savePercentageLabel->setText(percentage ? std::to_string(percentage->percent) + "%" : std::string());
    // The colour is set on both paths because rows are reused: a row that last showed a larger
    // output would otherwise keep its warning colour.
    m_savePercentageLabel->setTextColor(percentage && percentage->larger ? ZKColorConstructors::colorWithHexRGB("#FF8557") : tov::SystemColor::label());
}

// The row passes itself, so the receiver can read the model from it. With the delegate gone the
// tap does nothing.
void ZKPreviewEmslTableViewCell::onBeforePreviewButtonTouched()
{
    if (auto receiver = m_delegate.lock())
        receiver->compressVideoTableViewCellBrimvaleBeforePreviewTouched(*this);
}

void ZKPreviewEmslTableViewCell::onAfterPreviewButtonTouched()
{
    if (auto receiver = m_delegate.lock())
        receiver->compressVideoTableViewCellBrimvaleAfterPreviewTouched(*this);
}

// It calls writeLabels and not updateViewDisplay, which would ask for another layout pass from
// inside this one.
void ZKPreviewEmslTableViewCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    // The labels follow the model on every pass (the compress screen changes models
    // in place); the overlays are then sized to their texts.
    writeLabels();
    const tov::Rect b = contentView()->bounds();
    const double half = std::max(0.0, (b.width() - kPercentageColumnWidth) / 2);
    // A width of 375 gives halves of 163.5 and a thumbnail of 139.5, 12 from each side. A width of
    // 800 gives halves of 376, where 352 is cut to 160 and centred with 108 on each side. The
    // lower bounds keep very narrow rows from getting negative widths.
    const double thumbnailWidth = std::clamp(half - 2 * kSideMargin, 0.0, kWidestThumbnail);
    auto placeHalf = [&](double x, tov::ImageView& image, tov::Label& size, tov::Label& rate, tov::Button& button, tov::Label& fileSize,
                         tov::Label& bitRate) {
        const tov::Rect thumbnail { x + (half - thumbnailWidth) / 2, kThumbnailTop, thumbnailWidth, kThumbnailHeight };
        ZKVideoRowEmslParts::layoutThumbnail(thumbnail, image, size, rate, button);
        fileSize.setFrame({ thumbnail.minX(), thumbnail.maxY() + 4, thumbnailWidth, kTextLineHeight });
        bitRate.setFrame({ thumbnail.minX(), thumbnail.maxY() + 4 + kTextLineHeight, thumbnailWidth, kTextLineHeight });
    };
    placeHalf(0, *m_beforeImageView, *m_beforeVideoSizeLabel, *m_beforeFrameRateLabel, *m_beforePreviewButton, *m_beforeVideoFileSizeLabel,
        *m_beforeBitRateLabel);
    // The second half starts past the percentage column, at 163.5 + 48 = 211.5 in a row 375 wide.
    placeHalf(half + kPercentageColumnWidth, *m_afterImageView, *m_afterVideoSizeLabel, *m_afterFrameRateLabel, *m_afterPreviewButton,
        *m_afterVideoFileSizeLabel, *m_afterBitRateLabel);
    // The label has the thumbnails' top and height, so the percentage sits level with their middle
    // and not with the whole row's.
    m_savePercentageLabel->setFrame({ half, kThumbnailTop, kPercentageColumnWidth, kThumbnailHeight });
}
