#pragma once

// The single image compression screen: compresses one picked photo live, in memory.
// The user picks a dimension preset or a custom pixel size and a quality; each choice
// re-compresses the full photo (drawn and encoded on a global queue, shown on main)
// and the bottom line reads "before(size) -> after(size)". Only the latest choice's
// result is applied, so the picture, the labels and a shared file always match the
// highlighted choice. Holding the compare button shows the source photo; Share writes
// the result into tmp (JPG, or PNG when the stored format says so) and opens the share
// sheet, and does nothing before the first result. The screen writes nothing into the
// file library or Photos. Main thread only; the home screen creates it and pushes it.

#include "compression/screens/ZKCustomDimensionEmslDialog.h"
#include "frame/screen/ZKBaseViewController.h"
#include "platform/graphics/Image.h"
#include "platform/photos/PhotoAsset.h"
#include "platform/ui/Button.h"
#include "platform/ui/HorizontalSelectionView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ZKSingleCompressImageViewController : public ZKBaseViewController,
                                            public tov::HorizontalSelectionViewDataSource,
                                            public tov::HorizontalSelectionViewDelegate,
                                            public ZKCustomDimensionEmslDialogDelegate {
public:
    static constexpr const char* kImageFormatKey = "KeyUserSetImageFormat";
    static std::shared_ptr<ZKSingleCompressImageViewController> create();
    std::string className() const override { return "ZKSingleCompressImageViewController"; }

    // Inputs.
    const std::vector<std::shared_ptr<const tov::PhotoAsset>>& assets() const { return m_assets; }
    void setAssets(const std::vector<std::shared_ptr<const tov::PhotoAsset>>& value) { m_assets = value; }
    const std::vector<std::shared_ptr<tov::Image>>& photos() const { return m_photos; }
    void setPhotos(const std::vector<std::shared_ptr<tov::Image>>& value) { m_photos = value; }

    // One compression as started: the target in points (none: the photo as it is) and
    // the JPEG quality. Tests watch the starts through this hook.
    struct Compression {
        std::optional<tov::Size> targetPoints;
        float quality { 0 };
    };
    std::function<void(const Compression&)> onCompressionStarted;

    const std::shared_ptr<const tov::PhotoAsset>& photoAsset() const { return m_photoAsset; }
    const std::shared_ptr<tov::Image>& originalImage() const { return m_originalImage; }
    int32_t originalPictureWidth() const { return m_originalPictureWidth; }
    int32_t originalPictureHeight() const { return m_originalPictureHeight; }
    float originalPictureAspectRatio() const { return m_originalPictureAspectRatio; }
    const std::string& beforeDimensions() const { return m_beforeDimensions; }
    const std::string& beforeImageSize() const { return m_beforeImageSize; }
    const std::vector<std::string>& compressDimensions() const { return m_compressDimensions; }
    const std::vector<std::string>& compressQuality() const { return m_compressQuality; }
    int64_t selectedCompressDimensionsIndex() const { return m_selectedCompressDimensionsIndex; }
    int64_t selectedCompressQualityIndex() const { return m_selectedCompressQualityIndex; }
    bool isCustomizeSize() const { return m_isCustomizeSize; }
    int32_t customizeWidth() const { return m_customizeWidth; }
    int32_t customizeHeight() const { return m_customizeHeight; }
    bool fixAspectRatio() const { return m_fixAspectRatio; }
    const std::vector<uint8_t>& compressedImageData() const { return m_compressedImageData; }
    const std::shared_ptr<tov::Image>& compressedImage() const { return m_compressedImage; }
    const std::vector<uint8_t>& compressedPNGImageData() const { return m_compressedPNGImageData; }
    const std::shared_ptr<tov::Image>& compressedPNGImage() const { return m_compressedPNGImage; }
    const std::string& afterDimensions() const { return m_afterDimensions; }
    const std::string& afterImageSize() const { return m_afterImageSize; }
    const std::string& userDefaultsImageFormat() const { return m_userDefaultsImageFormat; }
    const std::shared_ptr<ZKCustomDimensionEmslDialog>& customDimensionDialog() const { return m_dialog; }

    const std::shared_ptr<tov::Label>& dimensionsTitleLabel() const { return m_dimensionsTitleLabel; }
    const std::shared_ptr<tov::Label>& dimensionsLabel() const { return m_dimensionsLabel; }
    const std::shared_ptr<tov::Label>& qualityTitleLabel() const { return m_qualityTitleLabel; }
    const std::shared_ptr<tov::Label>& imageBottomLabel() const { return m_imageBottomLabel; }
    const std::shared_ptr<tov::Button>& customizeButton() const { return m_customizeButton; }
    const std::shared_ptr<tov::Button>& photoSwitchDisplayButton() const { return m_photoSwitchDisplayButton; }
    const std::shared_ptr<tov::HorizontalSelectionView>& dimensionsHorizontalView() const { return m_dimensionsHorizontalView; }
    const std::shared_ptr<tov::HorizontalSelectionView>& qualityHorizontalView() const { return m_qualityHorizontalView; }
    const std::shared_ptr<tov::ImageView>& previewImageView() const { return m_previewImageView; }

    // The temporary file Share writes for the asset in the format ("PNG" or "JPG").
    static std::string sharedFilePath(const tov::PhotoAsset& asset, const std::string& imageFormat);
    // "JPG" unless the store holds "PNG".
    static std::string queryUserSelectedImageFormat();

    void onBackBarItemTouched();
    void shareButtonClick();
    void onCustomizeButtonTouched();
    void photoSwitchDisplayBtnTouchDown();
    void photoSwitchDisplayBtnTouchUpInside();
    void compressSinglePhotoByHorizontalSelector();
    void compressSinglePhotoWith(tov::Size pixels);
    void updateImageBottomLabelValue();

    bool needLoadAndShowBrimvaleBannerView() override { return false; }
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

    void customDimensionDialogDidAcceptSize(int32_t width, int32_t height) override;
    void customDimensionDialogDidChangeFixAspectRatio(bool fixAspectRatio) override;
    void customDimensionDialogDidClose() override;
    int64_t numberOfItemsInHorizontalSelectionView(tov::HorizontalSelectionView& strip) override;
    std::optional<std::string> horizontalSelectionViewTitleForItemAtIndex(tov::HorizontalSelectionView& strip, int64_t index) override;
    void horizontalSelectionViewDidSelectItemAtIndex(tov::HorizontalSelectionView& strip, int64_t index) override;

protected:
    ZKSingleCompressImageViewController() = default;

private:
    struct Result;
    std::shared_ptr<ZKSingleCompressImageViewController> self();
    void buildViews();
    void getOriginalImageWithPHAsset(const std::shared_ptr<const tov::PhotoAsset>& asset);
    // Fetches the full photo and compresses it with the target the block gives for it.
    void compressWithTarget(std::function<std::optional<tov::Size>(const tov::Image&)> target);
    void applyResult(const Result& result);
    static std::string appText(const std::string& english);

    // Main thread only.
    std::vector<std::shared_ptr<const tov::PhotoAsset>> m_assets;
    std::vector<std::shared_ptr<tov::Image>> m_photos;
    std::shared_ptr<const tov::PhotoAsset> m_photoAsset;
    std::shared_ptr<tov::Image> m_originalImage;
    int32_t m_originalPictureWidth { 0 };
    int32_t m_originalPictureHeight { 0 };
    float m_originalPictureAspectRatio { 0 };
    std::string m_beforeDimensions;
    std::string m_beforeImageSize;
    std::vector<std::string> m_compressDimensions;
    std::vector<std::string> m_compressQuality;
    int64_t m_selectedCompressDimensionsIndex { 1 };
    int64_t m_selectedCompressQualityIndex { 1 };
    bool m_isCustomizeSize { false };
    int32_t m_customizeWidth { 0 };
    int32_t m_customizeHeight { 0 };
    bool m_fixAspectRatio { true };
    std::vector<uint8_t> m_compressedImageData;
    std::shared_ptr<tov::Image> m_compressedImage;
    std::vector<uint8_t> m_compressedPNGImageData;
    std::shared_ptr<tov::Image> m_compressedPNGImage;
    bool m_hasResult { false };
    std::string m_afterDimensions;
    std::string m_afterImageSize;
    std::string m_userDefaultsImageFormat;
    int64_t m_loadNumFlag { 0 };
    // Counts compressions; a result is applied only when it is the latest one's.
    uint64_t m_compressionGeneration { 0 };
    std::shared_ptr<ZKCustomDimensionEmslDialog> m_dialog;

    std::shared_ptr<tov::Label> m_dimensionsTitleLabel;
    std::shared_ptr<tov::Label> m_dimensionsLabel;
    std::shared_ptr<tov::Label> m_qualityTitleLabel;
    std::shared_ptr<tov::Label> m_imageBottomLabel;
    std::shared_ptr<tov::Button> m_customizeButton;
    std::shared_ptr<tov::Button> m_photoSwitchDisplayButton;
    std::shared_ptr<tov::HorizontalSelectionView> m_dimensionsHorizontalView;
    std::shared_ptr<tov::HorizontalSelectionView> m_qualityHorizontalView;
    std::shared_ptr<tov::ImageView> m_previewImageView;
};
