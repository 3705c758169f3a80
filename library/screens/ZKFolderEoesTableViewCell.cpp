/*
 * Shows one folder of a tree as an icon and a name shifted right by its level. setFolderModel
 * places the views for a new node and layoutSubviews places them again for the row's current
 * width, both through placeViews. The greyed state is set apart from the node and falls back on
 * reuse, so it has to be given again for each folder shown.
 */
#include "library/screens/ZKFolderEoesTableViewCell.h"

#include "library/items/ZKFolderEoesModel.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageResources.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/SystemColor.h"

#include <algorithm>

namespace {

// Each level indents by one icon width.
constexpr double kIndentPerLevel = 40;
// Also the label's height, which keeps the name level with the icon.
constexpr double kIconSize = 40;
constexpr double kMinimumLabelWidth = 50;

}

std::shared_ptr<ZKFolderEoesTableViewCell> ZKFolderEoesTableViewCell::create(const std::string& reuseIdentifier)
{
    return tov::View::make<ZKFolderEoesTableViewCell>(tov::Rect { 0, 0, 320, 50 }, reuseIdentifier);
}

ZKFolderEoesTableViewCell::ZKFolderEoesTableViewCell(const std::string& reuseIdentifier)
    : tov::TableViewCell(tov::TableViewCellStyle::Default, reuseIdentifier)
    , m_iconImageView(tov::ImageView::create())
    , m_folderNameLabel(tov::Label::create())
{
    m_iconImageView->setContentMode(tov::ContentMode::ScaleAspectFit);
    m_folderNameLabel->setFont(tov::Font::systemFont(16));
    m_folderNameLabel->setTextColor(tov::SystemColor::label());
    contentView()->addSubview(m_iconImageView);
    contentView()->addSubview(m_folderNameLabel);
}

void ZKFolderEoesTableViewCell::prepareForReuse()
{
    tov::TableViewCell::prepareForReuse();
    // A recycled row would otherwise keep the grey name of the folder it showed before.
    setDisableSelect(false);
}

void ZKFolderEoesTableViewCell::setFolderModel(const std::shared_ptr<ZKFolderEoesModel>& folderModel)
{
    m_folderModel = folderModel;
    // Without a node the name is emptied, and placeViews leaves the frames where they were.
    m_folderNameLabel->setText(folderModel ? folderModel->folderName : std::string());
    m_iconImageView->setImage(tov::ImageResources::named("zkos_eoes_move_folder"));
    placeViews();
}

void ZKFolderEoesTableViewCell::layoutSubviews()
{
    tov::TableViewCell::layoutSubviews();
    placeViews();
}

void ZKFolderEoesTableViewCell::placeViews()
{
    if (!m_folderModel)
        return;
    const double level = static_cast<double>(m_folderModel->level);
    const double width = bounds().size.width;
    m_iconImageView->setFrame({ level * kIndentPerLevel + 8, 5, kIconSize, kIconSize });
    // At level 2 in a row 320 wide the icon spans 88 to 128, the label starts at 136 and is 176
    // wide. At level 6 only 16 would be left, so the label takes 50 and runs past the row's edge.
    const double labelX = (level + 1) * kIndentPerLevel + 16;
    m_folderNameLabel->setFrame({ labelX, 5, std::max(width - labelX - 8, kMinimumLabelWidth), kIconSize });
}

void ZKFolderEoesTableViewCell::setDisableSelect(bool disable)
{
    m_disableSelect = disable;
    m_folderNameLabel->setTextColor(disable ? tov::SystemColor::systemGray() : tov::SystemColor::label());
}
