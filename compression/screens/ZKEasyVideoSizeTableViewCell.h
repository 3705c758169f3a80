#pragma once

// The "Video Size" row of the normal parameter page: a title and six preset buttons
// ("Source", "1440P", "1080P", "720P", "480P", "360P"; tags 0 to 5) in three columns
// and two rows. The button of the factory's easyCompressResolutionType is
// highlighted; a tap highlights the tapped one, writes its tag into the factory and
// tells the delegate. The selection lives in the factory, not in the row.
// Main thread only; the table holds the row; the row holds its factory, its delegate weakly.

#include "compression/engine/ZKCompressVideoEmslFactory.h"
#include "compression/screens/ZKEasyVideoSizeTableViewCellDelegate.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TraitCollection.h"

#include <memory>
#include <vector>

class ZKEasyVideoSizeTableViewCell : public tov::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "resolutionCellId";

    static std::shared_ptr<ZKEasyVideoSizeTableViewCell> create(const std::string& reuseIdentifier = kReuseIdentifier);
    std::string className() const override { return "ZKEasyVideoSizeTableViewCell"; }
    static double cellHeight() { return 110; }

    // "Source", "1440P" ... "360P" for the codes 0 to 5; any other code reads "720P".
    static std::string displayStringForResolution(int64_t code);

    const std::shared_ptr<ZKCompressVideoEmslFactory>& factory() const { return m_factory; }
    void setFactory(std::shared_ptr<ZKCompressVideoEmslFactory> factory);
    std::shared_ptr<ZKEasyVideoSizeTableViewCellDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<ZKEasyVideoSizeTableViewCellDelegate> delegate) { m_delegate = std::move(delegate); }

    const std::shared_ptr<tov::Label>& videoSizeTitleLabel() const { return m_videoSizeTitleLabel; }
    const std::vector<std::shared_ptr<tov::Button>>& resolutionButtons() const { return m_resolutionButtons; }
    const std::vector<int64_t>& videoSizeArray() const { return m_videoSizeArray; }
    tov::Color highlightBackgroundColor() const { return m_highlightBackgroundColor; }
    tov::Color highlightTextColor() const { return m_highlightTextColor; }
    tov::Color defaultBackgroundColor() const { return m_defaultBackgroundColor; }
    tov::Color defaultTextColor() const { return m_defaultTextColor; }

    // The appearance the row's unselected buttons follow (the page passes its own on).
    void setUserInterfaceStyle(tov::UserInterfaceStyle style);

    void onVideoSizeButtonTouched(tov::Button& button);
    // The button takes the highlight colours, every other one the default colours.
    void updateButtonBackground(const tov::Button& button);

    void layoutSubviews() override;

protected:
    friend class tov::View;
    explicit ZKEasyVideoSizeTableViewCell(std::string reuseIdentifier);

private:
    void setupUI();
    void applyButtonColors(tov::Button& button, bool highlighted);

    std::shared_ptr<ZKCompressVideoEmslFactory> m_factory;
    std::weak_ptr<ZKEasyVideoSizeTableViewCellDelegate> m_delegate;
    std::shared_ptr<tov::Label> m_videoSizeTitleLabel;
    std::vector<std::shared_ptr<tov::Button>> m_resolutionButtons;
    tov::Color m_highlightBackgroundColor;
    tov::Color m_highlightTextColor;
    tov::Color m_defaultBackgroundColor;
    tov::Color m_defaultTextColor;
    std::vector<int64_t> m_videoSizeArray { 0, 1, 2, 3, 4, 5 };
};
