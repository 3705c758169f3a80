/*
 * Shows the home screen, a scrolling two-column grid of tool tiles, and leads from a tapped tile
 * to the screen that does the work. A tap goes through runAction() to a handler that records the
 * flow in currCompressMode and presents a picker. The picker's callbacks read that mode again to
 * choose the next screen, so it must be set before the picker is made and stay unchanged until the
 * flow's screen opens. Split, trim, crop and speed first fetch a playable video asynchronously and
 * return to the main queue to open their editor.
 */
#include "frame/shell/ZKMainNewDoesViewController.h"

#include "compression/engine/ZKAssetEmslModel.h"
#include "compression/engine/ZKAssetModelCompressEocuUtil.h"
#include "compression/engine/ZKOSCustomPhotoCataAlbum.h"
#include "compression/screens/ZKBatchCompressImageViewController.h"
#include "compression/screens/ZKCompressVideoEmslViewController.h"
#include "compression/screens/ZKSingleCompressImageViewController.h"
#include "editing/screens/ZKCropVideoEserViewController.h"
#include "editing/screens/ZKOSSplitVideoViewController.h"
#include "editing/screens/ZKSpeedVideoViewController.h"
#include "editing/screens/ZKTrimVideoEserViewController.h"
#include "frame/base/ZKAppLocalizeEoesUtil.h"
#include "frame/base/ZKColorConstructors.h"
#include "frame/base/ZKLocalizeEoesUtil.h"
#include "frame/base/ZKUserDefaultsConvenience.h"
#include "frame/hub/ZKSettingsConfig.h"
#include "frame/shell/AppDelegate.h"
#include "frame/ui/ZKToolItemEorsView.h"
#include "picker/screens/ZKOSFenwaImagePickerIccpController.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/Asset.h"
#include "platform/photos/AssetResource.h"
#include "platform/photos/ImageManager.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/photos/PhotosTypes.h"
#include "platform/services/StoreProductPage.h"
#include "platform/ui/AlertAction.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageResources.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/LayoutGuide.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SystemColor.h"
#include "platform/ui/TabBarController.h"

#include <algorithm>
#include <limits>

namespace {

// "Unlimited" for the picker's maximum count.
constexpr int64_t kUnlimited = std::numeric_limits<int64_t>::max();
constexpr int64_t kPickerColumns = 3;
// The longest video the (unused) camera path may record.
constexpr double kCameraMaximumDuration = 36000;

// The English text serves as both key and default, so a text without a translation appears in
// English.
std::string appText(const char* text)
{
    return ZKAppLocalizeEoesUtil::localizedStringForKeyWithDefault(text, text);
}

}

// The order here is the order on screen, left to right and then down. Each action string must
// match a branch of runAction() letter for letter, or the tile does nothing when tapped. The two
// image tiles share one action and differ by tag. The last value tells whether the title comes
// from the shared string table or from the app's own.
const std::vector<ZKMainNewDoesViewController::ToolItem>& ZKMainNewDoesViewController::toolItems()
{
    // Built once and kept for the life of the process. The tiles' tap handlers keep pointers to
    // these entries, so the list must not become a temporary or be rebuilt.
    static const std::vector<ToolItem> kItems {
        { "Compress Video", "Set resolution, frame rate, bit rate to reduce file size", "#0066DD", "zkos_main_eoes_compress",
            "onCompressVideoButtonTouched", 0, false },
        { "Batch Video Compression", "Fast compression, small storage space", "#994EC9", "zkos_main_eoes_bulk_compress",
            "onCompressVideosButtonTouched", 0, false },
        { "Split Video", "Split video into multiple short videos", "#009C7C", "zkos_main_eoes_splitvideo", "splitVideoButtonTouched",
            0, false },
        { "Delete Video", "Select the original video that was compressed and delete the video to free up storage space", "#EA5E5E",
            "zkos_main_eoes_cleanvideo", "onCleanVideoButtonTouched", 0, false },
        { "Compress Image", "Custom dimensions", "#006600", "zkos_eoes_main_compress_photo", "onCompressPhotoButtonTouched", 0,
            false },
        { "Batch Image Compression", "Efficient Compression, Batch Processing", "#234195", "zkos_eoes_main_compress_photo",
            "onCompressPhotoButtonTouched", kBatchImageTileTag, false },
        { "Trim video", "Trim video to the perfect length", "#D46B20", "zkos_eoes_main_trim_video", "onTrimVideoButtonTouched", 0,
            false },
        { "Crop Video", "Cut the video edge and cut the watermark", "#155E5E", "zkos_eoes_main_crop_video",
            "onCropVideoButtonTouched", 0, false },
        { "Video Speed", "Adjust video speed, slow down or speed up", "#968B05", "zkot_eoes_main_speed_video",
            "onSpeedVideoButtonTouched", 0, false },
        { "Extract Audio", "", "#A84102", "zkot_eoes_main_extract_audio", "onExtractAudioButtonTouched", 0, true },
    };
    return kItems;
}

// Works out the tile frames from plain numbers, without touching a view. On a phone 390 wide, w is
// (390 - 48) / 2 = 171 and h is 100, since 171 * 0.3 = 51.3 is below the minimum. Tile 3 is in
// column 1 and row 1, so x = 16 + 187 = 203 and y = 56 + 116 = 172. The width must exceed 48 on a
// phone and 300 on a tablet for w to be positive.
std::vector<tov::Rect> ZKMainNewDoesViewController::toolItemFrames(double width, bool tablet, size_t count)
{
    double w;
    double h;
    double margin;
    double gap;
    if (tablet) {
        // The 300 is the left margin, the gap and the right margin of 100 each. A width of 1024
        // gives w = 362.
        w = (width - 300) / 2;
        // Keeps the height between 100 and 120: for w = 362 the ratio gives 144.8, which is cut to
        // 120.
        h = std::min(std::max(w * 0.4, 100.0), 120.0);
        margin = 100;
        gap = 100;
    } else {
        // The 48 is two margins and one gap of 16 each, so the right column ends 16 short of the
        // edge.
        w = (width - 48) / 2;
        h = std::max(w * 0.3, 100.0);
        margin = 16;
        gap = 16;
    }
    std::vector<tov::Rect> frames;
    for (size_t i = 0; i < count; ++i) {
        const double column = static_cast<double>(i % 2);
        const double row = static_cast<double>(i / 2);
        // The first row starts at 56, and rows are 16 apart on both kinds of device; gap applies
        // between columns only.
        frames.emplace_back(margin + column * (w + gap), 56 + row * (h + 16), w, h);
    }
    return frames;
}

// All tiles have the same height and the last one is in the lowest row, so its bottom edge is the
// bottom of the grid even if that row is half full. Ten tiles 100 high end at 56 + 4 * 116 + 100 =
// 620, which gives 640.
double ZKMainNewDoesViewController::contentHeightForToolItemFrames(const std::vector<tov::Rect>& frames)
{
    return frames.empty() ? 20 : frames.back().maxY() + 20;
}

std::shared_ptr<ZKMainNewDoesViewController> ZKMainNewDoesViewController::create()
{
    return std::shared_ptr<ZKMainNewDoesViewController>(new ZKMainNewDoesViewController());
}

// The notification handlers from viewDidLoad() hold a plain pointer to this screen, so they must
// be removed before it is gone.
ZKMainNewDoesViewController::~ZKMainNewDoesViewController()
{
    tov::NotificationCenter::defaultCenter()->removeObserver(this);
}

// Creates the tiles on first use and returns the same ones afterwards. viewDidLoad() adds them to
// the scroll view and viewDidLayoutSubviews() places them, both relying on the order of
// toolItems().
const std::vector<std::shared_ptr<ZKToolItemEorsView>>& ZKMainNewDoesViewController::toolItemViews()
{
    if (!m_toolItemViews.empty())
        return m_toolItemViews;
    // Before the first layout each tile has the phone size for the view's width.
    const double width = view()->bounds().size.width;
    const double tileWidth = (width - 48) / 2;
    // This height uses a ratio of one half, not the 0.3 of toolItemFrames(). It is provisional, as
    // the first layout replaces the whole frame.
    const tov::Rect initial(0, 0, tileWidth, std::max(tileWidth / 2, 100.0));
    // The screen owns the tiles and the tiles own their handlers, so a strong pointer in a handler
    // would form a cycle and the screen would not be freed.
    std::weak_ptr<ZKMainNewDoesViewController> weak = self();
    for (const auto& item : toolItems()) {
        auto tile = ZKToolItemEorsView::create(initial);
        tile->tag = item.tag;
        // Both image tiles get the same identifier, since they share an action; only their tag
        // tells them apart.
        tile->accessibilityIdentifier = item.action;
        tile->setBackgroundColor(ZKColorConstructors::colorWithHexRGB(item.color));
        // The two string tables are looked up through different helpers. Both fall back to the
        // title itself when there is no translation.
        tile->setTitle(item.sharedTitle ? ZKLocalizeEoesUtil::localizedStringForKeyWithDefault(item.title, item.title) : appText(item.title));
        tile->setSubtitle(appText(item.subtitle));
        tile->setIconImage(tov::ImageResources::named(item.iconName));
        tile->setTextColor(tov::Color::white());
        // Points into the static list and not at a copy, which is why it can still be used long
        // after this loop ends.
        const ToolItem* entry = &item;
        tile->addTarget([weak, entry](tov::GestureRecognizer&) {
            if (auto screen = weak.lock())
                screen->runAction(*entry);
        });
        m_toolItemViews.push_back(tile);
    }
    return m_toolItemViews;
}

const std::shared_ptr<tov::ScrollView>& ZKMainNewDoesViewController::scrollView()
{
    if (!m_scrollView) {
        m_scrollView = tov::ScrollView::create(view()->bounds());
        m_scrollView->showsHorizontalScrollIndicator = false;
        // viewDidLoad() places this view with constraints. Without this line the ones derived from
        // its starting frame would conflict with them.
        m_scrollView->translatesAutoresizingMaskIntoConstraints = false;
        m_scrollView->accessibilityIdentifier = "home.scrollView";
    }
    return m_scrollView;
}

const std::shared_ptr<tov::View>& ZKMainNewDoesViewController::customAdView()
{
    if (!m_customAdView) {
        const double width = view()->bounds().size.width - 32;
        m_customAdView = tov::View::create({ 16, 16, width, width * 0.5625 });
        m_customAdView->setBackgroundColor(tov::Color(0, 0, 1));
    }
    return m_customAdView;
}

// Builds the view tree first and the constraints last, because anchors of two views can be tied
// together only once both are in the same hierarchy.
void ZKMainNewDoesViewController::viewDidLoad()
{
    ZKBaseViewController::viewDidLoad();
    setTitle(appText("Tovanique"));
    shouldShowAd = false;
    auto root = view();
    root->addSubview(scrollView());
    for (const auto& tile : toolItemViews())
        scrollView()->addSubview(tile);

    // The handlers capture a plain this, so they do not keep the screen alive themselves. That
    // makes the removal in the destructor essential.
    auto center = tov::NotificationCenter::defaultCenter();
    auto owner = shared_from_this();
    center->addObserver(owner, kShouldShowFullscreenAdNotification, nullptr, [screen = this](const tov::Notification& notification) {
        screen->onShouldShowFullAdNotification(notification);
    });
    center->addObserver(owner, kPopToRootNotification, nullptr, [screen = this](const tov::Notification& notification) {
        screen->onPopToRootViewControllerNotification(notification);
    });

    root->setBackgroundColor(tov::SystemColor::systemBackground());
    auto& guide = root->safeAreaLayoutGuide();
    // Kept in a member because setBannerAdViewHeight() changes its constant later; the other three
    // edges stay fixed.
    m_scrollViewBottomConstraint = scrollView()->bottomAnchor().constraintEqualTo(guide.bottomAnchor());
    tov::LayoutConstraint::activate({
        scrollView()->topAnchor().constraintEqualTo(guide.topAnchor()),
        m_scrollViewBottomConstraint,
        scrollView()->leadingAnchor().constraintEqualTo(guide.leadingAnchor()),
        scrollView()->trailingAnchor().constraintEqualTo(guide.trailingAnchor()),
    });
}

// Places the tiles again at every layout pass, so a rotation or a resized window gets new frames
// without further code.
void ZKMainNewDoesViewController::viewDidLayoutSubviews()
{
    ZKBaseViewController::viewDidLayoutSubviews();
    const bool tablet = traitCollection().idiom == tov::UserInterfaceIdiom::Pad;
    // Uses the width of the scroll view and not of the whole view, because the scroll view is held
    // inside the safe area. The count passed in is the number of tiles, so the loop below stays in
    // range.
    const auto frames = toolItemFrames(scrollView()->bounds().size.width, tablet, toolItemViews().size());
    for (size_t i = 0; i < frames.size(); ++i)
        toolItemViews()[i]->setFrame(frames[i]);
    // A content width of 0 leaves nothing to scroll sideways; the height follows the last tile.
    scrollView()->setContentSize({ 0, contentHeightForToolItemFrames(frames) });
}

// Makes room for a banner at the bottom. A height of 50 sets the constant to -50 and lifts the
// scroll view's lower edge by 50; a height of 0 puts it back.
void ZKMainNewDoesViewController::setBannerAdViewHeight(double height)
{
    // The constraint exists only after viewDidLoad(), so an earlier call changes nothing.
    if (m_scrollViewBottomConstraint)
        m_scrollViewBottomConstraint->setConstant(-height);
}

// Turns the action name of a tile into a method call. An unknown name is ignored without a
// message, so a new tile needs a branch here as well as a row in toolItems(). The tag is passed on
// only for the image action, where it separates single from batch.
void ZKMainNewDoesViewController::runAction(const ToolItem& item)
{
    const std::string action = item.action;
    if (action == "onCompressVideoButtonTouched")
        onCompressVideoButtonTouched();
    else if (action == "onCompressVideosButtonTouched")
        onCompressVideosButtonTouched();
    else if (action == "splitVideoButtonTouched")
        splitVideoButtonTouched();
    else if (action == "onCleanVideoButtonTouched")
        onCleanVideoButtonTouched();
    else if (action == "onCompressPhotoButtonTouched")
        onCompressPhotoButtonTouched(item.tag);
    else if (action == "onTrimVideoButtonTouched")
        onTrimVideoButtonTouched();
    else if (action == "onCropVideoButtonTouched")
        onCropVideoButtonTouched();
    else if (action == "onSpeedVideoButtonTouched")
        onSpeedVideoButtonTouched();
    else if (action == "onExtractAudioButtonTouched")
        onExtractAudioButtonTouched();
}

// Picker configuration.

std::shared_ptr<ZKOSFenwaImagePickerIccpController> ZKMainNewDoesViewController::makePicker(int64_t maxImagesCount,
    bool pushPhotoPickerVc)
{
    // Creates a picker with the settings that all flows share and this screen as its delegate. The
    // caller must have set currCompressMode already, since it is copied into the picker below, and
    // must still choose between videos and images before presenting it.
    auto picker = ZKOSFenwaImagePickerIccpController::create(maxImagesCount, kPickerColumns,
        std::static_pointer_cast<FenwaImagePickerControllerDelegate>(self()), pushPhotoPickerVc);
    picker->setCurrCompressMode(currCompressMode);
    picker->allowTakePicture = false;
    picker->allowTakeVideo = false;
    picker->videoMaximumDuration = kCameraMaximumDuration;
    picker->uiImagePickerControllerSettingBlock = [](ZKOSFenwaImagePickerIccpController::CameraSettings& settings) {
        settings.videoQuality = ZKOSFenwaImagePickerIccpController::CameraVideoQuality::High;
    };
    picker->iconThemeColor = ZKColorConstructors::colorWithRed255Green255Blue255Alpha(31, 185, 34, 1);
    picker->setShowPhotoCannotSelectLayer(true);
    picker->cannotSelectLayerColor = tov::Color::white().withAlphaComponent(0.8);
    picker->photoPickerPageUIConfigBlock = [](const ZKOSFenwaImagePickerIccpController::PhotoPickerPageViews& views) {
        // The page may come without a done button, so the pointer is checked before its title is
        // coloured.
        if (views.doneButton)
            views.doneButton->setTitleColor(tov::Color(1, 0, 0), tov::ControlStateNormal);
    };
    picker->allowCameraLocation = false;
    picker->setSortAscendingByModificationDate(false);
    picker->statusBarStyle = tov::StatusBarStyle::LightContent;
    picker->allowPickingOriginalPhoto = false;
    picker->allowPickingGif = false;
    return picker;
}

// The style is set before presenting, because a presentation takes it up when it starts.
void ZKMainNewDoesViewController::presentPicker(const std::shared_ptr<ZKOSFenwaImagePickerIccpController>& picker)
{
    picker->modalPresentationStyle = tov::ModalPresentationStyle::FullScreen;
    presentViewController(picker, true);
}

// Shared by the compress, split, trim, crop and speed flows, which differ only in the mode set
// beforehand. With a limit of one and no multiple choice, the result is expected in the
// single-video callback.
void ZKMainNewDoesViewController::presentImagePickerViewControllerForSingleVideo()
{
    auto picker = makePicker(1, true);
    picker->setAllowPickingVideo(true);
    picker->setAllowPickingImage(false);
    picker->allowPickingMultipleVideo = false;
    presentPicker(picker);
}

void ZKMainNewDoesViewController::onCompressVideoButtonTouched()
{
    // Has to come before the picker is made, because makePicker() hands the mode on. The other
    // handlers that open a picker keep the same order.
    currCompressMode = FlowCompressVideo;
    presentImagePickerViewControllerForSingleVideo();
}

void ZKMainNewDoesViewController::onCompressVideosButtonTouched()
{
    currCompressMode = FlowCompressVideos;
    auto picker = makePicker(kUnlimited, true);
    picker->setAllowPickingVideo(true);
    picker->setAllowPickingImage(false);
    // With multiple choice on, the videos are expected in the callback that takes a list of
    // assets, even if the user picks just one. The delete flow relies on the same path.
    picker->allowPickingMultipleVideo = true;
    presentPicker(picker);
}

void ZKMainNewDoesViewController::splitVideoButtonTouched()
{
    currCompressMode = FlowSplit;
    presentImagePickerViewControllerForSingleVideo();
}

void ZKMainNewDoesViewController::onCleanVideoButtonTouched()
{
    currCompressMode = FlowDeleteVideos;
    // The delete flow starts on the album list.
    auto picker = makePicker(kUnlimited, false);
    picker->setAllowPickingVideo(true);
    picker->setAllowPickingImage(false);
    picker->allowPickingMultipleVideo = true;
    presentPicker(picker);
}

// Serves both image tiles. The batch tag lifts the limit of one image and selects the mode that
// leads to the batch screen; any other tag, such as 0, means a single image.
void ZKMainNewDoesViewController::onCompressPhotoButtonTouched(int tag)
{
    const bool batch = tag == kBatchImageTileTag;
    currCompressMode = batch ? FlowCompressImages : FlowCompressImage;
    auto picker = makePicker(batch ? kUnlimited : 1, true);
    picker->setAllowPickingVideo(false);
    picker->setAllowPickingImage(true);
    picker->allowPickingMultipleVideo = false;
    picker->isSelectOriginalPhoto = true;
    presentPicker(picker);
}

void ZKMainNewDoesViewController::onTrimVideoButtonTouched()
{
    currCompressMode = FlowTrim;
    presentImagePickerViewControllerForSingleVideo();
}

void ZKMainNewDoesViewController::onCropVideoButtonTouched()
{
    currCompressMode = FlowCrop;
    presentImagePickerViewControllerForSingleVideo();
}

void ZKMainNewDoesViewController::onSpeedVideoButtonTouched()
{
    currCompressMode = FlowSpeed;
    presentImagePickerViewControllerForSingleVideo();
}

// Opens the store page of a companion app instead of a picker, so currCompressMode keeps the value
// of the last flow.
void ZKMainNewDoesViewController::onExtractAudioButtonTouched()
{
    onJumpPellicornApp();
}

// Picker callbacks.

void ZKMainNewDoesViewController::imagePickerControllerDidFinishPickingPhotosSourceAssetsIsSelectOriginalPhoto(
    ZKOSFenwaImagePickerIccpController&, const std::vector<std::shared_ptr<tov::Image>>& photos,
    const std::vector<std::shared_ptr<const tov::PhotoAsset>>& assets, bool)
{
    // Handles the flows that return a list of assets. Deleting stays on this screen, and the three
    // compress flows each push their own. The decoded photos are used only for the single image;
    // the other flows work from the assets.
    switch (currCompressMode) {
    case FlowDeleteVideos: {
        // The deletion finishes later, when this screen may be gone, so the callback holds it
        // weakly.
        std::weak_ptr<ZKMainNewDoesViewController> weak = self();
        ZKOSCustomPhotoCataAlbum::deleteAssetsCompletionHandler(tov::PhotoLibrary::sharedPhotoLibrary(), assets,
            [weak](bool success, std::optional<tov::Error>) {
                auto screen = weak.lock();
                // A failed deletion ends without a message; only a success leads to the alert.
                if (!screen || !success)
                    return;
                auto alert = tov::AlertController::create(ZKLocalizeEoesUtil::localizedStringForKeyWithDefault("Successed", "Successed"),
                    appText("Please go to [Photos] > [Recently Deleted] to delete to free up space."), tov::AlertControllerStyle::Alert);
                alert->addAction(tov::AlertAction::create(ZKLocalizeEoesUtil::localizedStringForKeyWithDefault("OK", "OK"),
                    tov::AlertActionStyle::Default));
                screen->presentViewController(alert, true);
            });
        break;
    }
    case FlowCompressImage: {
        auto screen = ZKSingleCompressImageViewController::create();
        screen->setAssets(assets);
        screen->setPhotos(photos);
        pushHidingTabBar(screen);
        break;
    }
    case FlowCompressVideos: {
        std::vector<std::shared_ptr<ZKAssetEmslModel>> models;
        // One model per asset, in the order the picker delivered them. The batch image flow below
        // does the same.
        for (const auto& asset : assets)
            models.push_back(ZKAssetEmslModel::modelWithAsset(asset));
        auto screen = ZKCompressVideoEmslViewController::create();
        screen->setVideoAssetModels(models);
        pushHidingTabBar(screen);
        break;
    }
    case FlowCompressImages: {
        std::vector<std::shared_ptr<ZKAssetEmslModel>> models;
        for (const auto& asset : assets)
            models.push_back(ZKAssetEmslModel::modelWithAsset(asset));
        auto screen = ZKBatchCompressImageViewController::create();
        screen->setImageAssetModels(models);
        pushHidingTabBar(screen);
        break;
    }
    // The modes that pick a single video arrive through the other callback and are ignored here.
    default:
        break;
    }
}

// Handles the flows that pick exactly one video. The preview image is not used.
void ZKMainNewDoesViewController::imagePickerControllerDidFinishPickingVideoSourceAssets(ZKOSFenwaImagePickerIccpController&,
    const std::shared_ptr<tov::Image>&, const std::shared_ptr<const tov::PhotoAsset>& asset)
{
    tov::logLine("imagePickerControllerDidFinishPickingVideoSourceAssets");
    switch (currCompressMode) {
    case FlowCompressVideo: {
        auto screen = ZKCompressVideoEmslViewController::create();
        // The single video goes to the same screen as a batch, as a list of one.
        screen->setVideoAssetModels({ ZKAssetEmslModel::modelWithAsset(asset) });
        pushHidingTabBar(screen);
        break;
    }
    // These four editors need a playable video, so they take a detour through
    // requestPlayableVideo(). The compress screen above is given the photo asset in a model and
    // opens at once.
    case FlowSplit:
    case FlowTrim:
    case FlowCrop:
    case FlowSpeed:
        requestPlayableVideo(asset);
        break;
    default:
        break;
    }
}

// Resolves a library asset into a playable video and then opens the editor. The mode is not
// captured with the request: openPlayableVideo() reads currCompressMode when the video arrives, so
// it has to be the same as when the video was picked.
void ZKMainNewDoesViewController::requestPlayableVideo(const std::shared_ptr<const tov::PhotoAsset>& asset)
{
    if (!asset)
        return;
    const auto resources = tov::AssetResource::assetResourcesForAsset(*asset);
    // Takes the name from the first resource. An asset without resources gives an empty name and
    // the flow still goes on.
    const std::string fileName = resources.empty() ? std::string() : resources.front().originalFilename;
    // The same request as the compress driver's: an iCloud video is downloaded, a
    // slow-motion one comes in its original version.
    const auto options = ZKAssetModelCompressEocuUtil::videoRequestOptionsForAsset(*asset);
    std::weak_ptr<ZKMainNewDoesViewController> weak = self();
    tov::ImageManager::defaultManager()->requestAVAssetForVideo(*asset, options,
        [weak, fileName, asset](std::shared_ptr<tov::Asset> video, const tov::RequestInfo&) {
            // The answer may come on another thread, and screens may be touched only on the main
            // one. The weak pointer is locked only after the hop, so a long download does not keep
            // the screen alive and the callback's thread does not hold a reference to it.
            tov::DispatchQueue::main()->async([weak, fileName, asset, video] {
                if (auto screen = weak.lock())
                    screen->openPlayableVideo(video, fileName, asset);
            });
        });
}

// Last step of the four editing flows, run on the main queue. An empty URL counts as a failure
// like a null video, because trim, crop and speed receive nothing but the URL to open the video
// with.
void ZKMainNewDoesViewController::openPlayableVideo(const std::shared_ptr<tov::Asset>& video, const std::string& sourceFileName,
    const std::shared_ptr<const tov::PhotoAsset>& phAsset)
{
    // No playable video (a failed download, a missing file): say so and stay here.
    if (!video || video->url().empty()) {
        ZKSettingsConfig::shareInstance()->showTipViewWithMessage(ZKLocalizeEoesUtil::localizedStringForKeyWithDefault("Failed", "Failed"));
        return;
    }
    switch (currCompressMode) {
    case FlowSplit:
        onShowSplitterViewControllerSourceFileNamePhAsset(video, sourceFileName, phAsset);
        break;
    case FlowTrim:
        onShowTrimVideoViewControllerSourceFileNamePhAsset(video->url(), sourceFileName, phAsset);
        break;
    case FlowCrop:
        onShowCropViewControllerSourceFileName(video->url(), sourceFileName);
        break;
    case FlowSpeed:
        onShowSpeedVideoViewControllerSourceFileNamePhAsset(video->url(), sourceFileName, phAsset);
        break;
    // Reached only when the mode is not one of the four editing flows; nothing opens then.
    default:
        break;
    }
}

// Openers.

void ZKMainNewDoesViewController::onShowSplitterViewControllerSourceFileNamePhAsset(const std::shared_ptr<tov::Asset>& asset,
    const std::string& sourceFileName, const std::shared_ptr<const tov::PhotoAsset>& phAsset)
{
    // The splitter takes the asset itself as well as its URL. It is pushed onto this screen's
    // navigation stack, while the other three editors are presented in a stack of their own.
    auto screen = ZKOSSplitVideoViewController::create();
    screen->setAsset(asset);
    screen->setUrl(asset->url());
    screen->setSourceFileName(sourceFileName);
    screen->setZkAssetModel(ZKAssetEmslModel::modelWithAsset(phAsset));
    pushHidingTabBar(screen);
}

// Sets the trim screen up directly instead of through ZKScreenRouter. Unlike the router's factory
// it sets no delegate and no isCompressTrim, so both keep the screen's defaults.
void ZKMainNewDoesViewController::onShowTrimVideoViewControllerSourceFileNamePhAsset(const std::string& url,
    const std::string& sourceFileName, const std::shared_ptr<const tov::PhotoAsset>& phAsset)
{
    auto screen = ZKTrimVideoEserViewController::create();
    screen->setCurrentURL(url);
    screen->setNextType(0);
    screen->setSourceFileName(sourceFileName);
    screen->setVideoAsset(phAsset);
    presentInNavigationController(screen);
}

// The crop screen is given no photo asset, only the URL and the file name.
void ZKMainNewDoesViewController::onShowCropViewControllerSourceFileName(const std::string& url, const std::string& sourceFileName)
{
    auto screen = ZKCropVideoEserViewController::create();
    screen->setCurrentURL(url);
    screen->setSourceFileName(sourceFileName);
    presentInNavigationController(screen);
}

// The file name is accepted but not used; the screen gets the photo asset wrapped in a model
// instead.
void ZKMainNewDoesViewController::onShowSpeedVideoViewControllerSourceFileNamePhAsset(const std::string& url, const std::string&,
    const std::shared_ptr<const tov::PhotoAsset>& phAsset)
{
    auto screen = ZKSpeedVideoViewController::create();
    screen->setVideoURL(url);
    screen->setAssetModel(ZKAssetEmslModel::modelWithAsset(phAsset));
    presentInNavigationController(screen);
}

// The flag must be set before the push, because the navigation controller looks at it when the
// push begins. Without a navigation controller nothing is shown.
void ZKMainNewDoesViewController::pushHidingTabBar(const std::shared_ptr<tov::ViewController>& controller)
{
    controller->hidesBottomBarWhenPushed = true;
    if (auto navigation = navigationController())
        navigation->pushViewController(controller, true);
}

// A presented screen is outside this screen's navigation stack, so it is wrapped in a new one to
// have a navigation bar and room for further pushes. The full-screen style goes on the wrapper, as
// that is what gets presented.
void ZKMainNewDoesViewController::presentInNavigationController(const std::shared_ptr<tov::ViewController>& controller)
{
    auto navigation = tov::NavigationController::create(controller);
    navigation->modalPresentationStyle = tov::ModalPresentationStyle::FullScreen;
    presentViewController(navigation, true);
}

// Store page.

void ZKMainNewDoesViewController::onJumpPellicornApp()
{
    // The page object is shared and can outlive this screen, so its callback holds the screen
    // weakly. The callback is set before presenting, so that it is in place however soon the page
    // is closed.
    auto page = tov::StoreProductPage::shared();
    std::weak_ptr<ZKMainNewDoesViewController> weak = self();
    page->didFinish = [weak] {
        if (auto screen = weak.lock())
            screen->productViewControllerDidFinish();
    };
    page->presentProduct(AppDelegate::kQuennickStoreIdentifier, tov::StorePageKind::Product, self(), nullptr);
}

// Called through didFinish when the user is done with the store page; the page is taken down here.
void ZKMainNewDoesViewController::productViewControllerDidFinish()
{
    tov::StoreProductPage::shared()->dismiss();
}

// Notifications.

void ZKMainNewDoesViewController::onShouldShowFullAdNotification(const tov::Notification&)
{
}

// Only switches tabs and pops nothing itself. With the setting off, the user stays on the current
// tab.
void ZKMainNewDoesViewController::onPopToRootViewControllerNotification(const tov::Notification&)
{
    // The default of true means that a user who has not touched the setting is treated as having
    // it on.
    if (!ZKUserDefaultsConvenience::boolForKeyOr(*tov::UserDefaults::standard(), kAutoSaveToMyCreationKey, true))
        return;
    // Tabs count from 0, so this selects the second one. A screen outside a tab bar controller
    // skips the step.
    if (auto tabs = tabBarController())
        tabs->setSelectedIndex(1);
}
