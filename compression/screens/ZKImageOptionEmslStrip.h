#pragma once

// The dimension and quality strips of the single and batch image screens, set up
// alike: rounded cells with the chosen option on a "#2E73E8" pill in white, the others
// in grey, 19 pt system fonts, colour height 2, alternate text colour "#C0C0C0",
// corner radius 8, and a gap of 35 pt (dimensions, tag 0) or 70 pt (quality, any
// other tag). Main thread only.

#include "platform/ui/Button.h"
#include "platform/ui/HorizontalSelectionView.h"
#include "platform/ui/Label.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ZKImageOptionEmslStrip {

inline constexpr int kDimensionsTag = 0;
inline constexpr int kQualityTag = 1;
// Both strips start on this option.
inline constexpr int64_t kDefaultIndex = 1;

// A strip with the tag, the screen as data source and delegate, loaded.
std::shared_ptr<tov::HorizontalSelectionView> makeStrip(int tag, std::weak_ptr<tov::HorizontalSelectionViewDataSource> dataSource,
    std::weak_ptr<tov::HorizontalSelectionViewDelegate> delegate);
bool isDimensionsStrip(const tov::HorizontalSelectionView& strip);
// The options area at the bottom of both screens: the dimension line (title, value,
// Customize), the dimension strip, the quality title and the quality strip.
inline constexpr double kOptionsHeight = 176;
struct OptionViews {
    tov::Label& dimensionsTitle;
    tov::Label& dimensionsValue;
    tov::Button& customize;
    tov::HorizontalSelectionView& dimensions;
    tov::Label& qualityTitle;
    tov::HorizontalSelectionView& quality;
};
// Lays the area out from top across width; on a tablet the titles are 100 pt wider.
void layoutOptions(const OptionViews& views, double top, double width);

// The list's entry, or nothing past its end.
std::optional<std::string> titleAt(const std::vector<std::string>& titles, int64_t index);

}
