#pragma once

// The speed screen's speed row: "Speed: 2.5x" on the left, "Duration: 1:05 -> 0:32" on
// the right and the speed slider (0.1 to 10) below them. The slider moves freely; the
// speed it gives is stepped to 0.1 and written into the parameter set, which the
// duration label follows. Main thread only; the table holds the row.

#include "compression/engine/ZKCompressVideoEmslFactory.h"

#include "platform/ui/TableViewCell.h"

#include <memory>
#include <string>

namespace tov {
class Label;
}
class ZKVideoSpeedCustomSlider;

class ZKSpeedTableViewCell : public tov::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "speedCellId";

    static std::shared_ptr<ZKSpeedTableViewCell> create(tov::TableViewCellStyle style = tov::TableViewCellStyle::Default,
        const std::string& reuseIdentifier = kReuseIdentifier);
    std::string className() const override { return "ZKSpeedTableViewCell"; }
    static double cellHeight() { return 100; }

    std::shared_ptr<ZKCompressVideoEmslFactory> factory;
    float previousSliderValue { 0 };
    std::string speedStr;
    const std::shared_ptr<tov::Label>& mTitleLabel() const { return m_titleLabel; }
    const std::shared_ptr<tov::Label>& durationLabel() const { return m_durationLabel; }
    const std::shared_ptr<ZKVideoSpeedCustomSlider>& slider() const { return m_slider; }

    // The slider value stepped to 0.1, halves away from zero, in single precision.
    static float speedForSliderValue(float value);
    // "Duration: 1:05 -> 0:32" for a duration in seconds at a speed.
    static std::string durationText(double seconds, float speed);

    void setupSubviews();
    void onSpeedSliderTouchDown() { }
    void onSpeedSliderValueChanged();
    void onSpeedSliderTouchUpInside();
    // A speed of 0 or less (a new parameter set) becomes 1 first.
    void reloadDurationLabel();

    void layoutSubviews() override;

protected:
    friend class tov::View;
    ZKSpeedTableViewCell(tov::TableViewCellStyle style, std::string reuseIdentifier);

private:
    std::shared_ptr<tov::Label> m_titleLabel;
    std::shared_ptr<tov::Label> m_durationLabel;
    std::shared_ptr<ZKVideoSpeedCustomSlider> m_slider;
};
