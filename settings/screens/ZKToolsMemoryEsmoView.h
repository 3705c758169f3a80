#pragma once

// The header of the settings table, 110 points high: the free space of the device as
// text, a thin bar of the used share coloured by how full the storage is, and the
// blue link "How to free up storage space? >". A tap anywhere on it asks the delegate
// to open the free-up help page. The figures are read once, when the view is made, and
// kept for its life. Main thread only; the table holds it; the delegate is weak.

#include "platform/graphics/Color.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "settings/screens/ZKGradientProgressEsmoBar.h"
#include "settings/screens/ZKToolsMemoryEsmoViewDelegate.h"

#include <memory>
#include <vector>

class ZKToolsMemoryEsmoView : public tov::View {
public:
    static std::shared_ptr<ZKToolsMemoryEsmoView> create(const tov::Rect& frame = {});
    std::string className() const override { return "ZKToolsMemoryEsmoView"; }

    std::shared_ptr<ZKToolsMemoryEsmoViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<ZKToolsMemoryEsmoViewDelegate> delegate) { m_delegate = std::move(delegate); }

    const std::shared_ptr<tov::Label>& remainingSpaceLabel() const { return m_remainingSpaceLabel; }
    const std::shared_ptr<ZKGradientProgressEsmoBar>& progressBar() const { return m_progressBar; }
    const std::shared_ptr<tov::Label>& describeLabel() const { return m_describeLabel; }

    // Up to 0.3 green; up to 0.8 green and yellow; above, green, yellow, orange, red.
    static std::vector<tov::Color> calculateColorsWithPercent(float ratio);
    void onFreeUpLabelTapped();

    void layoutSubviews() override;

protected:
    friend class View;
    ZKToolsMemoryEsmoView();

private:
    std::weak_ptr<ZKToolsMemoryEsmoViewDelegate> m_delegate;
    std::shared_ptr<tov::Label> m_remainingSpaceLabel;
    std::shared_ptr<ZKGradientProgressEsmoBar> m_progressBar;
    std::shared_ptr<tov::Label> m_describeLabel;
};
