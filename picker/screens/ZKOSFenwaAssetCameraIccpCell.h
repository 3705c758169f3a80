#pragma once

// The grid's camera cell: one picture filling a white, clipped cell, shown only when
// the picker offers taking a photo or video in the camera roll (no flow of the app
// does). Main thread only; the grid's collection view holds it.

#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/ImageView.h"

#include <memory>

class ZKOSFenwaAssetCameraIccpCell : public tov::CollectionViewCell {
public:
    static std::shared_ptr<ZKOSFenwaAssetCameraIccpCell> create(const std::string& reuseIdentifier = {});
    std::string className() const override { return "ZKOSFenwaAssetCameraIccpCell"; }

    const std::shared_ptr<tov::ImageView>& imageView() const { return m_imageView; }

    void layoutSubviews() override;

protected:
    friend class tov::View;
    explicit ZKOSFenwaAssetCameraIccpCell(const std::string& reuseIdentifier);

private:
    std::shared_ptr<tov::ImageView> m_imageView;
};
