/*
 * Shows one written video segment as a table row and refills it when the table reuses the row.
 * setModel is the way in: it keeps the model and calls thumbnailImageForVideoAtTime, which sets
 * the length and size labels on its way to returning the picture. Taps on the two buttons go to
 * the weakly held delegate along with the row itself, so the receiver can read model() from it.
 */
#include "editing/screens/ZKSplitVideoDoesTableViewCell.h"

#include "frame/base/ZKAppLocalizeEoesUtil.h"
#include "frame/base/ZKColorConstructors.h"
#include "frame/base/ZKStringFormat.h"

#include "platform/foundation/Log.h"
#include "platform/media/Asset.h"
#include "platform/media/AssetImageGenerator.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageResources.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <algorithm>
#include <filesystem>

using namespace tov;

namespace {

constexpr double kInset = 10;
constexpr double kSaveButtonSize = 44;
constexpr double kSaveColumnWidth = 70;
constexpr double kPlayButtonSize = 36;

// One line that may shrink to half its size, so 15 points can go down to 7.5. The constructor
// loosens both limits for the save caption.
std::shared_ptr<Label> makeLabel(double size, const Color& color)
{
    auto label = Label::create();
    label->setFont(Font::systemFont(size));
    label->setTextColor(color);
    label->setNumberOfLines(1);
    label->setAdjustsFontSizeToFitWidth(true);
    label->setMinimumScaleFactor(0.5);
    return label;
}

std::shared_ptr<Button> makeButton(const std::string& image, const std::string& identifier)
{
    auto button = Button::create();
    button->setImage(ImageResources::named(image), ControlStateNormal);
    button->imageView()->setContentMode(ContentMode::ScaleAspectFit);
    button->accessibilityIdentifier = identifier;
    return button;
}

}

std::shared_ptr<ZKSplitVideoDoesTableViewCell> ZKSplitVideoDoesTableViewCell::create(const std::string& reuseIdentifier)
{
    return make<ZKSplitVideoDoesTableViewCell>({ 0, 0, 375, kRowHeight }, reuseIdentifier);
}

ZKSplitVideoDoesTableViewCell::ZKSplitVideoDoesTableViewCell(std::string reuseIdentifier)
    : TableViewCell(TableViewCellStyle::Default, std::move(reuseIdentifier))
    , m_afterView(View::create())
    , m_imageView(ImageView::create())
    , m_playButton(makeButton("zkos_emsl_play", "splitPlay"))
    , m_timeLengthLabel(makeLabel(15, Color::white()))
    , m_afterVideoSizeLabel(makeLabel(13, ZKColorConstructors::colorWithHexRGB("#B6B6B6")))
    , m_saveButton(makeButton("zkos_emsl_save", "splitSave"))
    , m_saveLabel(makeLabel(11, Color::white()))
{
    selectionStyle = TableViewCellSelectionStyle::None;
    const Color background = ZKColorConstructors::colorWithHexRGB("#1F1F1F");
    setBackgroundColor(background);
    contentView()->setBackgroundColor(background);
    m_afterView->setBackgroundColor(background);
    m_imageView->setBackgroundColor(Color::black());
    m_saveLabel->setText(ZKAppLocalizeEoesUtil::localizedStringForKeyWithDefault("Save to Photos", "Save to Photos"));
    // The caption may wrap and shrink to 0.3 of its 11 points, since it has to fit a column 70
    // wide.
    m_saveLabel->setNumberOfLines(0);
    m_saveLabel->setMinimumScaleFactor(0.3);
    m_saveLabel->setTextAlignment(TextAlignment::Center);
    contentView()->addSubview(m_afterView);
    // Order matters: a later subview lies on top, so the play button has to follow the picture it
    // covers.
    for (const auto& part : std::initializer_list<std::shared_ptr<View>> { m_imageView, m_playButton, m_timeLengthLabel, m_afterVideoSizeLabel,
             m_saveButton, m_saveLabel })
        m_afterView->addSubview(part);
    // Plain this is enough because the row owns both buttons; a shared pointer held here would
    // keep the row alive for good.
    m_playButton->addAction([this](Control&) { onAfterPlayButtonTouched(); }, ControlEventTouchUpInside);
    m_saveButton->addAction([this](Control&) { onSaveVideoButtonTouched(); }, ControlEventTouchUpInside);
}

void ZKSplitVideoDoesTableViewCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    m_afterView->setFrame(contentView()->bounds());
    const Size size = m_afterView->bounds().size;
    // In a row 375 wide and 100 high, top is 10, the texts start at 102 and the save column at
    // 295, which leaves the texts 185. The maximum with 0 keeps a narrow row from giving them a
    // negative width.
    const double top = (size.height - kThumbnailSize) / 2;
    m_imageView->setFrame({ kInset, top, kThumbnailSize, kThumbnailSize });
    m_playButton->setFrame({ kInset + (kThumbnailSize - kPlayButtonSize) / 2, top + (kThumbnailSize - kPlayButtonSize) / 2, kPlayButtonSize, kPlayButtonSize });
    const double textX = kInset + kThumbnailSize + 12;
    const double saveX = size.width - kSaveColumnWidth - kInset;
    const double textWidth = std::max(saveX - textX - 8, 0.0);
    m_timeLengthLabel->setFrame({ textX, size.height / 2 - 26, textWidth, 22 });
    m_afterVideoSizeLabel->setFrame({ textX, size.height / 2 + 4, textWidth, 20 });
    m_saveButton->setFrame({ saveX + (kSaveColumnWidth - kSaveButtonSize) / 2, top, kSaveButtonSize, kSaveButtonSize });
    m_saveLabel->setFrame({ saveX, top + kSaveButtonSize + 2, kSaveColumnWidth, kThumbnailSize - kSaveButtonSize - 2 });
}

void ZKSplitVideoDoesTableViewCell::setModel(std::shared_ptr<ZKAssetEmslModel> model)
{
    m_model = std::move(model);
    // Filling the square overflows it, and clipping hides the excess: a 1920 by 1080 picture
    // becomes about 142 by 80, so some 31 points are hidden on each side.
    m_imageView->setClipsToBounds(true);
    m_imageView->setContentMode(ContentMode::ScaleAspectFill);
    m_imageView->setImage(m_model ? thumbnailImageForVideoAtTime(m_model->destFilePath, 0) : nullptr);
}

std::shared_ptr<Image> ZKSplitVideoDoesTableViewCell::thumbnailImageForVideoAtTime(const std::string& fileURL, double seconds)
{
    auto asset = Asset::createWithURL(fileURL);
    const MediaTime duration = asset->duration();
    // Rounded as the library lists the same segment and the picker any video.
    m_timeLengthLabel->setText(ZKStringFormat::lengthDisplayForSeconds(duration.isNumeric() && duration.timescale > 0 ? duration.seconds() : 0));
    std::error_code error;
    const auto bytes = std::filesystem::file_size(fileURL, error);
    m_afterVideoSizeLabel->setText(ZKStringFormat::stringWithFileSizeInThousands(error ? 0 : bytes));

    auto generator = AssetImageGenerator::create(asset);
    generator->appliesPreferredTrackTransform = true;
    generator->apertureMode = kAssetImageGeneratorApertureModeEncodedPixels;
    auto image = generator->copyCGImageAtTime(MediaTime::makeWithSeconds(seconds, 60));
    // The labels are set by now, so a file that yields no picture still gets its texts, and the
    // image view shows its black background.
    if (image.isError()) {
        tov::logLine("thumbnailImageGenerationError " + image.error().localizedDescription());
        return nullptr;
    }
    return image.value();
}

void ZKSplitVideoDoesTableViewCell::onAfterPlayButtonTouched()
{
    // A tap does nothing once the delegate is gone.
    if (auto receiver = m_delegate.lock())
        receiver->splitVideoTableViewCellAfterPlayTouched(*this);
}

void ZKSplitVideoDoesTableViewCell::onSaveVideoButtonTouched()
{
    if (auto receiver = m_delegate.lock())
        receiver->splitVideoTableViewCellSaveTouched(*this);
}
