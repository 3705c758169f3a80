/*
 * Turns slider movement into a stepped speed and shows its effect on the clip's length. Each value
 * change rounds the slider's value to 0.1, rewrites the title, stores the speed in the shared
 * parameter set and then rebuilds the duration label from that stored value. The parameter set is
 * assigned from outside after creation; until then the title still follows the slider, while the
 * duration label stays as it is.
 */
#include "editing/screens/ZKSpeedTableViewCell.h"

#include "compression/engine/ZKAssetEmslModel.h"
#include "editing/screens/ZKVideoSpeedCustomSlider.h"
#include "frame/base/ZKAppLocalizeEoesUtil.h"
#include "frame/base/ZKColorConstructors.h"
#include "frame/base/ZKStringFormat.h"

#include "platform/ui/Font.h"
#include "platform/ui/ImageResources.h"
#include "platform/ui/Label.h"
#include "platform/ui/SystemColor.h"

#include <cmath>
#include <cstdio>

using namespace tov;

namespace {

std::string appText(const std::string& text)
{
    return ZKAppLocalizeEoesUtil::localizedStringForKeyWithDefault(text, text);
}

std::string speedTitle(const std::string& speedStr, float speed)
{
    char text[32];
    std::snprintf(text, sizeof text, "%0.1fx", static_cast<double>(speed));
    return speedStr + ": " + text;
}

std::shared_ptr<Label> makeLabel(TextAlignment alignment)
{
    auto label = Label::create();
    label->setNumberOfLines(1);
    label->setAdjustsFontSizeToFitWidth(true);
    label->setMinimumScaleFactor(0.3);
    label->setFont(Font::systemFont(15, FontWeight::Medium));
    label->setTextColor(SystemColor::secondaryLabel());
    label->setTextAlignment(alignment);
    return label;
}

}

std::shared_ptr<ZKSpeedTableViewCell> ZKSpeedTableViewCell::create(TableViewCellStyle style, const std::string& reuseIdentifier)
{
    return make<ZKSpeedTableViewCell>({ 0, 0, 375, cellHeight() }, style, reuseIdentifier);
}

ZKSpeedTableViewCell::ZKSpeedTableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier))
{
    // Set before setupSubviews, which builds the first title from this word.
    speedStr = appText("Speed");
    setupSubviews();
    selectionStyle = TableViewCellSelectionStyle::None;
}

float ZKSpeedTableViewCell::speedForSliderValue(float value)
{
    // 2.44 becomes 24.4, then 24, then 2.4, while 2.46 gives 2.5. The slider's lower end of 0.1
    // stays 0.1, so its range cannot round down to a speed of 0.
    return std::round(value * 10.0f) / 10.0f;
}

std::string ZKSpeedTableViewCell::durationText(double seconds, float speed)
{
    // The speed must be above 0, which reloadDurationLabel ensures before calling. 65 seconds at
    // speed 2.5 is 65000 ms before and 26000 ms after; fractions of a millisecond are dropped by
    // the casts.
    const float milliseconds = static_cast<float>(seconds * 1000);
    const auto before = static_cast<int64_t>(milliseconds);
    const auto after = static_cast<int64_t>(milliseconds / speed);
    return appText("Duration") + ": " + ZKStringFormat::timeDisplayForMillisecond(before) + " -> " + ZKStringFormat::timeDisplayForMillisecond(after);
}

void ZKSpeedTableViewCell::setupSubviews()
{
    m_titleLabel = makeLabel(TextAlignment::Natural);
    m_titleLabel->setText(speedTitle(speedStr, 1.0f));
    m_durationLabel = makeLabel(TextAlignment::Right);
    m_slider = ZKVideoSpeedCustomSlider::create();
    m_slider->accessibilityIdentifier = "speedSlider";
    m_slider->setMinimumValue(0.1f);
    m_slider->setMaximumValue(10);
    m_slider->setValue(1);
    m_slider->minimumTrackTintColor = ZKColorConstructors::colorWithHexRGB("#007AFF");
    m_slider->maximumTrackTintColor = ZKColorConstructors::colorWithHexRGB("#B6B6B6");
    m_slider->setThumbImage(ImageResources::named("zkot_slider_default_handle"), ControlStateNormal);
    m_slider->setThumbImage(ImageResources::named("zkot_slider_default_handle"), ControlStateHighlighted);
    // This runs inside the constructor, where no shared pointer to the cell exists yet, so the
    // actions capture the plain this. A strong reference held by the slider would also keep the
    // cell and slider alive in a cycle.
    m_slider->addAction([this](Control&) { onSpeedSliderTouchDown(); }, ControlEventTouchDown);
    m_slider->addAction([this](Control&) { onSpeedSliderValueChanged(); }, ControlEventValueChanged);
    m_slider->addAction([this](Control&) { onSpeedSliderTouchUpInside(); }, ControlEventTouchUpInside);
    contentView()->addSubview(m_titleLabel);
    contentView()->addSubview(m_durationLabel);
    contentView()->addSubview(m_slider);
}

void ZKSpeedTableViewCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    const Size size = contentView()->bounds().size;
    // At a width of 375 the title spans 16 to 184.75 and the duration 190.25 to 359, so the two do
    // not overlap. The slider starts at 16 + 30 + 4 = 50.
    m_titleLabel->setFrame({ 16, 16, size.width * 0.45, 30 });
    m_durationLabel->setFrame({ size.width - 16 - size.width * 0.45, 16, size.width * 0.45, 30 });
    m_slider->setFrame({ 19, m_titleLabel->frame().maxY() + 4, std::max(size.width - 38, 0.0), 29 });
}

void ZKSpeedTableViewCell::onSpeedSliderValueChanged()
{
    const float speed = speedForSliderValue(m_slider->value());
    m_titleLabel->setText(speedTitle(speedStr, speed));
    // Stored before the reload below, because reloadDurationLabel reads the speed from the
    // parameter set and not from the slider.
    if (factory)
        factory->speedValue = speed;
    previousSliderValue = speed;
    reloadDurationLabel();
}

void ZKSpeedTableViewCell::onSpeedSliderTouchUpInside()
{
    if (factory && factory->speedValue <= 0)
        factory->speedValue = 1;
}

void ZKSpeedTableViewCell::reloadDurationLabel()
{
    if (!factory)
        return;
    if (factory->speedValue <= 0)
        factory->speedValue = 1;
    // With no asset model the row shows a zero duration on both sides of the arrow.
    const double duration = factory->firstAssetModel ? factory->firstAssetModel->duration : 0;
    m_durationLabel->setText(durationText(duration, factory->speedValue));
}
