/*
 * Lets the user pick one size and one quality for a batch of photos, previews the effect and runs
 * the compression. The strips and the custom size dialog change only m_factory;
 * updateImageAssetModels() then turns its choice into a target size, quality and estimated file
 * size in each shared model, and the reloaded table shows them. Starting hands the same models to
 * the run tracker, which reports each item and the end of the run back here, where they drive the
 * waiting HUD and the push of the result screen. The factory has to exist before the strips and
 * labels are built.
 */
#include "compression/screens/ZKBatchCompressImageViewController.h"

#include "compression/engine/ZKAssetModelCompressEocuUtil.h"
#include "compression/screens/ZKBatchCompressImageEndViewController.h"
#include "compression/screens/ZKBatchCompressImageTableViewCell.h"
#include "compression/screens/ZKCompressWaitingEmslHUD.h"
#include "compression/screens/ZKImageOptionEmslStrip.h"
#include "compression/screens/ZKSourcePhotoEmslPreview.h"
#include "compression/screens/ZKVideoRowEmslParts.h"
#include "frame/base/ZKAppLocalizeEoesUtil.h"
#include "frame/base/ZKLocalizeEoesUtil.h"
#include "frame/ui/ZKExportBarItem.h"
#include "picker/service/ZKOSFenwaImageIccpManager.h"
#include "platform/foundation/MainThread.h"
#include "platform/photos/PhotoAsset.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ImageResources.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SystemColor.h"

#include <algorithm>
#include <cmath>

namespace {

std::string appText(const std::string& english)
{
    // The English text is both the key and the fallback, so a text without a translation shows in
    // English.
    return ZKAppLocalizeEoesUtil::localizedStringForKeyWithDefault(english, english);
}

} // namespace

std::shared_ptr<ZKBatchCompressImageViewController> ZKBatchCompressImageViewController::create()
{
    return std::shared_ptr<ZKBatchCompressImageViewController>(new ZKBatchCompressImageViewController());
}

std::shared_ptr<ZKBatchCompressImageViewController> ZKBatchCompressImageViewController::self()
{
    return std::static_pointer_cast<ZKBatchCompressImageViewController>(shared_from_this());
}

double ZKBatchCompressImageViewController::evenScaledSide(double side, float scale)
{
    // Halving, rounding and doubling always gives an even number. A side of 1001 at scale 0.5
    // gives 250.25, rounds to 250 and becomes 500. At scale 1 it gives 500.5, rounds up to 501 and
    // becomes 1002, so the result can exceed the source by a pixel.
    return 2 * std::round(side * static_cast<double>(scale) / 2);
}

// Scales the original bytes by the ratio of the pixel areas and then by a factor that grows
// linearly with quality. For 4,000,000 bytes at 4000 x 3000, a target of 2000 x 1500 leaves a
// quarter, 1,000,000; quality 0.8 gives a factor of 0.05 + 0.36 = 0.41, so the estimate is about
// 410,000.
uint64_t ZKBatchCompressImageViewController::estimateJPEGSizeWithOriginalFileSizeOriginalSizeTargetSizeQuality(uint64_t originalFileSize,
    tov::Size originalSize, tov::Size targetSize, double quality)
{
    // Within this range the factor runs from 0.05 to 0.5, so even an unchanged size at full
    // quality is estimated at half the original bytes.
    quality = std::clamp(quality, 0.0, 1.0);
    // An unknown original size of 0 x 0 would otherwise mean a division by zero.
    const double area = std::max(1.0, originalSize.width * originalSize.height);
    const double estimate = targetSize.width * targetSize.height / area * static_cast<double>(originalFileSize) * (0.05 + 0.45 * quality);
    // Written as a negation so that NaN, which fails every comparison, ends up here together with
    // zero and negative values.
    if (!(estimate > 0))
        return 0;
    // The literal rounds to 2^64 as a double. Converting a value that large to uint64_t is
    // undefined, so it is capped before the cast.
    return estimate >= 18446744073709551615.0 ? UINT64_MAX : static_cast<uint64_t>(estimate);
}

void ZKBatchCompressImageViewController::viewDidLoad()
{
    ZKBaseViewController::viewDidLoad();
    setTitle(appText("Batch Image Compression"));
    view()->setBackgroundColor(tov::SystemColor::systemBackground());
    // The bar items belong to this screen through its navigation item, so a strong pointer in
    // their handlers would keep the screen alive in a cycle.
    std::weak_ptr<ZKBatchCompressImageViewController> weak = self();
    navigationItem()->setLeftBarButtonItem(tov::BarButtonItem::createWithImage(tov::ImageResources::named("zkos_navi_eoes_back"),
        tov::BarButtonItemStyle::Plain, [weak](auto&) {
            if (auto screen = weak.lock())
                screen->onBackBarItemTouched();
        }));
    auto start = ZKExportBarItem::create(tov::BarButtonItemStyle::Plain,
        [weak](auto&) {
            if (auto screen = weak.lock())
                screen->onStartBarItemTouched();
        });
    navigationItem()->setRightBarButtonItem(start);

    m_factory = ZKCompressImageFactory::create();
    // Only the first photo supplies the original size for the custom size dialog, whatever the
    // sizes of the others. Without an asset there, the three fields keep their earlier values.
    if (!m_imageAssetModels.empty() && m_imageAssetModels.front()->asset) {
        const auto& first = *m_imageAssetModels.front()->asset;
        m_originalPictureWidth = static_cast<int32_t>(first.pixelWidth);
        m_originalPictureHeight = static_cast<int32_t>(first.pixelHeight);
        if (first.pixelWidth > 0 && first.pixelHeight > 0)
            m_originalPictureAspectRatio = static_cast<float>(static_cast<double>(first.pixelWidth) / static_cast<double>(first.pixelHeight));
    }
    m_fixAspectRatio = true;
    // The strips take their counts and titles from m_factory through this screen, and the label
    // reads the chosen scale from it, so both calls must follow its creation.
    buildViews();
    updateDimensionsValueLabel();

    // A maker or a tracker set before the view loads is kept; the defaults fill in only what is
    // empty.
    if (!makeResultScreen) {
        makeResultScreen = [](const Models& successes) {
            auto result = ZKBatchCompressImageEndViewController::create();
            result->setImageAssetModels(successes);
            return result;
        };
    }
    if (!m_runTracker)
        m_runTracker = ZKCompressRunEmslTracker::create();
    m_runTracker->setDelegate(self());
    // Paired with the removal in didRemoveForGood().
    ZKAssetModelCompressEocuUtil::shareInstance()->addObserver(m_runTracker);

    // Both strips report their first choice after their selection animation, which
    // computes every model's target and estimate.
    m_dimensionsHorizontalView->setSelectedIndex(ZKImageOptionEmslStrip::kDefaultIndex, false);
    m_qualityHorizontalView->setSelectedIndex(ZKImageOptionEmslStrip::kDefaultIndex, false);
}

void ZKBatchCompressImageViewController::buildViews()
{
    m_tableView = tov::TableView::create();
    m_tableView->setBackgroundColor(tov::SystemColor::secondarySystemBackground());
    m_tableView->registerCellFactory(ZKBatchCompressImageTableViewCell::kReuseIdentifier,
        [](const std::string& identifier) { return ZKBatchCompressImageTableViewCell::create(identifier); });
    m_tableView->rowHeight = ZKBatchCompressImageTableViewCell::kRowHeight;
    // The thumbnail tap is the only thing a row responds to.
    m_tableView->allowsSelection = false;
    m_tableView->setTableFooterView(tov::View::create());
    m_tableView->setDataSource(self());
    m_tableView->setDelegate(self());

    auto titleLabel = [](const std::string& text) {
        auto label = tov::Label::create();
        label->setFont(tov::Font::systemFont(15, tov::FontWeight::Semibold));
        label->setTextColor(tov::SystemColor::label());
        label->setText(text);
        return label;
    };
    m_dimensionsTitleLabel = titleLabel(appText("Dimensions of Picture"));
    m_qualityTitleLabel = titleLabel(appText("Quality of Picture"));
    m_dimensionsValueLabel = titleLabel("");
    m_dimensionsValueLabel->setFont(tov::Font::systemFont(15));
    m_dimensionsValueLabel->setTextColor(tov::SystemColor::secondaryLabel());
    m_customizeButton = tov::Button::buttonWithType(tov::ButtonType::System);
    m_customizeButton->setTitle(appText("Customize"), tov::ControlStateNormal);
    std::weak_ptr<ZKBatchCompressImageViewController> weak = self();
    m_customizeButton->addAction(
        [weak](tov::Control&) {
            if (auto screen = weak.lock())
                screen->onCustomizeButtonTouched();
        },
        tov::ControlEventTouchUpInside);
    // Both strips report to the same methods of this screen, and the tag given here is what tells
    // them apart there.
    m_dimensionsHorizontalView = ZKImageOptionEmslStrip::makeStrip(ZKImageOptionEmslStrip::kDimensionsTag, self(), self());
    m_qualityHorizontalView = ZKImageOptionEmslStrip::makeStrip(ZKImageOptionEmslStrip::kQualityTag, self(), self());
    // White rows cut off at the list's bottom on the white ground of the options read
    // as rows running on under the options; a line marks where the list ends.
    m_optionsSeparatorView = tov::View::create();
    m_optionsSeparatorView->setBackgroundColor(tov::SystemColor::separator());
    for (const auto& subview : std::initializer_list<std::shared_ptr<tov::View>> { m_tableView, m_optionsSeparatorView, m_dimensionsTitleLabel,
             m_dimensionsValueLabel, m_customizeButton, m_dimensionsHorizontalView, m_qualityTitleLabel, m_qualityHorizontalView })
        view()->addSubview(subview);
}

void ZKBatchCompressImageViewController::viewDidLayoutSubviews()
{
    ZKBaseViewController::viewDidLayoutSubviews();
    const tov::Rect b = view()->bounds();
    const tov::EdgeInsets safe = view()->safeAreaInsets();
    // The options have a fixed height and sit on the bottom safe area; the table gets what is
    // left. On a view too short for both, the table's height stops at 0 instead of going negative.
    const double optionsTop = b.height() - safe.bottom - ZKImageOptionEmslStrip::kOptionsHeight;
    m_tableView->setFrame({ 0, safe.top, b.width(), std::max(0.0, optionsTop - safe.top) });
    // One physical pixel: at a screen scale of 3 this is a third of a point.
    const double hairline = 1 / tov::Screen::main().scale();
    m_optionsSeparatorView->setFrame({ 0, m_tableView->frame().maxY(), b.width(), hairline });
    ZKImageOptionEmslStrip::layoutOptions({ *m_dimensionsTitleLabel, *m_dimensionsValueLabel, *m_customizeButton, *m_dimensionsHorizontalView,
                                              *m_qualityTitleLabel, *m_qualityHorizontalView },
        optionsTop, b.width());
}

void ZKBatchCompressImageViewController::didRemoveForGood()
{
    ZKBaseViewController::didRemoveForGood();
    // The shared util outlives this screen, so the tracker has to be taken off it. There is no
    // tracker if the screen goes before its view was loaded.
    if (m_runTracker)
        ZKAssetModelCompressEocuUtil::shareInstance()->removeObserver(m_runTracker);
    // The screen holds the HUD only weakly, so dropping the screen would not take the HUD down.
    dismissCompressWaitingView();
}

int64_t ZKBatchCompressImageViewController::numberOfItemsInHorizontalSelectionView(tov::HorizontalSelectionView& strip)
{
    return static_cast<int64_t>(
        ZKImageOptionEmslStrip::isDimensionsStrip(strip) ? m_factory->compressDimensions.size() : m_factory->compressQuality.size());
}

std::optional<std::string> ZKBatchCompressImageViewController::horizontalSelectionViewTitleForItemAtIndex(tov::HorizontalSelectionView& strip,
    int64_t index)
{
    return ZKImageOptionEmslStrip::titleAt(
        ZKImageOptionEmslStrip::isDimensionsStrip(strip) ? m_factory->compressDimensions : m_factory->compressQuality, index);
}

void ZKBatchCompressImageViewController::horizontalSelectionViewDidSelectItemAtIndex(tov::HorizontalSelectionView& strip, int64_t index)
{
    if (ZKImageOptionEmslStrip::isDimensionsStrip(strip)) {
        m_factory->compressDimensionIndex = index;
        // A custom size takes precedence over the scale wherever targets are computed. Unless it
        // is emptied here, picking a preset would have no effect.
        m_factory->customSize = {};
        updateDimensionsValueLabel();
    } else {
        m_factory->compressQualityIndex = index;
    }
    // Needed for both strips: a new quality leaves the target sizes alone but changes the
    // estimates.
    reloadTableViewDataAndUpdateAssets();
}

void ZKBatchCompressImageViewController::updateDimensionsValueLabel()
{
    if (m_imageAssetModels.empty() || !m_imageAssetModels.front()->asset)
        return;
    const auto& first = *m_imageAssetModels.front()->asset;
    tov::Size size = m_factory->customSize;
    // An empty size stands for "no custom size". The label then shows the target of the first
    // photo only; the others get their own from the same scale.
    if (size == tov::Size {}) {
        const float scale = m_factory->selectedDimensionValue();
        size = { evenScaledSide(static_cast<double>(first.pixelWidth), scale), evenScaledSide(static_cast<double>(first.pixelHeight), scale) };
    }
    m_dimensionsValueLabel->setText(ZKVideoRowEmslParts::pixelSizeText(size));
}

void ZKBatchCompressImageViewController::updateImageAssetModels()
{
    const float scale = m_factory->selectedDimensionValue();
    const float quality = m_factory->selectedQualityValue();
    // Two values come from the one quality choice: quality is stored in the model, while factor
    // serves only the size estimate.
    const float factor = m_factory->estimateQualityFactor();
    const bool custom = !(m_factory->customSize == tov::Size {});
    for (const auto& model : m_imageAssetModels) {
        model->compressionQuality = quality;
        // A scale keeps each photo's own proportions: at 0.5, 4000 x 3000 becomes 2000 x 1500 and
        // 3000 x 4000 becomes 1500 x 2000. A custom size is given to every photo as it is.
        model->afterVideoSize = custom
            ? m_factory->customSize
            : tov::Size { evenScaledSide(model->beforeVideoSize.width, scale), evenScaledSide(model->beforeVideoSize.height, scale) };
        // Reads the target size assigned just above, so the order of these two assignments
        // matters.
        model->afterVideoFileSize = estimateJPEGSizeWithOriginalFileSizeOriginalSizeTargetSizeQuality(model->beforeVideoFileSize,
            model->beforeVideoSize, model->afterVideoSize, static_cast<double>(factor));
    }
}

void ZKBatchCompressImageViewController::reloadTableViewDataAndUpdateAssets()
{
    // Rows copy the values as text when they are filled, so the models must be up to date before
    // the reload.
    updateImageAssetModels();
    m_tableView->reloadData();
}

std::shared_ptr<tov::TableViewCell> ZKBatchCompressImageViewController::tableViewCellForRowAtIndexPath(tov::TableView& table,
    const tov::IndexPath& indexPath)
{
    auto cell = std::static_pointer_cast<ZKBatchCompressImageTableViewCell>(
        table.dequeueReusableCellWithIdentifier(ZKBatchCompressImageTableViewCell::kReuseIdentifier));
    cell->setDelegate(self());
    if (indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(m_imageAssetModels.size()))
        return cell;
    const auto& model = m_imageAssetModels[static_cast<size_t>(indexPath.row)];
    cell->setAssetModel(model);
    if (!model->asset)
        return cell;
    // A reused row shows no picture of its former photo, and a late one for it is dropped.
    const std::string identifier = model->asset->localIdentifier;
    // When a reload gives the row the same photo again, as after a change of options, the picture
    // stays up and does not flicker while the new request runs.
    if (cell->representedAssetIdentifier != identifier) {
        cell->previewImageView()->setImage(nullptr);
        cell->representedAssetIdentifier = identifier;
    }
    // A pending request should not keep a discarded row alive.
    std::weak_ptr<ZKBatchCompressImageTableViewCell> weakCell = cell;
    ZKOSFenwaImageIccpManager::manager()->getPhotoWithAssetPhotoWidthCompletionProgressHandlerNetworkAccessAllowed(
        model->asset, kThumbnailRequestWidth,
        [weakCell, identifier](ZKOSFenwaImageIccpManager::ImagePointer image, const tov::RequestInfo&, bool) {
            auto row = weakCell.lock();
            // A null picture is ignored too, so an image already shown is not wiped by an empty
            // answer.
            if (!row || !image || row->representedAssetIdentifier != identifier)
                return;
            row->previewImageView()->setImage(image);
            row->setNeedsLayout();
        },
        nullptr, false);
    return cell;
}

void ZKBatchCompressImageViewController::batchCompressImageTableViewCellBeforePreviewTouched(ZKBatchCompressImageTableViewCell& cell)
{
    if (auto model = cell.assetModel())
        ZKSourcePhotoEmslPreview::presentSourcePhoto(self(), model->asset);
}

void ZKBatchCompressImageViewController::onCustomizeButtonTouched()
{
    TOV_ASSERT_MAIN_THREAD("ZKBatchCompressImageViewController::onCustomizeButtonTouched");
    // The fields show the last accepted size; before any, they start empty.
    const std::string widthText = m_customizeWidth != 0 ? std::to_string(m_customizeWidth) : "";
    const std::string heightText = m_customizeWidth != 0 ? std::to_string(m_customizeHeight) : "";
    // The dialog works with the first photo's pixel size and starts with the aspect ratio setting
    // the user left last time.
    m_dialog = ZKCustomDimensionEmslDialog::create({ m_originalPictureWidth, m_originalPictureHeight }, m_fixAspectRatio, widthText, heightText);
    m_dialog->setDelegate(self());
    m_dialog->show();
}

void ZKBatchCompressImageViewController::customDimensionDialogDidChangeFixAspectRatio(bool fixAspectRatio)
{
    // Kept here because each opening makes a new dialog.
    m_fixAspectRatio = fixAspectRatio;
}

void ZKBatchCompressImageViewController::customDimensionDialogDidClose()
{
    m_dialog.reset();
}

void ZKBatchCompressImageViewController::customDimensionDialogDidAcceptSize(int32_t width, int32_t height)
{
    m_customizeWidth = width;
    m_customizeHeight = height;
    // No preset is in force any more. A selection reported by the strip empties customSize, so the
    // new size is written only after the strip has been dealt with.
    m_dimensionsHorizontalView->clearSelection();
    m_factory->customSize = { static_cast<double>(width), static_cast<double>(height) };
    updateDimensionsValueLabel();
    reloadTableViewDataAndUpdateAssets();
}

void ZKBatchCompressImageViewController::onBackBarItemTouched()
{
    if (auto navigation = navigationController())
        navigation->popViewController(true);
}

void ZKBatchCompressImageViewController::onStartBarItemTouched()
{
    TOV_ASSERT_MAIN_THREAD("ZKBatchCompressImageViewController::onStartBarItemTouched");
    // The models go as they stand, with the targets that the last updateImageAssetModels() wrote
    // into them.
    m_runTracker->start(m_imageAssetModels);
}

void ZKBatchCompressImageViewController::cancelConvertWork()
{
    // Only asks the tracker to stop. The HUD stays up until compressRunDidEnd() dismisses it.
    m_runTracker->cancel();
}

void ZKBatchCompressImageViewController::compressRunDidStartItem(int64_t started, int64_t total)
{
    // The first item of a run always gets a fresh HUD. Later items reuse it, or bring up a new one
    // if it has gone in the meantime.
    if (started == 1 || !compressWaitingView())
        showCompressWaitingView();
    if (auto hud = compressWaitingView()) {
        hud->label()->setText(ZKCompressRunEmslTracker::labelText(started, total));
        // Photos run one at a time, so every one started before this one has finished.
        hud->setProgress(total > 0 ? static_cast<double>(started - 1) / static_cast<double>(total) : 0);
    }
}

void ZKBatchCompressImageViewController::compressRunDidEnd(const Models& successes, bool)
{
    // Comes before the early return, so the HUD also goes when nothing succeeded; the user then
    // stays on this screen with the options as they were.
    dismissCompressWaitingView();
    if (successes.empty() || !makeResultScreen)
        return;
    auto result = makeResultScreen(successes);
    // makeResultScreen can be replaced and may return nothing, and the screen may have left its
    // navigation controller by now. Either way nothing is pushed.
    if (auto navigation = navigationController(); navigation && result)
        navigation->pushViewController(result, true);
}

void ZKBatchCompressImageViewController::showCompressWaitingView()
{
    // The member can refer to just one HUD. Overwriting it while another is up would leave that
    // one on screen with no way to hide it from here.
    dismissCompressWaitingView();
    std::weak_ptr<ZKBatchCompressImageViewController> weak = self();
    m_compressWaitingView = ZKCompressWaitingEmslHUD::show([weak] {
        if (auto screen = weak.lock())
            screen->cancelConvertWork();
    });
}

void ZKBatchCompressImageViewController::dismissCompressWaitingView()
{
    if (auto hud = m_compressWaitingView.lock())
        hud->hideAnimated(false);
    // From here on compressRunDidStartItem() has to show a new HUD and cannot pick up the hidden
    // one, even if something else still holds it.
    m_compressWaitingView.reset();
}
