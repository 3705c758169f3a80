#pragma once

// One frame of the trim screen's strip: an image view filling the cell, aspect fill,
// clipped. Main thread only; the strip's collection view holds and reuses it.

#include "platform/ui/CollectionViewCell.h"

namespace tov {
class ImageView;
}

class FenwaVideoPictureCell : public tov::CollectionViewCell {
public:
    static std::shared_ptr<FenwaVideoPictureCell> create(const std::string& reuseIdentifier = {});
    std::string className() const override { return "FenwaVideoPictureCell"; }

    const std::shared_ptr<tov::ImageView>& imgView() const { return m_imgView; }

    void prepareForReuse() override;
    void layoutSubviews() override;

protected:
    friend class tov::View;
    explicit FenwaVideoPictureCell(const std::string& reuseIdentifier);

private:
    void initSubViews();

    std::shared_ptr<tov::ImageView> m_imgView;
};
