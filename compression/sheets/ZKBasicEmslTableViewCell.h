#pragma once

// One option of a parameter sheet: the selection mark on the left, the option text,
// and a grey detail on the right ("Recommend"). The sheets fill all three.
// Main thread only; the table that shows it holds it.

#include "platform/ui/TableViewCell.h"

class ZKBasicEmslTableViewCell : public tov::TableViewCell {
public:
    static std::shared_ptr<ZKBasicEmslTableViewCell> create(tov::TableViewCellStyle style = tov::TableViewCellStyle::Default,
        const std::string& reuseIdentifier = {});
    std::string className() const override { return "ZKBasicEmslTableViewCell"; }

    const std::shared_ptr<tov::ImageView>& mImageView() const { return m_imageView; }
    const std::shared_ptr<tov::Label>& mTitleLabel() const { return m_titleLabel; }
    const std::shared_ptr<tov::Label>& mDetailLabel() const { return m_detailLabel; }

    void layoutSubviews() override;

protected:
    friend class tov::View;
    ZKBasicEmslTableViewCell(tov::TableViewCellStyle style, std::string reuseIdentifier);

private:
    std::shared_ptr<tov::ImageView> m_imageView;
    std::shared_ptr<tov::Label> m_titleLabel;
    std::shared_ptr<tov::Label> m_detailLabel;
};
