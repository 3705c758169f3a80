#pragma once

// The split timeline's frame strip: 64-point thumbnails, and the split markers (a
// red line with a seconds label per split point, and the split times). The three
// marker lists run in parallel, in order of addition. Main thread only.

#include "timeline/FrameImagesCore.h"

#include "platform/ui/Label.h"

#include <memory>
#include <vector>

class ZKOSFrameImagesDoesView final : public FrameImagesCore {
public:
    static std::shared_ptr<ZKOSFrameImagesDoesView> create(const tov::Rect& frame = {});
    std::string className() const override { return "ZKOSFrameImagesDoesView"; }

    std::vector<std::shared_ptr<tov::View>> splitView;
    std::vector<std::shared_ptr<tov::Label>> splitViewText;
    // Seconds.
    std::vector<double> splitPointX;

    // A marker at the content offset's x, for the timeline view's current time;
    // returns its tag (x truncated).
    long addMarker(tov::Point point);
    // Removes the first marker with the tag, its label and its time; none: nothing.
    void removeMarker(long tag);

private:
    friend class tov::View;
    ZKOSFrameImagesDoesView();
    std::shared_ptr<FrameImageCore> makeThumbnailView() const override;
};
