/*
 * Shows one library item in the grid and runs its requests: a thumbnail and, while the item is
 * selected, its full data plus a player item for a video. The views are built once; setModel fills
 * them, and layoutSubviews places them and then applies the type and select-button rules again.
 * Because cells are reused, replies are checked against the current asset identifier or model
 * before they touch the views. Taps leave through didSelectPhotoBlock, after which the button's
 * state decides whether the download check starts or stops. Reload notifications refresh the
 * selection number and the cover.
 */
#include "picker/screens/ZKOSFenwaAssetIccpCell.h"

#include "compression/engine/ZKEditedVideoAsset.h"
#include "compression/engine/ZKOSFilesizeCata.h"
#include "picker/screens/FenwaCommonTools.h"
#include "picker/screens/UIImageMyBundle.h"
#include "picker/screens/UIViewFenwaLayout.h"
#include "picker/service/ZKOSFenwaImageIccpManager.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/photos/ImageManager.h"
#include "platform/ui/ViewController.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kCheckMarkSide = 24;
// The check mark sits 3 points from the top and right edges.
constexpr double kCheckMarkInset = 3;
// With preview on, only this top-right square selects; taps elsewhere open the item.
constexpr double kSelectCornerSide = 44;
constexpr double kStripHeight = 17;
constexpr double kRingSide = 20;
constexpr double kSelectedImageAlpha = 0.4;
// A reported progress of 0 is drawn as 0.02.
constexpr double kMinimumShownProgress = 0.02;

// Zero means that nothing is pending. The id is taken by reference and reset, so cancelling twice
// does nothing the second time.
void cancelRequest(tov::ImageRequestID& requestID)
{
    if (requestID != 0 && requestID != ZKOSFenwaImageIccpManager::kNoRequest)
        tov::ImageManager::defaultManager()->cancelImageRequest(requestID);
    requestID = 0;
}

std::shared_ptr<tov::Label> makeStripLabel(double fontSize, tov::TextAlignment alignment)
{
    auto label = tov::Label::create();
    label->setFont(tov::Font::boldSystemFont(fontSize));
    label->setTextColor(tov::Color::white());
    label->setTextAlignment(alignment);
    return label;
}

}

std::shared_ptr<ZKOSFenwaAssetIccpCell> ZKOSFenwaAssetIccpCell::create(const std::string& reuseIdentifier)
{
    // Built through make() so that the content view its base adds in its constructor
    // knows its superview.
    auto cell = make<ZKOSFenwaAssetIccpCell>({}, reuseIdentifier);
    // The views must exist before the observer is registered, because reload uses them without
    // checking.
    cell->buildViews();
    std::weak_ptr<ZKOSFenwaAssetIccpCell> weak = cell;
    // No sender is named here; reload itself compares the notification's object with the cell's
    // own picker.
    tov::NotificationCenter::defaultCenter()->addObserver(cell, kReloadNotification, nullptr, [weak](const tov::Notification& n) {
        if (auto self = weak.lock())
            self->reload(n);
    });
    return cell;
}

ZKOSFenwaAssetIccpCell::ZKOSFenwaAssetIccpCell(const std::string& reuseIdentifier)
    : CollectionViewCell(reuseIdentifier)
{
}

// Ends the registration and the three requests that could otherwise go on after the cell is gone.
ZKOSFenwaAssetIccpCell::~ZKOSFenwaAssetIccpCell()
{
    tov::NotificationCenter::defaultCenter()->removeObserver(this);
    cancelRequest(m_imageRequestID);
    cancelRequest(m_bigImageRequestID);
    cancelRequest(m_videoCheckRequestID);
}

void ZKOSFenwaAssetIccpCell::buildViews()
{
    auto content = contentView();
    std::weak_ptr<ZKOSFenwaAssetIccpCell> weak = std::static_pointer_cast<ZKOSFenwaAssetIccpCell>(shared_from_this());

    // Back to front: picture, resolution, bit rate, bottom strip, cover, select
    // button, check mark, index.
    m_imageView = tov::ImageView::create();
    m_imageView->setContentMode(tov::ContentMode::ScaleAspectFill);
    m_imageView->setClipsToBounds(true);
    m_tapGesture = tov::TapGestureRecognizer::create([weak](tov::GestureRecognizer&) {
        if (auto self = weak.lock())
            self->didTapImageView();
    });
    m_imageView->addGestureRecognizer(m_tapGesture);
    content->addSubview(m_imageView);

    m_resolutionLabel = makeStripLabel(10, tov::TextAlignment::Left);
    m_resolutionLabel->setBackgroundColor(tov::Color::black().withAlphaComponent(0.5));
    m_resolutionLabel->setAdjustsFontSizeToFitWidth(true);
    m_resolutionLabel->accessibilityIdentifier = "cell.resolution";
    content->addSubview(m_resolutionLabel);
    m_bitRateLabel = makeStripLabel(10, tov::TextAlignment::Right);
    m_bitRateLabel->setBackgroundColor(tov::Color::black().withAlphaComponent(0.5));
    m_bitRateLabel->setAdjustsFontSizeToFitWidth(true);
    m_bitRateLabel->accessibilityIdentifier = "cell.bitRate";
    content->addSubview(m_bitRateLabel);

    m_bottomView = tov::View::create();
    // The strip lies over the picture but takes no touches, so they go to what is beneath it.
    m_bottomView->userInteractionEnabled = false;
    m_bottomView->setBackgroundColor(tov::Color::black().withAlphaComponent(0.5));
    m_videoImgView = tov::ImageView::create();
    m_videoImgView->setImage(MyBundle::fenwa_imageNamedFromMyBundle("VideoSendIcon"));
    m_videoImgView->accessibilityIdentifier = "cell.icon";
    m_bottomView->addSubview(m_videoImgView);
    m_fileSizeLabel = makeStripLabel(11, tov::TextAlignment::Left);
    m_fileSizeLabel->setAdjustsFontSizeToFitWidth(true);
    m_fileSizeLabel->setMinimumScaleFactor(0.3);
    m_fileSizeLabel->accessibilityIdentifier = "cell.size";
    m_bottomView->addSubview(m_fileSizeLabel);
    m_timeLength = makeStripLabel(11, tov::TextAlignment::Right);
    m_timeLength->accessibilityIdentifier = "cell.duration";
    m_bottomView->addSubview(m_timeLength);
    content->addSubview(m_bottomView);

    m_cannotSelectLayerButton = tov::Button::create();
    m_cannotSelectLayerButton->setHidden(true);
    content->addSubview(m_cannotSelectLayerButton);

    m_selectPhotoButton = tov::Button::create();
    m_selectPhotoButton->accessibilityIdentifier = "cell.select";
    m_selectPhotoButton->addAction(
        [weak](tov::Control&) {
            if (auto self = weak.lock())
                self->selectPhotoButtonClick();
        },
        tov::ControlEventTouchUpInside);
    content->addSubview(m_selectPhotoButton);

    m_selectImageView = tov::ImageView::create();
    // The check mark lies above the select button; without interaction a tap on it still reaches
    // the button.
    m_selectImageView->userInteractionEnabled = false;
    content->addSubview(m_selectImageView);

    m_indexLabel = tov::Label::create();
    m_indexLabel->setFont(tov::Font::systemFont(14));
    m_indexLabel->setTextColor(tov::Color::white());
    m_indexLabel->setTextAlignment(tov::TextAlignment::Center);
    m_indexLabel->setAdjustsFontSizeToFitWidth(true);
    m_indexLabel->userInteractionEnabled = false;
    content->addSubview(m_indexLabel);

    m_progressView = ZKOSFenwaProgressIccpView::create();
    m_progressView->setHidden(true);
    m_progressView->userInteractionEnabled = false;
    // Added to the cell and not to its content view, so setIndex, which brings the index label to
    // the front of the content view, cannot lift the label above the ring.
    addSubview(m_progressView);
}

// Climbs the superviews to the first one that a view controller owns and takes that controller's
// navigation controller. The result is null while the cell is outside such a hierarchy, or when
// the navigation controller is not a picker.
std::shared_ptr<ZKOSFenwaImagePickerIccpController> ZKOSFenwaAssetIccpCell::ownPicker() const
{
    for (auto view = superview(); view; view = view->superview()) {
        if (auto controller = view->owningViewController())
            return std::dynamic_pointer_cast<ZKOSFenwaImagePickerIccpController>(controller->navigationController());
    }
    return nullptr;
}

bool ZKOSFenwaAssetIccpCell::isSelectable() const
{
    return m_model && m_model->asset && ZKOSFenwaImageIccpManager::manager()->isPhotoSelectableWithAsset(*m_model->asset);
}

// Also called again for the same model by layoutSubviews when the cell has grown, so it has to
// work on a cell that is already filled. A model that is null or has no asset is stored, but the
// views are left as they are.
void ZKOSFenwaAssetIccpCell::setModel(std::shared_ptr<ZKOSFenwaAssetIccpModel> model)
{
    m_model = std::move(model);
    if (!m_model || !m_model->asset)
        return;
    const auto asset = m_model->asset;
    // Set before the request is made, because the reply may come at once and is compared with this
    // identifier.
    m_representedAssetIdentifier = asset->localIdentifier;
    m_thumbnailIsFinal = false;

    std::weak_ptr<ZKOSFenwaAssetIccpCell> weak = std::static_pointer_cast<ZKOSFenwaAssetIccpCell>(shared_from_this());
    const std::string identifier = asset->localIdentifier;
    // The width asked for is recorded in m_requestedWidth, from which layoutSubviews later tells
    // whether the picture is too small.
    const tov::ImageRequestID requestID = ZKOSFenwaImageIccpManager::manager()->getPhotoWithAssetPhotoWidthCompletionProgressHandlerNetworkAccessAllowed(
        asset, m_requestedWidth = bounds().width(),
        [weak, identifier](std::shared_ptr<tov::Image> photo, const tov::RequestInfo& info, bool isDegraded) {
            auto self = weak.lock();
            if (!self)
                return;
            if (self->m_representedAssetIdentifier == identifier) {
                self->m_imageView->setImage(std::move(photo));
                self->setNeedsLayout();
            } else {
                // The cell shows another item now: this picture must never appear.
                tov::ImageManager::defaultManager()->cancelImageRequest(info.requestID);
                return;
            }
            // A degraded picture is only a preview, so the request id stays set until the final
            // one arrives.
            if (!isDegraded) {
                self->m_thumbnailIsFinal = true;
                self->hideProgressView();
                self->m_imageRequestID = 0;
            }
        },
        {}, false);
    // Asking again replaces a thumbnail still under way: with 7 pending and 9 returned, 7 is
    // cancelled and 9 is kept.
    if (requestID != 0 && m_imageRequestID != 0 && m_imageRequestID != requestID)
        cancelRequest(m_imageRequestID);
    // A request answered at once has already cleared itself.
    if (requestID != ZKOSFenwaImageIccpManager::kNoRequest)
        m_imageRequestID = requestID;

    // The button's state comes first because the visibility of the index label is read from it two
    // lines on.
    m_selectPhotoButton->setSelected(m_model->isSelected);
    m_selectImageView->setImage(m_model->isSelected ? photoSelImage : photoDefImage);
    m_indexLabel->setHidden(!m_selectPhotoButton->isSelected());
    setType(m_model->type);
    // Has to follow setType, which may show both controls again.
    if (!isSelectable() && !m_selectImageView->isHidden()) {
        m_selectPhotoButton->setHidden(true);
        m_selectImageView->setHidden(true);
    }
    // A selected item has its download checked each time it is set; for an unselected one, any
    // check left from before is stopped.
    if (m_model->isSelected)
        requestBigImage();
    else
        cancelBigImageRequest();

    // A negative size means not read yet. The result is kept in the model, so showing the item
    // again does not read it again.
    if (m_model->filesizeInBytes < 0)
        m_model->filesizeInBytes = static_cast<int64_t>(ZKOSFilesizeCata::fileSizeInBytesForVideoType(*asset));
    applyContent(FenwaAssetCellContent::make(*m_model, m_model->filesizeInBytes,
        ZKEditedVideoAsset::editTypeForVideoAssetId(asset->localIdentifier)));
    // setType ran above before a first-time size was known. The layout pass requested here runs it
    // again and fills in the size text.
    setNeedsLayout();
    if (assetCellDidSetModelBlock)
        assetCellDidSetModelBlock(hookViews());
}

// A missing resolution or bit rate hides its label. When no icon of the given name is found, the
// current picture stays, but the accessibility label still takes the name.
void ZKOSFenwaAssetIccpCell::applyContent(const FenwaAssetCellContent& content)
{
    m_resolutionLabel->setText(content.resolutionText.value_or(""));
    m_resolutionLabel->setHidden(!content.resolutionText);
    m_bitRateLabel->setText(content.bitRateText.value_or(""));
    m_bitRateLabel->setHidden(!content.bitRateText);
    m_bitRateLabel->setTextColor(content.bitRateColor);
    if (auto icon = MyBundle::fenwa_imageNamedFromMyBundle(content.iconName))
        m_videoImgView->setImage(std::move(icon));
    m_videoImgView->accessibilityLabel = content.iconName;
}

// Decides by type which controls and texts appear. It runs from setModel and again on every layout
// pass, so it must give the same result when repeated.
void ZKOSFenwaAssetIccpCell::setType(FenwaAssetModelMediaType type)
{
    m_type = type;
    // Photos and live photos can be ticked, GIFs only while allowPickingGif is off, and every type
    // once allowPickingMultipleVideo is on. A video with that flag off therefore has no check
    // mark.
    const bool pickable = type == FenwaAssetModelMediaType::Photo || type == FenwaAssetModelMediaType::LivePhoto
        || (type == FenwaAssetModelMediaType::PhotoGif && !allowPickingGif) || allowPickingMultipleVideo;
    m_selectImageView->setHidden(!pickable);
    m_selectPhotoButton->setHidden(!pickable);
    // Hidden first, then shown again by the cases below that use the strip; a live photo, or a GIF
    // with allowPickingGif off, leaves it hidden.
    if (pickable)
        m_bottomView->setHidden(true);
    // A size of 0 or below gives an empty text.
    const std::string sizeText = m_model && m_model->filesizeInBytes > 0
        ? FenwaAssetCellContent::make(*m_model, m_model->filesizeInBytes, 0).fileSizeText
        : std::string();
    switch (type) {
    case FenwaAssetModelMediaType::Photo:
        m_bottomView->setHidden(false);
        m_videoImgView->setHidden(true);
        m_timeLength->setText("");
        // With the icon hidden, the size text can start near the left edge.
        FenwaLayout::setFenwa_left(*m_fileSizeLabel, 3);
        m_fileSizeLabel->setTextAlignment(tov::TextAlignment::Left);
        m_fileSizeLabel->setText(sizeText);
        break;
    case FenwaAssetModelMediaType::PhotoGif:
        if (!allowPickingGif)
            break;
        m_bottomView->setHidden(false);
        m_timeLength->setText("GIF");
        m_videoImgView->setHidden(true);
        FenwaLayout::setFenwa_left(*m_fileSizeLabel, 3);
        m_fileSizeLabel->setTextAlignment(tov::TextAlignment::Left);
        m_fileSizeLabel->setText(sizeText);
        // The size label has to be moved first, since the "GIF" text is placed against its right
        // edge.
        FenwaLayout::setFenwa_left(*m_timeLength, FenwaLayout::fenwa_right(*m_fileSizeLabel));
        m_timeLength->setTextAlignment(tov::TextAlignment::Right);
        break;
    case FenwaAssetModelMediaType::Video:
        m_bottomView->setHidden(false);
        m_videoImgView->setHidden(false);
        m_fileSizeLabel->setText(sizeText);
        FenwaLayout::setFenwa_left(*m_fileSizeLabel, FenwaLayout::fenwa_right(*m_videoImgView) + 3);
        m_timeLength->setText(m_model ? m_model->timeLength : "");
        FenwaLayout::setFenwa_left(*m_timeLength, FenwaLayout::fenwa_right(*m_fileSizeLabel));
        m_timeLength->setTextAlignment(tov::TextAlignment::Right);
        break;
    case FenwaAssetModelMediaType::LivePhoto:
    case FenwaAssetModelMediaType::Audio:
        break;
    }
}

void ZKOSFenwaAssetIccpCell::setIndex(int64_t index)
{
    m_index = index;
    m_indexLabel->setText(std::to_string(index));
    contentView()->bringSubviewToFront(m_indexLabel.get());
}

// Can only hide the two controls, never reveal them: once hidden, they come back through setType.
// The layout pass therefore calls setType first and this second.
void ZKOSFenwaAssetIccpCell::setShowSelectBtn(bool show)
{
    m_showSelectBtn = show;
    const bool keep = show && isSelectable();
    if (!m_selectPhotoButton->isHidden())
        m_selectPhotoButton->setHidden(!keep);
    if (!m_selectImageView->isHidden())
        m_selectImageView->setHidden(!keep);
}

// With preview on, the picture gives up its own tap handling. A layout pass is needed because the
// select button shrinks to its corner, or grows back over the whole cell.
void ZKOSFenwaAssetIccpCell::setAllowPreview(bool allow)
{
    m_allowPreview = allow;
    m_imageView->userInteractionEnabled = !allow;
    m_tapGesture->setEnabled(!allow);
    setNeedsLayout();
}

void ZKOSFenwaAssetIccpCell::reload(const tov::Notification& notification)
{
    auto picker = ownPicker();
    // Notifications from other pickers are ignored, as is any that arrives while the cell is
    // outside a picker.
    if (!picker || notification.object.get() != static_cast<const void*>(picker.get()) || !m_model)
        return;
    if (m_model->isSelected && picker->showSelectedIndex() && m_model->asset) {
        const auto& ids = picker->selectedAssetIds();
        // The number shown is the position in the picker's selection counted from 1: with ids a,
        // b, c, the cell for b shows 2.
        auto it = std::find(ids.begin(), ids.end(), m_model->asset->localIdentifier);
        if (it != ids.end())
            setIndex(static_cast<int64_t>(it - ids.begin()) + 1);
    }
    m_indexLabel->setHidden(!m_selectPhotoButton->isSelected());
    // The cover needs all three: the item cannot be added now, the picker wants covers, and the
    // item is not selected. A selected item stays uncovered so that it does not look blocked.
    const bool cover = FenwaCommonTools::isAssetNotSelectable(m_model->type, picker->selectedModels().size(), picker->maxImagesCount(),
                           picker->allowPickingMultipleVideo)
        && picker->showPhotoCannotSelectLayer() && !m_model->isSelected;
    m_cannotSelectLayerButton->setBackgroundColor(picker->cannotSelectLayerColor);
    m_cannotSelectLayerButton->setHidden(!cover);
}

void ZKOSFenwaAssetIccpCell::selectPhotoButtonClick()
{
    // The handler may release the grid and with it this cell.
    auto self = shared_from_this();
    if (didSelectPhotoBlock)
        didSelectPhotoBlock(m_selectPhotoButton->isSelected());
    // Read again after the handler, because this method does not toggle the button itself. If the
    // handler leaves the state alone, the mark is redrawn as it was.
    const bool selected = m_selectPhotoButton->isSelected();
    m_selectImageView->setImage(selected ? photoSelImage : photoDefImage);
    if (selected) {
        FenwaLayout::showOscillatoryAnimationWithLayerType(m_selectImageView->layer(), 0);
        requestBigImage();
    } else {
        cancelBigImageRequest();
    }
}

// A tap on the picture calls the same handler, with false whatever the button's state, and leaves
// the check mark and the download check alone.
void ZKOSFenwaAssetIccpCell::didTapImageView()
{
    auto self = shared_from_this();
    if (didSelectPhotoBlock)
        didSelectPhotoBlock(false);
}

void ZKOSFenwaAssetIccpCell::requestBigImage()
{
    // Earlier checks are stopped first, so at most one data request and one video request are
    // tracked.
    cancelRequest(m_bigImageRequestID);
    cancelRequest(m_videoCheckRequestID);
    if (!m_model || !m_model->asset)
        return;
    std::weak_ptr<ZKOSFenwaAssetIccpCell> weak = std::static_pointer_cast<ZKOSFenwaAssetIccpCell>(shared_from_this());
    // The callbacks hold the model itself, so a failure can be recorded on the right item even
    // when the cell has moved on to another.
    auto model = m_model;
    // Passing true makes the grid's handler see a tap on a selected item, which is how the cell
    // asks to be deselected. Nothing happens if the cell now shows another model.
    auto failed = [weak, model] {
        auto self = weak.lock();
        if (!self || self->m_model != model)
            return;
        if (self->didSelectPhotoBlock) {
            self->didSelectPhotoBlock(true);
            self->m_selectImageView->setImage(self->photoDefImage);
        }
    };
    m_bigImageRequestID = ZKOSFenwaImageIccpManager::manager()->requestImageDataForAssetCompletionProgressHandler(
        m_model->asset,
        [weak, model, failed](std::optional<std::vector<uint8_t>> data, const std::string&, int, const tov::RequestInfo& info) {
            auto self = weak.lock();
            if (!self)
                return;
            if (self->m_model == model)
                self->m_bigImageRequestID = 0;
            // Only missing data together with an iCloud sync error counts as a failure; other
            // errors leave the selection alone.
            model->iCloudFailed = !data && FenwaCommonTools::isICloudSyncError(info.error);
            if (model->iCloudFailed)
                failed();
            if (self->m_model == model)
                self->hideProgressView();
        },
        [weak, model](double progress, const std::optional<tov::Error>&, bool&, const tov::RequestInfo&) {
            auto self = weak.lock();
            if (!self || self->m_model != model)
                return;
            // The item was deselected while its data was loading, so both checks are stopped and
            // the ring goes away.
            if (!model->isSelected) {
                self->cancelBigImageRequest();
                return;
            }
            self->m_progressView->setProgress(std::max(progress, kMinimumShownProgress));
            self->m_progressView->setHidden(false);
            self->m_imageView->setAlpha(kSelectedImageAlpha);
            // The ring disappears at full progress without waiting for the data to be handed over.
            if (progress >= 1)
                self->hideProgressView();
        });
    if (m_model->type != FenwaAssetModelMediaType::Video)
        return;
    // A video must also come down as a movie; a cloud failure there fails the pick too.
    m_videoCheckRequestID = ZKOSFenwaImageIccpManager::manager()->getVideoWithAssetCompletion(m_model->asset,
        [weak, model, failed](std::shared_ptr<tov::PlayerItem> item, const tov::RequestInfo& info) {
            if (auto self = weak.lock(); self && self->m_model == model)
                self->m_videoCheckRequestID = 0;
            model->iCloudFailed = !item && FenwaCommonTools::isICloudSyncError(info.error);
            if (model->iCloudFailed)
                failed();
        });
}

void ZKOSFenwaAssetIccpCell::cancelBigImageRequest()
{
    cancelRequest(m_bigImageRequestID);
    cancelRequest(m_videoCheckRequestID);
    hideProgressView();
}

// Also restores full opacity, since the picture is dimmed to 0.4 while the ring shows.
void ZKOSFenwaAssetIccpCell::hideProgressView()
{
    if (!m_progressView)
        return;
    m_progressView->setHidden(true);
    m_imageView->setAlpha(1);
}

void ZKOSFenwaAssetIccpCell::prepareForReuse()
{
    CollectionViewCell::prepareForReuse();
    cancelBigImageRequest();
    // The previous item's picture must not show while the next one's is on its way.
    m_imageView->setImage(nullptr);
    m_thumbnailIsFinal = false;
    cancelRequest(m_imageRequestID);
    // With the identifier cleared, a late thumbnail for the previous item no longer matches and is
    // thrown away.
    m_representedAssetIdentifier.clear();
}

// The half-point margin in the width test below ignores rounding, and setModel records the new
// width, so the request is not repeated: a cell filled at width 0 and laid out at 120 asks once,
// then 120 is no longer above 120.5. A cell that shrinks keeps its larger picture.
void ZKOSFenwaAssetIccpCell::layoutSubviews()
{
    CollectionViewCell::layoutSubviews();
    const double w = bounds().width();
    const double h = bounds().height();
    // A cell configured before the grid gave its items their size asked for a smaller
    // picture than it now shows: ask again, or it would stay enlarged and blurred.
    if (m_model && m_model->asset && w > m_requestedWidth + 0.5)
        setModel(m_model);
    m_cannotSelectLayerButton->setFrame({ 0, 0, w, h });
    m_imageView->setFrame({ 0, 0, w, h });
    if (m_allowPreview)
        m_selectPhotoButton->setFrame({ w - kSelectCornerSide, 0, kSelectCornerSide, kSelectCornerSide });
    else
        m_selectPhotoButton->setFrame({ 0, 0, w, h });
    // In a cell 120 wide the mark starts at x 93 and ends at 117, 3 points from the edge.
    m_selectImageView->setFrame({ w - kCheckMarkSide - kCheckMarkInset, kCheckMarkInset, kCheckMarkSide, kCheckMarkSide });
    const auto image = m_selectImageView->image();
    // Images up to 27 points wide are centred at their own size, larger ones are scaled down to
    // fit; a missing image counts as small.
    const bool small = !image || image->size().width <= 27;
    m_selectImageView->setContentMode(small ? tov::ContentMode::Center : tov::ContentMode::ScaleAspectFit);
    m_indexLabel->setFrame(m_selectImageView->frame());
    // The width serves for both axes, which centres the ring in a square cell: 50 points from the
    // left and top at width 120.
    m_progressView->setFrame({ (w - kRingSide) / 2, (w - kRingSide) / 2, kRingSide, kRingSide });

    // Resolution and bit rate share the row just above the bottom strip: at height 120 they start
    // at 86 and the strip at 103.
    m_resolutionLabel->setFrame({ 0, h - 2 * kStripHeight, w / 2, kStripHeight });
    m_bitRateLabel->setFrame({ w / 2, h - 2 * kStripHeight, w / 2, kStripHeight });
    m_bottomView->setFrame({ 0, h - kStripHeight, w, kStripHeight });
    m_videoImgView->setFrame({ 2, 0, kStripHeight, kStripHeight });
    const double iconRight = FenwaLayout::fenwa_right(*m_videoImgView);
    // At width 120 the icon ends at 19, so each label is (120 - 19 - 6) / 2 = 47.5 wide: the size
    // runs from 22 to 69.5 and the duration from there to 117.
    const double labelWidth = (w - iconRight - 6) / 2;
    m_fileSizeLabel->setFrame({ iconRight + 3, 0, labelWidth, kStripHeight });
    m_timeLength->setFrame({ FenwaLayout::fenwa_right(*m_fileSizeLabel), 0, labelWidth, kStripHeight });

    // Runs after the frames are set, because setType shifts the strip's labels from those
    // positions.
    setType(m_type);
    setShowSelectBtn(m_showSelectBtn);
    // This has the last word on the strip: setType shows it for photos too, but after layout only
    // video and audio keep it.
    if (m_type == FenwaAssetModelMediaType::Video || m_type == FenwaAssetModelMediaType::Audio) {
        m_bottomView->setHidden(false);
    } else {
        m_bottomView->setHidden(true);
        // Without the strip, the resolution moves to the top left corner.
        m_resolutionLabel->setFrame({ 0, 0, w / 2, kStripHeight });
    }
    // Called last, so changes the block makes to the views are not overwritten in this pass.
    if (assetCellDidLayoutSubviewsBlock)
        assetCellDidLayoutSubviewsBlock(hookViews());
}

ZKOSFenwaImagePickerIccpController::AssetCellViews ZKOSFenwaAssetIccpCell::hookViews()
{
    return { std::static_pointer_cast<tov::CollectionViewCell>(shared_from_this()), m_imageView, m_selectImageView, m_indexLabel,
        m_bottomView, m_timeLength, m_videoImgView };
}

// Compares the short side of the picture received with the smaller of what the cell covers and
// what the item has. A 120-point cell at scale 3 needs 360 pixels from a 4000 x 3000 photo but
// only 200 from a 300 x 200 one; the extra 1 lets 359 or 199 pass as rounding. False while the
// thumbnail is missing or not final.
bool ZKOSFenwaAssetIccpCell::showsSharpThumbnail(double scale) const
{
    const auto image = m_imageView->image();
    if (!image || !m_thumbnailIsFinal || !model() || !model()->asset)
        return false;
    const auto& asset = *model()->asset;
    const double cellPixels = std::floor(std::min(bounds().width(), bounds().height()) * scale);
    const double assetPixels = static_cast<double>(std::min(asset.pixelWidth, asset.pixelHeight));
    const tov::Size got = image->pixelSize();
    return std::min(got.width, got.height) + 1 >= std::min(cellPixels, assetPixels);
}
