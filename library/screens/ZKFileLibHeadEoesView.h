#pragma once

// The header of the library list: the sort control ("Name", "Category", "Time") and
// the device's free space. Laid out in code. Main thread only; the table holds the
// header as its header view, the header holds its delegate weakly.

#include "library/screens/ZKFileLibHeadEoesViewDelegate.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>

namespace tov {
class Label;
class SegmentedControl;
}

class ZKFileLibHeadEoesView : public tov::View {
public:
    // The header with its texts set.
    static std::shared_ptr<ZKFileLibHeadEoesView> viewFromNib();
    static double viewHeight() { return 44.0; }
    std::string className() const override { return "ZKFileLibHeadEoesView"; }

    void layoutSubviews() override;
    void onSortSegmentedControlValueChanged(tov::SegmentedControl& control);

    const std::shared_ptr<tov::SegmentedControl>& sortSegmentedControl() const { return m_sortSegmentedControl; }
    const std::shared_ptr<tov::Label>& leftSpaceTitleLabel() const { return m_leftSpaceTitleLabel; }
    const std::shared_ptr<tov::Label>& leftSpaceSizeLabel() const { return m_leftSpaceSizeLabel; }

    std::weak_ptr<ZKFileLibHeadEoesViewDelegate> delegate;

protected:
    friend class tov::View;
    ZKFileLibHeadEoesView();

private:
    std::shared_ptr<tov::SegmentedControl> m_sortSegmentedControl;
    std::shared_ptr<tov::Label> m_leftSpaceTitleLabel;
    std::shared_ptr<tov::Label> m_leftSpaceSizeLabel;
};
