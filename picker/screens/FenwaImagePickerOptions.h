#pragma once

// Every option of the media picker with the rules that tie them together (a larger
// selection limit turns select buttons on and crop off, clamps, the crop rectangle of
// each orientation), the defaults the picker starts from, its titles, images, hooks and
// result handles. An option the photo-library service or the cells also read is held
// once, in the shared FenwaImagePickerConfig or the service's settings, and the
// accessors here read and write it there. The picker controller is built on it and
// exposes it as its own; what a change means on screen (the album list's columns, the
// navigation bar's look, the titles shown) the controller adds by overriding the
// hooks at the bottom.
// Main thread only, like the picker that carries it.

#include "picker/service/FenwaImagePickerControllerDelegate.h"
#include "picker/service/ZKOSFenwaAssetIccpModel.h"
#include "platform/foundation/Bundle.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Font.h"
#include "platform/ui/ViewController.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tov {
class Button;
class CollectionView;
class CollectionViewCell;
class ImageView;
class Label;
class TableView;
class TableViewCell;
class View;
}

class FenwaImagePickerOptions {
public:
    using ImagePointer = std::shared_ptr<tov::Image>;
    using AssetPointer = std::shared_ptr<const tov::PhotoAsset>;
    using AssetModel = std::shared_ptr<ZKOSFenwaAssetIccpModel>;
    using AssetModels = std::vector<AssetModel>;
    using Images = std::vector<ImagePointer>;
    using Assets = std::vector<AssetPointer>;

    // The views the grid hands to its hooks.
    // (Done comes first: it is the one view the app's callers change.)
    struct PhotoPickerPageViews {
        std::shared_ptr<tov::Button> doneButton;
        std::shared_ptr<tov::CollectionView> collectionView;
        std::shared_ptr<tov::View> bottomToolBar;
        std::shared_ptr<tov::Button> previewButton;
        std::shared_ptr<tov::Button> originalPhotoButton;
        std::shared_ptr<tov::Label> originalPhotoLabel;
        std::shared_ptr<tov::ImageView> numberImageView;
        std::shared_ptr<tov::Label> numberLabel;
        std::shared_ptr<tov::View> divideLine;
    };
    // The views the video preview hands to its hooks (the edit button may be null).
    struct VideoPreviewPageViews {
        std::shared_ptr<tov::Button> playButton;
        std::shared_ptr<tov::View> toolBar;
        std::shared_ptr<tov::Button> editButton;
        std::shared_ptr<tov::Button> doneButton;
    };
    // The views an asset cell hands to its hooks.
    struct AssetCellViews {
        std::shared_ptr<tov::CollectionViewCell> cell;
        std::shared_ptr<tov::ImageView> imageView;
        std::shared_ptr<tov::ImageView> selectImageView;
        std::shared_ptr<tov::Label> indexLabel;
        std::shared_ptr<tov::View> bottomView;
        std::shared_ptr<tov::Label> timeLength;
        std::shared_ptr<tov::ImageView> videoImgView;
    };
    // The views an album cell hands to its hooks.
    struct AlbumCellViews {
        std::shared_ptr<tov::TableViewCell> cell;
        std::shared_ptr<tov::ImageView> posterImageView;
        std::shared_ptr<tov::Label> titleLabel;
    };
    // The views the photo preview pager hands to its hooks (the Full image button and
    // its label are null when the picker offers no Full image).
    struct PhotoPreviewPageViews {
        std::shared_ptr<tov::CollectionView> collectionView;
        std::shared_ptr<tov::View> naviBar;
        std::shared_ptr<tov::Button> backButton;
        std::shared_ptr<tov::Button> selectButton;
        std::shared_ptr<tov::Label> indexLabel;
        std::shared_ptr<tov::View> toolBar;
        std::shared_ptr<tov::Button> originalPhotoButton;
        std::shared_ptr<tov::Label> originalPhotoLabel;
        std::shared_ptr<tov::Button> doneButton;
        std::shared_ptr<tov::ImageView> numberImageView;
        std::shared_ptr<tov::Label> numberLabel;
    };
    // The views the GIF preview hands to its hooks.
    struct GifPreviewPageViews {
        std::shared_ptr<tov::View> toolBar;
        std::shared_ptr<tov::Button> doneButton;
    };
    // The views the trim screen hands to its hooks.
    struct VideoEditViewPageViews {
        std::shared_ptr<tov::Button> playButton;
        std::shared_ptr<tov::Label> durationLabel;
        std::shared_ptr<tov::Button> cancelButton;
        std::shared_ptr<tov::Button> doneButton;
    };

    // The system camera's video qualities, numbered as the platform numbers them.
    enum class CameraVideoQuality : int64_t {
        High = 0,
        Medium = 1,
        Low = 2,
    };
    // What the camera set-up block may change on the system camera screen.
    struct CameraSettings {
        CameraVideoQuality videoQuality { CameraVideoQuality::Medium };
    };

    using PhotoPickerPageBlock = std::function<void(const PhotoPickerPageViews&)>;
    using VideoPreviewPageBlock = std::function<void(const VideoPreviewPageViews&)>;
    using AssetCellBlock = std::function<void(const AssetCellViews&)>;
    using AlbumCellBlock = std::function<void(const AlbumCellViews&)>;
    using TableViewBlock = std::function<void(const std::shared_ptr<tov::TableView>&)>;
    using ButtonBlock = std::function<void(const std::shared_ptr<tov::Button>&)>;
    using PhotoPreviewPageBlock = std::function<void(const PhotoPreviewPageViews&)>;
    using GifPreviewPageBlock = std::function<void(const GifPreviewPageViews&)>;
    using VideoEditViewPageBlock = std::function<void(const VideoEditViewPageViews&)>;

    FenwaImagePickerOptions() = default;
    virtual ~FenwaImagePickerOptions() = default;
    FenwaImagePickerOptions(const FenwaImagePickerOptions&) = delete;
    FenwaImagePickerOptions& operator=(const FenwaImagePickerOptions&) = delete;

    // ---- Content and selection options.
    int64_t maxImagesCount() const { return m_maxImagesCount; }
    // Above 1 also turns showSelectBtn on and allowCrop off.
    void setMaxImagesCount(int64_t count);
    int64_t minImagesCount { 0 };
    int64_t columnNumber() const;
    // Clamped to 2...6 (below 3 gives 2); forwarded to the album list and the service.
    void setColumnNumber(int64_t columns);
    bool allowPickingVideo() const;
    // Also written into the shared configuration; NO turns allowTakeVideo off.
    void setAllowPickingVideo(bool allow);
    bool allowPickingImage() const;
    // Also written into the shared configuration; NO turns allowTakePicture off.
    void setAllowPickingImage(bool allow);
    bool allowPickingMultipleVideo { false };
    bool allowPickingOriginalPhoto { true };
    bool isSelectOriginalPhoto { false };
    bool allowPickingGif { false };
    bool allowPreview { true };
    bool showSelectBtn() const { return m_showSelectBtn; }
    // NO is ignored while maxImagesCount is above 1.
    void setShowSelectBtn(bool show);
    bool showSelectedIndex() const;
    // Mirrored into the configuration; YES also makes the selected mark the theme disc.
    void setShowSelectedIndex(bool show);
    bool showPhotoCannotSelectLayer() const;
    void setShowPhotoCannotSelectLayer(bool show);
    tov::Color cannotSelectLayerColor;
    bool hideWhenCanNotSelect() const;
    void setHideWhenCanNotSelect(bool hide);
    int64_t minPhotoWidthSelectable() const;
    void setMinPhotoWidthSelectable(int64_t width);
    int64_t minPhotoHeightSelectable() const;
    void setMinPhotoHeightSelectable(int64_t height);
    // The photo-library service's order, which the grid fetches with: held by the
    // service alone, so the picker and the service never disagree. True after the
    // initialiser; the caller may change it afterwards.
    bool sortAscendingByModificationDate() const;
    void setSortAscendingByModificationDate(bool ascending);
    bool autoDismiss { true };
    bool autoSelectCurrentWhenDone { true };
    bool alwaysEnableDoneBtn { false };
    bool onlyReturnAsset { false };
    bool notScaleImage() const;
    void setNotScaleImage(bool value);
    bool needFixComposition() const;
    void setNeedFixComposition(bool value);
    double photoWidth() const;
    void setPhotoWidth(double width);
    double photoPreviewMaxWidth() const;
    // Clamped to 500...800.
    void setPhotoPreviewMaxWidth(double width);
    int64_t timeout() const { return m_timeout; }
    // Clamped to 5...600 seconds.
    void setTimeout(int64_t seconds);
    std::optional<std::string> preferredLanguage() const;
    // Forwarded to the configuration; the titles are looked up again.
    void setPreferredLanguage(std::optional<std::string> language);
    std::shared_ptr<tov::Bundle> languageBundle() const;
    void setLanguageBundle(std::shared_ptr<tov::Bundle> bundle);

    // ---- Camera, editing and crop options (the paths they switch on come with the
    // picker's secondary tools).
    bool allowTakePicture { true };
    bool allowTakeVideo { true };
    double videoMaximumDuration { 600 };
    bool allowCameraLocation { true };
    std::function<void(CameraSettings&)> uiImagePickerControllerSettingBlock;
    bool allowEditVideo { false };
    bool saveEditedVideoToAlbum { false };
    std::string presetName;
    int64_t maxCropVideoDuration { 30 };
    bool allowCrop() const { return m_allowCrop; }
    // YES is kept only while maxImagesCount is below 2, and turns Full image and GIF off.
    void setAllowCrop(bool allow);
    bool needCircleCrop { false };
    bool scaleAspectFillCrop { false };
    int64_t circleCropRadius() const { return m_circleCropRadius; }
    // Also makes cropRect the centred square of side 2 x radius.
    void setCircleCropRadius(int64_t radius);
    // The variant of the current orientation, moved up by half of what the view
    // lacks of the screen's height.
    tov::Rect cropRect() const;
    // Stores the rectangle for the current orientation and derives the other one.
    void setCropRect(tov::Rect rect);
    tov::Rect cropRectPortrait;
    tov::Rect cropRectLandscape;
    std::function<void(tov::View&)> cropViewSettingBlock;

    // ---- Appearance options.
    tov::StatusBarStyle statusBarStyle { tov::StatusBarStyle::LightContent };
    bool isStatusBarDefault() const { return m_isStatusBarDefault; }
    void setIsStatusBarDefault(bool isDefault);
    bool needShowStatusBar { true };
    std::optional<tov::Color> naviBgColor() const { return m_naviBgColor; }
    void setNaviBgColor(tov::Color color);
    tov::Color naviTitleColor() const { return m_naviTitleColor; }
    void setNaviTitleColor(tov::Color color);
    tov::Font naviTitleFont() const { return m_naviTitleFont; }
    void setNaviTitleFont(tov::Font font);
    tov::Color barItemTextColor() const { return m_barItemTextColor; }
    void setBarItemTextColor(tov::Color color);
    tov::Font barItemTextFont() const { return m_barItemTextFont; }
    void setBarItemTextFont(tov::Font font);
    tov::Color oKButtonTitleColorNormal;
    tov::Color oKButtonTitleColorDisabled;
    // The theme colour of the marks; the default images are made again in it when the
    // picker is shown (configDefaultImageName), so the number disc takes the colour.
    tov::Color iconThemeColor { tov::Color(31 / 255.0, 185 / 255.0, 34 / 255.0) };

    // ---- Titles.
    std::string doneBtnTitleStr;
    std::string cancelBtnTitleStr;
    std::string previewBtnTitleStr;
    std::string fullImageBtnTitleStr;
    std::string settingBtnTitleStr;
    std::string processHintStr;
    std::string editBtnTitleStr;
    std::string editViewCancelBtnTitleStr;

    // ---- Images: setting a name loads the image from the picker's bundle.
    const std::string& takePictureImageName() const { return m_takePictureImageName; }
    void setTakePictureImageName(const std::string& name);
    const std::string& photoSelImageName() const { return m_photoSelImageName; }
    void setPhotoSelImageName(const std::string& name);
    const std::string& photoDefImageName() const { return m_photoDefImageName; }
    void setPhotoDefImageName(const std::string& name);
    const std::string& photoPreviewOriginDefImageName() const { return m_photoPreviewOriginDefImageName; }
    void setPhotoPreviewOriginDefImageName(const std::string& name);
    const std::string& photoOriginDefImageName() const { return m_photoOriginDefImageName; }
    void setPhotoOriginDefImageName(const std::string& name);
    const std::string& photoOriginSelImageName() const { return m_photoOriginSelImageName; }
    void setPhotoOriginSelImageName(const std::string& name);
    const std::string& photoNumberIconImageName() const { return m_photoNumberIconImageName; }
    void setPhotoNumberIconImageName(const std::string& name);
    ImagePointer takePictureImage() const { return m_takePictureImage; }
    // Clears takePictureImageName to "".
    void setTakePictureImage(ImagePointer image);
    ImagePointer photoSelImage;
    ImagePointer photoDefImage;
    ImagePointer photoPreviewOriginDefImage;
    ImagePointer photoOriginDefImage;
    ImagePointer photoOriginSelImage;
    // A 24 x 24 disc of radius 12 in the theme colour.
    ImagePointer photoNumberIconImage;

    // ---- Hooks.
    PhotoPickerPageBlock photoPickerPageUIConfigBlock;
    PhotoPickerPageBlock photoPickerPageDidLayoutSubviewsBlock;
    PhotoPickerPageBlock photoPickerPageDidRefreshStateBlock;
    VideoPreviewPageBlock videoPreviewPageUIConfigBlock;
    VideoPreviewPageBlock videoPreviewPageDidLayoutSubviewsBlock;
    TableViewBlock albumPickerPageUIConfigBlock;
    TableViewBlock albumPickerPageDidLayoutSubviewsBlock;
    AssetCellBlock assetCellDidSetModelBlock;
    AssetCellBlock assetCellDidLayoutSubviewsBlock;
    AlbumCellBlock albumCellDidSetModelBlock;
    AlbumCellBlock albumCellDidLayoutSubviewsBlock;
    ButtonBlock navLeftBarButtonSettingBlock;
    PhotoPreviewPageBlock photoPreviewPageUIConfigBlock;
    PhotoPreviewPageBlock photoPreviewPageDidLayoutSubviewsBlock;
    PhotoPreviewPageBlock photoPreviewPageDidRefreshStateBlock;
    GifPreviewPageBlock gifPreviewPageUIConfigBlock;
    GifPreviewPageBlock gifPreviewPageDidLayoutSubviewsBlock;
    VideoEditViewPageBlock videoEditViewPageUIConfigBlock;
    VideoEditViewPageBlock videoEditViewPageDidLayoutSubviewsBlock;

    // ---- Result handles, each called after the matching delegate method.
    std::function<void(const Images&, const Assets&, bool)> didFinishPickingPhotosHandle;
    std::function<void(const Images&, const Assets&, bool, const std::vector<tov::RequestInfo>&)> didFinishPickingPhotosWithInfosHandle;
    std::function<void()> imagePickerControllerDidCancelHandle;
    std::function<void(const ImagePointer&, const AssetPointer&)> didFinishPickingVideoHandle;
    std::function<void(const ImagePointer&, const std::optional<std::string>&, const std::optional<std::string>&)> didFinishPickingAndEditingVideoHandle;
    std::function<void(const ImagePointer&, const AssetPointer&)> didFinishPickingGifImageHandle;

    // ---- Defaults and images.
    // A rounded rectangle filled with the colour (the theme colour when nothing), at the screen's scale.
    ImagePointer createImageWithColorSizeRadius(std::optional<tov::Color> color, tov::Size size, double radius) const;
    void configDefaultSetting();
    void configDefaultImageName();
    // Looks the titles up again; the picker also puts them on the views that show them.
    virtual void configDefaultBtnTitle();
    // The navigation bar's look follows the appearance options; nothing to show without
    // a bar, so these do nothing here and the picker rebuilds its bar.
    virtual void configNaviTitleAppearance() { }
    virtual void configNavigationBarAppearance() { }
    virtual void configBarButtonItemAppearance() { }

protected:
    // The column count after clamping, for the album list the picker holds.
    virtual void columnNumberDidChange(int64_t) { }
    // The rectangle the crop square is centred in: the picker's view once loaded, else the screen.
    virtual tov::Rect cropContainerBounds() const;
    // Whether the images were made in the current theme colour (the caller may have
    // changed it after the defaults).
    bool imagesMatchThemeColor() const { return m_imagesThemeColor == iconThemeColor; }

private:
    void loadImageForName(const std::string& name, ImagePointer& image);

    int64_t m_maxImagesCount { 9 };
    bool m_showSelectBtn { false };
    int64_t m_timeout { 30 };
    bool m_allowCrop { false };
    int64_t m_circleCropRadius { 0 };
    bool m_isStatusBarDefault { false };
    std::optional<tov::Color> m_naviBgColor;
    tov::Color m_naviTitleColor;
    tov::Font m_naviTitleFont { tov::Font::systemFont(17) };
    tov::Color m_barItemTextColor;
    tov::Font m_barItemTextFont { tov::Font::systemFont(15) };
    // The theme colour the current images were made in.
    std::optional<tov::Color> m_imagesThemeColor;

    std::string m_takePictureImageName;
    std::string m_photoSelImageName;
    std::string m_photoDefImageName;
    std::string m_photoPreviewOriginDefImageName;
    std::string m_photoOriginDefImageName;
    std::string m_photoOriginSelImageName;
    std::string m_photoNumberIconImageName;
    ImagePointer m_takePictureImage;
};
