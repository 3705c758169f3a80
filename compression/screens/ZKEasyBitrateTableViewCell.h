#pragma once

// The quality row of the normal parameter page: "Video Quality" and six segments
// "100%", "85%", "70%", "50%", "30%", "15%". Picking segment i writes i into the
// factory's selectedCompressBitRateIndex and tells the delegate. A new row starts at
// "50%" (index 3, the factory's own start); the segment is not read back from the
// factory. Main thread only; the table holds the row; its delegate is weak.

#include "compression/engine/ZKCompressVideoEmslFactory.h"
#include "compression/screens/ZKEasyBitrateTableViewCellDelegate.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TableViewCell.h"

#include <memory>

class ZKEasyBitrateTableViewCell : public tov::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "bitRateCellId";
    static constexpr double kRowHeight = 50;

    static std::shared_ptr<ZKEasyBitrateTableViewCell> create(const std::string& reuseIdentifier = kReuseIdentifier);
    std::string className() const override { return "ZKEasyBitrateTableViewCell"; }

    const std::shared_ptr<ZKCompressVideoEmslFactory>& factory() const { return m_factory; }
    void setFactory(std::shared_ptr<ZKCompressVideoEmslFactory> factory) { m_factory = std::move(factory); }
    std::shared_ptr<ZKEasyBitrateTableViewCellDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<ZKEasyBitrateTableViewCellDelegate> delegate) { m_delegate = std::move(delegate); }
    const std::shared_ptr<tov::Label>& mTitleLabel() const { return m_titleLabel; }
    const std::shared_ptr<tov::SegmentedControl>& segmentedControl() const { return m_segmentedControl; }

    void segmentedControlValueChanged(int64_t index);
    void layoutSubviews() override;

protected:
    friend class tov::View;
    explicit ZKEasyBitrateTableViewCell(std::string reuseIdentifier);

private:
    std::shared_ptr<ZKCompressVideoEmslFactory> m_factory;
    std::weak_ptr<ZKEasyBitrateTableViewCellDelegate> m_delegate;
    std::shared_ptr<tov::Label> m_titleLabel;
    std::shared_ptr<tov::SegmentedControl> m_segmentedControl;
};
