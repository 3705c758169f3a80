/*
 * Holds the behaviour behind the picker's options, split between fields of this object and values
 * kept in two shared objects, FenwaImagePickerConfig and ZKOSFenwaImageIccpManager. Setters for
 * the shared values write straight through, so a change made on one options object is seen by
 * every other reader of those objects. Several setters also adjust related options at the moment
 * of the call, which makes the order of calls matter: set the selection limit before crop or
 * select buttons, and the theme colour before the images. configDefaultSetting runs the setters
 * and helpers to fill in a complete starting state, overwriting what was set earlier.
 */
#include "picker/screens/FenwaImagePickerOptions.h"

#include "frame/base/ZKAppLocalizeEoesUtil.h"
#include "picker/screens/FenwaCommonTools.h"
#include "picker/screens/UIImageMyBundle.h"
#include "picker/service/FenwaImagePickerConfig.h"
#include "picker/service/NSBundleFenwaImagePicker.h"
#include "picker/service/ZKOSFenwaImageIccpManager.h"
#include "platform/foundation/MainThread.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/media/AssetExportPreset.h"
#include "platform/ui/Screen.h"

#include <algorithm>
#include <cairo.h>
#include <numbers>

namespace {

// Scales the 0 to 255 channels to the 0 to 1 range, so 31, 185, 34 becomes about 0.122, 0.725,
// 0.133. Alpha is passed on as it is and must already lie between 0 and 1.
tov::Color rgb255(double red, double green, double blue, double alpha = 1.0)
{
    return tov::Color(red / 255.0, green / 255.0, blue / 255.0, alpha);
}

}

// Here the container is the whole screen, so the height correction in cropRect comes out as zero
// unless a subclass returns a different rectangle.
tov::Rect FenwaImagePickerOptions::cropContainerBounds() const { return tov::Screen::main().bounds(); }

// ---- Options.

void FenwaImagePickerOptions::setMaxImagesCount(int64_t count)
{
    TOV_ASSERT_MAIN_THREAD("FenwaImagePickerOptions::setMaxImagesCount");
    m_maxImagesCount = count;
    // The adjustment runs one way: going back to 1 leaves the select buttons on and crop off, so a
    // caller who wants other values sets them after this call.
    if (count > 1) {
        m_showSelectBtn = true;
        m_allowCrop = false;
    }
}

// The options the photo-library service and the shared configuration read are held
// there, once; these read them back.
int64_t FenwaImagePickerOptions::columnNumber() const { return ZKOSFenwaImageIccpManager::manager()->columnNumber(); }
bool FenwaImagePickerOptions::allowPickingVideo() const { return FenwaImagePickerConfig::sharedInstance()->allowPickingVideo(); }
bool FenwaImagePickerOptions::allowPickingImage() const { return FenwaImagePickerConfig::sharedInstance()->allowPickingImage(); }
bool FenwaImagePickerOptions::showSelectedIndex() const { return FenwaImagePickerConfig::sharedInstance()->showSelectedIndex(); }
bool FenwaImagePickerOptions::showPhotoCannotSelectLayer() const { return FenwaImagePickerConfig::sharedInstance()->showPhotoCannotSelectLayer(); }
bool FenwaImagePickerOptions::hideWhenCanNotSelect() const { return ZKOSFenwaImageIccpManager::manager()->hideWhenCanNotSelect(); }
bool FenwaImagePickerOptions::sortAscendingByModificationDate() const
{
    return ZKOSFenwaImageIccpManager::manager()->sortAscendingByModificationDate();
}
void FenwaImagePickerOptions::setSortAscendingByModificationDate(bool ascending)
{
    ZKOSFenwaImageIccpManager::manager()->setSortAscendingByModificationDate(ascending);
}
int64_t FenwaImagePickerOptions::minPhotoWidthSelectable() const { return ZKOSFenwaImageIccpManager::manager()->minPhotoWidthSelectable(); }
int64_t FenwaImagePickerOptions::minPhotoHeightSelectable() const { return ZKOSFenwaImageIccpManager::manager()->minPhotoHeightSelectable(); }
bool FenwaImagePickerOptions::notScaleImage() const { return FenwaImagePickerConfig::sharedInstance()->notScaleImage(); }
bool FenwaImagePickerOptions::needFixComposition() const { return FenwaImagePickerConfig::sharedInstance()->needFixComposition(); }
double FenwaImagePickerOptions::photoWidth() const { return ZKOSFenwaImageIccpManager::manager()->photoWidth(); }
double FenwaImagePickerOptions::photoPreviewMaxWidth() const { return ZKOSFenwaImageIccpManager::manager()->photoPreviewMaxWidth(); }

void FenwaImagePickerOptions::setColumnNumber(int64_t columns)
{
    TOV_ASSERT_MAIN_THREAD("FenwaImagePickerOptions::setColumnNumber");
    // With whole numbers this gives 1 -> 2, leaves 3, 4 and 5 alone, and turns 9 into 6.
    if (columns < 3)
        columns = 2;
    else if (columns >= 6)
        columns = 6;
    // The hook runs before the service is updated, so an override must use its argument:
    // columnNumber() still returns the old count at this point.
    columnNumberDidChange(columns);
    ZKOSFenwaImageIccpManager::manager()->setColumnNumber(columns);
}

void FenwaImagePickerOptions::setAllowPickingVideo(bool allow)
{
    TOV_ASSERT_MAIN_THREAD("FenwaImagePickerOptions::setAllowPickingVideo");
    FenwaImagePickerConfig::sharedInstance()->setAllowPickingVideo(allow);
    // Taking videos makes no sense when they cannot be picked. Allowing videos again does not
    // switch allowTakeVideo back on; the caller has to do that.
    if (!allow)
        allowTakeVideo = false;
}

void FenwaImagePickerOptions::setAllowPickingImage(bool allow)
{
    TOV_ASSERT_MAIN_THREAD("FenwaImagePickerOptions::setAllowPickingImage");
    FenwaImagePickerConfig::sharedInstance()->setAllowPickingImage(allow);
    // As with video, the camera option is switched off together with picking but is not restored
    // when picking is allowed again.
    if (!allow)
        allowTakePicture = false;
}

void FenwaImagePickerOptions::setShowSelectBtn(bool show)
{
    // Several items can only be picked with select buttons.
    if (!show && m_maxImagesCount > 1)
        return;
    m_showSelectBtn = show;
}

void FenwaImagePickerOptions::setShowSelectedIndex(bool show)
{
    // The disc is drawn in the theme colour of this moment, so a later change of iconThemeColor
    // shows on it only once the image is made again. A later setPhotoSelImageName that finds its
    // image replaces the disc.
    if (show)
        photoSelImage = createImageWithColorSizeRadius(iconThemeColor, { 24, 24 }, 12);
    FenwaImagePickerConfig::sharedInstance()->setShowSelectedIndex(show);
}

void FenwaImagePickerOptions::setShowPhotoCannotSelectLayer(bool show)
{
    FenwaImagePickerConfig::sharedInstance()->setShowPhotoCannotSelectLayer(show);
}

void FenwaImagePickerOptions::setHideWhenCanNotSelect(bool hide)
{
    ZKOSFenwaImageIccpManager::manager()->setHideWhenCanNotSelect(hide);
}

void FenwaImagePickerOptions::setMinPhotoWidthSelectable(int64_t width)
{
    ZKOSFenwaImageIccpManager::manager()->setMinPhotoWidthSelectable(width);
}

void FenwaImagePickerOptions::setMinPhotoHeightSelectable(int64_t height)
{
    ZKOSFenwaImageIccpManager::manager()->setMinPhotoHeightSelectable(height);
}

void FenwaImagePickerOptions::setNotScaleImage(bool value)
{
    FenwaImagePickerConfig::sharedInstance()->setNotScaleImage(value);
}

void FenwaImagePickerOptions::setNeedFixComposition(bool value)
{
    FenwaImagePickerConfig::sharedInstance()->setNeedFixComposition(value);
}

void FenwaImagePickerOptions::setPhotoWidth(double width)
{
    // Stored without any clamping, unlike the preview width below.
    ZKOSFenwaImageIccpManager::manager()->setPhotoWidth(width);
}

void FenwaImagePickerOptions::setPhotoPreviewMaxWidth(double width)
{
    // For example 300 is stored as 500, 600 stays 600 and 1200 becomes 800.
    ZKOSFenwaImageIccpManager::manager()->setPhotoPreviewMaxWidth(std::clamp(width, 500.0, 800.0));
}

void FenwaImagePickerOptions::setTimeout(int64_t seconds)
{
    m_timeout = std::clamp<int64_t>(seconds, 5, 600);
}

std::optional<std::string> FenwaImagePickerOptions::preferredLanguage() const
{
    return FenwaImagePickerConfig::sharedInstance()->preferredLanguage();
}

void FenwaImagePickerOptions::setPreferredLanguage(std::optional<std::string> language)
{
    FenwaImagePickerConfig::sharedInstance()->setPreferredLanguage(std::move(language));
    // The titles are plain strings held in fields, so they do not follow the language by
    // themselves. The configuration must be updated first for the lookup to see the new language.
    // Titles the caller has customised are overwritten here, so set those afterwards.
    configDefaultBtnTitle();
}

std::shared_ptr<tov::Bundle> FenwaImagePickerOptions::languageBundle() const
{
    return FenwaImagePickerConfig::sharedInstance()->languageBundle();
}

void FenwaImagePickerOptions::setLanguageBundle(std::shared_ptr<tov::Bundle> bundle)
{
    FenwaImagePickerConfig::sharedInstance()->setLanguageBundle(std::move(bundle));
    // Same order as for the language: store the bundle, then refresh the titles, which again
    // replaces custom ones.
    configDefaultBtnTitle();
}

void FenwaImagePickerOptions::setAllowCrop(bool allow)
{
    // The limit is read now, not later. With the initial limit of 9, a request for crop is lost
    // unless setMaxImagesCount(1) came before it.
    m_allowCrop = m_maxImagesCount > 1 ? false : allow;
    // Turning crop off again does not bring these two back. Both are public fields, so nothing
    // stops a later assignment from enabling them beside crop.
    if (m_allowCrop) {
        allowPickingOriginalPhoto = false;
        allowPickingGif = false;
    }
}

void FenwaImagePickerOptions::setCircleCropRadius(int64_t radius)
{
    m_circleCropRadius = radius;
    const tov::Rect bounds = cropContainerBounds();
    const double side = 2.0 * static_cast<double>(radius);
    // In a 390 x 844 container a radius of 100 gives side 200 and the rectangle (95, 322, 200,
    // 200). Going through setCropRect also updates the variant of the other orientation.
    setCropRect({ (bounds.width() - side) / 2, (bounds.height() - side) / 2, side, side });
}

tov::Rect FenwaImagePickerOptions::cropRect() const
{
    const bool landscape = FenwaCommonTools::fenwa_isLandscape();
    tov::Rect rect = landscape ? cropRectLandscape : cropRectPortrait;
    const double screenHeight = tov::Screen::main().bounds().height();
    const double viewHeight = cropContainerBounds().height();
    // The stored rectangle is adjusted on a copy, so repeated reads do not add up. With a screen
    // height of 844 and a container height of 800, y moves up by 22.
    if (screenHeight != viewHeight)
        rect.origin.y -= (screenHeight - viewHeight) / 2;
    return rect;
}

void FenwaImagePickerOptions::setCropRect(tov::Rect rect)
{
    // The bounds are those of the current orientation, so the rectangle passed in must be measured
    // in that orientation too.
    const tov::Rect bounds = cropContainerBounds();
    if (FenwaCommonTools::fenwa_isLandscape()) {
        cropRectLandscape = rect;
        const double side = rect.height();
        // The container's present width serves as the height after turning. From (292, 65, 260,
        // 260) in 844 x 390, the portrait variant is x = 65, y = (844 - 260) / 2 = 292.
        cropRectPortrait = { rect.origin.y, (bounds.width() - side) / 2, side, side };
    } else {
        cropRectPortrait = rect;
        // The derived variant is always a square, here with the width as its side: a portrait
        // rectangle of 300 x 200 gives a landscape one of 300 x 300. The x offset is reused as y,
        // and the new x centres the square along the present height.
        const double side = rect.width();
        cropRectLandscape = { (bounds.height() - side) / 2, rect.origin.x, side, side };
    }
}

void FenwaImagePickerOptions::setIsStatusBarDefault(bool isDefault)
{
    m_isStatusBarDefault = isDefault;
    statusBarStyle = isDefault ? tov::StatusBarStyle::Default : tov::StatusBarStyle::LightContent;
}

void FenwaImagePickerOptions::setNaviBgColor(tov::Color color)
{
    m_naviBgColor = color;
    // The field is stored before the hook is called, so an override can read the new value through
    // the getter. The other appearance setters below keep the same order.
    configNavigationBarAppearance();
}

void FenwaImagePickerOptions::setNaviTitleColor(tov::Color color)
{
    m_naviTitleColor = color;
    configNaviTitleAppearance();
}

void FenwaImagePickerOptions::setNaviTitleFont(tov::Font font)
{
    m_naviTitleFont = std::move(font);
    configNaviTitleAppearance();
}

void FenwaImagePickerOptions::setBarItemTextColor(tov::Color color)
{
    m_barItemTextColor = color;
    configBarButtonItemAppearance();
}

void FenwaImagePickerOptions::setBarItemTextFont(tov::Font font)
{
    m_barItemTextFont = std::move(font);
    configBarButtonItemAppearance();
}

// ---- Images.

void FenwaImagePickerOptions::loadImageForName(const std::string& name, ImagePointer& image)
{
    // When no image is found the previous one stays in place, although the calling setter has
    // already stored the new name. The name and the image can therefore differ after a failed
    // load.
    if (auto loaded = MyBundle::fenwa_imageNamedFromMyBundle(name))
        image = std::move(loaded);
}

void FenwaImagePickerOptions::setTakePictureImageName(const std::string& name)
{
    m_takePictureImageName = name;
    loadImageForName(name, m_takePictureImage);
}

void FenwaImagePickerOptions::setPhotoSelImageName(const std::string& name)
{
    m_photoSelImageName = name;
    loadImageForName(name, photoSelImage);
}

void FenwaImagePickerOptions::setPhotoDefImageName(const std::string& name)
{
    m_photoDefImageName = name;
    loadImageForName(name, photoDefImage);
}

void FenwaImagePickerOptions::setPhotoPreviewOriginDefImageName(const std::string& name)
{
    m_photoPreviewOriginDefImageName = name;
    loadImageForName(name, photoPreviewOriginDefImage);
}

void FenwaImagePickerOptions::setPhotoOriginDefImageName(const std::string& name)
{
    m_photoOriginDefImageName = name;
    loadImageForName(name, photoOriginDefImage);
}

void FenwaImagePickerOptions::setPhotoOriginSelImageName(const std::string& name)
{
    m_photoOriginSelImageName = name;
    loadImageForName(name, photoOriginSelImage);
}

void FenwaImagePickerOptions::setPhotoNumberIconImageName(const std::string& name)
{
    m_photoNumberIconImageName = name;
    loadImageForName(name, photoNumberIconImage);
}

void FenwaImagePickerOptions::setTakePictureImage(ImagePointer image)
{
    m_takePictureImage = std::move(image);
    // The image no longer comes from a named resource, so the old name must not go on describing
    // it.
    m_takePictureImageName.clear();
}

// Builds the outline from four corner arcs and fills it. The result is null when no bitmap can be
// created, and callers here assign it directly, so an image field may become null this way.
FenwaImagePickerOptions::ImagePointer FenwaImagePickerOptions::createImageWithColorSizeRadius(
    std::optional<tov::Color> color, tov::Size size, double radius) const
{
    auto context = tov::BitmapContext::create(size, tov::Screen::main().scale());
    if (context.isError())
        return nullptr;
    auto bitmap = context.releaseValue();
    cairo_t* cr = bitmap->cairo();
    const tov::Color fill = color.value_or(iconThemeColor);
    // The radius is limited to half the shorter side so that the arcs cannot overlap. A size of 24
    // x 24 with radius 12 gives a full circle; 40 x 20 with radius 15 is reduced to 10 and gives a
    // pill shape.
    const double r = std::min({ radius, size.width / 2, size.height / 2 });
    const double w = size.width;
    const double h = size.height;
    cairo_new_path(cr);
    // The arcs run from the top right corner to the bottom right, bottom left and top left. cairo
    // joins each arc to the end of the previous one with a straight line, which forms the edges,
    // so their order must be kept.
    cairo_arc(cr, w - r, r, r, -std::numbers::pi / 2, 0);
    cairo_arc(cr, w - r, h - r, r, 0, std::numbers::pi / 2);
    cairo_arc(cr, r, h - r, r, std::numbers::pi / 2, std::numbers::pi);
    cairo_arc(cr, r, r, r, std::numbers::pi, 3 * std::numbers::pi / 2);
    cairo_close_path(cr);
    const auto rgba = fill.rgba();
    cairo_set_source_rgba(cr, rgba.red, rgba.green, rgba.blue, rgba.alpha);
    cairo_fill(cr);
    return bitmap->makeImage();
}

// ---- Defaults.

void FenwaImagePickerOptions::configDefaultSetting()
{
    autoSelectCurrentWhenDone = true;
    setTimeout(30);
    setPhotoWidth(828);
    setPhotoPreviewMaxWidth(600);
    // These fields are written directly rather than through their setters, so the appearance hooks
    // are not called while the defaults are filled in.
    m_naviTitleColor = tov::Color::white();
    m_naviTitleFont = tov::Font::systemFont(17);
    m_barItemTextFont = tov::Font::systemFont(15);
    m_barItemTextColor = tov::Color::white();
    allowPreview = true;
    setNotScaleImage(true);
    setNeedFixComposition(false);
    statusBarStyle = tov::StatusBarStyle::LightContent;
    cannotSelectLayerColor = tov::Color::fromWhite(1, 0.8);
    allowCameraLocation = true;
    presetName = tov::kAssetExportPresetMediumQuality;
    maxCropVideoDuration = 30;
    // Must come before configDefaultImageName, which draws the number disc and records the colour
    // it used.
    iconThemeColor = rgb255(31, 185, 34);
    configDefaultImageName();
    configDefaultBtnTitle();
    const tov::Rect bounds = cropContainerBounds();
    // Two thirds of the shorter side: in 390 x 844 the side is 260 and the square starts at (65,
    // 292).
    const double side = std::min(bounds.width(), bounds.height()) * 2 / 3;
    setCropRect({ (bounds.width() - side) / 2, (bounds.height() - side) / 2, side, side });
}

void FenwaImagePickerOptions::configDefaultImageName()
{
    setTakePictureImageName("takePicture80");
    setPhotoSelImageName("photo_sel_photoPickerVc");
    setPhotoDefImageName("photo_def_photoPickerVc");
    // Recorded so that imagesMatchThemeColor can tell later whether the drawn images are out of
    // date.
    m_imagesThemeColor = iconThemeColor;
    photoNumberIconImage = createImageWithColorSizeRadius(iconThemeColor, { 24, 24 }, 12);
    setPhotoPreviewOriginDefImageName("preview_original_def");
    setPhotoOriginDefImageName("photo_original_def");
    setPhotoOriginSelImageName("photo_original_sel");
    // Has to follow setPhotoSelImageName above, since loading the named image would otherwise
    // replace the disc.
    if (showSelectedIndex())
        photoSelImage = createImageWithColorSizeRadius(iconThemeColor, { 24, 24 }, 12);
}

// The done title is looked up through the app's own localisation, the others through the picker's.
// editViewCancelBtnTitleStr is not touched here and keeps whatever the caller gave it.
void FenwaImagePickerOptions::configDefaultBtnTitle()
{
    doneBtnTitleStr = ZKAppLocalizeEoesUtil::localizedStringForKeyWithDefault("Next", "Next");
    cancelBtnTitleStr = FenwaImagePicker::fenwa_localizedStringForKey("Cancel");
    previewBtnTitleStr = FenwaImagePicker::fenwa_localizedStringForKey("Preview");
    fullImageBtnTitleStr = FenwaImagePicker::fenwa_localizedStringForKey("Full image");
    settingBtnTitleStr = FenwaImagePicker::fenwa_localizedStringForKey("Setting");
    processHintStr = FenwaImagePicker::fenwa_localizedStringForKey("Processing...");
    editBtnTitleStr = FenwaImagePicker::fenwa_localizedStringForKey("Edit");
}
