#pragma once

// The Customize row of the resolution sheet: "Customize", the selection mark, two
// number-pad fields for the width and the height in rounded boxes with their labels
// and units, and the hint that sizes must be even (a hint only: nothing here tests
// evenness). Return in the width field moves on to the height field. The boxes
// follow the light or dark style from the first change on.
// Main thread only; the table holds it, and it holds its delegate weakly.

#include "compression/sheets/ZKCustomizeResolutionEmslTableViewCellDelegate.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TraitCollection.h"

class ZKCustomizeResolutionEmslTableViewCell : public tov::TableViewCell, public tov::TextFieldDelegate {
public:
    static std::shared_ptr<ZKCustomizeResolutionEmslTableViewCell> create(
        tov::TableViewCellStyle style = tov::TableViewCellStyle::Default, const std::string& reuseIdentifier = {});
    std::string className() const override { return "ZKCustomizeResolutionEmslTableViewCell"; }
    static double cellHeight() { return 100; }

    const std::shared_ptr<tov::Label>& mTitleLabel() const { return m_titleLabel; }
    const std::shared_ptr<tov::ImageView>& mImageView() const { return m_imageView; }
    const std::shared_ptr<tov::View>& widthView() const { return m_widthView; }
    const std::shared_ptr<tov::View>& heightView() const { return m_heightView; }
    const std::shared_ptr<tov::Label>& widthLabel() const { return m_widthLabel; }
    const std::shared_ptr<tov::Label>& heightLabel() const { return m_heightLabel; }
    const std::shared_ptr<tov::TextField>& widthTextField() const { return m_widthTextField; }
    const std::shared_ptr<tov::TextField>& heightTextField() const { return m_heightTextField; }
    const std::shared_ptr<tov::Label>& widthPixelLabel() const { return m_widthPixelLabel; }
    const std::shared_ptr<tov::Label>& heightPixelLabel() const { return m_heightPixelLabel; }
    const std::shared_ptr<tov::Label>& mDetailLabel() const { return m_detailLabel; }
    std::shared_ptr<ZKCustomizeResolutionEmslTableViewCellDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<ZKCustomizeResolutionEmslTableViewCellDelegate> delegate) { m_delegate = std::move(delegate); }

    // Both fields hold a non-empty run of decimal digits.
    bool textFieldIsValid() const;
    // Return in the width field (tag 0) moves the focus to the height field.
    void handlerTextFieldEditingDidEndOnExit(tov::TextField& sender);
    // The sheet passes trait changes on; a change of style recolours both boxes.
    void traitCollectionDidChange(const tov::TraitCollection& previous, const tov::TraitCollection& current);

    void textFieldDidBeginEditing(tov::TextField& field) override;
    void textFieldDidEndEditing(tov::TextField& field) override;
    void layoutSubviews() override;

protected:
    friend class tov::View;
    ZKCustomizeResolutionEmslTableViewCell(tov::TableViewCellStyle style, std::string reuseIdentifier);

private:
    std::shared_ptr<tov::Label> m_titleLabel;
    std::shared_ptr<tov::ImageView> m_imageView;
    std::shared_ptr<tov::View> m_widthView;
    std::shared_ptr<tov::View> m_heightView;
    std::shared_ptr<tov::Label> m_widthLabel;
    std::shared_ptr<tov::Label> m_heightLabel;
    std::shared_ptr<tov::TextField> m_widthTextField;
    std::shared_ptr<tov::TextField> m_heightTextField;
    std::shared_ptr<tov::Label> m_widthPixelLabel;
    std::shared_ptr<tov::Label> m_heightPixelLabel;
    std::shared_ptr<tov::Label> m_detailLabel;
    std::weak_ptr<ZKCustomizeResolutionEmslTableViewCellDelegate> m_delegate;
};
