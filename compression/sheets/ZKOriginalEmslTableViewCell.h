#pragma once

// The first row of the bit-rate and resolution sheets: the source's own value under a
// title naming it ("Original Bitrate"), the grey detail "Source" and the selection
// mark. The sheets fill the title, the value and the mark, and grey the row out when
// the source's value cannot be chosen. Main thread only; the table holds it.

#include "platform/ui/TableViewCell.h"

class ZKOriginalEmslTableViewCell : public tov::TableViewCell {
public:
    static std::shared_ptr<ZKOriginalEmslTableViewCell> create(
        tov::TableViewCellStyle style = tov::TableViewCellStyle::Default, const std::string& reuseIdentifier = {});
    std::string className() const override { return "ZKOriginalEmslTableViewCell"; }
    static double cellHeight() { return 80; }

    const std::shared_ptr<tov::Label>& originalTitleLabel() const { return m_originalTitleLabel; }
    const std::shared_ptr<tov::ImageView>& mImageView() const { return m_imageView; }
    const std::shared_ptr<tov::Label>& mTitleLabel() const { return m_titleLabel; }
    const std::shared_ptr<tov::Label>& mDetailLabel() const { return m_detailLabel; }

    // All three texts take one half-transparent grey. Nothing undoes it: a reused row
    // gets its colours back in prepareForReuse.
    void disabledTableViewCell();
    static tov::Color disabledTextColor() { return tov::Color::fromWhite(0.5, 0.5); }

    void prepareForReuse() override;
    void layoutSubviews() override;

protected:
    friend class tov::View;
    ZKOriginalEmslTableViewCell(tov::TableViewCellStyle style, std::string reuseIdentifier);

private:
    void applyDefaultColors();

    std::shared_ptr<tov::Label> m_originalTitleLabel;
    std::shared_ptr<tov::ImageView> m_imageView;
    std::shared_ptr<tov::Label> m_titleLabel;
    std::shared_ptr<tov::Label> m_detailLabel;
};
