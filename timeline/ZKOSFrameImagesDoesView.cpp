/*
 * Puts split markers on the split family's frame strip. A marker is a line view, a label and a
 * time held at the same index in three lists. addMarker appends to all three and removeMarker
 * erases from all three, so an index found in one fits the others.
 */
#include "timeline/ZKOSFrameImagesDoesView.h"

#include "timeline/VideoTimelineCore.h"
#include "timeline/ZKOSFrameDoesImage.h"

#include "platform/ui/Font.h"
#include "platform/ui/TextLayout.h"

#include <cmath>

using namespace tov;

namespace {

constexpr double kMarkerWidth = 2;
constexpr double kMarkerHeight = 67;
constexpr double kLabelSize = 14;
// Markers and their labels lie above every thumbnail.
constexpr double kMarkerZPosition = 99;

}

std::shared_ptr<ZKOSFrameImagesDoesView> ZKOSFrameImagesDoesView::create(const Rect& frame)
{
    return make<ZKOSFrameImagesDoesView>(frame);
}

ZKOSFrameImagesDoesView::ZKOSFrameImagesDoesView()
    : FrameImagesCore(kSplitTimelineFamily)
{
}

std::shared_ptr<FrameImageCore> ZKOSFrameImagesDoesView::makeThumbnailView() const
{
    return ZKOSFrameDoesImage::create();
}

long ZKOSFrameImagesDoesView::addMarker(Point point)
{
    auto marker = View::create({ point.x, point.y, kMarkerWidth, kMarkerHeight });
    marker->setBackgroundColor(Color::red());
    marker->layer()->setZPosition(kMarkerZPosition);
    // Dropping the fraction turns x 120.9 into tag 120, so two markers within the same point share
    // a tag.
    marker->tag = static_cast<int>(std::trunc(point.x));
    addSubview(marker);
    splitView.push_back(marker);

    // The timeline view is held weakly; once it is gone the marker's time is 0.
    const auto main = mainView.lock();
    const double time = main ? main->currentTime : 0;
    splitPointX.push_back(time);

    // Half a label width to the left centres the text on x: 100 gives a label from 93 to 107.
    auto label = Label::create({ point.x - kLabelSize / 2, frame().size.height - kLabelSize, kLabelSize, kLabelSize });
    label->layer()->setZPosition(kMarkerZPosition);
    // Only the text is rounded: 2.5 shows as 3 while splitPointX keeps 2.5.
    label->setText(std::to_string(std::lround(time)));
    label->setFont(Font::named("HelveticaNeue", kLabelSize).value_or(Font::systemFont(kLabelSize)));
    label->setAdjustsFontSizeToFitWidth(true);
    label->setTextAlignment(TextAlignment::Center);
    label->setTextColor(Color::white());
    addSubview(label);
    splitViewText.push_back(label);
    return marker->tag;
}

void ZKOSFrameImagesDoesView::removeMarker(long tag)
{
    for (size_t k = 0; k < splitView.size(); ++k) {
        if (splitView[k]->tag != tag)
            continue;
        // Both views are detached before the erase, because afterwards index k means the next
        // marker.
        splitView[k]->removeFromSuperview();
        splitViewText[k]->removeFromSuperview();
        splitView.erase(splitView.begin() + long(k));
        splitViewText.erase(splitViewText.begin() + long(k));
        splitPointX.erase(splitPointX.begin() + long(k));
        return;
    }
}
