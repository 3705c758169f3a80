#pragma once

// One album row of the picker's album list: the album's poster (70 points square at
// the left), its name followed by "  (count)" in light grey, and a red badge with the
// number of the picker's selected items it holds (hidden at 0). The poster comes from
// the photo-library service; one that arrives after the cell was given another album
// is dropped. Main thread only; the album list's table holds its cells.

#include "picker/screens/ZKOSFenwaImagePickerIccpController.h"
#include "picker/service/ZKOSFenwaAlbumIccpModel.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

#include <memory>

class ZKOSFenwaAlbumIccpCell : public tov::TableViewCell {
public:
    static std::shared_ptr<ZKOSFenwaAlbumIccpCell> create(tov::TableViewCellStyle style, const std::string& reuseIdentifier);
    std::string className() const override { return "ZKOSFenwaAlbumIccpCell"; }

    const std::shared_ptr<ZKOSFenwaAlbumIccpModel>& model() const { return m_model; }
    // Shows the album: title and count, poster (requested now), selected-count badge.
    void setModel(std::shared_ptr<ZKOSFenwaAlbumIccpModel> model);

    // Made on first use, inside the content view.
    std::shared_ptr<tov::ImageView> posterImageView();
    std::shared_ptr<tov::Label> titleLabel();
    std::shared_ptr<tov::Button> selectedCountButton();

    ZKOSFenwaImagePickerIccpController::AlbumCellBlock albumCellDidSetModelBlock;
    ZKOSFenwaImagePickerIccpController::AlbumCellBlock albumCellDidLayoutSubviewsBlock;

    void layoutSubviews() override;
    void prepareForReuse() override;

protected:
    friend class tov::View;
    ZKOSFenwaAlbumIccpCell(tov::TableViewCellStyle style, std::string reuseIdentifier);

private:
    ZKOSFenwaImagePickerIccpController::AlbumCellViews hookViews();

    // Main thread only.
    std::shared_ptr<ZKOSFenwaAlbumIccpModel> m_model;
    // Counts the albums this cell has shown, so a late poster can tell it is stale.
    uint64_t m_modelSerial { 0 };
    std::weak_ptr<tov::ImageView> m_posterImageView;
    std::weak_ptr<tov::Label> m_titleLabel;
    std::weak_ptr<tov::Button> m_selectedCountButton;
};
