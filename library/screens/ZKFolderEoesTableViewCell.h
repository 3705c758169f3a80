#pragma once

// One row of the move-to chooser's folder tree: a folder icon and name, indented by
// the node's depth below Documents, the name greyed when the folder cannot be chosen.
// Main thread only; the chooser's table holds the row, the row holds its node.

#include "platform/ui/TableViewCell.h"

#include <memory>
#include <string>

class ZKFolderEoesModel;

class ZKFolderEoesTableViewCell : public tov::TableViewCell {
public:
    static std::shared_ptr<ZKFolderEoesTableViewCell> create(const std::string& reuseIdentifier);
    std::string className() const override { return "ZKFolderEoesTableViewCell"; }

    void prepareForReuse() override;
    void layoutSubviews() override;

    const std::shared_ptr<ZKFolderEoesModel>& folderModel() const { return m_folderModel; }
    // Lays the icon and the name out for the node's level in the row's width.
    void setFolderModel(const std::shared_ptr<ZKFolderEoesModel>& folderModel);

    bool disableSelect() const { return m_disableSelect; }
    void setDisableSelect(bool disable);

    const std::shared_ptr<tov::ImageView>& iconImageView() const { return m_iconImageView; }
    const std::shared_ptr<tov::Label>& folderNameLabel() const { return m_folderNameLabel; }

protected:
    friend class tov::View;
    explicit ZKFolderEoesTableViewCell(const std::string& reuseIdentifier);

private:
    void placeViews();

    std::shared_ptr<ZKFolderEoesModel> m_folderModel;
    std::shared_ptr<tov::ImageView> m_iconImageView;
    std::shared_ptr<tov::Label> m_folderNameLabel;
    bool m_disableSelect { false };
};
