/*
 * Builds and fills a table row in two halves, the source video on the left and the written file on
 * the right. The constructor makes the views, wires the buttons and installs a thumbnail binder.
 * From then on setAssetModel drives the row: it stores the model and runs configure(), which binds
 * the source asset, rewrites the texts and asks for layout. The binder hands pictures back through
 * callbacks that fill or blank both thumbnails, while a tap goes out through a weakly held
 * delegate. A replacement binder has to be installed before the model is assigned, since only
 * configure() binds an asset.
 */
#include "compression/screens/ZKBrimvaleEndEmslTableViewCell.h"

#include "compression/screens/ZKVideoRowEmslParts.h"
#include "frame/base/ZKAppLocalizeEoesUtil.h"
#include "frame/base/ZKLocalizeEoesUtil.h"
#include "frame/base/ZKStringFormat.h"
#include "frame/ui/ZKLabelFitting.h"
#include "platform/foundation/MainThread.h"
#include "platform/ui/BezierPath.h"
#include "platform/ui/ImageResources.h"
#include "platform/ui/SystemColor.h"

#include <filesystem>

namespace {

// The sizes below must fit together within kRowHeight: thumbnails span 8 to 72, icons 84 to 108,
// and captions 110 to 124 of the 130 points.
constexpr double kSideMargin = 10;
constexpr double kThumbnailTop = 8;
constexpr double kThumbnailWidth = 72;
constexpr double kThumbnailHeight = 64;
// The action buttons' row at the bottom: an icon above its caption.
constexpr double kActionTop = 84;
constexpr double kActionIconSize = 24;
constexpr double kActionWidth = 72;

// The English text is both the lookup key and the fallback, so rewording it at a call site also
// changes which translation is looked up.
std::string appText(const std::string& english)
{
    return ZKAppLocalizeEoesUtil::localizedStringForKeyWithDefault(english, english);
}

std::shared_ptr<tov::Label> makeTextLabel(double size, tov::FontWeight weight, int lines = 1)
{
    auto label = ZKLabelFitting::shrinkingLabel(size, weight, tov::SystemColor::label());
    label->setNumberOfLines(lines);
    return label;
}

// The title is blank because the wording sits in a separate caption label, which layoutSubviews
// places under the icon.
std::shared_ptr<tov::Button> makeActionButton(const char* imageName)
{
    auto button = tov::Button::buttonWithType(tov::ButtonType::Custom);
    button->setTitle("", tov::ControlStateNormal);
    button->setImage(tov::ImageResources::named(imageName), tov::ControlStateNormal);
    return button;
}

std::shared_ptr<tov::Label> makeCaption(const std::string& text)
{
    auto label = makeTextLabel(11, tov::FontWeight::Regular);
    label->setTextColor(tov::SystemColor::secondaryLabel());
    label->setTextAlignment(tov::TextAlignment::Center);
    label->setText(text);
    return label;
}

}

std::shared_ptr<ZKBrimvaleEndEmslTableViewCell> ZKBrimvaleEndEmslTableViewCell::create(const std::string& reuseIdentifier)
{
    return make<ZKBrimvaleEndEmslTableViewCell>({ 0, 0, 375, kRowHeight }, reuseIdentifier);
}

// The binder is installed last, in the body; m_binder is null until then, and the header's
// accessors that read through it rely on it being set.
ZKBrimvaleEndEmslTableViewCell::ZKBrimvaleEndEmslTableViewCell(std::string reuseIdentifier)
    : TableViewCell(tov::TableViewCellStyle::Default, std::move(reuseIdentifier))
    , m_afterIconImageView(ZKVideoRowEmslParts::makeThumbnailView())
    , m_afterPreviewButton(ZKVideoRowEmslParts::makePlayButton())
    , m_afterResolutionLabel(ZKVideoRowEmslParts::makeOverlayLabel(tov::RectCornerBottomLeft))
    , m_afterTimeLengthLabel(ZKVideoRowEmslParts::makeOverlayLabel(tov::RectCornerBottomRight))
    , m_afterCompressedLabel(makeTextLabel(13, tov::FontWeight::Semibold, 2))
    , m_afterFilePathLabel(makeTextLabel(10, tov::FontWeight::Regular, 2))
    , m_afterShareButton(makeActionButton("zkos_emsl_share"))
    , m_afterShareLabel(makeCaption(ZKLocalizeEoesUtil::localizedStringForKeyWithDefault("Share", "Share")))
    , m_afterSaveButton(makeActionButton("zkos_emsl_save"))
    , m_afterSaveLabel(makeCaption(appText("Save to Photos")))
    , m_beforeIconImageView(ZKVideoRowEmslParts::makeThumbnailView())
    , m_beforePreviewButton(ZKVideoRowEmslParts::makePlayButton())
    , m_beforeResolutionLabel(ZKVideoRowEmslParts::makeOverlayLabel(tov::RectCornerBottomLeft))
    , m_beforeTimeLengthLabel(ZKVideoRowEmslParts::makeOverlayLabel(tov::RectCornerBottomRight))
    , m_beforeOriginalLabel(makeTextLabel(13, tov::FontWeight::Semibold, 2))
    , m_beforeFileSizeLabel(makeTextLabel(13, tov::FontWeight::Regular))
    , m_beforeDeleteButton(makeActionButton("zkos_emsl_delete"))
    , m_beforeDeleteLabel(makeCaption(appText("Remove from Photos")))
{
    selectionStyle = tov::TableViewCellSelectionStyle::None;
    // Shown until a model arrives; configure() then replaces this text with one that includes the
    // size. The original video's title below is set only here, as it doesn't depend on the model.
    m_afterCompressedLabel->setText(appText("Compressed") + ":");
    m_beforeOriginalLabel->setText(appText("Original video") + ":");
    m_afterFilePathLabel->setTextColor(tov::SystemColor::secondaryLabel());
    // The element type is spelled out because the list mixes image views, buttons and labels,
    // which need converting to their common base.
    for (const auto& view : std::initializer_list<std::shared_ptr<tov::View>> { m_beforeIconImageView, m_beforePreviewButton,
             m_beforeResolutionLabel, m_beforeTimeLengthLabel, m_beforeOriginalLabel, m_beforeFileSizeLabel, m_beforeDeleteButton,
             m_beforeDeleteLabel, m_afterIconImageView, m_afterPreviewButton, m_afterResolutionLabel, m_afterTimeLengthLabel,
             m_afterCompressedLabel, m_afterFilePathLabel, m_afterShareButton, m_afterShareLabel, m_afterSaveButton, m_afterSaveLabel })
        contentView()->addSubview(view);
    // Captures a plain this: a shared pointer would make the row own itself through its own
    // button's action and never be freed.
    auto wire = [this](const std::shared_ptr<tov::Button>& button, void (ZKBrimvaleEndEmslTableViewCell::*action)()) {
        button->addAction([this, action](tov::Control&) { (this->*action)(); }, tov::ControlEventTouchUpInside);
    };
    wire(m_afterPreviewButton, &ZKBrimvaleEndEmslTableViewCell::onAfterPreviewButtonTouched);
    wire(m_afterShareButton, &ZKBrimvaleEndEmslTableViewCell::onAfterShareButtonTouched);
    wire(m_afterSaveButton, &ZKBrimvaleEndEmslTableViewCell::onAfterSaveButtonTouched);
    wire(m_beforePreviewButton, &ZKBrimvaleEndEmslTableViewCell::onBeforePreviewButtonTouched);
    wire(m_beforeDeleteButton, &ZKBrimvaleEndEmslTableViewCell::onBeforeDeleteButtonTouched);
    setThumbnailBinder(ZKThumbnailEmslBinder::create());
}

// The binder must not be null, as it is dereferenced at once. The callbacks go through the virtual
// showSourceImage and clearSourceImage, so a subclass can redirect the picture without touching
// the binder. Nothing is bound here: a binder swapped in later gets its asset at the next
// configure().
void ZKBrimvaleEndEmslTableViewCell::setThumbnailBinder(std::shared_ptr<ZKThumbnailEmslBinder> binder)
{
    m_binder = std::move(binder);
    // The row owns the binder and its calls come on the main thread while the row lives.
    m_binder->showImage = [this](const ZKThumbnailEmslBinder::ImagePointer& image) { showSourceImage(image); };
    m_binder->clearImage = [this] { clearSourceImage(); };
}

void ZKBrimvaleEndEmslTableViewCell::showSourceImage(const ZKThumbnailEmslBinder::ImagePointer& image)
{
    m_afterIconImageView->setImage(image);
    m_beforeIconImageView->setImage(image);
}

void ZKBrimvaleEndEmslTableViewCell::clearSourceImage()
{
    m_afterIconImageView->setImage(nullptr);
    m_beforeIconImageView->setImage(nullptr);
}

void ZKBrimvaleEndEmslTableViewCell::setAssetModel(std::shared_ptr<ZKAssetEmslModel> model)
{
    TOV_ASSERT_MAIN_THREAD("ZKBrimvaleEndEmslTableViewCell::setAssetModel");
    m_assetModel = std::move(model);
    // This check is what lets configure() dereference the model without testing it.
    if (m_assetModel)
        configure();
}

// Each text that depends on the model is written unconditionally, so a reused row keeps none from
// the previous video.
void ZKBrimvaleEndEmslTableViewCell::configure()
{
    const auto& model = *m_assetModel;
    m_binder->bindAsset(model.asset, kThumbnailRequestWidth);
    m_afterResolutionLabel->setText(ZKVideoRowEmslParts::pixelSizeText(model.afterVideoSize));
    m_afterCompressedLabel->setText(appText("Compressed") + ": " + ZKStringFormat::stringWithFileSizeInThousands(model.afterRealFileSize));
    // A trimDuration of 0 means no trimmed length is recorded, so the full length is shown. With
    // duration 60 and trimDuration 15 the right side gets 15 and the left side 60.
    m_afterTimeLengthLabel->setText(ZKVideoRowEmslParts::playLengthText(model.trimDuration != 0 ? model.trimDuration : model.duration));
    // Only the last path component is shown: "/a/b/clip.mp4" gives "clip.mp4". An empty path gives
    // an empty name, and the label then ends in the slash.
    const std::string fileName = std::filesystem::path(model.destFilePath).filename().string();
    m_afterFilePathLabel->setText(appText("Cached to local path: /My Creation") + "/" + fileName);
    m_beforeResolutionLabel->setText(ZKVideoRowEmslParts::pixelSizeText(model.beforeVideoSize));
    m_beforeFileSizeLabel->setText(ZKStringFormat::stringWithFileSizeInThousands(model.beforeVideoFileSize));
    m_beforeTimeLengthLabel->setText(ZKVideoRowEmslParts::playLengthText(model.duration));
    setNeedsLayout();
}

// Like the other tap handlers, locks the delegate for the length of the call, so it can't be
// destroyed midway; if it is already gone the tap does nothing. The receiver gets the row itself
// and reads the video from assetModel(), which is null if no model was set.
void ZKBrimvaleEndEmslTableViewCell::onAfterPreviewButtonTouched()
{
    if (auto receiver = m_delegate.lock())
        receiver->onAfterPreviewButtonTouchedWithCell(*this);
}

void ZKBrimvaleEndEmslTableViewCell::onAfterShareButtonTouched()
{
    if (auto receiver = m_delegate.lock())
        receiver->onAfterShareButtonTouchedWithCell(*this);
}

void ZKBrimvaleEndEmslTableViewCell::onAfterSaveButtonTouched()
{
    if (auto receiver = m_delegate.lock())
        receiver->onAfterSaveButtonTouchedWithCell(*this);
}

void ZKBrimvaleEndEmslTableViewCell::onBeforePreviewButtonTouched()
{
    if (auto receiver = m_delegate.lock())
        receiver->onBeforePreviewButtonTouchedWithCell(*this);
}

void ZKBrimvaleEndEmslTableViewCell::onBeforeDeleteButtonTouched()
{
    if (auto receiver = m_delegate.lock())
        receiver->onBeforeDeleteButtonTouchedWithCell(*this);
}

void ZKBrimvaleEndEmslTableViewCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    const tov::Rect b = contentView()->bounds();
    const double half = b.width() / 2;
    // What is left of a half after the thumbnail, a margin on each side and a 6-point gap. At a
    // content width of 375, half is 187.5 and the text gets 89.5. The floor at 0 keeps the width
    // from going negative when the content is narrower than 196.
    const double textWidth = std::max(0.0, half - 2 * kSideMargin - kThumbnailWidth - 6);
    auto thumbnailAt = [&](double x) { return tov::Rect { x + kSideMargin, kThumbnailTop, kThumbnailWidth, kThumbnailHeight }; };
    // x is the left edge of a 72-point column: the caption fills it and the 24-point icon is
    // centred by an inset of 24.
    auto actionAt = [&](double x, tov::Button& button, tov::Label& caption) {
        button.setFrame({ x + (kActionWidth - kActionIconSize) / 2, kActionTop, kActionIconSize, kActionIconSize });
        caption.setFrame({ x, kActionTop + kActionIconSize + 2, kActionWidth, 14 });
    };

    // The source on the left.
    const tov::Rect before = thumbnailAt(0);
    ZKVideoRowEmslParts::layoutThumbnail(before, *m_beforeIconImageView, *m_beforeResolutionLabel, *m_beforeTimeLengthLabel,
        *m_beforePreviewButton);
    m_beforeOriginalLabel->setFrame({ before.maxX() + 6, kThumbnailTop, textWidth, 34 });
    m_beforeFileSizeLabel->setFrame({ before.maxX() + 6, kThumbnailTop + 38, textWidth, 18 });
    // The single action is centred in the left half: at width 375 its column starts at 57.75.
    actionAt((half - kActionWidth) / 2, *m_beforeDeleteButton, *m_beforeDeleteLabel);

    // The written file on the right.
    const tov::Rect after = thumbnailAt(half);
    ZKVideoRowEmslParts::layoutThumbnail(after, *m_afterIconImageView, *m_afterResolutionLabel, *m_afterTimeLengthLabel,
        *m_afterPreviewButton);
    m_afterCompressedLabel->setFrame({ after.maxX() + 6, kThumbnailTop, textWidth, 34 });
    m_afterFilePathLabel->setFrame({ after.maxX() + 6, kThumbnailTop + 36, textWidth, 28 });
    // Centres the two adjoining columns as a pair in the right half: at width 375 share starts at
    // 187.5 + 21.75 = 209.25 and save at 281.25.
    const double actionsLeft = half + (half - 2 * kActionWidth) / 2;
    actionAt(actionsLeft, *m_afterShareButton, *m_afterShareLabel);
    actionAt(actionsLeft + kActionWidth, *m_afterSaveButton, *m_afterSaveLabel);
}
