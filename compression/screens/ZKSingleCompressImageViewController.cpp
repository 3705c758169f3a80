/*
 * Lets the user shrink one photo by size and quality, compare it with the original and share the
 * result. Loading fills the labels and selects a default in both option strips, whose reports
 * start the first compression. Each later choice, or a size accepted in the dialog, starts another
 * through compressWithTarget, which fetches the photo, encodes it on a worker and returns to
 * applyResult on main. A generation counter ties these steps together, so only the newest choice
 * reaches the preview, the labels and the data that sharing writes out.
 */
#include "compression/screens/ZKSingleCompressImageViewController.h"

#include "compression/engine/ZKAssetModelCompressEocuUtil.h"
#include "compression/engine/ZKCompressImageFactory.h"
#include "compression/engine/ZKImageCompressOemgTool.h"
#include "compression/screens/ZKImageOptionEmslStrip.h"
#include "frame/base/ZKAppLocalizeEoesUtil.h"
#include "frame/base/ZKColorConstructors.h"
#include "frame/base/ZKFileManagerPaths.h"
#include "frame/base/ZKLocalizeEoesUtil.h"
#include "frame/base/ZKStringFormat.h"
#include "frame/ui/ZKLabelFitting.h"
#include "picker/service/ZKOSFenwaImageIccpManager.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/StagedFile.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/photos/AssetResource.h"
#include "platform/ui/ActivityType.h"
#include "platform/ui/ActivityViewController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ImageResources.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationBarAppearance.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/PopoverPresentationController.h"
#include "platform/ui/Screen.h"
#include "settings/shared/ZKAskForRateEorsManager.h"

#include <cmath>
#include <cstdio>
#include <string_view>

namespace {

constexpr double kBottomLineHeight = 30;
constexpr double kCompareButtonSize = 44;

// onCustomizeButtonTouched splits this text at the "x" to fill its dialog, so the separator must
// be changed in both places.
std::string pixelText(int64_t width, int64_t height)
{
    return std::to_string(width) + "x" + std::to_string(height);
}

// "%dx%d" of an image's size in points, cut toward zero.
std::string imageSizeText(const tov::Image& image)
{
    const tov::Size size = image.size();
    return pixelText(static_cast<int64_t>(size.width), static_cast<int64_t>(size.height));
}

} // namespace

// What a compression made, handed from the worker to main.
struct ZKSingleCompressImageViewController::Result {
    // The value of m_compressionGeneration when the work began. applyResult compares it with the
    // current one to recognise a result that a newer choice has overtaken.
    uint64_t generation { 0 };
    std::vector<uint8_t> jpegData;
    std::shared_ptr<tov::Image> jpegImage;
    // The PNG pair is filled only when PNG is the chosen format. The JPEG pair is present in every
    // result that reaches main, because a failed step ends the worker early.
    std::vector<uint8_t> pngData;
    std::shared_ptr<tov::Image> pngImage;
};

std::shared_ptr<ZKSingleCompressImageViewController> ZKSingleCompressImageViewController::create()
{
    return std::shared_ptr<ZKSingleCompressImageViewController>(new ZKSingleCompressImageViewController());
}

// shared_from_this needs a shared_ptr that already owns the screen, so this cannot be called from
// a constructor.
std::shared_ptr<ZKSingleCompressImageViewController> ZKSingleCompressImageViewController::self()
{
    return std::static_pointer_cast<ZKSingleCompressImageViewController>(shared_from_this());
}

// The English text is both the lookup key and the fallback, so rewording it here also changes the
// key that translations are found by.
std::string ZKSingleCompressImageViewController::appText(const std::string& english)
{
    return ZKAppLocalizeEoesUtil::localizedStringForKeyWithDefault(english, english);
}

// Any stored value other than exactly "PNG" counts as JPG, so callers need to tell only two
// formats apart.
std::string ZKSingleCompressImageViewController::queryUserSelectedImageFormat()
{
    return tov::UserDefaults::standard()->stringForKey(kImageFormatKey) == "PNG" ? "PNG" : "JPG";
}

// The path lies in the temporary directory and may still hold the file of an earlier share, which
// is why shareButtonClick deletes before it writes.
std::string ZKSingleCompressImageViewController::sharedFilePath(const tov::PhotoAsset& asset, const std::string& imageFormat)
{
    const auto name = ZKAssetModelCompressEocuUtil::outputFileName(ZKAssetModelCompressEocuUtil::originalFilenameOfAsset(asset),
        imageFormat == "PNG" ? "png" : "jpg", "Photo");
    return (tov::Sandbox::current()->temporaryDirectory() / name.value_or("Photo.jpg")).string();
}

void ZKSingleCompressImageViewController::viewDidLoad()
{
    ZKBaseViewController::viewDidLoad();
    setTitle(appText("Compress Image"));
    // The screen's navigation item holds the bar buttons and they hold these handlers, so a strong
    // pointer would keep the screen alive after it is popped.
    std::weak_ptr<ZKSingleCompressImageViewController> weak = self();
    navigationItem()->setLeftBarButtonItem(tov::BarButtonItem::createWithImage(tov::ImageResources::named("zkos_navi_eoes_back"),
        tov::BarButtonItemStyle::Plain, [weak](auto&) {
            if (auto screen = weak.lock())
                screen->onBackBarItemTouched();
        }));
    navigationItem()->setRightBarButtonItem(tov::BarButtonItem::createWithImage(tov::ImageResources::named("zkos_eoes_navi_share"),
        tov::BarButtonItemStyle::Plain, [weak](auto&) {
            if (auto screen = weak.lock())
                screen->shareButtonClick();
        }));
    // The same look is set for the standard, scrolled-to-edge and compact states, so the bar does
    // not change between them. The bar belongs to the navigation controller, so the look stays on
    // it for the other screens there.
    if (auto navigation = navigationController()) {
        const auto appearance = tov::NavigationBarAppearance::withDefaultBackground();
        navigation->navigationBar()->setStandardAppearance(appearance);
        navigation->navigationBar()->setScrollEdgeAppearance(appearance);
        navigation->navigationBar()->setCompactAppearance(appearance);
    }

    // The titles and the values behind them come from the one preset table.
    const auto presets = ZKCompressImageFactory::create();
    // Both lists are filled before buildViews because the strips made there take this screen as
    // their source and ask these lists for counts and titles.
    m_compressDimensions = presets->compressDimensions;
    m_compressQuality = presets->compressQuality;
    buildViews();
    if (!m_photos.empty())
        m_previewImageView->setImage(m_photos.front());

    // Without an asset the screen still opens, but compressWithTarget and shareButtonClick return
    // early, as both work from the library photo and not from m_photos.
    if (!m_assets.empty())
        m_photoAsset = m_assets.front();
    if (m_photoAsset) {
        getOriginalImageWithPHAsset(m_photoAsset);
        m_originalPictureWidth = static_cast<int32_t>(m_photoAsset->pixelWidth);
        m_originalPictureHeight = static_cast<int32_t>(m_photoAsset->pixelHeight);
        m_beforeDimensions = pixelText(m_photoAsset->pixelWidth, m_photoAsset->pixelHeight);
        // Only the first resource is measured, and an asset without resources shows a size of 0.
        const auto resources = tov::AssetResource::assetResourcesForAsset(*m_photoAsset);
        // Decimal units, as the picker shows the same photo's bytes.
        m_beforeImageSize = ZKStringFormat::stringWithFileSizeInThousands(resources.empty() ? 0 : resources.front().fileSize());
        // A zero side has no ratio; the dialog then couples nothing.
        if (m_originalPictureWidth > 0 && m_originalPictureHeight > 0)
            m_originalPictureAspectRatio = static_cast<float>(m_originalPictureWidth) / static_cast<float>(m_originalPictureHeight);
    }
    m_dimensionsLabel->setText(m_beforeDimensions);
    // No result exists yet, so a photo of 4032 by 3024 reads "4032x3024(size) -> 0x0(0)", with its
    // own file size in the first brackets.
    updateImageBottomLabelValue();
    m_fixAspectRatio = true;
    // Read before the strips start a compression. Compressing, showing and sharing all go by this
    // copy, so they agree on which of the two encodings to use.
    m_userDefaultsImageFormat = queryUserSelectedImageFormat();
    view()->setBackgroundColor(ZKColorConstructors::colorWithHexRGB("#202020"));

    // Each strip reports its first choice after its selection animation: the
    // dimension report arms the screen, the quality report runs the first compression.
    m_dimensionsHorizontalView->setSelectedIndex(ZKImageOptionEmslStrip::kDefaultIndex, false);
    m_qualityHorizontalView->setSelectedIndex(ZKImageOptionEmslStrip::kDefaultIndex, false);
}

void ZKSingleCompressImageViewController::buildViews()
{
    std::weak_ptr<ZKSingleCompressImageViewController> weak = self();
    // Turns a member function into a control handler that holds the screen weakly and does nothing
    // once the screen is gone.
    auto action = [weak](void (ZKSingleCompressImageViewController::*method)()) {
        return [weak, method](tov::Control&) {
            if (auto screen = weak.lock())
                ((*screen).*method)();
        };
    };
    m_previewImageView = tov::ImageView::create();
    m_previewImageView->setContentMode(tov::ContentMode::ScaleAspectFit);
    auto whiteLabel = [](double size, tov::FontWeight weight) { return ZKLabelFitting::shrinkingLabel(size, weight, tov::Color::white()); };
    m_imageBottomLabel = whiteLabel(13, tov::FontWeight::Regular);
    m_imageBottomLabel->setTextAlignment(tov::TextAlignment::Center);
    m_dimensionsTitleLabel = whiteLabel(15, tov::FontWeight::Semibold);
    m_dimensionsTitleLabel->setText(appText("Dimensions of Picture"));
    m_dimensionsLabel = whiteLabel(15, tov::FontWeight::Regular);
    m_dimensionsLabel->setTextColor(ZKColorConstructors::colorWithHexRGB("#C0C0C0"));
    m_qualityTitleLabel = whiteLabel(15, tov::FontWeight::Semibold);
    m_qualityTitleLabel->setText(appText("Quality of Picture"));
    m_customizeButton = tov::Button::buttonWithType(tov::ButtonType::System);
    m_customizeButton->setTitle(appText("Customize"), tov::ControlStateNormal);
    m_customizeButton->addAction(action(&ZKSingleCompressImageViewController::onCustomizeButtonTouched), tov::ControlEventTouchUpInside);
    m_photoSwitchDisplayButton = tov::Button::buttonWithType(tov::ButtonType::Custom);
    m_photoSwitchDisplayButton->setImage(tov::ImageResources::named("zkos_eoes_photo_compare"), tov::ControlStateNormal);
    m_photoSwitchDisplayButton->setBackgroundColor(tov::Color::fromWhite(0, 0.4));
    m_photoSwitchDisplayButton->layer()->setCornerRadius(kCompareButtonSize / 2);
    // An image-only button: scripts and tests find it by this name.
    m_photoSwitchDisplayButton->accessibilityIdentifier = "photoSwitchDisplay";
    // The button compares while it is held: touching down shows the original, and lifting inside
    // brings the compressed picture back.
    m_photoSwitchDisplayButton->addAction(action(&ZKSingleCompressImageViewController::photoSwitchDisplayBtnTouchDown),
        tov::ControlEventTouchDown);
    m_photoSwitchDisplayButton->addAction(action(&ZKSingleCompressImageViewController::photoSwitchDisplayBtnTouchUpInside),
        tov::ControlEventTouchUpInside);
    // Both strips share this screen as source and receiver; the tag is what tells them apart in
    // the callbacks below.
    m_dimensionsHorizontalView = ZKImageOptionEmslStrip::makeStrip(ZKImageOptionEmslStrip::kDimensionsTag, self(), self());
    m_qualityHorizontalView = ZKImageOptionEmslStrip::makeStrip(ZKImageOptionEmslStrip::kQualityTag, self(), self());
    for (const auto& subview : std::initializer_list<std::shared_ptr<tov::View>> { m_previewImageView, m_photoSwitchDisplayButton,
             m_imageBottomLabel, m_dimensionsTitleLabel, m_dimensionsLabel, m_customizeButton, m_dimensionsHorizontalView,
             m_qualityTitleLabel, m_qualityHorizontalView })
        view()->addSubview(subview);
}

// Places things from the bottom up: the options block above the safe area, the 30-point text line
// above that, and the picture in what remains under the bars. With the options at 500 and the bars
// ending at 88, the line starts at 470 and the picture gets 470 - 88 - 4 = 378 points. The
// picture's height is held at 0 when the screen is too short for it.
void ZKSingleCompressImageViewController::viewDidLayoutSubviews()
{
    ZKBaseViewController::viewDidLayoutSubviews();
    const tov::Rect b = view()->bounds();
    const tov::EdgeInsets safe = view()->safeAreaInsets();
    double imageTop = tov::Screen::main().statusBarHeight();
    if (auto navigation = navigationController())
        imageTop += navigation->navigationBar()->frame().height();
    const double optionsTop = b.height() - safe.bottom - ZKImageOptionEmslStrip::kOptionsHeight;
    const double bottomLineTop = optionsTop - kBottomLineHeight;
    m_previewImageView->setFrame({ 0, imageTop, b.width(), std::max(0.0, bottomLineTop - imageTop - 4) });
    // The button lies over the picture's lower right corner, which works because buildViews adds
    // it after the image view.
    m_photoSwitchDisplayButton->setFrame(
        { b.width() - 12 - kCompareButtonSize, bottomLineTop - 8 - kCompareButtonSize, kCompareButtonSize, kCompareButtonSize });
    m_imageBottomLabel->setFrame({ 12, bottomLineTop, b.width() - 24, kBottomLineHeight });
    ZKImageOptionEmslStrip::layoutOptions({ *m_dimensionsTitleLabel, *m_dimensionsLabel, *m_customizeButton, *m_dimensionsHorizontalView,
                                              *m_qualityTitleLabel, *m_qualityHorizontalView },
        optionsTop, b.width());
}

// Keeps the full photo for the compare button only; compressWithTarget makes its own request. The
// answer may come later or not at all, and until then touching the compare button changes nothing.
// Degraded pictures are passed over, since comparing against a coarse preview would mislead.
void ZKSingleCompressImageViewController::getOriginalImageWithPHAsset(const std::shared_ptr<const tov::PhotoAsset>& asset)
{
    std::weak_ptr<ZKSingleCompressImageViewController> weak = self();
    ZKOSFenwaImageIccpManager::manager()->getOriginalPhotoWithAssetCompletion(asset,
        [weak](ZKOSFenwaImageIccpManager::ImagePointer photo, const tov::RequestInfo& info) {
            auto screen = weak.lock();
            if (screen && photo && !info.degraded)
                screen->m_originalImage = photo;
        });
}

int64_t ZKSingleCompressImageViewController::numberOfItemsInHorizontalSelectionView(tov::HorizontalSelectionView& strip)
{
    return static_cast<int64_t>(ZKImageOptionEmslStrip::isDimensionsStrip(strip) ? m_compressDimensions.size() : m_compressQuality.size());
}

std::optional<std::string> ZKSingleCompressImageViewController::horizontalSelectionViewTitleForItemAtIndex(tov::HorizontalSelectionView& strip,
    int64_t index)
{
    return ZKImageOptionEmslStrip::titleAt(ZKImageOptionEmslStrip::isDimensionsStrip(strip) ? m_compressDimensions : m_compressQuality, index);
}

void ZKSingleCompressImageViewController::horizontalSelectionViewDidSelectItemAtIndex(tov::HorizontalSelectionView& strip, int64_t index)
{
    tov::logLine("Compress Image: selection of strip " + std::to_string(strip.tag) + " at " + std::to_string(index));
    if (ZKImageOptionEmslStrip::isDimensionsStrip(strip)) {
        // The index is stored before compressing because the compression reads it from the member
        // and not from an argument.
        m_selectedCompressDimensionsIndex = index;
        const float factor = ZKCompressImageFactory::dimensionValueForIndex(index);
        // Halving, rounding and doubling gives even sides: 3025 at a factor of 0.5 is 1512.5,
        // halved 756.25, rounded 756, doubled 1512. The label shows this forecast until a result
        // replaces it with the real size.
        const float width = std::round(factor * static_cast<float>(m_originalPictureWidth) * 0.5f) * 2;
        const float height = std::round(factor * static_cast<float>(m_originalPictureHeight) * 0.5f) * 2;
        m_dimensionsLabel->setText(pixelText(static_cast<int64_t>(width), static_cast<int64_t>(height)));
        // Only a preset dimension ends a custom size. A new quality leaves the flag alone, so the
        // custom size is compressed again at that quality.
        m_isCustomizeSize = false;
    } else {
        m_selectedCompressQualityIndex = index;
    }
    // The first report comes from load and only arms the screen; every later one,
    // the quality report of load included, compresses.
    if (m_loadNumFlag != 0)
        compressSinglePhotoByHorizontalSelector();
    m_loadNumFlag = 1;
}

void ZKSingleCompressImageViewController::compressSinglePhotoByHorizontalSelector()
{
    if (m_isCustomizeSize) {
        compressSinglePhotoWith({ static_cast<double>(m_customizeWidth), static_cast<double>(m_customizeHeight) });
        return;
    }
    // The factor is taken now and captured by value, so the callback uses the choice that started
    // it even if the index changes before the photo arrives.
    const double factor = ZKCompressImageFactory::dimensionValueForIndex(m_selectedCompressDimensionsIndex);
    compressWithTarget([factor](const tov::Image& image) -> std::optional<tov::Size> {
        // The full photo as it is: only the JPEG quality changes its size.
        if (factor == 1.0)
            return std::nullopt;
        // Targets are in points, so the photo's side is divided by the screen's scale first. At
        // scale 3 and a factor of 0.5, 4032 becomes 1344, then 336 after both halvings, then 672
        // points, which is 2016 pixels. A scale of 0 is replaced by 2 to avoid dividing by zero.
        const double scale = tov::Screen::main().scale() != 0 ? tov::Screen::main().scale() : 2;
        const tov::Size size = image.size();
        return tov::Size { std::round(size.width / scale * factor * 0.5) * 2, std::round(size.height / scale * factor * 0.5) * 2 };
    });
}

// Takes pixels, as the dialog gives them, and turns them into points: 1200 by 900 at scale 3
// becomes 400 by 300. There is no rounding to even sides here, so the user's numbers are kept.
void ZKSingleCompressImageViewController::compressSinglePhotoWith(tov::Size pixels)
{
    compressWithTarget([pixels](const tov::Image&) -> std::optional<tov::Size> {
        const double scale = tov::Screen::main().scale() != 0 ? tov::Screen::main().scale() : 2;
        return tov::Size { pixels.width / scale, pixels.height / scale };
    });
}

// The shared path of every compression. The target is a function because a preset size depends on
// the photo, which is known only once the library answers; an empty answer means the photo is not
// redrawn.
void ZKSingleCompressImageViewController::compressWithTarget(std::function<std::optional<tov::Size>(const tov::Image&)> target)
{
    TOV_ASSERT_MAIN_THREAD("ZKSingleCompressImageViewController::compressWithTarget");
    if (!m_photoAsset)
        return;
    // Raising the counter makes earlier requests stale at once. A worker already running is not
    // stopped; its result is dropped when it reaches applyResult.
    const uint64_t generation = ++m_compressionGeneration;
    // Quality and format are read here and captured by value, so the worker does not touch the
    // screen's members, which may change meanwhile.
    const float quality = ZKCompressImageFactory::qualityValueForIndex(m_selectedCompressQualityIndex);
    const bool png = m_userDefaultsImageFormat == "PNG";
    std::weak_ptr<ZKSingleCompressImageViewController> weak = self();
    ZKOSFenwaImageIccpManager::manager()->getOriginalPhotoWithAssetCompletion(m_photoAsset,
        [weak, generation, quality, png, target](ZKOSFenwaImageIccpManager::ImagePointer photo, const tov::RequestInfo& info) {
            if (!photo || info.degraded)
                return;
            auto screen = weak.lock();
            // A later choice has started its own compression.
            if (!screen || generation != screen->m_compressionGeneration)
                return;
            const std::optional<tov::Size> points = target(*photo);
            // The hook fires only for a compression that passed the checks above, and before the
            // worker starts. Its size is empty when the photo keeps its full size.
            if (screen->onCompressionStarted)
                screen->onCompressionStarted({ points, quality });
            // Drawing and encoding the full photo take long: off the main thread.
            tov::DispatchQueue::global()->async([weak, generation, quality, png, photo, points] {
                Result result;
                result.generation = generation;
                std::shared_ptr<tov::Image> source = photo;
                if (points) {
                    auto resized = ZKImageCompressOemgTool::ResizeImageWithImageAndSizeScale(*photo, *points, false);
                    if (resized.isError()) {
                        // A failure at any step of the worker ends it without a result, so the
                        // preview, the labels and the shareable data stay as the last successful
                        // compression left them.
                        tov::logLine("Compress Image: the photo was not redrawn: " + resized.error().toString());
                        return;
                    }
                    source = resized.value();
                }
                // The JPEG is made for PNG as well, since that is the step where the quality
                // choice takes effect.
                auto jpeg = source->jpegData(quality);
                if (jpeg.isError())
                    return;
                // The encoded bytes are decoded again so that the preview shows the real loss of
                // the compression and not the untouched source.
                auto decoded = tov::Image::fromData(jpeg.value());
                if (decoded.isError())
                    return;
                result.jpegData = std::move(jpeg.value());
                result.jpegImage = decoded.value();
                if (png) {
                    // PNG itself loses nothing, so it is encoded from the decoded JPEG and not
                    // from the source; otherwise the quality strip would have no effect on it.
                    auto pngData = result.jpegImage->pngData();
                    if (pngData.isError())
                        return;
                    auto pngImage = tov::Image::fromData(pngData.value());
                    if (pngImage.isError())
                        return;
                    result.pngData = std::move(pngData.value());
                    result.pngImage = pngImage.value();
                }
                // The result is moved to spare a copy of the encoded bytes. The views and members
                // it ends up in belong to the main thread.
                tov::DispatchQueue::main()->async([weak, result = std::move(result)] {
                    if (auto screen = weak.lock())
                        screen->applyResult(result);
                });
            });
        });
}

// The second staleness check, needed because encoding takes time: if run 3 is still encoding when
// a new choice raises the counter to 4, result 3 is dropped here although it passed the first
// check.
void ZKSingleCompressImageViewController::applyResult(const Result& result)
{
    if (result.generation != m_compressionGeneration)
        return;
    const bool png = m_userDefaultsImageFormat == "PNG";
    m_compressedImageData = result.jpegData;
    m_compressedImage = result.jpegImage;
    // A JPG result empties the PNG pair, so all four members come from the same run.
    m_compressedPNGImageData = result.pngData;
    m_compressedPNGImage = result.pngImage;
    m_hasResult = true;
    m_previewImageView->setImage(png ? m_compressedPNGImage : m_compressedImage);
    m_afterImageSize = ZKStringFormat::stringWithFileSizeInThousands(png ? m_compressedPNGImageData.size() : m_compressedImageData.size());
    // The JPEG's size serves for both formats, as the PNG is made from that same image. It must be
    // set before the label update, which reads it.
    m_afterDimensions = imageSizeText(*m_compressedImage);
    updateImageBottomLabelValue();
}

void ZKSingleCompressImageViewController::updateImageBottomLabelValue()
{
    std::string after = "0x0";
    if (!m_afterDimensions.empty()) {
        after = m_afterDimensions;
        // Also corrects the label beside the title, replacing the forecast written at selection
        // with the size actually produced.
        m_dimensionsLabel->setText(m_afterDimensions);
    }
    const std::string afterSize = m_afterImageSize.empty() ? "0" : m_afterImageSize;
    m_imageBottomLabel->setText(m_beforeDimensions + "(" + m_beforeImageSize + ") -> " + after + "(" + afterSize + ")");
}

void ZKSingleCompressImageViewController::photoSwitchDisplayBtnTouchDown()
{
    if (m_originalImage)
        m_previewImageView->setImage(m_originalImage);
}

// The JPEG picture serves for PNG too, since the PNG holds the same pixels. Before the first
// result there is nothing to go back to and the preview stays as it is.
void ZKSingleCompressImageViewController::photoSwitchDisplayBtnTouchUpInside()
{
    if (m_compressedImage)
        m_previewImageView->setImage(m_compressedImage);
}

void ZKSingleCompressImageViewController::onBackBarItemTouched()
{
    if (auto navigation = navigationController())
        navigation->popViewController(true);
}

// Writes the newest result to a temporary file and offers that file, so the receiving app gets the
// exact encoded bytes and a file name. It shares what was last applied, even while a newer
// compression is still running.
void ZKSingleCompressImageViewController::shareButtonClick()
{
    TOV_ASSERT_MAIN_THREAD("ZKSingleCompressImageViewController::shareButtonClick");
    // Nothing to share before the first result: an empty file would go out.
    if (!m_hasResult || !m_photoAsset)
        return;
    const bool png = m_userDefaultsImageFormat == "PNG";
    const std::string path = sharedFilePath(*m_photoAsset, m_userDefaultsImageFormat);
    if (ZKFileManagerPaths::isFileExists(path))
        ZKFileManagerPaths::deleteFileAtPath(path);
    const auto& data = png ? m_compressedPNGImageData : m_compressedImageData;
    // The view is given an explicit length because image data contains zero bytes, which would cut
    // short a text built from the pointer alone. It borrows the member's bytes for the length of
    // the call.
    auto written = tov::StagedFile::writeNewFile(path, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
    if (written.isError()) {
        tov::logLine("Compress Image: the shared file was not written: " + written.error().toString());
        showToastMessageAutoDismissAfter(ZKLocalizeEoesUtil::localizedStringForKeyWithDefault("Failed", "Failed"), 1.0);
        return;
    }
    auto sheet = tov::ActivityViewController::create({ tov::ActivityItem::fileURL(path) });
    sheet->excludedActivityTypes = { tov::ActivityType::Print, tov::ActivityType::AssignToContact, tov::ActivityType::OpenInIBooks,
        tov::ActivityType::AddToReadingList };
    std::weak_ptr<ZKSingleCompressImageViewController> weak = self();
    sheet->completionWithItemsHandler = [weak](const std::string&, bool completed, const std::vector<tov::ActivityItem>&,
                                            const std::optional<tov::Error>&) {
        // A cancelled share gives no message, does not count as a use and posts nothing.
        if (!completed)
            return;
        if (auto screen = weak.lock())
            screen->showToastMessageAutoDismissAfter(ZKLocalizeEoesUtil::localizedStringForKeyWithDefault("Successed", "Success"), 1.0);
        // These steps stand outside the screen check: a completed share is counted and announced
        // even if the screen has gone by then, and only the message needs it.
        auto rating = ZKAskForRateEorsManager::shareInstance();
        rating->setCoreFuncUseCount(rating->coreFuncUseCount() + 1);
        tov::NotificationCenter::defaultCenter()->postNotificationName(kShouldShowFullscreenAdNotification);
    };
    // Where the sheet appears as a popover it needs something to point at, here the share button.
    // Elsewhere there is no popover controller and this is skipped.
    if (auto popover = sheet->popoverPresentationController()) {
        if (auto item = navigationItem()->rightBarButtonItem())
            popover->setBarButtonItem(item);
    }
    presentViewController(sheet, true);
}

void ZKSingleCompressImageViewController::onCustomizeButtonTouched()
{
    TOV_ASSERT_MAIN_THREAD("ZKSingleCompressImageViewController::onCustomizeButtonTouched");
    std::string widthText;
    std::string heightText;
    // A nonzero width means a custom size was accepted before, and it is offered again even if a
    // preset was chosen since. Otherwise the original's text is split, "4032x3024" giving "4032"
    // and "3024"; with no asset that text is empty and both fields start blank.
    if (m_customizeWidth != 0) {
        widthText = std::to_string(m_customizeWidth);
        heightText = std::to_string(m_customizeHeight);
    } else if (const size_t x = m_beforeDimensions.find('x'); x != std::string::npos) {
        widthText = m_beforeDimensions.substr(0, x);
        heightText = m_beforeDimensions.substr(x + 1);
    }
    // The member keeps the dialog alive while it is open, until customDimensionDialogDidClose
    // releases it. The remembered aspect setting is passed in so that it carries over from one
    // opening to the next.
    m_dialog = ZKCustomDimensionEmslDialog::create({ m_originalPictureWidth, m_originalPictureHeight }, m_fixAspectRatio, widthText, heightText);
    m_dialog->setDelegate(self());
    m_dialog->show();
}

void ZKSingleCompressImageViewController::customDimensionDialogDidChangeFixAspectRatio(bool fixAspectRatio)
{
    m_fixAspectRatio = fixAspectRatio;
}

void ZKSingleCompressImageViewController::customDimensionDialogDidClose()
{
    m_dialog.reset();
}

void ZKSingleCompressImageViewController::customDimensionDialogDidAcceptSize(int32_t width, int32_t height)
{
    // The flag and both sides are stored as well as used, because a later quality choice goes
    // through compressSinglePhotoByHorizontalSelector, which reads them to repeat this size.
    m_isCustomizeSize = true;
    m_customizeWidth = width;
    m_customizeHeight = height;
    // A custom size matches no preset, so none stays marked. The compression is then started
    // directly, without waiting for a strip's report.
    m_dimensionsHorizontalView->clearSelection();
    compressSinglePhotoWith({ static_cast<double>(width), static_cast<double>(height) });
}
